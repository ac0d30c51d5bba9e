#!/usr/bin/env python3
"""Writes the shop's interface templates: content/resources/UI/ShopGrid.json (the fighter's view and
the grid's content rectangle, which the shop fills with one CharacterShopButton per character) and
content/resources/UI/CharacterShopButton.json (one cell). Run from the repository root."""
import json
import os


def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def image(color, sprite="builtin/rounded", raycast=False, **extra):
    d = {"type": "Image", "color": color, "sprite": sprite, "raycastTarget": raycast}
    d.update(extra)
    return d


def text(s, size, color="#ffffff", **extra):
    d = {"type": "Text", "text": s, "fontSize": size, "color": color, "outlineColor": "#1b1626",
         "outlineWidth": 0.12, "bold": True}
    d.update(extra)
    return d


def obj(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


STRETCH = ((0, 0), (1, 1))

button = obj("CharacterShopButton", [
    rect((0, 1), (0, 1), size=(320, 190)),
    image("#00000001", raycast=True),
    {"type": "Button", "normalColor": "#ffffff", "pressedColor": "#c8c8c8", "disabledColor": "#d8d8d8"},
    {"type": "CharacterShopButton", "characterImage": "Portrait", "backgroundSelected": "BackgroundSelected",
     "backgroundDeselected": "BackgroundDeselected", "claimWithAdObject": "ClaimWithAd",
     "requiredLvlObject": "RequiredLvl"},
], [
    obj("BackgroundSelected", [rect(*STRETCH), image("#f2b630")], [
        obj("Inner", [rect(*STRETCH, size=(-16, -16)), image("#3a2f5c")]),
        obj("Equipped", [rect((0, 0), (1, 0), pos=(0, 24), size=(0, 40)), text("EQUIPPED", 28, "#f2b630")]),
    ], active=False),
    obj("BackgroundDeselected", [rect(*STRETCH), image("#2a2440")]),
    obj("Portrait", [rect(*STRETCH, size=(-20, -20)), image("#ffffff", "builtin/rounded", preserveAspect=True)]),
    obj("ClaimWithAd", [rect((0, 0), (1, 0), pos=(0, 30), size=(-40, 52)), image("#2fb84a")], [
        obj("Text", [rect(*STRETCH), text("\u25B6 AD", 30)]),
    ], active=False),
    obj("RequiredLvl", [rect(*STRETCH), image("#14101ed0")], [
        obj("Lock", [rect((0.5, 0.5), (0.5, 0.5), pos=(0, 22), size=(64, 64)), image("#8a84a0", "builtin/circle")]),
        obj("Text", [rect((0, 0), (1, 0), pos=(0, 30), size=(0, 44)), text("LVL 0", 34, "#e6e2f0")]),
    ], active=False),
])

# Laid out for the shop panel's 900 x 880 grid area: the fighter's view on top, three rows below.
grid = obj("ShopGrid", [rect(*STRETCH)], [
    # The equipped fighter as the shop camera sees it.
    obj("FighterView", [rect((0.5, 1), (0.5, 1), pos=(0, 0), size=(232, 290), pivot=(0.5, 1)),
                        image("#ffffff", "rt:ShopFighter")]),
    obj("Viewport", [rect((0, 0), (1, 1), pos=(0, -150), size=(0, -300)), image("#1b1626c0")], [
        obj("Content", [rect((0, 1), (1, 1), size=(0, 620), pivot=(0.5, 1))]),
    ]),
])

root = os.path.join("content", "resources", "UI")
for name, doc in (("CharacterShopButton", button), ("ShopGrid", grid)):
    with open(os.path.join(root, name + ".json"), "w") as f:
        json.dump({"root": doc}, f, indent=1, ensure_ascii=False)
        f.write("\n")
