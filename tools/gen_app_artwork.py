#!/usr/bin/env python3
"""Draws the program's own window artwork (bands, page tabs, window buttons, icons) as PNG files.

Plain shapes and gradients only, no text; captions are drawn by the widgets. Run once:
    python3 tools/gen_app_artwork.py src/app/resources
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SS = 4  # supersampling for smooth edges


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def hexrgb(h):
    h = h.lstrip('#')
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


BAND_TOP = hexrgb('3f7fbf')
BAND_BOTTOM = hexrgb('1f5a96')
PAGE = hexrgb('eaf2fb')
WHITE = (255, 255, 255)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgb, alpha):
        if not (0 <= x < self.w and 0 <= y < self.h) or alpha <= 0:
            return
        p = self.px[y * self.w + x]
        a0 = p[3] / 255.0
        a = alpha + a0 * (1 - alpha)
        if a <= 0:
            return
        for i in range(3):
            p[i] = int(round((rgb[i] * alpha + p[i] * a0 * (1 - alpha)) / a))
        p[3] = int(round(a * 255))

    def vgradient(self, top, bottom, y0=0, y1=None, x0=0, x1=None):
        y1 = self.h if y1 is None else y1
        x1 = self.w if x1 is None else x1
        for y in range(y0, y1):
            c = lerp(top, bottom, (y - y0) / max(1, y1 - y0 - 1))
            for x in range(x0, x1):
                self.px[y * self.w + x] = [c[0], c[1], c[2], 255]

    def shape(self, inside, rgb, alpha=1.0, box=None):
        """Fills where inside(x, y) holds, sampled SS x SS per pixel."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.blend(x, y, rgb, alpha * hits / (SS * SS))

    def save(self, path):
        raw = b''.join(b'\x00' + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))

        def chunk(tag, data):
            c = struct.pack('>I', len(data)) + tag + data
            return c + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        Path(path).write_bytes(png)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rounded_rect(x0, y0, x1, y1, r, top_only=False):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        for cx, cy, in_corner in ((x0 + r, y0 + r, x < x0 + r and y < y0 + r),
                                  (x1 - r, y0 + r, x > x1 - r and y < y0 + r),
                                  (x0 + r, y1 - r, not top_only and x < x0 + r and y > y1 - r),
                                  (x1 - r, y1 - r, not top_only and x > x1 - r and y > y1 - r)):
            if in_corner:
                return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        return True
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                c = not c
        return c
    return inside


def emblem(cv, cx, cy, r, colour=WHITE, alpha=1.0):
    """A flask inside a ring: the program's mark."""
    box = (int(cx - r - 1), int(cy - r - 1), int(cx + r + 2), int(cy + r + 2))
    cv.shape(ring(cx, cy, r, max(1.5, r * 0.12)), colour, alpha, box)
    s = r / 22.0
    flask = polygon([(cx - 4 * s, cy - 12 * s), (cx + 4 * s, cy - 12 * s), (cx + 4 * s, cy - 3 * s),
                     (cx + 11 * s, cy + 11 * s), (cx - 11 * s, cy + 11 * s), (cx - 4 * s, cy - 3 * s)])
    cv.shape(flask, colour, alpha, box)
    liquid = polygon([(cx - 7.5 * s, cy + 4 * s), (cx + 7.5 * s, cy + 4 * s), (cx + 11 * s, cy + 11 * s),
                      (cx - 11 * s, cy + 11 * s)])
    cv.shape(liquid, hexrgb('7fd3a8'), alpha, box)


def band(w, h, top=BAND_TOP, bottom=BAND_BOTTOM):
    cv = Canvas(w, h)
    cv.vgradient(top, bottom)
    return cv


def main(out):
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)

    cv = band(298, 80)
    emblem(cv, 30, 22, 15)
    cv.save(out / 'top_left.png')
    band(16, 80).save(out / 'top_middle.png')
    cv = band(298, 80)
    for k in range(-80, 298, 14):  # faint diagonal stripes
        cv.shape(polygon([(k, 80), (k + 6, 80), (k + 86, 0), (k + 80, 0)]), WHITE, 0.05, (0, 0, 298, 80))
    cv.save(out / 'top_right.png')

    light_top, light_bottom = hexrgb('2f6fae'), hexrgb('1a4f86')
    band(100, 30, light_top, light_bottom).save(out / 'bottom_left.png')
    band(16, 30, light_top, light_bottom).save(out / 'bottom_middle.png')
    band(100, 30, light_top, light_bottom).save(out / 'bottom_right.png')
    band(10, 16, BAND_BOTTOM, BAND_BOTTOM).save(out / 'edge.png')

    cv = Canvas(70, 32)
    cv.shape(rounded_rect(1, 2, 69, 32, 5, top_only=True), WHITE, 0.16)
    cv.save(out / 'label_off.png')
    cv = Canvas(70, 32)
    cv.shape(rounded_rect(1, 2, 69, 32, 5, top_only=True), PAGE, 1.0)
    cv.save(out / 'label_on.png')

    cv = Canvas(23, 23)
    cv.shape(lambda x, y: 6 <= x <= 17 and 14 <= y <= 16, WHITE)
    cv.save(out / 'button_minimise.png')
    cv = Canvas(23, 23)
    cv.shape(lambda x, y: 6 <= x <= 17 and 6 <= y <= 17 and not (7.5 <= x <= 15.5 and 9 <= y <= 15.5), WHITE)
    cv.save(out / 'button_restore.png')
    cv = Canvas(38, 23)

    def cross(x, y):
        u, v = x - 19, y - 11.5
        return abs(u) <= 5.5 and abs(v) <= 5.5 and (abs(u - v) <= 1.2 or abs(u + v) <= 1.2)
    cv.shape(cross, WHITE)
    cv.save(out / 'button_close.png')

    for size, name in ((32, 'tray.png'), (64, 'program.png')):
        cv = Canvas(size, size)
        cv.shape(circle(size / 2, size / 2, size / 2 - 0.5), BAND_BOTTOM)
        emblem(cv, size / 2, size / 2, size / 2 - 3)
        cv.save(out / name)

    cv = Canvas(404, 244)
    cv.vgradient(hexrgb('f7fafd'), hexrgb('dbe7f4'))
    cv.vgradient(BAND_TOP, BAND_BOTTOM, 0, 32)
    emblem(cv, 16, 16, 11)
    cv.shape(circle(70, 118, 44), hexrgb('1f5a96'), 0.10, (20, 70, 120, 170))
    emblem(cv, 70, 118, 36, hexrgb('1f5a96'), 0.85)
    cv.save(out / 'login.png')

    cv = Canvas(40, 40)
    cv.shape(circle(20, 20, 16), hexrgb('2f78c4'))
    cv.shape(circle(20, 12.5, 2.4), WHITE)
    cv.shape(lambda x, y: 18 <= x <= 22 and 17 <= y <= 29, WHITE)
    cv.save(out / 'notice.png')

    cv = Canvas(398, 218)
    cv.vgradient(hexrgb('f7fafd'), hexrgb('dbe7f4'))
    cv.vgradient(BAND_TOP, BAND_BOTTOM, 0, 40)
    emblem(cv, 22, 20, 13)
    emblem(cv, 199, 95, 34, hexrgb('1f5a96'), 0.85)
    cv.save(out / 'exit.png')


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'src/app/resources')
