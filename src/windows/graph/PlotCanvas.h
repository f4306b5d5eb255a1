#pragma once
// A canvas that paints its backdrop picture stretched over its whole area.

#include <QImage>
#include <QWidget>

namespace aberly {

class PlotCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PlotCanvas(QWidget* parent = nullptr);
    void setBackdrop(const QImage& picture);
    const QImage& backdrop() const { return m_picture; }

signals:
    void mouseMovedTo(QPoint position);
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_picture;
};

} // namespace aberly
