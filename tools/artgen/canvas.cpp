/*
 * Draws, shades and stores generated artwork on Cairo surfaces. An Image owns one surface of
 * premultiplied pixels, changed either through a Cairo context in Draw or directly through Row;
 * direct access flushes the surface first and marks it dirty after writing. Outlines, shadows and
 * glows start as a Mask of coverage values that is widened, shifted or blurred and then painted
 * back into the image. PNG and JPEG output goes through unpremultiplied bytes. The text functions
 * share a font table under one mutex, and fonts should be registered before text is measured or
 * drawn, or a fallback face is used.
 */
#include "canvas.h"

#include <cairo/cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace art {

// Each byte is mixed in by xor and then spread by the multiplication, which wraps at 64 bits.
// Reading as unsigned char keeps bytes above 127 the same on every platform. An empty string
// returns the starting value.
uint64_t HashName(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Takes 0xRRGGBB and ignores the top byte; 0xf2c230 gives a red of 242 / 255, about 0.95. The
// colour isn't premultiplied.
Col Hex(uint32_t rgb, double a) {
    return Col{((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}
// Blends alpha too. t isn't clamped: 0 gives x, 1 gives y, and values outside that range run past
// them.
Col Mix(Col x, Col y, double t) {
    return Col{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Up to 1 the factor darkens towards black; above 1 the excess is the share of the way to white.
// With 1.25 a channel of 0.4 becomes 0.4 + 0.6 * 0.25 = 0.55, and from 2 on the result is white.
// Alpha stays.
Col Shade(Col c, double f) {
    if (f <= 1.0) return Col{c.r * f, c.g * f, c.b * f, c.a};
    double t = std::min(1.0, f - 1.0);
    return Col{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
Col WithAlpha(Col c, double a) { return Col{c.r, c.g, c.b, a}; }
void SetCol(cairo_t* cr, Col c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

Image::Image(int w, int h) : w_(w), h_(h), s_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
Image::~Image() {
    if (s_) cairo_surface_destroy(s_);
}
// The source gives up its surface, so its destructor has nothing to destroy. It keeps its width
// and height but must not be drawn on.
Image::Image(Image&& o) noexcept : w_(o.w_), h_(o.h_), s_(o.s_) { o.s_ = nullptr; }
Image& Image::operator=(Image&& o) noexcept {
    // Without this check a self-move would destroy the surface it is about to keep.
    if (this != &o) {
        if (s_) cairo_surface_destroy(s_);
        w_ = o.w_;
        h_ = o.h_;
        s_ = o.s_;
        o.s_ = nullptr;
    }
    return *this;
}

// Each call gets a new context, so clips, matrices and colours set by one call don't reach the
// next. The flush makes the result visible to code that reads through Row.
void Image::Draw(const std::function<void(cairo_t*)>& fn) const {
    cairo_t* cr = cairo_create(s_);
    fn(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s_);
}
// The stride counts bytes and may exceed the width times four, so it is added before the cast to
// pixels. y isn't checked.
uint32_t* Image::Row(int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s_) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s_));
}
const uint32_t* Image::Row(int y) const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s_) +
                                             static_cast<size_t>(y) * cairo_image_surface_get_stride(s_));
}
void Image::Clear() {
    Draw([](cairo_t* cr) {
        // The default operator would blend transparent paint over the picture and change nothing;
        // this one erases it.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
    });
}
void Image::Over(const Image& src, double x, double y, double alpha) {
    Draw([&](cairo_t* cr) {
        cairo_set_source_surface(cr, src.Surface(), x, y);
        cairo_paint_with_alpha(cr, alpha);
    });
}

// Only the top byte of each pixel counts: an alpha of 128 becomes about 0.5.
Mask AlphaOf(const Image& img) {
    img.Flush();
    Mask m(img.W(), img.H());
    for (int y = 0; y < img.H(); ++y) {
        const uint32_t* row = img.Row(y);
        for (int x = 0; x < img.W(); ++x) m.a[static_cast<size_t>(y) * m.w + x] = (row[x] >> 24) / 255.f;
    }
    return m;
}

// Each result pixel is the largest neighbour value after weighting by distance, so shapes grow
// with a soft edge. For radius 1.5 a neighbour at distance 1 has weight 1, a diagonal one about
// 0.59, and one at distance 2 has 0. The work grows with the square of the radius.
Mask Dilate(const Mask& m, double radius) {
    Mask out(m.w, m.h);
    int r = static_cast<int>(std::ceil(radius));
    std::vector<std::pair<std::pair<int, int>, float>> taps;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            double d = std::sqrt(double(dx * dx + dy * dy));
            if (d > radius + 0.5) continue;
            float wgt = static_cast<float>(std::clamp(radius + 0.5 - d, 0.0, 1.0));
            taps.push_back({{dx, dy}, wgt});
        }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float best = 0;
            for (auto& t : taps) best = std::max(best, m.At(x + t.first.first, y + t.first.second) * t.second);
            out.a[static_cast<size_t>(y) * m.w + x] = best;
        }
    return out;
}

// A box blur in two directions, repeated to come closer to a Gaussian. Radius 1 spreads a lone 1
// into three pixels of 1/3 along the row, then each of those down its column. A radius of 0 or
// less returns an unchanged copy.
Mask Blur(const Mask& m, int radius, int passes) {
    Mask cur = m;
    if (radius <= 0) return cur;
    Mask tmp(m.w, m.h);
    float norm = 1.f / (2 * radius + 1);
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < m.h; ++y) {
            float acc = 0;
            for (int x = -radius; x <= radius; ++x) acc += cur.At(x, y);
            for (int x = 0; x < m.w; ++x) {
                tmp.a[static_cast<size_t>(y) * m.w + x] = acc * norm;
                // Slides the window by one: the sample entering on the right is added and the one
                // leaving on the left is dropped, so the cost per pixel doesn't depend on the
                // radius.
                acc += cur.At(x + radius + 1, y) - cur.At(x - radius, y);
            }
        }
        // The columns read tmp and write into cur, so the next pass starts from the finished
        // result of this one.
        for (int x = 0; x < m.w; ++x) {
            float acc = 0;
            for (int y = -radius; y <= radius; ++y) acc += tmp.At(x, y);
            for (int y = 0; y < m.h; ++y) {
                cur.a[static_cast<size_t>(y) * m.w + x] = acc * norm;
                acc += tmp.At(x, y + radius + 1) - tmp.At(x, y - radius);
            }
        }
    }
    return cur;
}

// Positive offsets move the shape right and down, since each pixel fetches its value from (x - dx,
// y - dy).
Mask Shift(const Mask& m, int dx, int dy) {
    Mask out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) out.a[static_cast<size_t>(y) * m.w + x] = m.At(x - dx, y - dy);
    return out;
}

// The mask is walked with the image's dimensions and must be at least as large in both. The colour
// comes in unpremultiplied and is multiplied by the coverage here. With under set, paint only
// fills what the picture leaves open: over an alpha of 0.5, full coverage adds the other half and
// existing colour stays in front.
void PaintMask(Image& img, const Mask& m, Col c, bool under) {
    img.Flush();
    for (int y = 0; y < img.H(); ++y) {
        uint32_t* row = img.Row(y);
        for (int x = 0; x < img.W(); ++x) {
            float ma = std::clamp(m.a[static_cast<size_t>(y) * m.w + x], 0.f, 1.f) * static_cast<float>(c.a);
            if (ma <= 0.f) continue;
            uint32_t p = row[x];
            float da = (p >> 24) / 255.f, dr = ((p >> 16) & 255) / 255.f, dg = ((p >> 8) & 255) / 255.f,
                  db = (p & 255) / 255.f;
            float sr = static_cast<float>(c.r) * ma, sg = static_cast<float>(c.g) * ma, sb = static_cast<float>(c.b) * ma;
            float oa, orr, og, ob;
            if (under) {
                oa = da + ma * (1 - da);
                orr = dr + sr * (1 - da);
                og = dg + sg * (1 - da);
                ob = db + sb * (1 - da);
            } else {
                oa = ma + da * (1 - ma);
                orr = sr + dr * (1 - ma);
                og = sg + dg * (1 - ma);
                ob = sb + db * (1 - ma);
            }
            auto q = [](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v * 255.f), 0L, 255L)); };
            // A premultiplied channel may not exceed its alpha, so rounding is capped at A.
            uint32_t A = q(oa), R = std::min(q(orr), A), G = std::min(q(og), A), B = std::min(q(ob), A);
            row[x] = (A << 24) | (R << 16) | (G << 8) | B;
        }
    }
    img.MarkDirty();
}

void FinishSprite(Image& img, double outline, int sdx, int sdy, double shadowAlpha, int shadowBlur, Col oc) {
    // Taken before the outline is painted, so the shadow below widens the bare shape once instead
    // of widening an already outlined one.
    Mask body = AlphaOf(img);
    if (outline > 0) {
        Mask ring = Dilate(body, outline);
        PaintMask(img, ring, oc, true);
    }
    if (shadowAlpha > 0) {
        Mask sh = Blur(Shift(Dilate(body, outline), sdx, sdy), shadowBlur, 3);
        // The faint tail of the blur is cut: where the 2-D renderer keys out
        // transparency, every barely visible pixel would become a solid one.
        for (float& v : sh.a) v = v < 0.15f ? 0.f : v;
        // Painted under and after the outline, so the shadow ends up behind both the shape and its
        // outline.
        PaintMask(img, sh, Col{0.02, 0.03, 0.04, shadowAlpha}, true);
    }
}

namespace {

// The result has four bytes per pixel and no row padding. Fully transparent pixels become all
// zero, which also avoids dividing by their alpha.
std::vector<uint8_t> ToRgba(const Image& img) {
    img.Flush();
    std::vector<uint8_t> out(static_cast<size_t>(img.W()) * img.H() * 4);
    for (int y = 0; y < img.H(); ++y) {
        const uint32_t* row = img.Row(y);
        for (int x = 0; x < img.W(); ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint8_t* o = &out[(static_cast<size_t>(y) * img.W() + x) * 4];
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            // Divides by alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            auto un = [a](uint32_t c) { return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
            o[0] = un((p >> 16) & 255);
            o[1] = un((p >> 8) & 255);
            o[2] = un(p & 255);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

// The reverse of ToRgba; the input must hold width times height times four bytes. A value of 128
// at alpha 128 comes back as 16511 / 255 = 64.
void FromRgba(Image& img, const std::vector<uint8_t>& in) {
    img.Flush();
    for (int y = 0; y < img.H(); ++y) {
        uint32_t* row = img.Row(y);
        for (int x = 0; x < img.W(); ++x) {
            const uint8_t* o = &in[(static_cast<size_t>(y) * img.W() + x) * 4];
            uint32_t a = o[3];
            auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pm(o[0]) << 16) | (pm(o[1]) << 8) | pm(o[2]);
        }
    }
    img.MarkDirty();
}

// Red must be strictly the largest channel. RecolourPlayer tests for the same threshold and order,
// so the two have to change together.
bool Reddish(const uint8_t* p) { return p[3] > 0 && p[0] > 82 && p[0] > p[1] && p[0] > p[2]; }
// A clear red: nearly opaque, well ahead of the other channels, with green and blue close
// together. (200, 60, 80) passes; (200, 150, 60) leads by 50 but fails because green and blue are
// 90 apart.
bool Core(const uint8_t* p) {
    return p[3] >= 200 && Reddish(p) && p[0] - std::max(p[1], p[2]) >= 40 && std::abs(int(p[1]) - int(p[2])) <= 30;
}

// Cairo's premultiplied pixels come back unpremultiplied with rounding; the
// written file must hold exactly what was checked, so the check works on the
// unpremultiplied bytes and the image is rebuilt from them.
std::vector<uint8_t> SanitizedRgba(Image& img) {
    std::vector<uint8_t> px = ToRgba(img);
    int w = img.W(), h = img.H();
    std::vector<uint8_t> core(static_cast<size_t>(w) * h, 0);
    for (int i = 0; i < w * h; ++i) core[i] = Core(&px[static_cast<size_t>(i) * 4]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            if (!Reddish(p)) continue;
            // Reddish pixels within two pixels of a core one, diagonals included, are kept, so the
            // soft edge of a real red area still changes with the player colour.
            bool nearCore = false;
            for (int dy = -2; dy <= 2 && !nearCore; ++dy)
                for (int dx = -2; dx <= 2 && !nearCore; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < w && yy < h && core[static_cast<size_t>(yy) * w + xx]) nearCore = true;
                }
            // Lowering red to the larger of the others ends its lead: (120, 90, 70) becomes (90,
            // 90, 70), which Reddish rejects.
            if (!nearCore) p[0] = std::max(p[1], p[2]);
        }
    return px;
}

bool WritePngRgba(const std::vector<uint8_t>& px, int w, int h, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so it has to be set before the writing
    // calls. The jump frees the structures, closes the file and returns false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&px[static_cast<size_t>(y) * w * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a failure here counts as a failed
    // write.
    return std::fclose(f) == 0;
}

}  // namespace

// Index 0 and anything outside 1 to 5 leave the picture as drawn. The channels are only swapped or
// copied among themselves, so each stays within its alpha and no new premultiplying is needed.
void RecolourPlayer(Image& img, int index) {
    if (index <= 0 || index > 5) return;
    img.Flush();
    for (int y = 0; y < img.H(); ++y) {
        uint32_t* row = img.Row(y);
        for (int x = 0; x < img.W(); ++x) {
            uint32_t p = row[x], a = p >> 24;
            if (!a) continue;
            uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // The test needs the true colour: at alpha 128 a stored red of 60 stands for 119 and
            // passes the threshold, while the raw 60 would not.
            uint32_t ur = r * 255 / a, ug = g * 255 / a, ub = b * 255 / a;
            if (!(ur > 82 && ur > ug && ur > ub)) continue;
            uint32_t nr = r, ng = g, nb = b;
            // For a red of (200, 40, 30) the cases give (40, 200, 30), (30, 40, 200), (200, 200,
            // 30), (40, 200, 200) and (200, 40, 200).
            switch (index) {
                case 1: nr = g; ng = r; break;
                case 2: nr = b; nb = r; break;
                case 3: ng = r; break;
                case 4: nr = g; ng = r; nb = r; break;
                case 5: nb = r; break;
            }
            row[x] = (a << 24) | (nr << 16) | (ng << 8) | nb;
        }
    }
    img.MarkDirty();
}

// Rebuilds the whole image from the corrected bytes, so pixels that weren't corrected also pass
// through the rounding of both conversions.
void SanitizePlayerColours(Image& img) {
    std::vector<uint8_t> px = SanitizedRgba(img);
    FromRgba(img, px);
}

bool WritePng(const Image& img, const std::string& path) {
    std::vector<uint8_t> px = ToRgba(img);
    return WritePngRgba(px, img.W(), img.H(), path);
}

bool WriteJpg(const Image& img, const std::string& path, int quality) {
    std::vector<uint8_t> px = ToRgba(img);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = img.W();
    c.image_height = img.H();
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above, and they would overwrite the
    // quality if they came after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.optimize_coding = TRUE;
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> line(static_cast<size_t>(img.W()) * 3);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the source
    // row.
    while (c.next_scanline < c.image_height) {
        const uint8_t* src = &px[static_cast<size_t>(c.next_scanline) * img.W() * 4];
        for (int x = 0; x < img.W(); ++x) {
            // Opaque pictures only; anything transparent lands on black.
            uint32_t a = src[x * 4 + 3];
            // Multiplying by alpha blends onto black: 200 at alpha 128 is written as 100.
            for (int k = 0; k < 3; ++k) line[x * 3 + k] = static_cast<uint8_t>(src[x * 4 + k] * a / 255);
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

// Returns null if the file can't be opened; otherwise the caller owns the surface and must destroy
// it.
cairo_surface_t* ReadJpg(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    // Reading the header picks a default output format, so this comes after it and before
    // decompression starts. The three-byte row buffer relies on it, also for grey pictures.
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
    int w = static_cast<int>(c.output_width), h = static_cast<int>(c.output_height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    std::vector<uint8_t> line(static_cast<size_t>(w) * 3);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    while (c.output_scanline < c.output_height) {
        int y = static_cast<int>(c.output_scanline);
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&c, &row, 1);
        uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            out[x] = 0xff000000u | (uint32_t(line[x * 3]) << 16) | (uint32_t(line[x * 3 + 1]) << 8) | line[x * 3 + 2];
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    // The pixels were written behind Cairo's back, so it has to be told before the surface is
    // used.
    cairo_surface_mark_dirty(s);
    return s;
}

// Only adds the path; filling or stroking is up to the caller. The radius is limited to half the
// shorter side, so a 100 by 20 box asked for 15 gets 10 and fully round ends. Cairo joins the four
// arcs with straight lines.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A unit circle drawn under a scaled matrix. The path survives the restore but the scaling
// doesn't, so a later stroke has an even width. The 0.01 minimum is there because a zero scale
// can't be inverted and would put the context into an error state.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// The four unnamed numbers are ignored; the lit area is measured from the current path instead.
void FillLit(cairo_t* cr, Col base, double, double, double, double, double lift, double drop) {
    FillLitTo(cr, Shade(base, lift), base, Shade(base, drop));
}

// The current path must be set beforehand and is kept for a later stroke. Measuring in device
// coordinates makes the light come from the upper left even on rotated shapes: bounds of 100 by 40
// put the centre at (30, 11.2) with a radius of 96. All three stops use the alpha of base.
void FillLitTo(cairo_t* cr, Col hi, Col base, Col lo) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    double w = x1 - x0, h = y1 - y0;
    double cx = x0 + w * 0.3, cy = y0 + h * 0.28;
    double r = std::max(w, h) * 0.95 + 1;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, hi.r, hi.g, hi.b, base.a);
    cairo_pattern_add_color_stop_rgba(p, 0.45, base.r, base.g, base.b, base.a);
    cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, base.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// A negative x1 or y1 means up to the image's edge. One offset goes to all three channels,
// changing brightness rather than adding coloured specks, and it scales with alpha to suit
// premultiplied pixels.
void Noise(Image& img, uint64_t seed, double amount, int x0, int y0, int x1, int y1) {
    if (x1 < 0) x1 = img.W();
    if (y1 < 0) y1 = img.H();
    Rng rng(seed);
    img.Flush();
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = img.Row(y);
        for (int x = x0; x < x1; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            // Skipped pixels draw no random number, so with the same seed the pattern still
            // depends on which pixels are transparent.
            if (a == 0) continue;
            int n = static_cast<int>((rng.Uni() - 0.5) * 2 * amount * a);
            auto ch = [&](int sh) {
                int v = static_cast<int>((p >> sh) & 255) + n;
                return static_cast<uint32_t>(std::clamp(v, 0, static_cast<int>(a)));
            };
            row[x] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        }
    }
    img.MarkDirty();
}

namespace {
// Guards both the font table and the FreeType library handle below.
std::mutex g_fontMutex;
std::map<Font, cairo_font_face_t*> g_faces;
FT_Library g_ft = nullptr;
}  // namespace

void SetFontFile(Font f, const std::string& path) {
    std::lock_guard<std::mutex> lock(g_fontMutex);
    if (!g_ft) FT_Init_FreeType(&g_ft);
    FT_Face face;
    // On failure the table entry stays as it was, and UseFont falls back to a system face if there
    // is none.
    if (FT_New_Face(g_ft, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "artgen: cannot open font %s\n", path.c_str());
        return;
    }
    // The FreeType face stays open because the Cairo face keeps using it.
    g_faces[f] = cairo_ft_font_face_create_for_ft_face(face, 0);
}

// The caller must hold g_fontMutex. It isn't taken here, since the callers already have it and a
// std::mutex can't be locked twice by one thread.
static void UseFont(cairo_t* cr, Font f, double size) {
    // the condensed face is the bold one drawn narrower: only the core DejaVu
    // files are needed on the build machine
    Font face = f == Font::Condensed ? Font::Bold : f;
    auto it = g_faces.find(face);
    if (it != g_faces.end()) {
        cairo_set_font_face(cr, it->second);
    } else {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    }
    cairo_matrix_t m;
    // At size 20 the condensed face is 17.2 wide in scale and 20 high.
    cairo_matrix_init_scale(&m, f == Font::Condensed ? size * 0.86 : size, size);
    cairo_set_font_matrix(cr, &m);
    cairo_font_options_t* fo = cairo_font_options_create();
    // With hinting off, glyph advances scale evenly with the size instead of snapping to whole
    // pixels.
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
}

// y is the baseline. align is the share of the advance that lies left of x: for a text 80 wide at
// x = 100, 0 starts at 100, 0.5 at 60 and 1 at 20. The path is left for the caller to fill.
void TextPath(cairo_t* cr, Font f, double size, const std::string& text, double x, double y, double align) {
    std::lock_guard<std::mutex> lock(g_fontMutex);
    UseFont(cr, f, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_move_to(cr, x - ext.x_advance * align, y);
    cairo_text_path(cr, text.c_str());
}

// Measuring needs a context but draws nothing, so a tiny throwaway surface will do. It uses the
// same font set-up as TextPath, and the result is the advance, not the inked width.
double TextWidth(Font f, double size, const std::string& text) {
    std::lock_guard<std::mutex> lock(g_fontMutex);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t* cr = cairo_create(s);
    UseFont(cr, f, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return ext.x_advance;
}

void Rivet(cairo_t* cr, double x, double y, double r) {
    cairo_save(cr);
    Ellipse(cr, x + 0.6, y + 0.8, r, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    Ellipse(cr, x, y, r, r);
    // The bright inner point is shifted up and left of the rivet's centre, which makes the disc
    // look domed.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.4, y - r * 0.4, 0, x, y, r * 1.1);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 0.88, 0.9);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.52, 0.56, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.25, 0.28);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// stripe must be above 0, as it sets the loop's step. The clip cuts the stripes to the band, so
// they may overrun it.
void HazardBand(cairo_t* cr, double x, double y, double w, double h, double stripe) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    SetCol(cr, Hex(0x121518));
    cairo_paint(cr);
    SetCol(cr, Hex(0xf2c230));
    // Each stripe leans right by h from bottom to top, so the loop starts that far and one period
    // earlier to fill the upper left corner. For x = 0, h = 10 and stripe 8, s starts at -26 and
    // then -10, whose top edge covers 0 to 8.
    for (double s = x - h - stripe * 2; s < x + w + h; s += stripe * 2) {
        cairo_move_to(cr, s, y + h);
        cairo_line_to(cr, s + stripe, y + h);
        cairo_line_to(cr, s + stripe + h, y);
        cairo_line_to(cr, s + h, y);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    // wear on the paint
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.18);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void MetalPlate(cairo_t* cr, double x, double y, double w, double h, double r, Col base, uint64_t seed) {
    cairo_save(cr);
    // drop shadow
    RoundRect(cr, x + 3, y + 4, w, h, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    RoundRect(cr, x, y, w, h, r);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + w * 0.35, y + h);
    Col hi = Shade(base, 1.25), lo = Shade(base, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    // Keeps the path so that the dark border is stroked along the same edge.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 0.04, 0.05, 0.06, 0.9);
    cairo_stroke(cr);
    // bevel: light top-left edge, dark bottom-right edge
    RoundRect(cr, x + 2, y + 2, w - 4, h - 4, std::max(0.0, r - 2));
    cairo_set_line_width(cr, 1.5);
    cairo_pattern_t* bev = cairo_pattern_create_linear(x, y, x + w, y + h);
    cairo_pattern_add_color_stop_rgba(bev, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(bev, 0.5, 1, 1, 1, 0.05);
    cairo_pattern_add_color_stop_rgba(bev, 1, 0, 0, 0, 0.4);
    cairo_set_source(cr, bev);
    cairo_stroke(cr);
    cairo_pattern_destroy(bev);
    // brushed streaks
    Rng rng(seed);
    // Streaks may begin and end up to 20 outside the plate, so they are clipped to the inner edge
    // and leave the border clean.
    RoundRect(cr, x + 2, y + 2, w - 4, h - 4, std::max(0.0, r - 2));
    cairo_clip(cr);
    cairo_set_line_width(cr, 1);
    // One streak for every two units of height: a plate 60 high gets 30.
    for (int i = 0; i < static_cast<int>(h / 2); ++i) {
        double yy = y + rng.Range(0, h);
        cairo_move_to(cr, x + rng.Range(-20, w * 0.5), yy);
        cairo_line_to(cr, x + rng.Range(w * 0.5, w + 20), yy + rng.Range(-1, 1));
        double a = rng.Range(0.02, 0.07);
        if (rng.Uni() < 0.5)
            cairo_set_source_rgba(cr, 1, 1, 1, a);
        else
            cairo_set_source_rgba(cr, 0, 0, 0, a);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void Glow(Image& img, const Mask& shape, Col c, int radius, double strength) {
    Mask g = Blur(shape, radius, 3);
    for (float& v : g.a) v = std::min(1.f, v * static_cast<float>(strength));
    PaintMask(img, g, c, true);
}

}  // namespace art
