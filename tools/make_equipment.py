#!/usr/bin/env python3
"""Writes the equipment templates content/resources/Equipment/<Item>.json: a bat, a frying pan, a
foam sword, a wrench, a pillow and the bare hands. Each item is an EquipmentPlacer on a root held in
the right hand, with three looks from intact to most worn ("Look0" to "Look2"; the item shows the
next one as its holder's opponent loses health), its own hit sounds, a damage bonus and a
"ParticlePoint" at the striking end, and its own hit effect ("HitEffect": what flies off the item
when a blow of it lands, placed by the particle point; docs/effects.md). The item's length runs along its local +z from the grip; the
slot turns that to point out of the fist. Run from the repository root."""
import json
import os


def part(mesh, offset, size, color, rotation=(0, 0, 0)):
    return {"type": "MeshRenderer", "mesh": mesh, "offset": list(offset), "rotation": list(rotation),
            "size": list(size), "color": color}


ALONG = (90, 0, 0)  # a capsule or cylinder (long along y) laid along +z


def bat(wear):
    wood = ["#c8893e", "#b07634", "#8e5e2a"][wear]
    length = [0.62, 0.6, 0.42][wear]
    parts = [part("Cylinder", (0, 0, 0.02), (0.05, 0.16, 0.05), "#2a2a30", ALONG),  # taped grip
             part("Capsule", (0, 0, 0.12 + length / 2), (0.085, length, 0.085), wood, ALONG)]
    if wear >= 1:
        parts.append(part("Box", (0.03, 0.02, 0.45), (0.02, 0.01, 0.14), "#5a3a18"))  # a crack
    if wear == 2:
        parts.append(part("Box", (0, 0, 0.55), (0.07, 0.07, 0.05), "#e8d2a8", (10, 20, 35)))  # splinters
    return parts, 0.12 + length


def pan(wear):
    metal = ["#3a3a42", "#34343a", "#2c2c30"][wear]
    tilt = [0, 12, 28][wear]
    parts = [part("Capsule", (0, 0, 0.12), (0.04, 0.28, 0.04), "#6a3a1e", ALONG),
             part("Cylinder", (0, 0, 0.42), (0.34, 0.05, 0.34), metal, (tilt, 0, 0)),
             part("Cylinder", (0, 0.015, 0.42), (0.28, 0.03, 0.28), "#8c8c96", (tilt, 0, 0))]
    if wear >= 1:
        parts.append(part("Sphere", (0.06, -0.02, 0.46), (0.09, 0.04, 0.09), "#1e1e22"))  # a dent
    if wear == 2:
        parts.append(part("Sphere", (-0.07, -0.02, 0.36), (0.08, 0.04, 0.08), "#1e1e22"))
    return parts, 0.55


def foam_sword(wear):
    foam = ["#3fc4f0", "#36a8d0", "#2d86a6"][wear]
    length = [0.7, 0.7, 0.5][wear]
    parts = [part("Cylinder", (0, 0, 0.03), (0.05, 0.14, 0.05), "#f2c230", ALONG),
             part("Box", (0, 0, 0.12), (0.24, 0.05, 0.05), "#f2c230"),  # the guard
             part("Capsule", (0, 0, 0.14 + length / 2), (0.09, length, 0.04), foam, (90, 0, 0 if wear < 1 else 8))]
    if wear == 2:
        parts.append(part("Capsule", (0.02, 0, 0.66), (0.08, 0.16, 0.035), foam, (60, 0, 40)))  # bent tip
    return parts, 0.14 + length


def wrench(wear):
    steel = ["#b8c0cc", "#a0a6b0", "#868a92"][wear]
    bend = [0, 8, 20][wear]
    parts = [part("Box", (0, 0, 0.22), (0.05, 0.025, 0.44), steel, (0, bend, 0)),
             part("Cylinder", (0, 0, 0.46), (0.14, 0.04, 0.14), steel),
             part("Box", (0, 0, 0.53), (0.05, 0.05, 0.06), "#1b1b24")]  # the jaw's gap
    if wear >= 1:
        parts.append(part("Sphere", (0.02, 0.0, 0.3), (0.04, 0.03, 0.06), "#b8542a"))  # rust
    if wear == 2:
        parts.append(part("Sphere", (-0.03, 0.0, 0.15), (0.05, 0.03, 0.07), "#b8542a"))
    return parts, 0.52


def pillow(wear):
    cloth = ["#f4e8f8", "#e8d8ee", "#d8c4e0"][wear]
    flat = [1.0, 0.8, 0.6][wear]
    parts = [part("Box", (0, 0, 0.26), (0.34, 0.12 * flat, 0.46), cloth, (0, 0, 0)),
             part("Sphere", (0, 0, 0.26), (0.36, 0.16 * flat, 0.48), cloth)]
    if wear >= 1:
        parts.append(part("Sphere", (0.12, 0.04, 0.36), (0.07, 0.03, 0.07), "#ffffff"))  # a tuft out
    if wear == 2:
        parts.append(part("Sphere", (-0.1, 0.05, 0.18), (0.09, 0.04, 0.09), "#ffffff"))
    return parts, 0.48


# What flies off each item when its blow lands: colours (first, other, fading to), count, shape, and
# whether the bits float (feathers, foam) rather than fly as sparks.
HIT_EFFECTS = {
    "Bat": (("#f0c890", "#c8893e", "#8e5e2a"), 18, "Square", False),
    "Pan": (("#ffffff", "#fff0a0", "#ffa030"), 30, "Soft", False),
    "FoamSword": (("#9fe8ff", "#3fc4f0", "#2d86a6"), 16, "Disc", True),
    "Wrench": (("#fffbe0", "#ffe080", "#ff8020"), 28, "Soft", False),
    "Pillow": (("#ffffff", "#f4e8f8", "#d8c4e0"), 22, "Square", True),
}


def hit_effect(name):
    """The item's hit effect: plays on its side's blows of the item only (a blow of the body has the
    fighter's own spark), between the particle point and the body part it reaches."""
    (first, alt, end), count, shape, floats = HIT_EFFECTS[name]
    glow = not floats and shape == "Soft"
    particles = {
        "type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.1, "emissionRate": 0,
        "bursts": [{"time": 0, "count": count}], "shape": "Sphere", "shapeRadius": 0.05,
        "startLifetime": [0.7, 1.2] if floats else [0.25, 0.5],
        "startSpeed": [0.8, 2.0] if floats else [1.8, 4.0],
        "startSize": [0.06, 0.11] if floats else [0.04, 0.09],
        "startColor": first, "startColorAlt": alt, "startRotation": [0, 360],
        "rotationSpeed": [-240, 240] if floats else [0, 0],
        "colorOverLife": ["#ffffff", end, end + "00"], "sizeOverLife": [1, 0.6] if floats else [1, 0.25],
        "gravity": 0.12 if floats else 0.9, "drag": 2.5 if floats else 3.0, "particleShape": shape,
        "additive": glow, "cameraOffset": 0.3, "maxParticles": count + 8}
    return {"name": "HitEffect", "components": [
        particles,
        {"type": "ParticleTrigger", "playParticleOn": ["PlayerHit"], "mirrorEventsOnOpponentSide": True,
         "isEquipmentParticle": True, "isGeneric": False, "connectTo": ""},
        {"type": "ParticleTriggerBoneTrack"}]}


ITEMS = {
    # name: (looks, style, bonus %, sounds, grip position and angles on the hand)
    "Bat": (bat, 1, 20, ["sounds/hit_bat.wav"], 0.9),
    "Pan": (pan, 1, 15, ["sounds/hit_pan.wav"], 0.9),
    "FoamSword": (foam_sword, 1, 10, ["sounds/hit_foam.wav"], 0.8),
    "Wrench": (wrench, 1, 25, ["sounds/hit_wrench.wav"], 0.9),
    "Pillow": (pillow, 2, 5, ["sounds/hit_pillow.wav"], 0.7),
}

SLOT_POSITION = [0.0, -0.07, 0.02]
SLOT_ROTATION = [90.0, 0.0, 0.0]


def item(name, make, style, bonus, sounds, volume):
    looks = []
    tip = 0.5
    for wear in range(3):
        parts, tip = make(wear)
        look = {"name": "Look%d" % wear, "components": parts}
        if wear > 0:
            look["active"] = False
        looks.append(look)
    looks.append({"name": "ParticlePoint", "position": [0, 0, round(tip - 0.06, 3)]})
    looks.append(hit_effect(name))
    return {"root": {
        "name": name,
        "components": [{
            # Enabled by whoever copies it, once it has set the side (the level sequencing, the reward).
            "type": "EquipmentPlacer", "enabled": False, "animSet": style, "slotPosition": SLOT_POSITION,
            "slotRotation": SLOT_ROTATION, "particlePoint": "ParticlePoint",
            "deformationObjects": ["Look0", "Look1", "Look2"], "hitSoundSet": sounds,
            "maxSoundVolume": volume, "destroyable": True, "extraPowerPercent": bonus}],
        "children": looks}}


root = os.path.join("content", "resources", "Equipment")
os.makedirs(root, exist_ok=True)
docs = {name: item(name, *look) for name, look in ITEMS.items()}
# Bare hands: holding nothing, in the bare-hands style; enabling it throws a held weapon away.
docs["BareHands"] = {"root": {"name": "BareHands", "components": [
    {"type": "EquipmentPlacer", "enabled": False, "animSet": 0, "destroyable": True, "extraPowerPercent": 0}]}}
for name, doc in docs.items():
    with open(os.path.join(root, name + ".json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
