/*
 * Turns the drawing calls of charts and flow charts into QPainter work on a QImage, which a window
 * then shows as a finished picture. The shapes and texts all go through one routine that sets up a
 * painter from the canvas state and ends it before returning. A chart is rendered on a fresh white
 * picture and then handed to a window callback. The flow chart control instead keeps its picture:
 * mouse and menu events go to the chart, and painting the widget only copies the picture.
 */
#include "toolkit/qtcanvas.h"
#include "toolkit/formlayout.h"

#include "toolkit/widgets.h"
#include "toolkit/dialogs.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <vector>

namespace {


QColor qcolour(Colour c) { return QColor(colourred(c), colourgreen(c), colourblue(c)); }

QRect qrect(const PixelRect& r)
{
    // Corners (left, top) and (right, bottom): a one-pixel outline covers both.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).normalized();
}

std::vector<QPoint> qpoints(std::span<const PixelPoint> points)
{
    std::vector<QPoint> q;
    q.reserve(points.size());
    for (const PixelPoint& p : points) q.emplace_back(p.x, p.y);
    return q;
}

// setPointSize needs a positive size, so zero or a negative size falls back to 8 points.
QFont canvasfont(int points)
{
    QFont font;
    font.setPointSize(points > 0 ? points : 8);
    return font;
}

}  // namespace

// The pen, brush and font are taken from the state anew at each call, so a change of state affects
// only later shapes. Without a picture (null image) nothing is drawn, as a QPainter cannot begin
// on one.
void QtCanvas::paint(const std::function<void(QPainter&)>& draw)
{
    if (m_picture.isNull()) return;
    QPainter painter(&m_picture);
    const CanvasState& s = state();
    QPen pen(qcolour(s.pencolour));
    pen.setWidth(0);   // cosmetic: one pixel whatever the transformation
    pen.setStyle(s.penstyle == PenStyle::dashed ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(pen);
    if (s.brushstyle == BrushStyle::solid) painter.setBrush(qcolour(s.brushcolour));
    else painter.setBrush(Qt::NoBrush);
    painter.setFont(canvasfont(s.fontsize));
    draw(painter);
}

void QtCanvas::polyline(std::span<const PixelPoint> points)
{
    const std::vector<QPoint> q = qpoints(points);
    paint([&](QPainter& p) { p.drawPolyline(q.data(), int(q.size())); });
}

void QtCanvas::rectangle(const PixelRect& r)
{
    paint([&](QPainter& p) { p.drawRect(qrect(r)); });
}

// Fills with the brush colour whatever the brush style. The right and bottom edges stay out:
// corners 10 and 20 fill pixels 10 to 19, while the outline of rectangle also covers 20.
void QtCanvas::fillrect(const PixelRect& r)
{
    const QColor fill = qcolour(state().brushcolour);
    paint([&](QPainter& p) { p.fillRect(qrect(r), fill); });
}

void QtCanvas::polygon(std::span<const PixelPoint> points)
{
    const std::vector<QPoint> q = qpoints(points);
    paint([&](QPainter& p) { p.drawPolygon(q.data(), int(q.size())); });
}

void QtCanvas::ellipse(const PixelRect& r)
{
    paint([&](QPainter& p) { p.drawEllipse(qrect(r)); });
}

void QtCanvas::pie(const PixelRect& r, double startdegrees, double spandegrees)
{
    // QPainter counts sixteenths of a degree, counter-clockwise from 3 o'clock, as we do.
    const int start = qRound(startdegrees * 16);
    // The end is rounded, not the span, so that neighbouring slices meet. Two slices of 0.03
    // degrees from 0: the first ends at 0.96 sixteenths, rounded to 1, where the second starts;
    // its span rounded alone (0.48) would be 0.
    const int span = qRound((startdegrees + spandegrees) * 16) - start;
    paint([&](QPainter& p) { p.drawPie(qrect(r), start, span); });
}

TextSize QtCanvas::textextent(const std::string& text)
{
    // Measured for the picture as paint device, so that the extent uses the same resolution as the
    // text painted on it.
    const QFontMetrics metrics(canvasfont(state().fontsize), &m_picture);
    return {metrics.horizontalAdvance(qt(text)), metrics.height()};
}

void QtCanvas::textout(int x, int y, const std::string& text)
{
    // y is the top of the text, but drawText wants the baseline, hence the ascent.
    paint([&](QPainter& p) { p.drawText(x, y + p.fontMetrics().ascent(), qt(text)); });
}

void QtCanvas::textrect(const PixelRect& clip, int x, int y, const std::string& text)
{
    paint([&](QPainter& p) {
        // The clip needs no reset: it ends with this call's painter.
        p.setClipRect(qrect(clip));
        p.drawText(x, y + p.fontMetrics().ascent(), qt(text));
    });
}

QImage renderpicture(int width, int height, const std::function<void(Canvas&)>& draw)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before anything is drawn.
    picture.fill(Qt::white);
    QtCanvas canvas(picture);
    draw(canvas);
    return picture;
}

ChartWindow installchartwindow(PictureWindow show, QSize size)
{
    return setchartwindow([show = std::move(show), size](const std::string& caption, const ChartDrawing& draw) {
        show(caption, renderpicture(size.width(), size.height(), draw));
    });
}

ChartWindow installplotwindow()
{
    return installchartwindow([](const std::string& caption, const QImage& picture) {
        // The owner is looked up for each chart, not once at installation.
        TPlotForm form(ownerwindow());
        form.setWindowTitle(qt(caption));
        form.Image->setimage(picture);
        form.exec();
    });
}

// --- Flow chart picture control

FlowchartImage::FlowchartImage(QWidget* parent)
    : QWidget(parent), picture(400, 400, QImage::Format_RGB32), m_canvas(picture), m_chart(m_canvas)
{
    setMouseTracking(true);   // the hint follows the mouse without a button held
}

void FlowchartImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

void FlowchartImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An empty size would make a null image, so the old picture stays.
    if (size() == picture.size() || width() <= 0 || height() <= 0) return;
    // Assigned to the same member because m_canvas holds a reference to it; the new image has none
    // of the old drawing, so the chart is drawn again.
    picture = QImage(size(), QImage::Format_RGB32);
    m_chart.draw();
}

void FlowchartImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_chart.mousemove(at.x(), at.y());
    if (m_chart.showhint)
        QToolTip::showText(event->globalPosition().toPoint(),
                           qt(m_chart.hint).replace(QLatin1Char('\r'), QLatin1Char('\n')), this);
    else
        QToolTip::hideText();
}

void FlowchartImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    m_chart.mousedown(at.x(), at.y());
}

void FlowchartImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    m_chart.mouseup(at.x(), at.y());
    // Schedules paintEvent, which brings the changed picture to the screen.
    update();
}

void FlowchartImage::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const auto& items = Tflowchart::menuitems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == "-") {
            menu.addSeparator();
            continue;
        }
        // The index counts separators too: in a list of A, "-", B, choosing B passes 2.
        connect(menu.addAction(qt(items[i])), &QAction::triggered, this, [this, i] {
            m_chart.menuclick(i);
            update();
        });
    }
    menu.exec(event->globalPos());
}
