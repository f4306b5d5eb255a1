/*
 * Shows the rows of a fit results table as a flat item model. Each entry pairs a micrograph number
 * with its row, so numbering survives rows arriving out of order. data() derives display text,
 * tooltips, alignment, the warning colour and a numeric SortRole value from that one entry.
 * setTable replaces everything and numbers the rows 1 to n, while addRow appends one row under the
 * caller's number as a run goes on. setHeader keeps the microscope fields apart from the rows, and
 * table() joins them with chosen fitted rows again.
 */
#include "FitResultsModel.h"

#include <QColor>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace aberly {

namespace {

// The warning mark: a micrograph that was not fitted, or whose fit warns.
const QString kWarningMark = QStringLiteral("\u26A0");

} // namespace

FitResultsModel::FitResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

int FitResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, so any valid parent gets zero.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FitResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FitResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Entry& e = m_rows[size_t(index.row())];
    const FitResultsRow& r = e.row;
    // A row is fitted when its error text is empty. For an unfitted row that error becomes the
    // tooltip of every column but Name.
    const bool fitted = r.error.isEmpty();
    const int column = index.column();
    if (role == Qt::ToolTipRole) {
        if (column == Name)
            return r.micrograph;
        if (!fitted)
            return r.error;
        if (r.warning && column == Warning)
            return tr("The fit warns (the CTF's rings alias in the spectrum)");
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return column == Name ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                              : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Only the Warning column is coloured: red for an unfitted row, amber for a fitted row that
    // warns.
    if (role == Qt::ForegroundRole && column == Warning && (!fitted || r.warning))
        return fitted ? QColor(0xb0, 0x70, 0x00) : QColor(Qt::red);
    if (role != Qt::DisplayRole && role != SortRole)
        return {};
    const bool sort = role == SortRole;
    switch (column) {
    case Number:
        return e.number;
    case Name:
        return QFileInfo(r.micrograph).fileName();
    case Warning:
        if (sort)
            return !fitted ? 2 : r.warning ? 1 : 0;
        return !fitted || r.warning ? kWarningMark : QString();
    default:
        break;
    }
    // Each numeric column sets its own decimals for display, e.g. a score of 0.5 shows as "0.5000"
    // and a fit resolution of 4 as "4.00".
    double value = 0;
    int decimals = 0;
    switch (column) {
    case Defocus1:
        value = r.defocus1, decimals = 1;
        break;
    case Defocus2:
        value = r.defocus2, decimals = 1;
        break;
    case Azimuth:
        value = r.azimuth, decimals = 2;
        break;
    case PhaseShift:
        value = r.phaseShift, decimals = 1;
        break;
    case Score:
        value = r.score, decimals = 4;
        break;
    case FitResolution:
        value = r.fitResolution, decimals = 2;
        break;
    default:
        return {};
    }
    if (!fitted) // no values: shown empty, sorted after every fitted row
        return sort ? QVariant(std::numeric_limits<double>::infinity()) : QVariant(QString());
    if (sort)
        return value;
    return QString::number(value, 'f', decimals);
}

QVariant FitResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Number:
        return tr("#");
    case Name:
        return tr("Micrograph");
    case Defocus1:
        return tr("Defocus 1 (Å)");
    case Defocus2:
        return tr("Defocus 2 (Å)");
    case Azimuth:
        return tr("Azimuth (°)");
    case PhaseShift:
        return tr("Phase shift (°)");
    case Score:
        return tr("Score");
    case FitResolution:
        return tr("Fit resolution (Å)");
    case Warning:
        return kWarningMark;
    default:
        return {};
    }
}

void FitResultsModel::setTable(const FitResultsTable& table) {
    beginResetModel();
    setHeader(table);
    m_rows.clear();
    m_rows.reserve(table.rows.size());
    // A file of three rows gets the numbers 1, 2, 3 in file order.
    int n = 0;
    for (const FitResultsRow& r : table.rows)
        m_rows.push_back({++n, r});
    endResetModel();
}

void FitResultsModel::setHeader(const FitResultsTable& header) {
    // Only the five microscope and settings fields are copied, so m_header's rows stay empty.
    m_header.pixelSize = header.pixelSize;
    m_header.voltage = header.voltage;
    m_header.cs = header.cs;
    m_header.amplitudeContrast = header.amplitudeContrast;
    m_header.phaseShiftFitted = header.phaseShiftFitted;
}

void FitResultsModel::addRow(int number, const FitResultsRow& row) {
    // The row always goes at the end, whatever its number. Row position and micrograph number can
    // therefore differ.
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back({number, row});
    endInsertRows();
}

int FitResultsModel::lastNumber() const {
    // The maximum over the entries, not the last entry: rows numbered 3, 1, 2 give 3. An empty
    // model gives 0.
    int last = 0;
    for (const Entry& e : m_rows)
        last = std::max(last, e.number);
    return last;
}

FitResultsTable FitResultsModel::table(const std::vector<int>& rows) const {
    // The table starts from the header copy, which has no rows. Indices are taken in the order
    // given: out-of-range ones and rows with an error are skipped, and a repeated index adds its
    // row twice.
    FitResultsTable t = m_header;
    for (int row : rows)
        if (row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].row.error.isEmpty())
            t.rows.push_back(m_rows[size_t(row)].row);
    return t;
}

} // namespace aberly
