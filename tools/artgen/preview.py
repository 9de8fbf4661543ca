#!/usr/bin/env python3
"""Shows the art as the game's OpenGL draws it, to look at before committing a change.

Every quad is sampled the way the renderer's textures are set up: nearest texel, clamped, the
cell's texture rectangle stretched over the quad's size in screen units, at a whole-number scale,
alpha-blended onto black. Writes one picture per scale (2, 3 and 4 by default):

    tools/artgen/preview.py data /tmp/preview     # then open /tmp/preview/scale-*.png

Only Python's standard library is needed.
"""
import math
import os
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 6, "8-bit RGBA expected"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


class Texture:
    def __init__(self, path):
        self.width, self.height, self.rows = read_png(path)

    def texel(self, u, v):
        x = min(max(int(math.floor(u * self.width)), 0), self.width - 1)
        y = min(max(int(math.floor(v * self.height)), 0), self.height - 1)
        p = self.rows[y]
        return p[4 * x], p[4 * x + 1], p[4 * x + 2], p[4 * x + 3]


class Canvas:
    """A screen of logical units at one scale, black, drawn on like the renderer does."""

    def __init__(self, width, height, scale):
        self.scale = scale
        self.width, self.height = width * scale, height * scale
        self.rows = [bytearray(self.width * 3) for _ in range(self.height)]

    def quad(self, texture, x, y, w, h, rect):
        left, top, right, bottom = rect
        s = self.scale
        x0, x1 = (x - w / 2) * s, (x + w / 2) * s
        y0, y1 = (y - h / 2) * s, (y + h / 2) * s
        # Pixels whose centres lie inside the quad, as the rasteriser fills them.
        for py in range(max(0, math.ceil(y0 - 0.5)), min(self.height, math.ceil(y1 - 0.5))):
            v = top + ((py + 0.5) - y0) / (y1 - y0) * (bottom - top)
            row = self.rows[py]
            for px in range(max(0, math.ceil(x0 - 0.5)), min(self.width, math.ceil(x1 - 0.5))):
                u = left + ((px + 0.5) - x0) / (x1 - x0) * (right - left)
                r, g, b, a = texture.texel(u, v) if texture else (255, 255, 255, 255)
                for k, c in enumerate((r, g, b)):
                    row[3 * px + k] = (c * a + row[3 * px + k] * (255 - a)) // 255

    def save(self, path):
        write_png(path, self.width, self.height, self.rows)


def cell(columns, rows, column, row):
    return (column / columns, row / rows, (column + 1) / columns, (row + 1) / rows)


# The bunker's block offsets in units of 2 pixels, in block order.
BLOCK_X = [2, 4, 6, 8, 10, 12, 0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 4, 6, 8,
           10, 12, 14, 0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 12, 14, 0, 2, 12, 14]
BLOCK_Y = [1, 1, 0, 0, 1, 1, 3, 3, 3, 2, 2, 3, 3, 3, 5, 5, 5, 4, 4,
           5, 5, 5, 7, 7, 7, 6, 6, 7, 7, 7, 9, 9, 9, 9, 11, 11, 11, 11]
# Blocks taken away in the worn bunker: bombs from above, shots from below.
WORN = {2, 3, 9, 10, 4, 17, 11, 19, 26, 27, 25, 33, 37}


def bunker(canvas, sprites, x, y, worn):
    for i in range(38):
        if not (worn and i in WORN):
            canvas.quad(sprites, x + 2 * BLOCK_X[i], y + 2 * BLOCK_Y[i], 4, 4, cell(16, 16, 3, 3))


def render(data, scale):
    sprites = Texture(os.path.join(data, "img", "sprites.png"))
    title = Texture(os.path.join(data, "img", "title.png"))
    c = Canvas(460, 640, scale)

    # Row 1: cannon, satellites, pieces, bar.
    c.quad(sprites, 20, 12, 16, 8, cell(2, 8, 0, 0))
    c.quad(sprites, 44, 12, 8, 8, cell(4, 8, 1, 1))
    c.quad(sprites, 64, 12, 16, 8, cell(2, 8, 1, 1))
    for i, (col, row) in enumerate([(3, 2), (2, 3), (3, 3), (2, 2)]):
        c.quad(sprites, 84 + 6 * i, 12, 2, 2, cell(16, 16, col, row))
    c.quad(sprites, 160, 12, 40, 4, cell(16, 16, 2, 2))

    # The alien at every size, two frames, bare and shielded; a row wraps at the canvas edge.
    y = 24
    for w, h in [(16, 8), (32, 16), (64, 32), (128, 64)]:
        x, row_height = 0, 2 * h + 4
        for col, row in [(0, 2), (1, 3)]:
            for shielded in (False, True):
                if x + w + 4 > 460:
                    x, y = 0, y + row_height
                c.quad(sprites, x + 4 + w / 2, y + h + 2, w, h, cell(2, 8, col, row))
                if shielded:
                    c.quad(sprites, x + 4 + w / 2, y + h + 2, w, 2 * h, cell(2, 4, 0, 3))
                x += w + 8
        y += row_height

    # A tall beam and the sweep line as pattern 5 places them, on a strip of the screen.
    beam_top = y + 4
    c.quad(sprites, 20, beam_top + 120, 32, 240, cell(2, 16, 1, 0))
    for j in range(4):
        c.quad(sprites, 46 + 72 * j + 40, beam_top + 20, 32, 8, cell(2, 16, 1, 1))
    for j in range(5):
        c.quad(sprites, 10 + 72 * j + 40, beam_top + 20, 38, 8, cell(2, 16, 1, 1))

    # Bunkers, whole and worn, and the cannon under one.
    bunker(c, sprites, 60, beam_top + 50, False)
    bunker(c, sprites, 132, beam_top + 50, True)
    c.quad(sprites, 148, beam_top + 86, 16, 8, cell(2, 8, 0, 0))

    # The two banners as the game-over screen shows them.
    c.quad(title, 260, beam_top + 80, 128, 32, cell(1, 8, 0, 5))
    c.quad(title, 260, beam_top + 150, 128, 64, cell(1, 4, 0, 3))
    return c


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else "data"
    out = sys.argv[2] if len(sys.argv) > 2 else "art-preview"
    scales = [int(s) for s in sys.argv[3:]] or [2, 3, 4]
    os.makedirs(out, exist_ok=True)
    for scale in scales:
        path = os.path.join(out, "scale-%d.png" % scale)
        render(data, scale).save(path)
        print(path)


if __name__ == "__main__":
    main()
