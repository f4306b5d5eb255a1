#pragma once
// The results window's plot: defocus (1 and 2, or their mean) and the fit resolution against the
// micrograph number, the defocus on the left axis, the resolution on the right. A click on a
// point selects its row; the selected rows are marked.

#include <QWidget>

#include <vector>

namespace aberly {

class FitResultsModel;

class ResultsPlot : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPlot(FitResultsModel* model, QWidget* parent = nullptr);

    void setMeanDefocus(bool mean);
    // The x axis reaches at least this micrograph number (a run's count, before all are in).
    void setLastNumber(int last);
    bool meanDefocus() const { return m_mean; }
    // Rows of the model.
    void setSelectedRows(const std::vector<int>& rows);
    // Where a row's point is drawn: its mean defocus (or defocus 1) point; null when the row has
    // no fit.
    QPointF pointOf(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A point was clicked: its model row.
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Frame {
        QRectF area;
        int lastNumber = 1;
        double defocusTop = 1;    // µm at the top of the area
        double resolutionTop = 1; // Å at the top of the area
        double x(int number) const;
        double yDefocus(double angstrom) const;
        double yResolution(double angstrom) const;
    };
    Frame frame() const;
    // The points of a row: defocus 1 (or the mean), defocus 2 (when not the mean), resolution.
    std::vector<QPointF> pointsOf(const Frame& f, int row) const;

    FitResultsModel* m_model;
    bool m_mean = false;
    int m_lastNumber = 1;
    std::vector<int> m_selected;
};

} // namespace aberly
