#!/usr/bin/env python3
"""Draws every bitmap of the game window and writes them to assets/bitmaps (24-bit BMP)
and the program icons to assets/icons (PNG). Run from anywhere; outputs are committed."""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


class Img:
    def __init__(self, w, h, fill=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = tuple(max(0, min(255, int(round(v)))) for v in c)

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.set(xx, yy, c)

    def blend(self, x, y, c, a):
        if 0 <= x < self.w and 0 <= y < self.h:
            o = self.px[y][x]
            self.set(x, y, tuple(o[i] * (1 - a) + c[i] * a for i in range(3)))

    def paste(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                self.set(x0 + x, y0 + y, other.px[y][x])


def write_bmp(img, name):
    stride = (img.w * 3 + 3) & ~3
    data = bytearray()
    for y in range(img.h - 1, -1, -1):
        row = bytearray()
        for x in range(img.w):
            r, g, b = img.px[y][x]
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(ROOT, "bitmaps", name), "wb") as f:
        f.write(header + info + data)


def write_png(img, path):
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in img.px)

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", img.w, img.h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# ---- Court: a deep blue-green floor with a soft vignette, lines and a centre circle ----
def court():
    w, h = 280, 420
    img = Img(w, h)
    top, bottom = (18, 40, 78), (12, 70, 72)
    for y in range(h):
        base = lerp(top, bottom, y / (h - 1))
        for x in range(w):
            dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
            v = 1.0 - 0.28 * (dx * dx * 0.6 + dy * dy * 0.4)
            stripe = 1.04 if (y // 30) % 2 == 0 else 1.0
            img.set(x, y, tuple(c * v * stripe for c in base))
    line = (150, 200, 220)
    for x in range(w):  # centre line, dashed
        if (x // 6) % 2 == 0:
            img.blend(x, h // 2, line, 0.55)
            img.blend(x, h // 2 - 1, line, 0.25)
    for a in range(0, 720):  # centre circle
        t = a / 720 * 2 * math.pi
        img.blend(int(w / 2 + 44 * math.cos(t)), int(h / 2 + 44 * math.sin(t)), line, 0.45)
    for y in range(h):  # side lines
        for x in (3, w - 4):
            img.blend(x, y, line, 0.5)
    for x in range(w):  # goal zones
        for y in (44, h - 45):
            if (x // 3) % 2 == 0:
                img.blend(x, y, (230, 120, 120) if y < h / 2 else (230, 230, 240), 0.35)
    return img


# ---- Balls: image over mask; transparent image pixels black, mask black where opaque ----
def ball(d, hue):
    img = Img(d, d * 2, (0, 0, 0))
    r = d / 2
    for y in range(d):
        for x in range(d):
            dx, dy = x + 0.5 - r, y + 0.5 - r
            dist = math.hypot(dx, dy)
            if dist <= r - 0.2:
                lx, ly = dx + r * 0.35, dy + r * 0.35
                hl = max(0.0, 1 - math.hypot(lx, ly) / (r * 1.1))
                shade = 0.45 + 0.55 * (1 - dist / r) ** 0.5
                c = tuple(hue[i] * shade + 255 * hl * hl * 0.8 for i in range(3))
                c = tuple(max(1, min(255, v)) for v in c)  # never pure black: it is opaque
                img.set(x, y, c)
                img.set(x, y + d, (0, 0, 0))
            else:
                img.set(x, y, (0, 0, 0))
                img.set(x, y + d, (255, 255, 255))
    return img


# ---- Paddles 70 × 10 ----
def paddle(body, edge, style):
    img = Img(70, 10)
    for y in range(10):
        for x in range(70):
            t = y / 9
            c = lerp(lerp(body, (255, 255, 255), 0.35), lerp(body, (0, 0, 0), 0.45), t)
            if x in (0, 69) or y in (0, 9):
                c = edge
            img.set(x, y, c)
    if style == "charge":  # drawn back: dark grip bands
        for x in range(6, 64, 8):
            img.rect(x, 2, 3, 6, lerp(body, (0, 0, 0), 0.6))
    elif style == "smash":  # releasing: a bright core with sparks
        img.rect(3, 3, 64, 4, (255, 240, 120))
        for x in range(4, 66, 6):
            img.set(x, 1, (255, 255, 200))
            img.set(x + 3, 8, (255, 255, 200))
    return img


def bar():
    img = Img(70, 10)
    for y in range(10):
        for x in range(70):
            c = (120, 60, 200) if ((x + y) // 4) % 2 == 0 else (230, 200, 60)
            if y in (0, 9):
                c = (40, 20, 70)
            img.set(x, y, c)
    return img


def lamp(fill):
    img = Img(17, 17, (30, 30, 40))
    for y in range(17):
        for x in range(17):
            d = math.hypot(x - 8, y - 8)
            if d <= 7.5:
                hl = max(0, 1 - math.hypot(x - 6, y - 6) / 7)
                img.set(x, y, tuple(fill[i] * (0.55 + 0.45 * (1 - d / 8)) + 200 * hl * hl for i in range(3)))
            elif d <= 8.5:
                img.set(x, y, (90, 90, 110))
    return img


# ---- A chunky pixel font for the logo ----
FONT = {
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "u": ["00000", "00000", "10001", "10001", "10001", "10011", "01101"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    "d": ["00001", "00001", "01101", "10011", "10001", "10011", "01101"],
    "l": ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00110", "01000", "10000", "11111"],
    " ": ["000", "000", "000", "000", "000", "000", "000"],
}


def logo(w, h, text, cell):
    img = Img(w, h)
    for y in range(h):
        for x in range(w):
            img.set(x, y, lerp((8, 10, 30), (30, 12, 50), y / h))
    for i in range(60):  # stars
        sx, sy = (i * 97) % w, (i * 53 + i * i) % h
        img.set(sx, sy, (200, 200, 255) if i % 3 else (255, 230, 180))
    cols = sum(len(FONT[c][0]) + 1 for c in text) - 1
    x0 = (w - cols * cell) // 2
    y0 = (h - 7 * cell) // 2
    x = x0
    for ch in text:
        g = FONT[ch]
        for gy, row in enumerate(g):
            for gx, bit in enumerate(row):
                if bit == "1":
                    px, py = x + gx * cell, y0 + gy * cell
                    img.rect(px + 3, py + 3, cell, cell, (0, 0, 0))  # drop shadow
                    for yy in range(cell):
                        for xx in range(cell):
                            t = (gy * cell + yy) / (7 * cell)
                            c = lerp((255, 245, 160), (255, 110, 40), t) if ch != "2" else lerp((160, 230, 255), (60, 110, 255), t)
                            if xx == 0 or yy == 0:
                                c = lerp(c, (255, 255, 255), 0.5)
                            img.set(px + xx, py + yy, c)
        x += (len(g[0]) + 1) * cell
    return img


def title_art():
    # The court in miniature: two paddles and a ball with its trail.
    img = Img(160, 80)
    for y in range(80):
        for x in range(160):
            img.set(x, y, lerp((14, 40, 70), (10, 60, 64), y / 79))
    img.rect(45, 6, 70, 6, (220, 60, 60))
    img.rect(55, 68, 70, 6, (240, 240, 245))
    for k in range(6):
        cx, cy, r = 70 + k * 5, 56 - k * 7, 4.5
        for y in range(80):
            for x in range(160):
                if math.hypot(x - cx, y - cy) <= r:
                    img.blend(x, y, (255, 230, 120), 0.25 + 0.15 * k)
    return img


def icon(size):
    img = Img(size, size)
    s = size / 32
    for y in range(size):
        for x in range(size):
            img.set(x, y, lerp((20, 44, 84), (12, 72, 74), y / size))
    img.rect(int(6 * s), int(3 * s), int(20 * s), max(1, int(4 * s)), (225, 60, 60))
    img.rect(int(6 * s), int(25 * s), int(20 * s), max(1, int(4 * s)), (245, 245, 250))
    cx, cy, r = 16 * s, 16 * s, 6 * s
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r:
                hl = max(0, 1 - math.hypot(x - cx + r * 0.4, y - cy + r * 0.4) / r)
                img.set(x, y, tuple(v * (0.6 + 0.4 * (1 - d / r)) + 200 * hl * hl for v in (255, 200, 60)))
    return img


def main():
    write_bmp(court(), "court.bmp")
    write_bmp(ball(31, (255, 190, 40)), "bigB.bmp")
    write_bmp(ball(9, (120, 255, 140)), "smallB.bmp")
    write_bmp(paddle((235, 235, 240), (120, 120, 140), "rest"), "white.bmp")
    write_bmp(paddle((235, 235, 240), (120, 120, 140), "charge"), "whiteT.bmp")
    write_bmp(paddle((235, 235, 240), (120, 120, 140), "smash"), "whiteR.bmp")
    write_bmp(paddle((220, 50, 50), (110, 20, 20), "rest"), "red.bmp")
    write_bmp(paddle((220, 50, 50), (110, 20, 20), "charge"), "redT.bmp")
    write_bmp(paddle((220, 50, 50), (110, 20, 20), "smash"), "redR.bmp")
    write_bmp(bar(), "bar.bmp")
    write_bmp(lamp((240, 240, 250)), "pointW.bmp")
    write_bmp(lamp((240, 50, 50)), "pointR.bmp")
    write_bmp(lamp((45, 45, 60)), "lamp.bmp")
    write_bmp(logo(340, 110, "Quendle 2", 6), "logo.bmp")
    write_bmp(title_art(), "titleart.bmp")
    write_bmp(logo(256, 57, "Quendle 2", 4), "endtitle.bmp")
    write_bmp(icon(32), "icon.bmp")
    for size in (32, 48, 64, 128, 256):
        write_png(icon(size), os.path.join(ROOT, "icons", "quendle2-%d.png" % size))


if __name__ == "__main__":
    main()
