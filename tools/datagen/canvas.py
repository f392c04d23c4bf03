"""An RGB picture in memory with the few drawing operations the pictures need, and the
BMP and PNG writers."""
import math
import struct
import zlib
import font


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(colour) * (w * h))

    def get(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def rect(self, x0, y0, x1, y1, c):
        """Fills x0 <= x < x1, y0 <= y < y1."""
        x0, x1 = max(0, int(x0)), min(self.w, int(x1))
        y0, y1 = max(0, int(y0)), min(self.h, int(y1))
        if x1 <= x0:
            return
        row = bytes(c) * (x1 - x0)
        for y in range(y0, y1):
            i = (y * self.w + x0) * 3
            self.px[i:i + len(row)] = row

    def round_rect(self, x0, y0, x1, y1, r, c):
        for y in range(int(y0), int(y1)):
            dy = 0.0
            if y < y0 + r:
                dy = y0 + r - y - 0.5
            elif y >= y1 - r:
                dy = y - (y1 - r) + 0.5
            dx = r - math.sqrt(max(0.0, r * r - dy * dy)) if dy > 0 else 0.0
            self.rect(x0 + int(round(dx)), y, x1 - int(round(dx)), y + 1, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r), int(cy + r) + 1):
            d = r * r - (y + 0.5 - cy) ** 2
            if d < 0:
                continue
            s = math.sqrt(d)
            self.rect(int(round(cx - s)), y, int(round(cx + s)), y + 1, c)

    def polygon(self, pts, c):
        """Even-odd scanline fill of a polygon."""
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            n = len(pts)
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                self.rect(int(round(xs[k])), y, int(round(xs[k + 1])), y + 1, c)

    def line(self, x0, y0, x1, y1, wdt, c):
        dx, dy = x1 - x0, y1 - y0
        l = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / l * wdt / 2, dx / l * wdt / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], c)

    def text(self, x, y, s, scale, c, outline=None, spacing=1):
        """5 x 7 text with its top-left at (x, y); each font pixel a scale x scale block."""
        pts, w, h = font.text_pixels7(s, spacing)
        if outline is not None:
            o = max(1, scale // 3)
            for (cx, cy) in pts:
                self.rect(x + cx * scale - o, y + cy * scale - o, x + (cx + 1) * scale + o, y + (cy + 1) * scale + o, outline)
        for (cx, cy) in pts:
            self.rect(x + cx * scale, y + cy * scale, x + (cx + 1) * scale, y + (cy + 1) * scale, c)

    def text_centered(self, cx, cy, s, scale, c, outline=None):
        w = font.text_width7(s, scale)
        self.text(int(round(cx - w / 2.0)), int(round(cy - 3.5 * scale)), s, scale, c, outline)

    def shade(self, fn):
        """Sets every pixel from fn(x, y) -> (r, g, b)."""
        out = self.px
        w = self.w
        for y in range(self.h):
            base = y * w * 3
            for x in range(w):
                r, g, b = fn(x, y)
                i = base + x * 3
                out[i] = r
                out[i + 1] = g
                out[i + 2] = b

    def bmp(self):
        """Uncompressed 24-bit bottom-up BMP."""
        rowlen = (self.w * 3 + 3) & ~3
        pad = b"\0" * (rowlen - self.w * 3)
        body = bytearray()
        for y in range(self.h - 1, -1, -1):
            row = self.px[y * self.w * 3:(y + 1) * self.w * 3]
            bgr = bytearray(len(row))
            bgr[0::3] = row[2::3]
            bgr[1::3] = row[1::3]
            bgr[2::3] = row[0::3]
            body += bgr + pad
        head = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
        return head + info + bytes(body)

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            raw += self.px[y * self.w * 3:(y + 1) * self.w * 3]

        def chunk(t, d):
            c = struct.pack(">I", len(d)) + t + d
            return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))


def read_bmp(data):
    """(width, height, rgb bytearray top-down) of a 24-bit BMP written above."""
    assert data[:2] == b"BM"
    off, = struct.unpack_from("<I", data, 10)
    hsz, w, h, planes, bpp, comp = struct.unpack_from("<IiiHHI", data, 14)
    assert bpp == 24 and comp == 0 and planes == 1
    rowlen = (w * 3 + 3) & ~3
    assert len(data) >= off + rowlen * abs(h)
    px = bytearray(w * abs(h) * 3)
    for r in range(abs(h)):
        y = abs(h) - 1 - r if h > 0 else r
        row = data[off + r * rowlen: off + r * rowlen + w * 3]
        px[y * w * 3:(y + 1) * w * 3] = row
        seg = px[y * w * 3:(y + 1) * w * 3]
        seg[0::3], seg[2::3] = row[2::3], row[0::3]
        px[y * w * 3:(y + 1) * w * 3] = seg
    return w, abs(h), px
