#pragma once
// The results window's table as a Qt item model: one row per micrograph (its number in the run or
// file, name, defocus 1 and 2, azimuth, phase shift, score, fit resolution, a warning mark) over
// the rows of a results table. SortRole gives numbers for the numeric columns, so that a
// QSortFilterProxyModel sorts them as numbers.

#include "FitResultsFile.h"

#include <QAbstractTableModel>

#include <vector>

namespace aberly {

class FitResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Number,
        Name,
        Defocus1,
        Defocus2,
        Azimuth,
        PhaseShift,
        Score,
        FitResolution,
        Warning,
        ColumnCount
    };
    static constexpr int SortRole = Qt::UserRole;

    explicit FitResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The whole table (a file read): the rows numbered 1, 2, ... in the file's order.
    void setTable(const FitResultsTable& table);
    // The microscope and settings the rows were fitted with, without touching the rows.
    void setHeader(const FitResultsTable& header);
    const FitResultsTable& header() const { return m_header; }
    // One micrograph's row, as its fit finishes (number: its place in the run, from 1).
    void addRow(int number, const FitResultsRow& row);

    const FitResultsRow& resultsRow(int row) const { return m_rows[size_t(row)].row; }
    int number(int row) const { return m_rows[size_t(row)].number; }
    // The highest micrograph number shown (the plot's x range).
    int lastNumber() const;
    // The table of the given rows (fitted ones only: a row with an error has nothing to write),
    // with the header's microscope.
    FitResultsTable table(const std::vector<int>& rows) const;

private:
    struct Entry {
        int number = 0;
        FitResultsRow row;
    };
    FitResultsTable m_header; // its rows stay empty
    std::vector<Entry> m_rows;
};

} // namespace aberly
