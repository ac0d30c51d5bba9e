#!/usr/bin/env python3
"""Makes the stage pictures (content/sprites/stages/<Arena>.png) from the arenas' screenshots in
docs/screenshots/arenas: the band of the view above the fighters' feet, scaled down by two. Only
the standard library: the screenshots are 8-bit RGB or RGBA PNGs without interlacing.

    tools/make_stage_pictures.py            (from the repository's root)
"""
import struct
import sys
import zlib
from pathlib import Path

ARENAS = ["Ring", "Space", "Delivery", "Japan", "Castle", "Road", "Worksite"]
CROP = (0, 250, 540, 360)  # x, y, width, height in the 540 x 960 screenshot


def read_png(path):
    data = path.read_bytes()
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f"{path}: only 8-bit RGB/RGBA without interlacing")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = Path("content/sprites/stages")
    out.mkdir(parents=True, exist_ok=True)
    x0, y0, w, h = CROP
    for name in ARENAS:
        _, _, ch, rows = read_png(Path("docs/screenshots/arenas") / f"{name}.png")
        small = []
        for y in range(h // 2):
            line = bytearray()
            for x in range(w // 2):
                for k in range(3):
                    s = sum(rows[y0 + 2 * y + dy][(x0 + 2 * x + dx) * ch + k] for dy in (0, 1) for dx in (0, 1))
                    line.append(s // 4)
            small.append(line)
        write_png(out / f"{name}.png", w // 2, h // 2, small)
        print(out / f"{name}.png")


if __name__ == "__main__":
    main()
