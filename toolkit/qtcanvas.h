// toolkit/qtcanvas.h: the canvas of the charts and flow charts on a QImage, painted with
// QPainter as the old window library drew: one-pixel pens, no antialiasing, texts in the pen
// colour. Beside it the picture control of a flow chart, which carries the chart's popup menu
// and hint and hands the mouse to it.
#pragma once

#include "toolkit/canvas.h"
#include "toolkit/flowchart.h"
#include "toolkit/plot.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QPainter;

class QtCanvas : public Canvas {
public:
    // Draws into `picture`, which must outlive the canvas; it may be replaced (resized) between
    // calls.
    explicit QtCanvas(QImage& picture) : m_picture(picture) {}

    int width() const override { return m_picture.width(); }
    int height() const override { return m_picture.height(); }

    void polyline(std::span<const PixelPoint> points) override;
    void rectangle(const PixelRect& r) override;
    void fillrect(const PixelRect& r) override;
    void polygon(std::span<const PixelPoint> points) override;
    void ellipse(const PixelRect& r) override;
    void pie(const PixelRect& r, double startdegrees, double spandegrees) override;
    TextSize textextent(const std::string& text) override;
    void textout(int x, int y, const std::string& text) override;
    void textrect(const PixelRect& clip, int x, int y, const std::string& text) override;

private:
    // A painter on the picture with the canvas's pen, brush and font; one per call, so the
    // picture is complete between calls and can be shown or copied at any time.
    void paint(const std::function<void(QPainter&)>& draw);
    QImage& m_picture;
};

// A white picture of the given size with `draw` painted on it.
QImage renderpicture(int width, int height, const std::function<void(Canvas&)>& draw);

// Routes the chart routines to a window that shows a finished picture: each chart is painted
// on a white picture of `size` (the plot window's picture area) and handed to `show` with its
// caption. Returns the chart window installed before.
using PictureWindow = std::function<void(const std::string& caption, const QImage& picture)>;
ChartWindow installchartwindow(PictureWindow show, QSize size = {400, 400});
// Charts open the plot window (TPlotForm, its "Print ..." through the output dialog) with their
// picture, modally; start-up calls this once the Qt windows are in use.
ChartWindow installplotwindow();

// The picture control of a flow chart: owns the picture and the chart drawn on it, offers the
// chart's popup menu, shows its hint and forwards the mouse (a release redraws).
class FlowchartImage : public QWidget {
    Q_OBJECT
public:
    explicit FlowchartImage(QWidget* parent = nullptr);

    QImage picture;
    Tflowchart& chart() { return m_chart; }
    QSize sizeHint() const override { return {400, 400}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QtCanvas m_canvas;
    Tflowchart m_chart;
};
