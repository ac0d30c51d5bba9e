#!/usr/bin/env python3
"""Writes the fight's effects: content/resources/Effects/Effects.json (every effect object the fight
plays, copied once under the level selector of the start-up scene, so they live as long as the run),
and the knock-out sign (content/resources/UI/KOSign.json with its clip and state machine). What fires
what: docs/effects.md. The equipment's own hit effects are written with the items
(tools/make_equipment.py). Run from the repository root."""
import json
import os


def particles(**fields):
    """A particle effect that waits for its trigger (never plays by itself)."""
    ps = {"type": "ParticleSystem", "playOnAwake": False, "looping": False}
    ps.update(fields)
    return ps


def trigger(play, stop=(), **fields):
    t = {"type": "ParticleTrigger", "playParticleOn": list(play), "stopParticleOn": list(stop)}
    t.update(fields)
    return t


def effect(name, layer, components, children=(), **props):
    o = {"name": name, "layer": layer, "components": components}
    if children:
        o["children"] = list(children)
    o.update(props)
    return o


# The flash of light at the heart of a blow: one big soft particle, over in a blink.
def impact_flash(color, size):
    return {"name": "Flash", "components": [particles(
        duration=0.05, emissionRate=0, bursts=[{"time": 0, "count": 1}], shape="Point",
        startLifetime=[0.14, 0.16], startSpeed=[0, 0], startSize=[size, size * 1.15], startColor=color,
        startRotation=[0, 360], colorOverLife=["#ffffff", "#ffffffc0", "#ffffff00"], sizeOverLife=[0.7, 1.2, 1.3],
        particleShape="Star", cameraOffset=0.35, maxParticles=2)]}


def sparks(colors, count, speed, size):
    first, alt, end = colors
    return particles(
        duration=0.1, emissionRate=0, bursts=[{"time": 0, "count": count}], shape="Sphere", shapeRadius=0.05,
        startLifetime=[0.25, 0.5], startSpeed=list(speed), startSize=list(size), startColor=first,
        startColorAlt=alt, colorOverLife=["#ffffff", end, end[:7] + "00"], sizeOverLife=[1, 0.3],
        gravity=0.8, drag=3.0, particleShape="Disc", cameraOffset=0.3, maxParticles=count + 8)


def hit_spark(name, layer, event, colors, flash):
    # A body blow: sparks between the striking fist (or foot) and the body part it reaches. Weapon
    # blows have their own effect on the item, so this one keeps to blows of the body.
    return effect(name, layer, [
        sparks(colors, 30, (1.2, 2.8), (0.08, 0.17)),
        trigger([event], isGeneric=False, isEquipmentParticle=False),
        {"type": "ParticleTriggerBoneTrack"}], [impact_flash(flash, 0.7)])


def heavy_spark():
    # The third blow of a combo: a wider burst of stars and a ring of shock, for any blow.
    ring = {"name": "Ring", "components": [particles(
        duration=0.05, emissionRate=0, bursts=[{"time": 0, "count": 18}], shape="Sphere", shapeRadius=0.02,
        startLifetime=[0.22, 0.28], startSpeed=[4.5, 5.0], startSize=[0.07, 0.09], startColor="#ffffff",
        colorOverLife=["#fffbe0", "#ffd06000"], drag=9.0, particleShape="Disc", additive=True,
        cameraOffset=0.3, maxParticles=24)]}
    return effect("PlayerHeavySpark", "Player", [
        particles(duration=0.1, emissionRate=0, bursts=[{"time": 0, "count": 14}], shape="Sphere",
                  shapeRadius=0.06, startLifetime=[0.35, 0.6], startSpeed=[2.0, 4.2], startSize=[0.12, 0.2],
                  startColor="#fff3a0", startColorAlt="#ffc040", colorOverLife=["#ffffff", "#ffb030", "#ff602000"],
                  startRotation=[0, 360], rotationSpeed=[-360, 360], sizeOverLife=[1, 0.4], gravity=0.5,
                  drag=2.5, particleShape="Star", cameraOffset=0.3, maxParticles=20),
        trigger(["PlayerHit"], checkIndexMatch=True, checkIndex=2),
        {"type": "ParticleTriggerBoneTrack"}], [ring])


def stun(name, layer, play, stop, is_player):
    # Stars turning over the head: in the head's own space, so they follow every sway.
    return effect(name, layer, [
        particles(looping=True, duration=1.0, emissionRate=6, bursts=[{"time": 0, "count": 5}],
                  shape="Sphere", shapeRadius=0.2, worldSpace=False, startLifetime=[1.0, 1.4],
                  startSpeed=[0.05, 0.15], startSize=[0.15, 0.22], startColor="#ffe65c", startColorAlt="#fff6c0",
                  colorOverLife=["#ffffff00", "#ffffff", "#ffffff", "#ffffff00"], startRotation=[0, 360],
                  rotationSpeed=[120, 260], particleShape="Star", maxParticles=14),
        trigger(play, stop, stopParticleImmediately=True),
        {"type": "StunParticleTrack", "isPlayer": is_player}])


def tired_drops():
    # Sweat flying off a tired head when an attack is refused.
    return effect("PlayerTiredDrops", "Player", [
        particles(duration=0.1, emissionRate=0, bursts=[{"time": 0, "count": 7}], shape="Hemisphere",
                  shapeRadius=0.1, startLifetime=[0.5, 0.7], startSpeed=[0.8, 1.4], startSize=[0.05, 0.08],
                  startColor="#9fd8ff", startColorAlt="#e0f4ff", colorOverLife=["#ffffff", "#ffffff00"],
                  gravity=0.9, particleShape="Disc", maxParticles=10),
        trigger(["PlayerTired", "PlayerTiredAlert"], targetType=3, positionOffset=[0, 0.18, 0])],
        rotation=[-90, 0, 0])


def guard_shield():
    # A ring of blue light about the guarding player, gliding with it.
    return effect("PlayerGuardShield", "Player", [
        particles(looping=True, duration=0.6, emissionRate=40, bursts=[{"time": 0, "count": 12}],
                  shape="Sphere", shapeRadius=0.55, startLifetime=[0.3, 0.45], startSpeed=[0.0, 0.1],
                  startSize=[0.1, 0.16], startColor="#3fa8ff", startColorAlt="#9fd8ff",
                  colorOverLife=["#ffffff00", "#ffffffc0", "#ffffff00"], particleShape="Soft", maxParticles=40),
        trigger(["PlayerGuardAnimBegin"], ["PlayerGuardAnimEnd", "RoundReset", "PlayerLost"], targetType=0,
                positionOffset=[0, 0.95, 0], unsetParent=True, followTargetIfUnsetParent=True,
                followTargetSpeedIfUnsetParent=14.0)])


def boost_burst():
    # The power boost: a burst of gold round the player as the light flashes, with its rising chime.
    return effect("PlayerBoostBurst", "Player", [
        particles(duration=0.1, emissionRate=0, bursts=[{"time": 0, "count": 40}], shape="Sphere",
                  shapeRadius=0.3, startLifetime=[0.6, 1.0], startSpeed=[1.5, 3.0], startSize=[0.08, 0.16],
                  startColor="#ffd23a", startColorAlt="#ffb020", colorOverLife=["#ffffff", "#ffc040", "#ff800000"],
                  startRotation=[0, 360], rotationSpeed=[-180, 180], gravity=-0.1, drag=2.0, particleShape="Star",
                  cameraOffset=0.3, maxParticles=48),
        trigger(["PowerBoostUse"], targetType=0, positionOffset=[0, 1.0, 0], playDelay=0.02, playSound=True),
        {"type": "AudioSource", "clip": "sounds/power_boost.wav", "output": "Audio/SoundEffects", "volume": 0.8}])


def heal_up():
    # The heal-up: green motes rising round the player.
    return effect("PlayerHealUp", "Player", [
        particles(duration=0.8, emissionRate=30, bursts=[{"time": 0, "count": 10}], shape="Box",
                  boxSize=[0.7, 0.1, 0.7], startLifetime=[0.8, 1.2], startSpeed=[0.0, 0.1], startSize=[0.07, 0.12],
                  startColor="#2ee05a", startColorAlt="#8dff9a", colorOverLife=["#ffffff00", "#ffffff", "#ffffff00"],
                  gravity=-0.15, particleShape="Square", maxParticles=48),
        trigger(["HealUp"], targetType=0, positionOffset=[0, 0.1, 0])])


def knockout_burst():
    # The knock-out: confetti and stars bursting over the fallen opponent, in real time, so the
    # knock-out's slow motion does not hold them back.
    return effect("KnockOutBurst", "Opponent", [
        particles(duration=0.1, emissionRate=0, bursts=[{"time": 0, "count": 60}], shape="Hemisphere",
                  shapeRadius=0.2, startLifetime=[1.0, 1.6], startSpeed=[2.5, 5.0], startSize=[0.07, 0.13],
                  startColor="#ff5a7a", startColorAlt="#5ad8ff", colorOverLife=["#ffffff", "#ffffff", "#ffffff00"],
                  startRotation=[0, 360], rotationSpeed=[-400, 400], gravity=0.6, drag=1.2, particleShape="Square",
                  useUnscaledTime=True, maxParticles=64),
        trigger(["PlayerWin"], targetType=1, positionOffset=[0, 0.9, 0])],
        [{"name": "Stars", "components": [particles(
            duration=0.1, emissionRate=0, bursts=[{"time": 0, "count": 16}], shape="Sphere", shapeRadius=0.2,
            startLifetime=[0.6, 0.9], startSpeed=[1.5, 3.0], startSize=[0.15, 0.24], startColor="#fff3a0",
            colorOverLife=["#ffffff", "#ffd04000"], startRotation=[0, 360], rotationSpeed=[-200, 200],
            drag=2.0, particleShape="Star", additive=True, useUnscaledTime=True, maxParticles=20)]}],
        rotation=[-90, 0, 0])


def boss_hand():
    # In a boss fight the player's fist burns for the whole round.
    return {"name": "BossHand", "layer": "Player", "components": [
        particles(looping=True, duration=1.0, emissionRate=45, shape="Sphere", shapeRadius=0.08,
                  startLifetime=[0.3, 0.5], startSpeed=[0.1, 0.35], startSize=[0.13, 0.21], startColor="#ff7a20",
                  startColorAlt="#ffd040", colorOverLife=["#ffffff", "#ff5010", "#a0100000"], sizeOverLife=[1, 0.2],
                  gravity=-0.25, particleShape="Soft", cameraOffset=0.15, maxParticles=32),
        {"type": "HandParticle", "connectBone": "RightHand"}]}


def boss_power():
    # ... and power rises at its feet as the round begins.
    return {"name": "BossPower", "layer": "Player", "rotation": [-90, 0, 0], "components": [
        particles(duration=1.2, emissionRate=50, bursts=[{"time": 0, "count": 24}], shape="Cone", coneAngle=12,
                  shapeRadius=0.45, startLifetime=[0.7, 1.1], startSpeed=[1.2, 2.4], startSize=[0.1, 0.18],
                  startColor="#a040ff", startColorAlt="#ff50b0", colorOverLife=["#ffffff00", "#ffffff", "#ffffff00"],
                  drag=0.8, particleShape="Soft", maxParticles=90),
        {"type": "PowerParticle"}]}


def feet_dust(right):
    # Gold dust kicked up at each foot while the power boost runs.
    comps = [particles(looping=True, duration=1.0, emissionRate=18, bursts=[{"time": 0, "count": 6}],
                       shape="Hemisphere", shapeRadius=0.12, startLifetime=[0.4, 0.7], startSpeed=[0.3, 0.7],
                       startSize=[0.12, 0.22], startColor="#ffc23a", startColorAlt="#e09a28",
                       colorOverLife=["#ffffffe0", "#ffffff00"], sizeOverLife=[0.6, 1.5], gravity=0.15,
                       particleShape="Soft", maxParticles=24),
             {"type": "FighterFeetParticle", "isRightFoot": right}]
    if right:
        comps.append({"type": "AudioSource", "clip": "sounds/whoosh_3.wav", "output": "Audio/SoundEffects",
                      "volume": 0.35})
    return {"name": "FeetDustRight" if right else "FeetDustLeft", "layer": "Player", "rotation": [-90, 0, 0],
            "components": comps}


def effects():
    return {"root": {"name": "Effects", "components": [{"type": "EnvironmentHitEfffect"}], "children": [
        hit_spark("PlayerHitSpark", "Player", "PlayerHit", ("#fff27a", "#ffc22e", "#ff7a1a"), "#ffd21f"),
        heavy_spark(),
        hit_spark("OpponentHitSpark", "Opponent", "OpponentHit", ("#ffb08a", "#ff5a3a", "#d01818"), "#ff6a3a"),
        stun("OpponentStun", "Opponent", ["FinishHim"], ["OpponentLost", "RoundReset"], False),
        stun("PlayerStun", "Player", ["PlayerLost"], ["RoundReset", "PlayerResurrected"], True),
        tired_drops(),
        guard_shield(),
        boost_burst(),
        heal_up(),
        knockout_burst(),
        boss_hand(),
        boss_power(),
        feet_dust(False),
        feet_dust(True),
    ]}}


def ko_sign():
    # "K.O." slammed onto the screen over the fallen fighter; the screen controller plays and hides it.
    return {"root": {"name": "KOSign", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [0, 260],
         "sizeDelta": [900, 300], "pivot": [0.5, 0.5]},
        {"type": "Animator", "controller": "UI/KOSign", "unscaledTime": True},
        {"type": "KOParent"}], "children": [
        {"name": "Shadow", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [10, -12],
             "sizeDelta": [0, 0]},
            {"type": "Text", "text": "K.O.", "fontSize": 230, "color": "#1a0c22c0", "alignment": 4, "bold": True}]},
        {"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Text", "text": "K.O.", "fontSize": 230, "color": "#ffd23a", "alignment": 4, "bold": True,
             "outlineColor": "#7a1010", "outlineWidth": 10}]}]}}


def ko_clip():
    def key(t, s):
        return [t, [s, s, 1]]
    return {"length": 1.6, "loop": False, "interpolation": "smooth", "tracks": [
        {"path": "", "scale": [key(0, 3.2), key(0.12, 0.9), key(0.2, 1.08), key(0.3, 1.0), key(1.6, 1.04)]}]}


def ko_controller():
    return {"parameters": [], "layers": [{"name": "Base", "default": "Slam", "states": [
        {"name": "Slam", "clip": "UI/KOSlam"}]}]}


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


write(os.path.join("content", "resources", "Effects", "Effects.json"), effects())
write(os.path.join("content", "resources", "UI", "KOSign.json"), ko_sign())
write(os.path.join("content", "animation", "clips", "UI", "KOSlam.json"), ko_clip())
write(os.path.join("content", "animation", "controllers", "UI", "KOSign.json"), ko_controller())
