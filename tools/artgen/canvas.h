// Drawing helpers shared by every picture the art generator makes.
#pragma once

#include <cairo/cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

constexpr double kPi = 3.14159265358979323846;

// Small deterministic generator: every picture seeds its own, so the output
// never depends on the order in which the threads pick up the work.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    double Uni() { return Next() / 4294967296.0; }
    double Range(double a, double b) { return a + (b - a) * Uni(); }
    int IRange(int a, int b) { return a + static_cast<int>(Next() % static_cast<uint32_t>(b - a + 1)); }

private:
    uint64_t state_;
};

uint64_t HashName(const std::string& s);

struct Col {
    double r = 0, g = 0, b = 0, a = 1;
};
Col Hex(uint32_t rgb, double a = 1.0);
Col Mix(Col x, Col y, double t);
Col Shade(Col c, double f);  // f < 1 darker, > 1 lighter (towards white)
Col WithAlpha(Col c, double a);
void SetCol(cairo_t* cr, Col c);

// An ARGB32 Cairo surface that the generator draws on.
class Image {
public:
    Image(int w, int h);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& o) noexcept;
    Image& operator=(Image&& o) noexcept;

    int W() const { return w_; }
    int H() const { return h_; }
    cairo_surface_t* Surface() const { return s_; }
    // A fresh context; the caller destroys it (or uses Draw).
    cairo_t* Context() const { return cairo_create(s_); }
    void Draw(const std::function<void(cairo_t*)>& fn) const;
    uint32_t* Row(int y);
    const uint32_t* Row(int y) const;
    void Flush() const { cairo_surface_flush(s_); }
    void MarkDirty() const { cairo_surface_mark_dirty(s_); }
    void Clear();
    // Paints another image over this one at (x, y).
    void Over(const Image& src, double x = 0, double y = 0, double alpha = 1.0);

private:
    int w_, h_;
    cairo_surface_t* s_;
};

// Alpha-only buffers for outlines, glows and shadows.
struct Mask {
    int w = 0, h = 0;
    std::vector<float> a;
    Mask(int w_, int h_) : w(w_), h(h_), a(static_cast<size_t>(w_) * h_, 0.f) {}
    float At(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0.f : a[static_cast<size_t>(y) * w + x]; }
};
Mask AlphaOf(const Image& img);
Mask Dilate(const Mask& m, double radius);
Mask Blur(const Mask& m, int radius, int passes = 3);
Mask Shift(const Mask& m, int dx, int dy);
// Paints colour c through mask m (times alpha) under or over the image.
void PaintMask(Image& img, const Mask& m, Col c, bool under);

// Standard finish for sprites: a soft drop shadow to the bottom right and a
// dark outline around the silhouette, both beneath the drawing.
void FinishSprite(Image& img, double outline = 2.0, int shadowDx = 4, int shadowDy = 5,
                  double shadowAlpha = 0.38, int shadowBlur = 3, Col outlineCol = Col{0.07, 0.08, 0.095, 1});

// Keeps the recolouring rule of figure frames: only pixels close to the red
// suit parts may be reddish, every other pixel is pulled out of the red range.
void SanitizePlayerColours(Image& img);

// Repaints the reddish parts in player colour index 0..5, as the game does.
void RecolourPlayer(Image& img, int index);

bool WritePng(const Image& img, const std::string& path);
bool WriteJpg(const Image& img, const std::string& path, int quality = 90);
// Reads a JPEG back (for the previews); null when it cannot.
cairo_surface_t* ReadJpg(const std::string& path);

// Shapes.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Fill of the current path with a radial light from the top left of the box.
void FillLit(cairo_t* cr, Col base, double x0, double y0, double x1, double y1, double lift = 1.35,
             double drop = 0.62);
// The same with explicit highlight and shadow colours.
void FillLitTo(cairo_t* cr, Col hi, Col base, Col lo);
void Noise(Image& img, uint64_t seed, double amount, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1);

// Text through the DejaVu fonts of the build machine (bold sans, a narrower
// cut of it, bold mono).
enum class Font { Bold, Condensed, Mono };
void SetFontFile(Font f, const std::string& path);
void TextPath(cairo_t* cr, Font f, double size, const std::string& text, double x, double y,
              double align = 0.0);  // align 0 left, 0.5 centre, 1 right; y is the baseline
double TextWidth(Font f, double size, const std::string& text);

// Rivets, hazard stripes and other recurring bits of the game's metal look.
void Rivet(cairo_t* cr, double x, double y, double r);
void HazardBand(cairo_t* cr, double x, double y, double w, double h, double stripe = 14.0);
void MetalPlate(cairo_t* cr, double x, double y, double w, double h, double r, Col base, uint64_t seed);
void Glow(Image& img, const Mask& shape, Col c, int radius, double strength);

}  // namespace art
