#!/usr/bin/env python3
"""Writes content/scenes/ShopPreview.json: the shop grid, as the shop panel sizes it, on a canvas of
its own with the shop, its camera and a light (`brawl --headless --scene ShopPreview`, a script
calls ShopCamera's EnableCamera), and content/scenes/ShopPortrait.json: the same with the shop
camera's view alone and large, which tools/make_portraits.py cuts the portraits from. Run from the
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
    {"name": "Shop", "components": [{"type": "Shop", "content": "Canvas/Frame/ShopGrid/Viewport/Content",
                                     "contentCharacterShopButtonHeight": 190}]},
    {"name": "ShopCamera", "components": [
        {"type": "Camera", "enabled": False, "fieldOfView": 32, "clearFlags": 1, "backgroundColor": "#3a2f5c",
         "cullingMask": ["Player"], "depth": -5, "targetTexture": "ShopFighter", "targetTextureSize": [560, 700]},
        {"type": "ShopCameraEnabler"}]},
    {"name": "Canvas", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "scaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
     "children": [{"name": "Frame", "components": [
         {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [900, 880]}],
         "children": [{"template": "UI/ShopGrid", "name": "ShopGrid"}]}]},
]}
with open("content/scenes/ShopPreview.json", "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")

# The portrait scene: the shop camera's view, 560 x 700 canvas units from 40 below the top.
canvas = scene["objects"][-1]
canvas["children"] = [{"name": "FighterView", "components": [
    {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -40],
     "sizeDelta": [560, 700], "pivot": [0.5, 1]},
    {"type": "Image", "color": "#ffffff", "sprite": "rt:ShopFighter"}]}]
scene["objects"][2]["components"][0].pop("content")
with open("content/scenes/ShopPortrait.json", "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")
