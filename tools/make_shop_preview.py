#!/usr/bin/env python3
"""Writes content/scenes/ShopPreview.json: the shop grid on a canvas of its own with the shop, its
camera and a light, for looking at the shop before the game's shop panel hosts the grid
(`brawl --headless --scene ShopPreview`, a script calls ShopCamera's EnableCamera). Run from the
repository root."""
import json

scene = {"objects": [
    {"name": "Lighting", "components": [
        {"type": "SceneLighting", "ambientSkyColor": "#b8b4d8", "ambientEquatorColor": "#7a6a88",
         "ambientGroundColor": "#3a2c30", "ambientIntensity": 1.0, "fog": False}],
     "children": [{"name": "Sun", "rotation": [35.0, 160.0, 0.0],
                   "components": [{"type": "Light", "color": "#fff2dc", "intensity": 1.1}]}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.5, -6], "rotation": [-70, 0, 0],
     "components": [{"type": "Camera", "clearFlags": 1, "backgroundColor": "#1b1626"}]},
    {"name": "Shop", "components": [{"type": "Shop", "content": "Canvas/ShopGrid/Viewport/Content"}]},
    {"name": "ShopCamera", "components": [
        {"type": "Camera", "enabled": False, "fieldOfView": 32, "clearFlags": 1, "backgroundColor": "#3a2f5c", "depth": -5, "targetTexture": "ShopFighter", "targetTextureSize": [560, 700]},
        {"type": "ShopCameraEnabler"}]},
    {"name": "Canvas", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "scaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
     "children": [{"template": "UI/ShopGrid", "name": "ShopGrid"}]},
]}
with open("content/scenes/ShopPreview.json", "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")
