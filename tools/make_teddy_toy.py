#!/usr/bin/env python3
"""Writes the teddy toy's content: the scene (content/scenes/TeddyToy.json), the teddy's and the
springs' animation controllers and clips. Run from the repository root; the output is committed."""
import json
import os

BROWN = "#a5692e"
LIGHT = "#e3b47c"
DARK = "#1c1410"
ROOT = "Teddy"
PELVIS = "ROOT/Teddy 1/Teddy Pelvis"


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def obj(name, position=None, components=None, children=None, **extra):
    o = {"name": name}
    if position is not None:
        o["position"] = position
    o.update(extra)
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def mesh(kind, size, color, offset=None, rotation=None):
    m = {"type": "MeshRenderer", "mesh": kind, "size": size, "color": color}
    if offset:
        m["offset"] = offset
    if rotation:
        m["rotation"] = rotation
    return m


def fur(name, position, kind, size, color=BROWN):
    """A piece of the teddy that only shows (no body, no collider)."""
    return obj(name, position, [mesh(kind, size, color)], layer="Player")


def bone(name, position, visual, collider, mass, joint=None, children=None):
    comps = [visual, collider, {"type": "Rigidbody", "mass": mass, "drag": 0.1, "angularDrag": 0.6,
                                "isKinematic": True, "useGravity": False}]
    if joint:
        comps.append(joint)
    return obj(name, position, comps, children, layer="Player")


def capsule(radius, height, center):
    return {"type": "CapsuleCollider", "enabled": False, "radius": radius, "height": height, "center": center}


def sphere(radius, center):
    return {"type": "SphereCollider", "enabled": False, "radius": radius, "center": center}


def joint(parent, axis, swing_axis, swing1, swing2, twist):
    return {"type": "CharacterJoint", "connectedBody": ROOT + "/" + parent, "axis": axis, "swingAxis": swing_axis,
            "swing1Limit": swing1, "swing2Limit": swing2, "lowTwistLimit": -twist, "highTwistLimit": twist}


def leg(side, x):
    thigh_path = PELVIS + "/Teddy %s Thigh" % side
    calf = bone("Teddy %s Calf" % side, [0, -0.2, 0], mesh("Capsule", [0.13, 0.24, 0.13], BROWN, [0, -0.09, 0]),
                capsule(0.065, 0.24, [0, -0.1, 0]), 0.7, joint(thigh_path, [0, -1, 0], [1, 0, 0], 70, 5, 5),
                [fur("Teddy %s Foot" % side, [0, -0.19, 0.03], "Sphere", [0.15, 0.1, 0.21], LIGHT)])
    return bone("Teddy %s Thigh" % side, [x, -0.06, 0], mesh("Capsule", [0.15, 0.26, 0.15], BROWN, [0, -0.1, 0]),
                capsule(0.07, 0.26, [0, -0.1, 0]), 1.0, joint(PELVIS, [0, -1, 0], [1, 0, 0], 60, 30, 10), [calf])


def arm(side, x):
    spine1 = PELVIS + "/Teddy Spine/Teddy Spine1"
    upper_path = spine1 + "/Teddy %s Clavicle/Teddy %s UpperArm" % (side, side)
    forearm = bone("Teddy %s Forearm" % side, [0, -0.17, 0], mesh("Capsule", [0.1, 0.2, 0.1], BROWN, [0, -0.08, 0]),
                   capsule(0.05, 0.2, [0, -0.08, 0]), 0.5, joint(upper_path, [0, -1, 0], [1, 0, 0], 80, 10, 10),
                   [fur("Teddy %s Paw" % side, [0, -0.17, 0], "Sphere", [0.12, 0.11, 0.12], LIGHT)])
    upper = bone("Teddy %s UpperArm" % side, [x, 0, 0], mesh("Capsule", [0.11, 0.22, 0.11], BROWN, [0, -0.09, 0]),
                 capsule(0.055, 0.2, [0, -0.085, 0]), 0.6, joint(spine1, [0, -1, 0], [0, 0, 1], 70, 70, 30), [forearm])
    return obj("Teddy %s Clavicle" % side, [x * 1.2, 0.1, 0], [], [upper], layer="Player")


def teddy():
    spine1_path = PELVIS + "/Teddy Spine/Teddy Spine1"
    head = bone("Teddy Head", [0, 0.05, 0], mesh("Sphere", [0.36, 0.33, 0.32], BROWN, [0, 0.12, 0]),
                sphere(0.17, [0, 0.12, 0]), 1.5, joint(spine1_path, [0, 1, 0], [1, 0, 0], 30, 30, 30), [
                    fur("Ear L", [-0.13, 0.27, -0.01], "Sphere", [0.11, 0.11, 0.06]),
                    fur("Ear R", [0.13, 0.27, -0.01], "Sphere", [0.11, 0.11, 0.06]),
                    fur("Muzzle", [0, 0.08, 0.14], "Sphere", [0.15, 0.11, 0.1], LIGHT),
                    fur("Nose", [0, 0.1, 0.19], "Sphere", [0.05, 0.035, 0.03], DARK),
                    fur("Eye L", [-0.065, 0.17, 0.145], "Sphere", [0.04, 0.045, 0.03], DARK),
                    fur("Eye R", [0.065, 0.17, 0.145], "Sphere", [0.04, 0.045, 0.03], DARK),
                ])
    spine1 = bone("Teddy Spine1", [0, 0.12, 0], mesh("Sphere", [0.34, 0.36, 0.3], BROWN, [0, 0.03, 0]),
                  sphere(0.15, [0, 0.03, 0]), 3.0, joint(PELVIS, [0, 1, 0], [1, 0, 0], 25, 25, 15), [
                      fur("Belly", [0, 0.0, 0.1], "Sphere", [0.22, 0.24, 0.12], LIGHT),
                      obj("Teddy Neck", [0, 0.16, 0], [], [head], layer="Player"),
                      arm("L", -0.1),
                      arm("R", 0.1),
                  ])
    pelvis = bone("Teddy Pelvis", [0, 0.52, 0], mesh("Sphere", [0.3, 0.27, 0.26], BROWN),
                  sphere(0.14, [0, 0, 0]), 3.0, None, [
                      leg("L", -0.09),
                      leg("R", 0.09),
                      obj("Teddy Spine", [0, 0.1, 0], [], [spine1], layer="Player"),
                  ])
    bones = ["ROOT/Teddy 1/Teddy Pelvis", "ROOT/Teddy 1/Teddy Pelvis/Teddy L Thigh",
             "ROOT/Teddy 1/Teddy Pelvis/Teddy L Thigh/Teddy L Calf", "ROOT/Teddy 1/Teddy Pelvis/Teddy R Thigh",
             "ROOT/Teddy 1/Teddy Pelvis/Teddy R Thigh/Teddy R Calf",
             "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1",
             "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy Neck/Teddy Head",
             "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy L Clavicle/Teddy L UpperArm",
             "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy L Clavicle/Teddy L UpperArm/Teddy L Forearm",
             "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy R Clavicle/Teddy R UpperArm",
             "ROOT/Teddy 1/Teddy Pelvis/Teddy Spine/Teddy Spine1/Teddy R Clavicle/Teddy R UpperArm/Teddy R Forearm"]
    return obj(ROOT, [0, 0.1, 0], [
        {"type": "Rigidbody", "mass": 1, "freezeRotation": True},
        {"type": "CapsuleCollider", "radius": 0.25, "height": 1.15, "center": [0, 0.575, 0]},
        {"type": "Animator", "controller": "Teddy", "applyRootMotion": False},
        {"type": "Ragdoll", "bones": bones},
        {"type": "Teddy3d"},
    ], [obj("ROOT", [0, 0, 0], [], [obj("Teddy 1", [0, 0, 0], [], [pelvis], layer="Player")], layer="Player")],
        tag="Player", layer="Player")


def block(name, position, size, color, rotation=None, tag=None):
    o = obj(name, position, [mesh("Box", size, color), {"type": "BoxCollider", "size": size}], layer="Environment")
    if rotation:
        o["rotation"] = rotation
    if tag:
        o["tag"] = tag
    return o


def spring(name, position, force):
    return obj(name, position, [
        {"type": "BoxCollider", "isTrigger": True, "size": [0.9, 0.3, 0.9], "center": [0, 0.15, 0]},
        {"type": "Animator", "controller": "Spring", "applyRootMotion": False},
        {"type": "spring", "force": force},
    ], [
        obj("Base", [0, 0.04, 0], [mesh("Cylinder", [0.9, 0.08, 0.9], "#4a4f5c")]),
        obj("Coil", [0, 0.1, 0], [mesh("Cylinder", [0.45, 0.12, 0.45], "#c9ccd3")]),
        obj("Pad", [0, 0.17, 0], [mesh("Cylinder", [0.8, 0.06, 0.8], "#e04a3a")]),
    ], layer="Environment")


def scene():
    objects = [
        obj("Main Camera", [0, 2.1, 5.1], [
            {"type": "Camera", "fieldOfView": 55, "farClipPlane": 120, "clearFlags": 0},
            {"type": "CameraTeddy3d", "Teddy": ROOT},
        ], tag="MainCamera"),
        obj("Sun", None, [{"type": "Light", "color": "#fff1d8", "intensity": 0.95}], rotation=[50, -30, 0]),
        obj("Lighting", None, [{"type": "SceneLighting", "ambientSkyColor": "#b4c8ee",
                                "ambientEquatorColor": "#948f9a", "ambientGroundColor": "#5c4c3c",
                                "ambientIntensity": 0.8, "fog": True, "fogMode": 0, "fogColor": "#d4dcea",
                                "fogStartDistance": 14, "fogEndDistance": 60, "skyTopColor": "#3a6fd0",
                                "skyHorizonColor": "#dbe6f6", "skyBottomColor": "#9aa0a8"}]),
        obj("Ground", [0, 0, 0], [mesh("Plane", [60, 1, 60], "#74b35c"),
                                  {"type": "BoxCollider", "size": [60, 1, 60], "center": [0, -0.5, 0]}],
            layer="Environment"),
        # A ramp to walk up: the teddy keeps to the slope.
        block("Ramp", [0, 0.45, -6], [3, 0.2, 5], "#c8b48c", rotation=[10, 0, 0]),
        block("Ramp Top", [0, 0.88, -10.3], [3, 0.2, 4], "#c8b48c"),
        # Obstacles tagged "enemy" knock the teddy over.
        block("Crate", [2.6, 0.4, 3.2], [0.8, 0.8, 0.8], "#e0892e", rotation=[0, 20, 0], tag="enemy"),
        block("Crate Stack", [-3.2, 0.55, -2.4], [1.1, 1.1, 1.1], "#d0702a", tag="enemy"),
        block("Wall", [5, 0.5, -4], [0.4, 1.0, 4], "#8a7f9c", tag="enemy"),
        block("Block", [-4.5, 0.35, 3.5], [1.4, 0.7, 0.6], "#5c87c6", rotation=[0, -30, 0], tag="enemy"),
        # A small spring for a hop, a big one that throws the teddy fast enough to go limp.
        spring("Spring", [1.6, 0, -2.0], 7.0),
        spring("Spring Big", [-1.5, 0, 3.5], 15.0),
        teddy(),
    ]
    return {"objects": objects}


# ---- animation ----------------------------------------------------------------------------------------

B = {
    "pelvis": PELVIS,
    "lthigh": PELVIS + "/Teddy L Thigh", "lcalf": PELVIS + "/Teddy L Thigh/Teddy L Calf",
    "rthigh": PELVIS + "/Teddy R Thigh", "rcalf": PELVIS + "/Teddy R Thigh/Teddy R Calf",
    "spine1": PELVIS + "/Teddy Spine/Teddy Spine1",
    "head": PELVIS + "/Teddy Spine/Teddy Spine1/Teddy Neck/Teddy Head",
    "lupper": PELVIS + "/Teddy Spine/Teddy Spine1/Teddy L Clavicle/Teddy L UpperArm",
    "lfore": PELVIS + "/Teddy Spine/Teddy Spine1/Teddy L Clavicle/Teddy L UpperArm/Teddy L Forearm",
    "rupper": PELVIS + "/Teddy Spine/Teddy Spine1/Teddy R Clavicle/Teddy R UpperArm",
    "rfore": PELVIS + "/Teddy Spine/Teddy Spine1/Teddy R Clavicle/Teddy R UpperArm/Teddy R Forearm",
    "body": "ROOT/Teddy 1",
}


def clip(length, loop, rotations, positions=None, events=None):
    tracks = []
    for key in sorted(set(rotations) | set(positions or {})):
        t = {"path": B[key]}
        if key in rotations:
            t["rotation"] = [[round(time, 4), value] for time, value in rotations[key]]
        if positions and key in positions:
            t["position"] = [[round(time, 4), value] for time, value in positions[key]]
        tracks.append(t)
    c = {"length": length, "loop": loop, "interpolation": "smooth", "tracks": tracks}
    if events:
        c["events"] = events
    return c


def swing(length, amount, phase=0.0, axis=0, base=(0, 0, 0), steps=4):
    """Keys for a back-and-forth about one axis over a loop."""
    keys = []
    for i in range(steps + 1):
        t = length * i / steps
        v = list(base)
        v[axis] = base[axis] + amount * [0, 1, 0, -1][(i + int(phase * steps)) % 4]
        keys.append((t, v))
    return keys


def hold(length, value):
    return [(0.0, value), (length, value)]


def pose_keys(times_values):
    return list(times_values)


def clips():
    z = [0, 0, 0]
    out = {}
    out["Idle"] = clip(2.0, True, {
        "spine1": [(0, z), (1.0, [4, 0, 0]), (2.0, z)],
        "lupper": [(0, [0, 0, -8]), (1.0, [0, 0, -12]), (2.0, [0, 0, -8])],
        "rupper": [(0, [0, 0, 8]), (1.0, [0, 0, 12]), (2.0, [0, 0, 8])],
        "head": [(0, z), (1.0, [-3, 0, 0]), (2.0, z)],
    })
    out["IdleLook"] = clip(3.0, True, {
        "head": [(0, z), (0.8, [0, 40, 0]), (1.4, [0, 40, 0]), (2.2, [0, -40, 0]), (3.0, z)],
        "spine1": [(0, z), (0.8, [0, 10, 0]), (2.2, [0, -10, 0]), (3.0, z)],
        "lupper": hold(3.0, [0, 0, -8]), "rupper": hold(3.0, [0, 0, 8]),
    })
    out["IdleWave"] = clip(1.6, True, {
        "rupper": hold(1.6, [0, 0, 150]),
        "rfore": [(0, [0, 0, 20]), (0.4, [0, 0, -20]), (0.8, [0, 0, 20]), (1.2, [0, 0, -20]), (1.6, [0, 0, 20])],
        "lupper": hold(1.6, [0, 0, -8]),
        "head": hold(1.6, [0, 0, 8]),
    })
    for name, length, leg_amount, arm_amount, lean, bob in (("Walk", 1.0, 25, 18, 3, 0.02), ("Run", 0.6, 45, 40, 14, 0.05)):
        half = length / 2
        out[name] = clip(length, True, {
            "lthigh": swing(length, leg_amount), "rthigh": swing(length, leg_amount, 0.5),
            "lcalf": [(0, [10, 0, 0]), (half * 0.5, [leg_amount * 1.4, 0, 0]), (half, [10, 0, 0]),
                      (length, [10, 0, 0])],
            "rcalf": [(0, [10, 0, 0]), (half, [10, 0, 0]), (half * 1.5, [leg_amount * 1.4, 0, 0]),
                      (length, [10, 0, 0])],
            "lupper": swing(length, arm_amount, 0.5, base=(0, 0, -10)),
            "rupper": swing(length, arm_amount, 0.0, base=(0, 0, 10)),
            "spine1": swing(length, 5, 0.0, axis=1, base=(lean, 0, 0)),
        }, {"body": [(0, [0, 0, 0]), (half * 0.5, [0, bob, 0]), (half, [0, 0, 0]), (half * 1.5, [0, bob, 0]),
                     (length, [0, 0, 0])]})
    out["Back"] = clip(1.2, True, {
        "lthigh": swing(1.2, 18, 0.5), "rthigh": swing(1.2, 18),
        "lupper": hold(1.2, [0, 0, -12]), "rupper": hold(1.2, [0, 0, 12]),
        "spine1": hold(1.2, [-4, 0, 0]),
    })
    for name, sign in (("TurnR", 1), ("TurnL", -1)):
        out[name] = clip(0.5, True, {
            "lthigh": swing(0.5, 12), "rthigh": swing(0.5, 12, 0.5),
            "spine1": hold(0.5, [0, 8 * sign, 0]), "head": hold(0.5, [0, 12 * sign, 0]),
        })
    crouch = {"lthigh": [-45, 0, 0], "rthigh": [-45, 0, 0], "lcalf": [80, 0, 0], "rcalf": [80, 0, 0]}
    out["JumpIn"] = clip(0.9, False, {
        "lthigh": [(0, z), (0.12, crouch["lthigh"]), (0.25, [5, 0, 0]), (0.5, [-60, 0, 0]), (0.75, [-20, 0, 0]),
                   (0.9, z)],
        "rthigh": [(0, z), (0.12, crouch["rthigh"]), (0.25, [5, 0, 0]), (0.5, [-60, 0, 0]), (0.75, [-20, 0, 0]),
                   (0.9, z)],
        "lcalf": [(0, z), (0.12, [80, 0, 0]), (0.25, z), (0.5, [90, 0, 0]), (0.75, [30, 0, 0]), (0.9, z)],
        "rcalf": [(0, z), (0.12, [80, 0, 0]), (0.25, z), (0.5, [90, 0, 0]), (0.75, [30, 0, 0]), (0.9, z)],
        "lupper": [(0, z), (0.12, [-30, 0, -10]), (0.3, [0, 0, -160]), (0.6, [0, 0, -120]), (0.9, [0, 0, -8])],
        "rupper": [(0, z), (0.12, [-30, 0, 10]), (0.3, [0, 0, 160]), (0.6, [0, 0, 120]), (0.9, [0, 0, 8])],
        "spine1": [(0, z), (0.12, [15, 0, 0]), (0.3, [-8, 0, 0]), (0.9, z)],
    }, {"body": [(0, z), (0.12, [0, -0.1, 0]), (0.25, z), (0.75, [0, -0.05, 0]), (0.9, z)]},
        [{"time": 0.85, "operation": "Activate"}])
    out["JumpRunIn"] = clip(0.9, False, {
        "lthigh": [(0, z), (0.1, [-30, 0, 0]), (0.35, [-70, 0, 0]), (0.7, [-20, 0, 0]), (0.9, z)],
        "rthigh": [(0, z), (0.1, [20, 0, 0]), (0.35, [40, 0, 0]), (0.7, [-10, 0, 0]), (0.9, z)],
        "lcalf": [(0, z), (0.35, [30, 0, 0]), (0.9, z)],
        "rcalf": [(0, z), (0.35, [70, 0, 0]), (0.9, z)],
        "lupper": [(0, z), (0.35, [40, 0, -30]), (0.9, [0, 0, -8])],
        "rupper": [(0, z), (0.35, [-60, 0, 30]), (0.9, [0, 0, 8])],
        "spine1": [(0, z), (0.35, [15, 0, 0]), (0.9, z)],
    }, None, [{"time": 0.85, "operation": "Activate"}])
    # Knocked over: from behind it falls on its face (fall1), from the front on its back (fall2),
    # then gets up again.
    for name, sign in (("Fall1", 1), ("Fall2", -1)):
        out[name] = clip(1.6, False, {
            "body": [(0, z), (0.35, [85 * sign, 0, 0]), (0.9, [85 * sign, 0, 0]), (1.4, [0, 0, 0]), (1.6, z)],
            "lupper": [(0, z), (0.35, [-120 * sign, 0, -30]), (0.9, [-120 * sign, 0, -30]), (1.4, [0, 0, -8]),
                       (1.6, [0, 0, -8])],
            "rupper": [(0, z), (0.35, [-120 * sign, 0, 30]), (0.9, [-120 * sign, 0, 30]), (1.4, [0, 0, 8]),
                       (1.6, [0, 0, 8])],
            "lthigh": [(0, z), (0.35, [-15, 0, -10]), (1.0, [-50, 0, 0]), (1.6, z)],
            "rthigh": [(0, z), (0.35, [-15, 0, 10]), (1.0, [-50, 0, 0]), (1.6, z)],
            "head": [(0, z), (0.35, [-25 * sign, 0, 0]), (1.2, z)],
        }, {"body": [(0, z), (0.35, [0, 0.12, 0]), (0.9, [0, 0.12, 0]), (1.4, z)]},
            [{"time": 1.5, "operation": "Activate"}])
    out["Static"] = clip(0.2, False, {k: hold(0.2, z) for k in
                                      ("lthigh", "rthigh", "lcalf", "rcalf", "spine1", "head", "lupper", "rupper",
                                       "lfore", "rfore", "body")},
                         {"body": hold(0.2, z)})
    return out


def controller():
    def moves():
        return [
            {"to": "Run", "conditions": [{"if": "run", "greater": 0.5}, {"if": "walk", "is": False}], "duration": 0.15},
            {"to": "Walk", "conditions": [{"if": "run", "greater": 0.5}, {"if": "walk", "is": True}], "duration": 0.15},
            {"to": "Back", "conditions": [{"if": "run", "less": -0.5}], "duration": 0.15},
            {"to": "TurnR", "conditions": [{"if": "turn", "equals": 1}], "duration": 0.1},
            {"to": "TurnL", "conditions": [{"if": "turn", "equals": -1}], "duration": 0.1},
        ]

    still = [{"if": "run", "less": 0.5}, {"if": "run", "greater": -0.5}]
    states = [
        {"name": "Idle", "clip": "Teddy/Idle", "transitions": moves() + [
            {"to": "IdleLook", "conditions": [{"if": "idle", "greater": 799}, {"if": "idle", "less": 1000}],
             "duration": 0.3},
            {"to": "IdleWave", "conditions": [{"if": "idle", "greater": 999}], "duration": 0.3}]},
        {"name": "IdleLook", "clip": "Teddy/IdleLook", "transitions": moves() + [
            {"to": "Idle", "conditions": [{"if": "idle", "less": 800}], "duration": 0.3},
            {"to": "IdleWave", "conditions": [{"if": "idle", "greater": 999}], "duration": 0.3}]},
        {"name": "IdleWave", "clip": "Teddy/IdleWave", "transitions": moves() + [
            {"to": "Idle", "conditions": [{"if": "idle", "less": 1000}], "duration": 0.3}]},
        {"name": "Walk", "clip": "Teddy/Walk", "transitions": [
            {"to": "Run", "conditions": [{"if": "run", "greater": 0.5}, {"if": "walk", "is": False}], "duration": 0.15},
            {"to": "Back", "conditions": [{"if": "run", "less": -0.5}], "duration": 0.15},
            {"to": "Idle", "conditions": still, "duration": 0.2}]},
        {"name": "Run", "clip": "Teddy/Run", "transitions": [
            {"to": "Walk", "conditions": [{"if": "run", "greater": 0.5}, {"if": "walk", "is": True}], "duration": 0.15},
            {"to": "Back", "conditions": [{"if": "run", "less": -0.5}], "duration": 0.15},
            {"to": "Idle", "conditions": still, "duration": 0.2}]},
        {"name": "Back", "clip": "Teddy/Back", "transitions": [
            {"to": "Idle", "conditions": [{"if": "run", "greater": -0.5}], "duration": 0.2}]},
        {"name": "TurnR", "clip": "Teddy/TurnR", "transitions": [
            {"to": "Idle", "conditions": [{"if": "turn", "notEquals": 1}], "duration": 0.1}]},
        {"name": "TurnL", "clip": "Teddy/TurnL", "transitions": [
            {"to": "Idle", "conditions": [{"if": "turn", "notEquals": -1}], "duration": 0.1}]},
        {"name": "jumpin", "clip": "Teddy/JumpIn", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.1}]},
        {"name": "jumprunin", "clip": "Teddy/JumpRunIn",
         "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.1}]},
        {"name": "fall1", "clip": "Teddy/Fall1", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.1}]},
        {"name": "fall2", "clip": "Teddy/Fall2", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.1}]},
        {"name": "static", "clip": "Teddy/Static", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0.1}]},
    ]
    return {
        "parameters": [
            {"name": "idle", "type": "int", "default": 300},
            {"name": "turn", "type": "int"},
            {"name": "grounded", "type": "bool", "default": True},
            {"name": "walk", "type": "bool"},
            {"name": "run", "type": "float"},
            {"name": "speed", "type": "float"},
        ],
        "layers": [{"name": "Base", "default": "Idle", "states": states}],
    }


def spring_content():
    ctrl = {"layers": [{"name": "Base", "default": "rest", "states": [
        {"name": "rest"},
        {"name": "spring", "clip": "Spring/Bounce", "transitions": [{"to": "rest", "exitTime": 1}]}]}]}
    bounce = {"length": 0.45, "loop": False, "interpolation": "smooth", "tracks": [
        {"path": "Pad", "position": [[0, [0, 0.17, 0]], [0.08, [0, 0.5, 0]], [0.25, [0, 0.12, 0]],
                                     [0.45, [0, 0.17, 0]]]},
        {"path": "Coil", "position": [[0, [0, 0.1, 0]], [0.08, [0, 0.27, 0]], [0.25, [0, 0.08, 0]],
                                      [0.45, [0, 0.1, 0]]],
         "scale": [[0, [1, 1, 1]], [0.08, [1, 3.5, 1]], [0.25, [1, 0.7, 1]], [0.45, [1, 1, 1]]]}]}
    return ctrl, bounce


def main():
    write("content/scenes/TeddyToy.json", scene())
    write("content/animation/controllers/Teddy.json", controller())
    for name, c in clips().items():
        write("content/animation/clips/Teddy/%s.json" % name, c)
    ctrl, bounce = spring_content()
    write("content/animation/controllers/Spring.json", ctrl)
    write("content/animation/clips/Spring/Bounce.json", bounce)


if __name__ == "__main__":
    main()
