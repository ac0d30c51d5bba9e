#!/usr/bin/env python3
"""Writes the shop's character portraits content/sprites/portrait_p<id>.png: each character is
equipped in the shop portrait scene (tools/make_shop_preview.py), the shop camera's view of it is drawn offscreen by the game
itself (brawl --headless --scene ShopPortrait --screenshot) and the fighter view is cut out of the
picture. Needs a built brawl (default build/dev/bin/brawl) and an offscreen GL. Run from the
repository root: tools/make_portraits.py [BRAWL]."""
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

from png_io import read_png, write_png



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
