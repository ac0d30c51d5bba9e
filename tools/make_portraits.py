#!/usr/bin/env python3
"""Writes the shop's character portraits content/sprites/portrait_p<id>.png: each character is
equipped in the shop portrait scene (tools/make_shop_preview.py), the shop camera's view of it is drawn offscreen by the game
itself (brawl --headless --scene ShopPortrait --screenshot) and the fighter view is cut out of the
picture. Needs a built brawl (default build/dev/bin/brawl) and an offscreen GL. Run from the
repository root: tools/make_portraits.py [BRAWL]."""
import json
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6)
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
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


def write_png(path, width, height, channels, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2 if channels == 3 else 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


brawl = sys.argv[1] if len(sys.argv) > 1 else "build/dev/bin/brawl"
ids = sorted(json.load(open(os.path.join("content/resources/CharacterData", n)))["id"]
             for n in os.listdir("content/resources/CharacterData") if n.endswith(".json"))
os.makedirs("content/sprites", exist_ok=True)
for cid in ids:
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "data"))
        db = sqlite3.connect(os.path.join(tmp, "data", "prefs.db"))
        db.execute("create table prefs (key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID")
        db.execute("insert into prefs values (?, ?)", ("PlayerEquiptCharacterID", cid))
        db.commit()
        db.close()
        script = os.path.join(tmp, "s.json")
        json.dump({"actions": [{"do": "call", "path": "ShopCamera", "operation": "EnableCamera", "frame": 2},
                               {"do": "end", "after": 10}]}, open(script, "w"))
        shot = os.path.join(tmp, "shot.png")
        subprocess.run([brawl, "--headless", "--scene", "ShopPortrait", "--script", script, "--data-dir",
                        os.path.join(tmp, "data"), "--screenshot", shot], check=True, capture_output=True)
        w, h, ch, rows = read_png(shot)
        # The fighter view: 560 x 700 canvas units from 40 below the top, centred (540 x 960 picture);
        # the portrait keeps its upper body.
        s = w / 1080.0
        x0, x1 = int((540 - 200) * s), int((540 + 200) * s)
        y0, y1 = int(140 * s), int((140 + 400) * s)
        crop = [r[x0 * ch:x1 * ch] for r in rows[y0:y1]]
        write_png("content/sprites/portrait_p%d.png" % cid, x1 - x0, y1 - y0, ch, crop)
        print("content/sprites/portrait_p%d.png" % cid)
