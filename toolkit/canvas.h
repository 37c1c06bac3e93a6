// toolkit/canvas.h: the one small drawing interface the plotter and the flow chart draw
// through. Pixel coordinates, y downwards, origin at the top left. A canvas keeps a pen (colour
// and style), a brush (colour and style) and a font size as current state; every shape is
// outlined with the pen and filled with the brush, as on the window library's canvas the
// charts were laid out for. The QPainter implementation draws into a picture; the recording
// one keeps every call with its geometry for the tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// red + 256 green + 65536 blue: the packed colour value charts and flow charts store.
using Colour = std::uint32_t;

constexpr Colour packcolour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept
{
    return Colour(red) | (Colour(green) << 8) | (Colour(blue) << 16);
}
constexpr std::uint8_t colourred(Colour c) noexcept { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t colourgreen(Colour c) noexcept { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t colourblue(Colour c) noexcept { return std::uint8_t((c >> 16) & 0xFF); }

inline constexpr Colour colourblack = packcolour(0, 0, 0);
inline constexpr Colour colourwhite = packcolour(255, 255, 255);

enum class PenStyle : std::uint8_t { solid, dashed };
enum class BrushStyle : std::uint8_t { solid, clear };   // clear: outlines only

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct TextSize {
    int width = 0;
    int height = 0;
};

struct CanvasState {
    Colour pencolour = colourblack;
    PenStyle penstyle = PenStyle::solid;
    Colour brushcolour = colourwhite;
    BrushStyle brushstyle = BrushStyle::solid;
    int fontsize = 8;   // points; texts are drawn in the pen colour on no background
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    const CanvasState& state() const noexcept { return m_state; }
    void setpencolour(Colour c) noexcept { m_state.pencolour = c; }
    void setpenstyle(PenStyle s) noexcept { m_state.penstyle = s; }
    void setbrushcolour(Colour c) noexcept { m_state.brushcolour = c; }
    void setbrushstyle(BrushStyle s) noexcept { m_state.brushstyle = s; }
    void setfontsize(int points) noexcept { m_state.fontsize = points; }

    virtual void polyline(std::span<const PixelPoint> points) = 0;
    void line(int x1, int y1, int x2, int y2)
    {
        const PixelPoint ends[] = {{x1, y1}, {x2, y2}};
        polyline(ends);
    }
    // Outline and fill of the rectangle whose corners are (left, top) and (right, bottom).
    virtual void rectangle(const PixelRect& r) = 0;
    // Fill only, in the brush colour whatever the brush style.
    virtual void fillrect(const PixelRect& r) = 0;
    virtual void polygon(std::span<const PixelPoint> points) = 0;
    // The ellipse inscribed in the rectangle.
    virtual void ellipse(const PixelRect& r) = 0;
    // The slice of the ellipse inscribed in the rectangle from `startdegrees` over
    // `spandegrees`, angles counter-clockwise from the +x direction.
    virtual void pie(const PixelRect& r, double startdegrees, double spandegrees) = 0;

    virtual TextSize textextent(const std::string& text) = 0;
    // The text with its top left corner at (x, y).
    virtual void textout(int x, int y, const std::string& text) = 0;
    // As textout, but nothing outside `clip` is drawn.
    virtual void textrect(const PixelRect& clip, int x, int y, const std::string& text) = 0;

protected:
    Canvas() = default;
    Canvas(const Canvas&) = default;
    Canvas& operator=(const Canvas&) = default;

private:
    CanvasState m_state;
};
