#!/usr/bin/env python3
"""Makes the stage pictures (content/sprites/stages/<Arena>.png) from the arenas' screenshots in
docs/screenshots/arenas: the band of the view above the fighters' feet, scaled down by two. Only
the standard library (tools/png_io.py).

    tools/make_stage_pictures.py            (from the repository's root)
"""
from pathlib import Path

from png_io import read_png, write_png

ARENAS = ["Ring", "Space", "Delivery", "Japan", "Castle", "Road", "Worksite"]
CROP = (0, 250, 540, 360)  # x, y, width, height in the 540 x 960 screenshot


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
        write_png(out / f"{name}.png", w // 2, h // 2, 3, small)
        print(out / f"{name}.png")


if __name__ == "__main__":
    main()
