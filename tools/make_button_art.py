#!/usr/bin/env python3
"""Draws the fight buttons' sprites into content/sprites/ui/:

  flame.png   the power boost's flame behind an attack button (white-hot core, orange, red tips)
  finger.png  the tutorial's pointing hand (a cream glove with an ink outline and a blue cuff)

Shapes are signed distances sampled four times a pixel, so the edges are smooth.
  tools/make_button_art.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_io import write_png  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "sprites", "ui")


def hexc(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def capsule(p, a, b, r):
    pax, pay = p[0] - a[0], p[1] - a[1]
    bax, bay = b[0] - a[0], b[1] - a[1]
    h = max(0.0, min(1.0, (pax * bax + pay * bay) / (bax * bax + bay * bay)))
    return math.hypot(pax - bax * h, pay - bay * h) - r


def rounded_box(p, c, half, r):
    qx = abs(p[0] - c[0]) - half[0] + r
    qy = abs(p[1] - c[1]) - half[1] + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def render(size, shade):
    """shade(x, y) -> (r, g, b, a) with x, y in -1..1 (y up); four samples a pixel."""
    rows = []
    offs = ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75))
    for j in range(size):
        row = bytearray()
        for i in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for ox, oy in offs:
                x = (i + ox) / size * 2 - 1
                y = 1 - (j + oy) / size * 2
                r, g, b, a = shade(x, y)
                acc[0] += r * a
                acc[1] += g * a
                acc[2] += b * a
                acc[3] += a
            a = acc[3] / 4
            if a > 0:
                row += bytes(int(round(min(255, acc[k] / acc[3]))) for k in range(3))
            else:
                row += b"\0\0\0"
            row.append(int(round(a * 255)))
        rows.append(row)
    return rows


# ---- the flame ------------------------------------------------------------------------------------

def flame_half_width(y, tongue):
    # A round foot below y = -0.45, narrowing to a tip above; tongues lick out at the sides.
    if y < -0.45:
        t = (y + 0.45) / 0.5
        return 0.55 * math.sqrt(max(0.0, 1 - t * t))
    t = (y + 0.45) / 1.35
    if t >= 1:
        return 0.0
    return 0.55 * (1 - t) ** 1.25 * (1 + tongue * math.sin(t * 9.0) * t)


def tongue(x, y, cx, scale):
    # One tongue of fire: (colour, alpha) at the point, or None outside it.
    colours = (hexc("#fff8d0"), hexc("#ffd34a"), hexc("#ff8a1c"), hexc("#e8322a"))
    x, y = (x - cx) / scale, (y + 0.95) / scale - 0.95
    outer = flame_half_width(y, 0.22)
    if outer <= 0 or abs(x) > outer:
        return None
    inner = flame_half_width(y + 0.25, 0.1) * 0.62
    u = abs(x) / outer  # 0 at the middle, 1 at the edge
    h = (y + 0.95) / 1.85  # 0 at the foot, 1 at the tip
    c = mix(colours[2], colours[3], max(u, h) ** 1.5)
    if inner > 0 and abs(x) < inner:
        c = mix(colours[0], colours[1], abs(x) / inner)
    edge = min(1.0, (outer - abs(x)) / (0.06 * scale))
    return c, edge * (1 - 0.25 * h)


def flame(x, y):
    # A tall middle tongue in front of two shorter ones that lean out.
    for cx, scale in ((0.0, 1.0), (-0.42, 0.62), (0.42, 0.62)):
        hit = tongue(x + (0.18 * (y + 0.95) * (1 if cx > 0 else -1) if cx else 0.0), y, cx, scale)
        if hit:
            return (*hit[0], hit[1])
    return (0, 0, 0, 0)


# ---- the finger -----------------------------------------------------------------------------------

def hand_distance(p):
    d = capsule(p, (-0.05, 0.0), (-0.05, 0.82), 0.14)  # the pointing finger
    d = min(d, rounded_box(p, (0.08, -0.3), (0.36, 0.3), 0.16))  # the fist
    d = min(d, capsule(p, (-0.3, -0.12), (-0.45, 0.12), 0.11))  # the thumb
    for k in range(3):  # the curled fingers' knuckles
        d = min(d, math.hypot(p[0] - (0.18 + 0.13 * k), p[1] - 0.0) - 0.1)
    return d


def finger(x, y):
    p = (x * 1.1, y * 1.1 + 0.05)
    ink, glove, cuff = hexc("#15101f"), hexc("#fff6d8"), hexc("#3b82f6")
    d = hand_distance(p)
    cuff_d = rounded_box(p, (0.08, -0.72), (0.34, 0.14), 0.06)
    if cuff_d < 0:
        c = cuff if cuff_d < -0.045 else ink
        return (*c, 1.0)
    if d < 0:
        # The outline, and the creases between the curled fingers.
        crease = any(abs(p[0] - (0.245 + 0.13 * k)) < 0.015 and -0.1 < p[1] < 0.05 for k in range(2))
        c = ink if d > -0.045 or crease else mix(glove, hexc("#e9dcb8"), (p[0] + 0.4) * 0.6)
        return (*c, 1.0)
    return (0, 0, 0, 0)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shade, size in (("flame", flame, 128), ("finger", finger, 128)):
        write_png(os.path.join(OUT, name + ".png"), size, size, 4, render(size, shade))


if __name__ == "__main__":
    main()
