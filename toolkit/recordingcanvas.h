// toolkit/recordingcanvas.h: a canvas without a window that keeps every drawing call with its
// geometry and the pen, brush and font in force, so that tests check what a chart draws
// rather than its pixels. Texts measure 6 pixels per character (code point) and 12 high.
#pragma once

#include "toolkit/canvas.h"

#include <string>
#include <vector>

enum class CallKind : std::uint8_t { polyline, rectangle, fillrect, polygon, ellipse, pie, text };

struct CanvasCall {
    CallKind kind = CallKind::polyline;
    std::vector<PixelPoint> points;   // polyline, polygon
    PixelRect rect;                   // rectangle, fillrect, ellipse, pie; text: its clip
    double startdegrees = 0;          // pie
    double spandegrees = 0;           // pie
    PixelPoint at;                    // text: top left
    std::string text;
    bool clipped = false;             // text drawn through textrect
    CanvasState state;                // pen, brush and font when the call was made
};

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas(int width, int height) : m_width(width), m_height(height) {}

    int width() const override { return m_width; }
    int height() const override { return m_height; }

    void polyline(std::span<const PixelPoint> points) override;
    void rectangle(const PixelRect& r) override;
    void fillrect(const PixelRect& r) override;
    void polygon(std::span<const PixelPoint> points) override;
    void ellipse(const PixelRect& r) override;
    void pie(const PixelRect& r, double startdegrees, double spandegrees) override;
    TextSize textextent(const std::string& text) override;
    void textout(int x, int y, const std::string& text) override;
    void textrect(const PixelRect& clip, int x, int y, const std::string& text) override;

    std::vector<CanvasCall> calls;

    // The calls of one kind, in order.
    std::vector<CanvasCall> ofkind(CallKind kind) const;
    // The texts drawn, in order.
    std::vector<std::string> texts() const;

private:
    CanvasCall& record(CallKind kind);
    int m_width;
    int m_height;
};
