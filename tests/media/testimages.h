#pragma once
// Small images and sounds that the media tests write for themselves: RGBA PNG
// files (uncompressed deflate), WAV samples, and a fresh temporary folder.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zf::testimg {

struct RGBA {
    uint8_t r, g, b, a;
};

inline uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// Writes a w x h RGBA PNG; pixel(x, y) gives each colour.
inline void WritePNG(const std::string& path, int w, int h, const std::function<RGBA(int, int)>& pixel) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            const RGBA c = pixel(x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t((~n) >> 8));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, uint32_t(w));
    Put32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

inline void WriteSolidPNG(const std::string& path, int w, int h, RGBA c) {
    WritePNG(path, w, h, [c](int, int) { return c; });
}

// Every sprite file the loader reads, under gfx (ending in "/"), each made by
// write(path); death sets n with oneWay(n) get one file per frame.
inline void WriteSpriteTree(const std::string& gfx, const std::function<bool(int)>& oneWay,
                            const std::function<void(const std::string&)>& write) {
    auto png = [&write](const std::string& p) {
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        write(p);
    };
    png(gfx + "player/icons/powerup1.png");
    png(gfx + "player/effects/shield.png");
    for (int k = 1; k <= 3; ++k) png(gfx + "player/effects/" + std::to_string(k) + "tf.png");
    for (int n = 1; n <= 5; ++n) {
        const std::string ns = std::to_string(n);
        png(gfx + "player/icons/weapon" + ns + "s.png");
        png(gfx + "player/icons/weapon" + ns + "b.png");
        for (int d = 1; d <= 4; ++d)
            for (int f = 0; f <= 6; ++f) {
                const std::string name = std::to_string(d) + "000" + std::to_string(f) + ".png";
                png(gfx + "player/" + ns + "/" + name);
                if (f == 0) continue;
                if (oneWay(n)) {
                    png(gfx + "player/death" + ns + "/" + name);
                } else {
                    png(gfx + "player/death" + ns + "/f/" + name);
                    png(gfx + "player/death" + ns + "/b/" + name);
                }
            }
    }
}

// A short 16-bit mono WAV tone (SDL_mixer recognises it by its content, so it
// may carry any extension).
inline void WriteWAV(const std::string& path, int samples = 2205) {
    std::vector<uint8_t> d;
    auto le32 = [&d](uint32_t x) {
        for (int i = 0; i < 4; ++i) d.push_back(uint8_t(x >> (8 * i)));
    };
    auto le16 = [&d](uint16_t x) {
        d.push_back(uint8_t(x));
        d.push_back(uint8_t(x >> 8));
    };
    const uint32_t bytes = uint32_t(samples) * 2;
    d.insert(d.end(), {'R', 'I', 'F', 'F'});
    le32(36 + bytes);
    d.insert(d.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le32(16);
    le16(1);
    le16(1);
    le32(22050);
    le32(44100);
    le16(2);
    le16(16);
    d.insert(d.end(), {'d', 'a', 't', 'a'});
    le32(bytes);
    for (int i = 0; i < samples; ++i) le16(uint16_t(int16_t((i % 50) < 25 ? 3000 : -3000)));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(d.data(), 1, d.size(), f);
    std::fclose(f);
}

// A tiny four-channel tracker module (one short silent sample, one empty
// pattern): a music file that SDL_mixer plays without any codec of its own.
inline void WriteMOD(const std::string& path) {
    std::vector<uint8_t> d(20, 0);
    for (int i = 0; i < 31; ++i) {
        std::vector<uint8_t> sample(30, 0);
        if (i == 0) {
            sample[23] = 8;   // length in words
            sample[25] = 64;  // volume
            sample[29] = 1;   // repeat length
        }
        d.insert(d.end(), sample.begin(), sample.end());
    }
    d.push_back(1);
    d.push_back(127);
    d.resize(d.size() + 128, 0);
    d.insert(d.end(), {'M', '.', 'K', '.'});
    d.resize(d.size() + 1024 + 16, 0);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(d.data(), 1, d.size(), f);
    std::fclose(f);
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The whole file; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under the system's temporary folder, removed by the destructor.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/zf_media_XXXXXX";
        const char* made = mkdtemp(tmpl);
        path = made ? made : "/tmp";
    }
    ~TempDir() {
        std::error_code ec;
        if (path != "/tmp") std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string() + "/"; }
};

// The RGB of a pixel of a surface.
inline RGBA ReadRGBA(SDL_Surface* s, int x, int y) {
    SDL_LockSurface(s);
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    uint32_t v = 0;
    std::memcpy(&v, p, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    RGBA c{};
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace zf::testimg
