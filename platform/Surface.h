// Pixel surfaces, shared pictures and the three raster operations every court drawing uses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const Rect&) const = default;
};

// A colour as the window toolkit stores it: 0x00BBGGRR (red = 0x0000FF).
using Colour = std::uint32_t;
// A pixel of a surface: 0xFFRRGGBB. The raster operations work on the 24 colour bits and
// keep the top byte at 0xFF so that a view can wrap the buffer as opaque RGB without a copy.
using Pixel = std::uint32_t;

// An immutable image. Its address is its identity: two controls "show the same picture"
// when they hold the same Image object.
class Image {
  public:
    Image(int w, int h, std::vector<Pixel> px) : w_(w), h_(h), px_(std::move(px)) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Pixel at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    const std::vector<Pixel>& pixels() const { return px_; }

  private:
    int w_, h_;
    std::vector<Pixel> px_;
};
using Picture = std::shared_ptr<const Image>;

// Decodes an uncompressed 24- or 32-bit BMP. Returns null for anything else.
Picture decodeBmp(const unsigned char* data, std::size_t size);

// A 32-bit pixel buffer that can be drawn on. It remembers which rectangles changed
// since the view last asked, so the view repaints only those.
class Surface {
  public:
    Surface() = default;
    Surface(int w, int h, Pixel fill = 0xFF000000u) { resize(w, h, fill); }

    int width() const { return w_; }
    int height() const { return h_; }
    void resize(int w, int h, Pixel fill = 0xFF000000u);
    void loadImage(const Image& img); // resizes to the image and copies it in

    Pixel at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    void set(int x, int y, Pixel p) {
        ++version_;
        px_[static_cast<std::size_t>(y) * w_ + x] = p;
    }
    Pixel* data() {
        ++version_;
        return px_.data();
    }
    const Pixel* data() const { return px_.data(); }

    // Called with the changed rectangle (already clipped) after every drawing operation.
    std::function<void(const Rect&)> onChanged;
    void changed(const Rect& r) {
        ++version_;
        if (onChanged && !r.empty())
            onChanged(r);
    }

    // Its size and pixels as a whole, for saving and loading a game's state: a load tells no
    // one (the view catches up as a whole afterwards).
    const std::vector<Pixel>& pixels() const { return px_; }
    void restore(int w, int h, const std::vector<Pixel>& px) {
        ++version_;
        w_ = w;
        h_ = h;
        px_ = px;
    }
    // Goes up with every change of the pixels (never down, a load included): a saved copy
    // whose version is the surface's still holds its pixels. Not part of the state.
    std::uint64_t version() const { return version_; }

  private:
    int w_ = 0, h_ = 0;
    std::vector<Pixel> px_;
    std::uint64_t version_ = 0;
};

enum class Rop : std::uint32_t {
    SRCCOPY = 0xCC0020,
    SRCAND = 0x8800C6,
    SRCINVERT = 0x660046,
};

// Copies the w × h rectangle at (sx, sy) of src onto dst at (x, y) with the raster operation.
// Clipped at the edges of both surfaces; src and dst may be the same surface.
void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, Rop rop);

} // namespace plat
