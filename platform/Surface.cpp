/*
 * Fills, copies and combines pixel buffers, and turns BMP bytes into shared pictures. Resizing and
 * loading replace a whole buffer, while bitBlt works row by row on a clipped rectangle; each
 * passes the area it touched to changed, and a copy clipped to nothing reports nothing. Decoding
 * touches no surface: its picture can be put on one with loadImage.
 */
#include "platform/Surface.h"

#include <algorithm>
#include <cstring>

namespace plat {

void Surface::resize(int w, int h, Pixel fill) {
    w_ = std::max(0, w);
    h_ = std::max(0, h);
    px_.assign(static_cast<std::size_t>(w_) * h_, fill);
    changed({0, 0, w_, h_});
}

void Surface::loadImage(const Image& img) {
    w_ = img.width();
    h_ = img.height();
    px_ = img.pixels();
    changed({0, 0, w_, h_});
}

void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, Rop rop) {
    // Clip against the source: shift the destination with the source rectangle.
    if (sx < 0) {
        // With sx = -3, x = 5 and w = 10, the copy becomes sx = 0, x = 8 and w = 7.
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min(w, src.width() - sx);
    h = std::min(h, src.height() - sy);
    // Clip against the destination.
    if (x < 0) {
        // sx grows by as much as w shrinks, so the source limit set above still holds.
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    w = std::min(w, dst.width() - x);
    h = std::min(h, dst.height() - y);
    if (w <= 0 || h <= 0)
        return;

    // A copy within one surface may overlap: take the source rows out first then.
    std::vector<Pixel> rows;
    const Pixel* from = src.data() + sy * src.width() + sx;
    int fromStride = src.width();
    if (&src == &dst) {
        // The rows are packed w pixels wide, so the stride has to change along with the pointer.
        rows.resize(static_cast<std::size_t>(w) * h);
        for (int r = 0; r < h; ++r)
            std::memcpy(&rows[static_cast<std::size_t>(r) * w], from + r * fromStride,
                        sizeof(Pixel) * w);
        from = rows.data();
        fromStride = w;
    }
    for (int r = 0; r < h; ++r) {
        Pixel* d = dst.data() + (y + r) * dst.width() + x;
        const Pixel* s = from + r * fromStride;
        switch (rop) {
        case Rop::SRCCOPY:
            for (int c = 0; c < w; ++c)
                d[c] = s[c] | 0xFF000000u;
            break;
        case Rop::SRCAND:
            for (int c = 0; c < w; ++c)
                d[c] = (d[c] & s[c]) | 0xFF000000u;
            break;
        case Rop::SRCINVERT:
            // The XOR of two opaque pixels clears the top byte, so it is set again afterwards.
            for (int c = 0; c < w; ++c)
                d[c] = ((d[c] ^ s[c]) & 0x00FFFFFFu) | 0xFF000000u;
            break;
        }
    }
    dst.changed({x, y, w, h});
}

Picture decodeBmp(const unsigned char* d, std::size_t n) {
    auto u16 = [&](std::size_t o) { return static_cast<unsigned>(d[o] | d[o + 1] << 8); };
    auto u32 = [&](std::size_t o) {
        return static_cast<std::uint32_t>(d[o] | d[o + 1] << 8 | d[o + 2] << 16) |
               static_cast<std::uint32_t>(d[o + 3]) << 24;
    };
    if (n < 54 || d[0] != 'B' || d[1] != 'M')
        return nullptr;
    std::uint32_t off = u32(10);
    int w = static_cast<int>(u32(18));
    int hRaw = static_cast<int>(u32(22));
    unsigned bpp = u16(28);
    if (u32(30) != 0 || (bpp != 24 && bpp != 32) || w <= 0 || hRaw == 0 || w > 4096)
        return nullptr;
    bool topDown = hRaw < 0;
    int h = topDown ? -hRaw : hRaw;
    if (h > 4096)
        return nullptr;
    std::size_t bytesPP = bpp / 8;
    // File rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, stored
    // as 16.
    std::size_t stride = (static_cast<std::size_t>(w) * bytesPP + 3) & ~std::size_t{3};
    if (off + stride * h > n)
        return nullptr;
    std::vector<Pixel> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // A positive height means the bottom row comes first: with h = 3, row 0 of the picture is
        // stored row 2.
        const unsigned char* row = d + off + stride * (topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row + x * bytesPP;
            // Bytes lie blue, green, red; a 32-bit pixel's fourth byte is dropped.
            px[static_cast<std::size_t>(y) * w + x] =
                0xFF000000u | static_cast<Pixel>(p[2]) << 16 | static_cast<Pixel>(p[1]) << 8 | p[0];
        }
    }
    return std::make_shared<Image>(w, h, std::move(px));
}

} // namespace plat
