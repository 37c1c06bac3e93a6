/*
 * Turns each drawing call into a CanvasCall appended to calls, instead of painting. Every drawing
 * method goes through record, which stamps the kind and the current state, and then fills in the
 * geometry or text that its kind uses. Tests read calls directly or through ofkind and texts.
 */
#include "toolkit/recordingcanvas.h"

#include <algorithm>

CanvasCall& RecordingCanvas::record(CallKind kind)
{
    // The reference points into the vector and is good only until the next record, which may
    // reallocate it; callers fill it in at once.
    CanvasCall& call = calls.emplace_back();
    call.kind = kind;
    // A copy, so later pen, brush or font changes leave earlier calls untouched.
    call.state = state();
    return call;
}

void RecordingCanvas::polyline(std::span<const PixelPoint> points)
{
    record(CallKind::polyline).points.assign(points.begin(), points.end());
}

void RecordingCanvas::rectangle(const PixelRect& r) { record(CallKind::rectangle).rect = r; }

void RecordingCanvas::fillrect(const PixelRect& r) { record(CallKind::fillrect).rect = r; }

void RecordingCanvas::polygon(std::span<const PixelPoint> points)
{
    record(CallKind::polygon).points.assign(points.begin(), points.end());
}

void RecordingCanvas::ellipse(const PixelRect& r) { record(CallKind::ellipse).rect = r; }

void RecordingCanvas::pie(const PixelRect& r, double startdegrees, double spandegrees)
{
    CanvasCall& call = record(CallKind::pie);
    call.rect = r;
    call.startdegrees = startdegrees;
    call.spandegrees = spandegrees;
}

TextSize RecordingCanvas::textextent(const std::string& text)
{
    // Code points, not bytes: continuation bytes of UTF-8 do not count.
    const auto chars = std::count_if(text.begin(), text.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    // "Zoë" has four bytes but three code points, so it measures 18 by 12.
    return {int(6 * chars), 12};
}

void RecordingCanvas::textout(int x, int y, const std::string& text)
{
    CanvasCall& call = record(CallKind::text);
    call.at = {x, y};
    call.text = text;
}

void RecordingCanvas::textrect(const PixelRect& clip, int x, int y, const std::string& text)
{
    // Recorded as the same kind as textout, so texts() returns both; only clipped tells them
    // apart.
    CanvasCall& call = record(CallKind::text);
    call.rect = clip;
    call.at = {x, y};
    call.text = text;
    call.clipped = true;
}

std::vector<CanvasCall> RecordingCanvas::ofkind(CallKind kind) const
{
    std::vector<CanvasCall> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [kind](const CanvasCall& c) { return c.kind == kind; });
    return found;
}

std::vector<std::string> RecordingCanvas::texts() const
{
    std::vector<std::string> found;
    for (const CanvasCall& c : calls)
        if (c.kind == CallKind::text) found.push_back(c.text);
    return found;
}
