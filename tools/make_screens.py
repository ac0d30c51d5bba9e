#!/usr/bin/env python3
"""Writes the interface's screens as templates under content/resources/UI/ and binds them in a scene.

  tools/make_screens.py                      the templates only
  tools/make_screens.py content/scenes/X.json  ... and the scene's canvas and screen controller

Templates: TopBar (level, stage bar, coins, shop and settings buttons), UpgradeTutorial (its shadow),
UpgradePanel (with the tutorial's glows), FightStatus (both health bars with their numbers and the
opponent's perfect text), FightTexts (the floating hit texts, the combo step markers and the
tap-to-fight prompt), FightOffers (the boost, heal-up and equipment offers), WinScreen (reward, claim
bar, claim and no-thanks buttons), UnlockScreen (progress toward the next character, continue, and at
a stage's end the new character with its claim and decline), LoseScreen (reward, revival, retry),
ShopPanel and SettingsPanel, and the fight's ButtonPanel (the attack and guard buttons, their
flames, the button tutorial's dimming and combo banner) and TutorialFinger (that tutorial's hint
without buttons). Each is one
`{"template": ...}` entry of the canvas; the scene binds their buttons to the screen controller
(the "UIController" object, which carries UIController and UIEvents) through overrides, because a
template's own references stay inside it.

The canvas is 1080 x 1920 (portrait phone); positions below are in those units.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UI = os.path.join(ROOT, "content", "resources", "UI")

INK = "#15101f"
CREAM = "#fff6d8"
GOLD = "#ffd34a"
GREEN = "#48d126"
PANEL = "#1b1626"
CARD = "#2a2340"
DIM = "#0d0b16c8"


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    amax = amax or amin
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def fill_rect(inset=0):
    return rect((0, 0), (1, 1), (0, 0), (-inset, -inset))


def image(color, sprite=None, raycast=False, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    c.update(extra)
    return c


def text(t, size, color=CREAM, bold=True, outline=6, align=4):
    c = {"type": "Text", "text": t, "fontSize": size, "color": color, "alignment": align, "bold": bold}
    if outline:
        c["outlineColor"] = INK
        c["outlineWidth"] = outline
    return c


def obj(name, components, children=None, active=True, rot=None):
    o = {"name": name, "components": components}
    if rot:
        o["rotation"] = [0, 0, rot]
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def label(name, t, size, pos=(0, 0), box=(900, 120), color=CREAM, outline=6, amin=(0.5, 0.5)):
    return obj(name, [rect(amin, amin, pos, box), text(t, size, color, outline=outline)])


def coin_icon(name, pos, d=70):
    return obj(name, [rect((0.5, 0.5), (0.5, 0.5), pos, (d, d)), image("#f5b400", "builtin/circle")], [
        obj("Face", [fill_rect(d * 0.28), image(GOLD, "builtin/circle")]),
        obj("Mark", [fill_rect(d * 0.55), image("#f5b400", "builtin/star")]),
    ])


def ad_icon(name, pos, d=64):
    # A small "play" badge: the advertisement's sign.
    return obj(name, [rect((0.5, 0.5), (0.5, 0.5), pos, (d, d)), image("#ffffff", "builtin/rounded")], [
        obj("Play", [rect((0.5, 0.5), (0.5, 0.5), (d * 0.05, 0), (d, d)), text("\u25b6", d * 0.6, "#e83a5a", outline=0)]),
    ])


def button(name, pos, size, color, label_text, label_size=58, label_color=INK, children=None, active=True):
    kids = [obj("Shine", [rect((0, 0.5), (1, 1), (0, -6), (-24, -18)), image("#ffffff2a", "builtin/rounded")])]
    if label_text is not None:
        kids.append(obj("Label", [fill_rect(), text(label_text, label_size, label_color, outline=0)]))
    kids += children or []
    return obj(name, [rect((0.5, 0.5), (0.5, 0.5), pos, size), image(color, "builtin/rounded", raycast=True),
                      {"type": "Button", "pressedColor": "#d0d0d0", "disabledColor": "#8a8a8a"}],
               kids, active)


NOTCH = {"type": "BrioResolveNotch"}  # fits a panel to the screen's safe area


def animated(components, duration=0.25, slide=None):
    parts = [{"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
             {"type": "UIAnimationItem", "animationDuration": duration}, {"type": "UIFadeAnim"}]
    if slide:
        parts.append({"type": "UIPositionAnim", "openedPosition": [slide[0][0], slide[0][1], 0],
                      "closedPosition": [slide[1][0], slide[1][1], 0], "animationType": "OutBack"})
    return components + parts


def full_screen(name, children, extra=None):
    # Fitted to the safe area; its backdrop stretches back over the whole screen.
    return obj(name, animated([rect((0, 0), (1, 1), (0, 0), (0, 0)), NOTCH]) + (extra or []), children, active=False)


def backdrop():
    return obj("Dim", [fill_rect(), {"type": "BrioNotchDisabler"}, image(DIM, raycast=True)])


def rays(name, pos, color="#ffd34a40"):
    # A glow of light behind a title.
    return obj(name, [rect((0.5, 0.5), (0.5, 0.5), pos, (1200, 900)), image(color, "builtin/soft")])


def card(name, pos, size, children, color=PANEL):
    return obj(name, [rect((0.5, 0.5), (0.5, 0.5), pos, size), image(color, "builtin/rounded")], children)


# ---- the top bar ---------------------------------------------------------------------------------

def top_bar():
    # The stage bar: the four levels of the stage as discs (the fourth, the bonus level, with a star);
    # the levels played and the one being played shine, the ones to come are faded, a lost one is red.
    stage = []
    for k in range(4):
        x = -165 + 110 * k
        kids = [obj("Number", [fill_rect(), text(str(k + 1), 40, INK, outline=0)])]
        if k == 3:
            kids = [obj("Star", [fill_rect(22), image(INK, "builtin/star")])]
        stage.append(obj("L%d" % (k + 1), [rect((0.5, 0.5), (0.5, 0.5), (x, 0), (80, 80)), image("#ffffff", "builtin/circle")],
                         kids))
    stage_bar = obj("StageBar", [rect((0.5, 1), (0.5, 1), (0, -420), (470, 100)),
                                 {"type": "LevelProgressBar", "alternativeBar": True}], stage)
    stage_bar = obj("Stage", [rect((0.5, 1), (0.5, 1), (0, -420), (470, 100))], [
        obj("Track", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (340, 12)), image("#ffffff50", "builtin/rounded")]),
        dict(stage_bar, components=[rect((0, 0), (1, 1), (0, 0), (0, 0)), {"type": "LevelProgressBar", "alternativeBar": True}])])
    return {"root": obj("TopBar", [rect((0, 0), (1, 1), (0, 0), (0, 0)), NOTCH], [
        obj("Level", [rect((0.5, 1), (0.5, 1), (0, -320), (420, 96)), image("#1b1626d8", "builtin/rounded")], [
            obj("Text", [fill_rect(), text("LEVEL 1", 60, CREAM, outline=5)])]),
        stage_bar,
        obj("Coins", [rect((1, 1), (1, 1), (-40, -320), (300, 96), (1, 0.5)), image("#1b1626d8", "builtin/rounded")], [
            coin_icon("Icon", (-100, 0), 74),
            obj("Text", [rect((0.5, 0.5), (0.5, 0.5), (40, 0), (200, 90)), text("0", 56, GOLD, outline=5)])]),
        obj("Settings", [rect((0, 1), (0, 1), (40, -320), (110, 110), (0, 0.5)),
                         image("#1b1626d8", "builtin/rounded", raycast=True),
                         {"type": "Button"}], [
            obj("Gear", [fill_rect(), text("\u2699", 80, CREAM, outline=0)])]),
        obj("ShopButton", animated([rect((1, 1), (1, 1), (-40, -450), (220, 100), (1, 0.5)),
                                    image("#ffffff00", raycast=True), {"type": "Button"}]), [
            obj("Face", [fill_rect(), image("#8f5cff", "builtin/rounded")]),
            obj("Label", [fill_rect(), text("SHOP", 50, CREAM, outline=5)])], active=False),
    ])}


# ---- the upgrade panel ---------------------------------------------------------------------------

def upgrade_button(name, x, title, color, icon):
    return obj(name, [rect((0.5, 0.5), (0.5, 0.5), (x, 0), (440, 380)), image(color, "builtin/rounded", raycast=True),
                      {"type": "Button", "disabledColor": "#6a6a6a"}, {"type": "CanvasGroup"}], [
        obj("Shine", [rect((0, 0.5), (1, 1), (0, -8), (-30, -24)), image("#ffffff22", "builtin/rounded")]),
        obj("Icon", [rect((0.5, 1), (0.5, 1), (0, -105), (130, 130)), image("#ffffffe0", icon)]),
        obj("Title", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (420, 80)), text(title, 50, CREAM, outline=5)]),
        obj("CoinPanel", [rect((0.5, 0), (0.5, 0), (0, 70), (360, 100)), image("#15101fb0", "builtin/rounded")], [
            obj("GetWithCoin", [fill_rect()], [
                coin_icon("Coin", (-90, 0), 62),
                obj("Price", [rect((0.5, 0.5), (0.5, 0.5), (40, 0), (220, 90)), text("0", 54, GOLD, outline=4)])]),
            obj("GetWithAd", [fill_rect()], [
                ad_icon("Ad", (-110, 0), 62),
                obj("Free", [rect((0.5, 0.5), (0.5, 0.5), (40, 0), (240, 90)), text("FREE", 54, CREAM, outline=4)])],
                active=False),
        ]),
        obj("UpIcon", [rect((1, 1), (1, 1), (-10, -10), (90, 90), (1, 1)), image(GREEN, "builtin/circle")], [
            obj("Arrow", [fill_rect(36), image("#ffffff", "builtin/triangle")])]),
        obj("NotEnough", [rect((0.5, 0), (0.5, 0), (0, -40), (440, 60)),
                          text("NOT ENOUGH COINS", 34, "#ff8a7a", outline=4)], active=False),
    ])


def upgrade_glow(name, x):
    # The upgrade tutorial's pointer at a button: a pulsing halo behind it and an arrow under it
    # that bobs up at it. Shown by the tutorial; never in the way of a touch.
    return obj(name, [rect((0.5, 0.5), (0.5, 0.5), (x, 0), (440, 380)),
                      {"type": "Animator", "controller": "UI/UpgradeGlow", "applyRootMotion": False}], [
        obj("Halo", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (600, 540)), image("#ffd34ae0", "builtin/soft")]),
        obj("Rim", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (470, 410)), image(GOLD, "builtin/rounded")]),
        obj("Arrow", [rect((0.5, 0.5), (0.5, 0.5), (0, -270), (180, 150)), image(INK, "builtin/triangle")], [
            obj("Face", [rect((0.5, 0.5), (0.5, 0.5), (0, -7), (128, 106)), image(GOLD, "builtin/triangle")])]),
    ], active=False)


def upgrade_panel():
    return {"root": obj("UpgradePanel", animated([rect((0.5, 0), (0.5, 0), (0, 330), (1000, 560), (0.5, 0))],
                                                 slide=((0, 330), (0, 100))), [
        obj("Title", [rect((0.5, 1), (0.5, 1), (0, -20), (900, 80)), text("UPGRADE YOUR FIGHTER", 50, CREAM, outline=5)]),
        obj("Buttons", [rect((0.5, 0.5), (0.5, 0.5), (0, -40), (1000, 400))], [
            upgrade_glow("HealthGlow", -240),
            upgrade_glow("PowerGlow", 240),
            upgrade_button("HealthUpgradeBtn", -240, "(0) HEALTH", "#e8465f", "builtin/heart"),
            upgrade_button("PowerUpgradeBtn", 240, "POWER (0)", "#3b82f6", "builtin/diamond"),
        ]),
    ], active=False)}


# ---- the win screen ------------------------------------------------------------------------------

def claim_bar():
    bands = [("x2", "#fb0a03", 0.0, 0.12), ("x3", "#ff8a00", 0.12, 0.245), ("x4", "#fed400", 0.245, 0.37),
             ("x5", GREEN, 0.37, 0.63), ("x4", "#fed400", 0.63, 0.755), ("x3", "#ff8a00", 0.755, 0.88),
             ("x2", "#fb0a03", 0.88, 1.0)]
    band_objs = []
    for i, (t, color, a, b) in enumerate(bands):
        band_objs.append(obj("Band%d" % (i + 1), [rect((a, 0), (b, 1), (0, 0), (0, 0)), image(color)], [
            obj("Label", [fill_rect(), text(t, 40 if t != "x5" else 50, INK if t != "x2" else CREAM, outline=0)])]))
    return obj("Bar", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (560, 96)), image(INK, "builtin/rounded"),
                       {"type": "Animator", "controller": "UI/TimingBar", "applyRootMotion": False},
                       {"type": "BarController", "coinText": "Claim/GetExtraCoinBtn/Amount"}], [
        obj("Bands", [fill_rect(16)], band_objs),
        obj("Needle", [rect((0, 0.5), (0, 0.5), (0, 0), (30, 150))], [
            obj("Shadow", [fill_rect(), image(INK, "builtin/rounded")]),
            obj("Core", [fill_rect(12), image("#ffffff", "builtin/rounded")]),
            obj("Tip", [rect((0.5, 1), (0.5, 1), (0, 16), (50, 36)), image("#ffffff", "builtin/triangle")], rot=180),
        ]),
    ])


def win_screen():
    return {"root": full_screen("WinScreen", [
        backdrop(),
        # The full celebration (stage ends, and the default layout): the glow and the stars.
        obj("Extra", [fill_rect()], [
            rays("Rays", (0, 600)),
            obj("Stars", [rect((0.5, 0.5), (0.5, 0.5), (0, 760), (600, 160))], [
                obj("S%d" % i, [rect((0.5, 0.5), (0.5, 0.5), ((i - 1) * 170, -20 if i != 1 else 10),
                                     (130, 130) if i != 1 else (170, 170)), image(GOLD, "builtin/star")])
                for i in range(3)])]),
        obj("BGAlt", [rect((0.5, 0.5), (0.5, 0.5), (0, 60), (980, 1200)), image("#1b1626e0", "builtin/rounded")],
            active=False),
        label("Title", "YOU WIN!", 150, (0, 560), (1000, 200), GOLD, outline=10),
        card("Reward", (0, 180), (700, 200), [
            label("Caption", "REWARD", 44, (0, 55), (600, 60), "#c9c0e0", outline=0),
            coin_icon("Coin", (-150, -25), 90),
            obj("Amount", [rect((0.5, 0.5), (0.5, 0.5), (60, -25), (360, 110)), text("0", 90, GOLD, outline=6)]),
        ]),
        obj("Claim", [rect((0.5, 0.5), (0.5, 0.5), (0, -300), (1000, 700))], [
            label("Hint", "STOP THE NEEDLE TO MULTIPLY!", 44, (0, 300), (1000, 70), CREAM, outline=4),
            obj("BarHolder", [rect((0.5, 0.5), (0.5, 0.5), (0, 150), (600, 130)), image(CARD, "builtin/rounded")],
                [claim_bar()]),
            button("GetExtraCoinBtn", (0, -50), (720, 170), GREEN, None, children=[
                ad_icon("Ad", (-270, 0), 80),
                obj("Claim", [rect((0.5, 0.5), (0.5, 0.5), (-90, 0), (300, 110)), text("CLAIM", 70, CREAM, outline=6)]),
                coin_icon("Coin", (90, 0), 70),
                obj("Amount", [rect((0.5, 0.5), (0.5, 0.5), (220, 0), (220, 110)), text("0", 70, GOLD, outline=6)]),
            ]),
            obj("NoThanksBtn", [rect((0.5, 0.5), (0.5, 0.5), (0, -240), (600, 110)),
                                image("#ffffff00", "builtin/rounded", raycast=True), {"type": "Button"}], [
                obj("Label", [rect((0.5, 0.5), (0.5, 0.5), (-70, 0), (400, 100)),
                              text("NO THANKS, TAKE", 40, "#c9c0e0", outline=0)]),
                obj("NoThanksText", [rect((0.5, 0.5), (0.5, 0.5), (190, 0), (160, 100)), text("0", 44, GOLD, outline=3)]),
            ]),
        ]),
    ])}


# ---- the unlock-progress screen -------------------------------------------------------------------

def unlock_screen():
    return {"root": full_screen("UnlockScreen", [
        backdrop(),
        obj("UX", [fill_rect(), {"type": "CanvasGroup"}], [
            rays("Rays", (0, 330), "#8f5cff30"),
            label("Title", "NEW FIGHTER", 96, (0, 620), (1000, 140), CREAM, outline=8),
            obj("Silhouette", [rect((0.5, 0.5), (0.5, 0.5), (0, 330), (340, 340)), image("#2a2340", "builtin/circle")], [
                obj("Head", [rect((0.5, 0.5), (0.5, 0.5), (0, 70), (120, 120)), image("#15101f", "builtin/circle")]),
                obj("Body", [rect((0.5, 0.5), (0.5, 0.5), (0, -60), (190, 150)), image("#15101f", "builtin/rounded")]),
                obj("Lock", [rect((0.5, 0.5), (0.5, 0.5), (110, -110), (90, 90)), image(GOLD, "builtin/circle")], [
                    obj("Q", [fill_rect(), text("?", 60, INK, outline=0)])]),
            ]),
            obj("Progress", [rect((0.5, 0.5), (0.5, 0.5), (0, 60), (760, 70)), image(INK, "builtin/rounded")], [
                obj("Fill", [fill_rect(14), image("#8f5cff", "builtin/rounded", imageType=1, fillMethod=0,
                                                   fillOrigin=0, fillAmount=0)]),
                obj("Percent", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (300, 70)), text("0%", 44, CREAM, outline=4)]),
            ]),
            label("Caption", "UNLOCKS AT THE END OF THE STAGE", 38, (0, -20), (1000, 60), "#c9c0e0", outline=0),
            obj("GetCurrent", [rect((0.5, 0.5), (0.5, 0.5), (0, -230), (700, 200)), image(PANEL, "builtin/rounded")], [
                label("Caption", "YOU EARNED", 44, (0, 55), (600, 60), "#c9c0e0", outline=0),
                obj("GainedReward", [rect((0.5, 0.5), (0.5, 0.5), (0, -25), (600, 110))], [
                    coin_icon("Coin", (-150, 0), 90),
                    obj("CoinAmountText", [rect((0.5, 0.5), (0.5, 0.5), (60, 0), (360, 110)), text("0", 90, GOLD, outline=6)]),
                ]),
            ]),
            button("ContinueBtn", (0, -560), (640, 170), GOLD, "CONTINUE", 70),
        ]),
        new_fighter(),
    ], [{"type": "UIBonusIntro", "percentImg": "UX/Progress/Fill", "percentText": "UX/Progress/Percent",
         "noThanksButton": "UX/ContinueBtn", "animations": [""]},
        # The stage's end: the full bar pulses and the mystery fighter swells, then the new fighter
        # shows (the clip's last event, RevealNewCharacter).
        {"type": "ClipPlayer", "clip": "UI/UnlockReveal", "playAutomatically": False}])}


def new_fighter():
    # The unlock part: the character due at the end of the stage, in the shop camera's view (the
    # render target "ShopFighter"), with its claim for an advertisement and the decline.
    return obj("UnlockScreen", [fill_rect()], [
        rays("Rays", (0, 300), "#ffd34a50"),
        label("Title", "NEW FIGHTER!", 120, (0, 610), (1000, 170), GOLD, outline=10),
        label("Caption", "STAGE CLEARED", 44, (0, 490), (900, 60), "#c9c0e0", outline=0),
        obj("Frame", [rect((0.5, 0.5), (0.5, 0.5), (0, 130), (540, 650)), image(GOLD, "builtin/rounded")], [
            obj("Back", [fill_rect(20), image("#2a2340", "builtin/rounded")]),
            obj("FighterView", [fill_rect(40), image("#ffffff", "rt:ShopFighter")]),
        ]),
        obj("Buttons", [rect((0.5, 0.5), (0.5, 0.5), (0, -440), (1000, 500))], [
            button("GetCharacterBtn", (0, 90), (780, 200), GREEN, None, children=[
                ad_icon("Ad", (-300, 0), 90),
                obj("Label", [rect((0.5, 0.5), (0.5, 0.5), (40, 22), (600, 100)), text("GET IT", 84, CREAM, outline=6)]),
                obj("Sub", [rect((0.5, 0.5), (0.5, 0.5), (40, -52), (600, 50)),
                            text("WATCH A VIDEO TO KEEP THIS FIGHTER", 30, "#eaffe0", outline=0)]),
            ]),
            obj("NoThanksBtn", [rect((0.5, 0.5), (0.5, 0.5), (0, -110), (560, 110)),
                                image("#ffffff00", "builtin/rounded", raycast=True), {"type": "Button"},
                                {"type": "UIOpenWithDelay"}], [
                obj("Label", [fill_rect(), text("NO THANKS", 46, "#c9c0e0", outline=0)])]),
        ]),
    ], active=False)


# ---- the loss screen -----------------------------------------------------------------------------

def lose_screen():
    return {"root": full_screen("LoseScreen", [
        backdrop(),
        label("Title", "YOU LOSE", 150, (0, 560), (1000, 200), "#ff6b6b", outline=10),
        card("Reward", (0, 270), (700, 200), [
            label("Caption", "CONSOLATION", 44, (0, 55), (600, 60), "#c9c0e0", outline=0),
        ]),
        obj("GainedReward", [rect((0.5, 0.5), (0.5, 0.5), (0, 245), (600, 110))], [
            coin_icon("Coin", (-150, 0), 90),
            obj("CoinAmountText", [rect((0.5, 0.5), (0.5, 0.5), (60, 0), (360, 110)), text("0", 90, GOLD, outline=6)]),
        ]),
        button("ReviveBtn", (0, -120), (760, 190), GREEN, None, children=[
            ad_icon("Ad", (-290, 0), 84),
            obj("Label", [rect((0.5, 0.5), (0.5, 0.5), (30, 18), (560, 90)), text("REVIVE", 76, CREAM, outline=6)]),
            obj("Sub", [rect((0.5, 0.5), (0.5, 0.5), (30, -50), (560, 50)),
                        text("ONE MORE COMBO TO WIN", 32, "#eaffe0", outline=0)]),
        ]),
        button("RetryBtn", (0, -380), (600, 150), GOLD, "RETRY", 66),
    ])}


# ---- the shop and settings panels ----------------------------------------------------------------

def shop_panel():
    # The character grid and the fighter's view are the shop's own template (tools/make_shop_ui.py).
    grid = {"template": "UI/ShopGrid", "name": "ShopGrid"}
    return {"root": full_screen("ShopPanel", [
        backdrop(),
        card("Box", (0, 0), (960, 1300), [
            label("Title", "FIGHTERS", 90, (0, 540), (900, 130), GOLD, outline=7),
            label("Hint", "WIN STAGES TO UNLOCK NEW FIGHTERS", 36, (0, 450), (900, 60), "#c9c0e0", outline=0),
            obj("Grid", [rect((0.5, 0.5), (0.5, 0.5), (0, -25), (900, 880))], [grid]),
            button("CloseShopBtn", (0, -540), (520, 140), GOLD, "CLOSE", 60),
        ]),
    ])}


def toggle(name, y, title):
    return obj(name, [rect((0.5, 0.5), (0.5, 0.5), (0, y), (760, 150)), image("#ffffff00", "builtin/rounded", raycast=True),
                      {"type": "Button"}], [
        obj("Face", [fill_rect(), image(CARD, "builtin/rounded")]),
        obj("Title", [rect((0, 0.5), (0, 0.5), (50, 0), (420, 100), (0, 0.5)), text(title, 56, CREAM, outline=0, align=3)]),
        obj("On", [rect((1, 0.5), (1, 0.5), (-40, 0), (200, 100), (1, 0.5)), image(GREEN, "builtin/rounded")], [
            obj("Label", [fill_rect(), text("ON", 52, CREAM, outline=4)])]),
        obj("Off", [rect((1, 0.5), (1, 0.5), (-40, 0), (200, 100), (1, 0.5)), image("#5a5170", "builtin/rounded")], [
            obj("Label", [fill_rect(), text("OFF", 52, "#c9c0e0", outline=0)])], active=False),
    ])


def settings_panel():
    return {"root": full_screen("SettingsPanel", [
        backdrop(),
        card("Box", (0, 0), (900, 1000), [
            label("Title", "SETTINGS", 90, (0, 380), (800, 130), GOLD, outline=7),
            toggle("Sound", 170, "SOUND"),
            toggle("Music", 0, "MUSIC"),
            toggle("Vibration", -170, "VIBRATION"),
            button("CloseSettingsBtn", (0, -390), (520, 140), GOLD, "CLOSE", 60),
        ]),
    ], [{"type": "SettingsController", "soundEffectMixer": "Audio/SoundEffects",
         "soundEffectMixerUnscaled": "Audio/SoundEffectsUnscaled", "musicMixer": "Audio/Music",
         "musicMixerUnscaled": "Audio/MusicUnscaled", "soundBtn": "Box/Sound", "musicBtn": "Box/Music",
         "hapticBtn": "Box/Vibration"}])}


# ---- the fight's buttons -------------------------------------------------------------------------

# The buttons stand in the bottom right-hand corner (anchored there), where a right thumb reaches:
# "X" and "O" for the attacks, the guard to their left. The single-attack scheme moves "X" and the
# guard to the positions ButtonPanel gives (a one-thumb pair on the right).
GUARD_REST = 0.7  # the guard button rests at this scale; the tutorial's pulse grows it to 0.8


def flame(name, pos):
    # Burns behind an attack button while the power boost is on: the button stands in its foot.
    return obj(name, [rect((1, 0), (1, 0), (pos[0], pos[1] + 95), (440, 460)),
                      image("#ffffff", "sprites/ui/flame.png"),
                      {"type": "Animator", "controller": "UI/ButtonFlame", "applyRootMotion": False}], active=False)


def fight_button(name, pos, size, color, shape, label_text, label_size, inset, extra=None, scale=None):
    o = obj(name, [rect((1, 0), (1, 0), pos, (size, size)),
                   image("#ffffffc0", "builtin/soft", enabled=False),
                   {"type": "Button", "targetGraphic": name + "/Icon"},
                   {"type": "ButtonEffect", "isGuardButton": name == "Defence"}] + (extra or []), [
        obj("Icon", [fill_rect(inset), image(color, shape, raycast=True)]),
        obj("Rim", [fill_rect(inset), image("#ffffff50", "builtin/ring")]),
        obj("Label", [fill_rect(), text(label_text, label_size, "#ffffff", outline=5)]),
    ])
    if scale:
        o["scale"] = [scale, scale, 1]
    return o


def button_panel():
    guard = fight_button("Defence", (-870, 260), 430, "#7c8aa5", "builtin/diamond", "GUARD", 77, 69,
                         [{"type": "KeyShortcut", "key": "Space", "alternateKey": "L"}], scale=GUARD_REST)
    # The guard step's call, over the button (shown by the tutorial only).
    guard["children"].append(obj("Text", [rect((0.5, 1), (0.5, 1), (0, 70), (700, 110)),
                                          text("HOLD TO GUARD!", 84, GOLD, outline=8)], active=False))
    return {"root": obj("Buttons", [
        rect((0, 0), (1, 1), (0, 0), (0, 0), (0.5, 0)), NOTCH, {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
        {"type": "UIAnimationItem", "animationDuration": 0.25}, {"type": "UIFadeAnim"},
        {"type": "UIPositionAnim", "openedPosition": [0, 0, 0], "closedPosition": [0, -160, 0], "animationType": 17},
        {"type": "ButtonPanel", "comboPanelShadow": "ComboBanner", "alternativeBtnImage": "builtin/star",
         "alternativeBtnColor": "#ff9f1c"}], [
        flame("FlameX", (-370, 200)),
        flame("FlameO", (-150, 400)),
        fight_button("X", (-370, 200), 250, "#3b82f6", "builtin/circle", "X", 120, 40,
                     [{"type": "KeyShortcut", "key": "J", "alternateKey": "X"}]),
        fight_button("O", (-150, 400), 250, "#ef4444", "builtin/circle", "O", 120, 40,
                     [{"type": "KeyShortcut", "key": "K", "alternateKey": "O"}]),
        guard,
        # The tutorial's dimming: it lets touches through, so every button still works.
        obj("Shadow", [fill_rect(), {"type": "BrioNotchDisabler"}, image("#0d0b16b0"),
                       {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False}], active=False),
        # The tutorial's frozen moment after the first full combo.
        obj("ComboBanner", [fill_rect(), {"type": "BrioNotchDisabler"}, image("#0d0b16"),
                            {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False}], [
            # Opaque over the dimming's 0.6; it goes by scaling to nothing.
            obj("Combo", [rect((0.5, 0.5), (0.5, 0.5), (0, 250), (1800, 900)),
                          {"type": "CanvasGroup", "ignoreParentGroups": True, "blocksRaycasts": False}], [
                # A sticker: a gold star with an ink edge, the title across it.
                obj("Edge", [rect((0.5, 0.5), (0.5, 0.5), (0, -10), (1420, 1420)), image(INK, "builtin/star")]),
                obj("Burst", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (1300, 1300)), image("#ff9f1c", "builtin/star")]),
                obj("Core", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (980, 980)), image(GOLD, "builtin/star")]),
                obj("Title", [rect((0.5, 0.5), (0.5, 0.5), (0, 60), (1800, 360)),
                              text("COMBO!", 300, "#7df9ff", outline=18)]),
                obj("Hint", [rect((0.5, 0.5), (0.5, 0.5), (0, -190), (1800, 200)),
                             text("X  O  X", 140, INK, outline=0)]),
            ])], active=False),
    ])}


def tutorial_finger():
    # The hint of the scheme without buttons: a finger tapping the open arena.
    return {"root": obj("TutorialFinger", [rect((0.5, 0), (0.5, 0), (0, 520), (600, 600)),
                                           {"type": "Animator", "controller": "UI/TutorialFinger",
                                            "applyRootMotion": False}], [
        obj("Ring", [rect((0.5, 0.5), (0.5, 0.5), (-20, 120), (220, 220)), image("#ffffff90", "builtin/ring")]),
        obj("Hand", [rect((0.5, 0.5), (0.5, 0.5), (0, -20), (300, 300)), image("#ffffff", "sprites/ui/finger.png")]),
        obj("Label", [rect((0.5, 0.5), (0.5, 0.5), (0, -250), (900, 110)), text("TAP TO HIT!", 80, GOLD, outline=8)]),
    ], active=False)}


# ---- the fight's status: health bars and the opponent's perfect text ------------------------------

BAR_H = 46
PORTRAIT = 116  # the fighter's head, filmed by its portrait camera, at the bar's outer end
BAR_X = 40 + PORTRAIT + 10
BAR_W = 1080 // 2 - BAR_X - 40


def portrait(left):
    # The render target its side's portrait camera draws into, in a dark rounded frame beside the bar.
    anchor = (0, 0.5) if left else (1, 0.5)
    target = "rt:PlayerPortrait" if left else "rt:OpponentPortrait"
    return obj("Portrait", [rect(anchor, anchor, (-10 if left else 10, 0), (PORTRAIT, PORTRAIT), (1, 0.5) if left else (0, 0.5)),
                            image("#1b1626f0", "builtin/rounded")], [
        obj("Face", [fill_rect(12), image("#ffffff", target)]),
    ])


def health_bar(name, side, title, color):
    # side -1: the player's, on the left, filling from the left; +1: the opponent's, from the right.
    # Under the fill a pale trailing fill keeps the old health a moment and drains after each blow;
    # a white mark flashes where the blow cut the bar.
    left = side < 0
    anchor = (0, 1) if left else (1, 1)
    inner = BAR_W - 8
    fill = dict(imageType=1, fillMethod=0, fillOrigin=0 if left else 1, fillAmount=1.0)
    mark_anchor = (0, 0.5) if left else (1, 0.5)
    return obj(name, [rect(anchor, anchor, (BAR_X * -side, -120), (BAR_W, BAR_H), anchor), image("#1b1626d0", "builtin/rounded"),
                      {"type": "HealthBar", "fillImage": name + "/Fill", "fillRedImage": name + "/Trail",
                       "whiteMark": name + "/Mark", "fillRedDuration": 0.5,
                       "whiteMarkMinimumXPos": 4 if left else -4,
                       "whiteMarkMaximumXPos": 4 + inner if left else -4 - inner}], [
        obj("Trail", [fill_rect(8), image("#fff0c8", **fill)]),
        obj("Fill", [fill_rect(8), image(color, **fill)]),
        obj("Shine", [rect((0, 0.5), (1, 1), (0, -4), (-16, -14)), image("#ffffff30", "builtin/rounded")]),
        obj("Mark", [rect(mark_anchor, mark_anchor, (0, 0), (10, BAR_H + 14)), image("#ffffff", "builtin/rounded")]),
        obj("Name", [rect((0, 1) if left else (1, 1), (0, 1) if left else (1, 1), (0, 62), (300, 56), anchor),
                     text(title, 44, "#ffffff", outline=4, align=3 if left else 5)]),
        obj("Status", [rect((1, 1) if left else (0, 1), (1, 1) if left else (0, 1), (0, 62), (200, 56),
                            (1, 1) if left else (0, 1)), text("100", 40, CREAM, outline=4, align=5 if left else 3)]),
        portrait(left),
    ])


def perfect_text():
    # The opponent's compliment, over its head under the top bar; its clip pops it in and lets it go.
    return obj("OpponentPerfect", [rect((1, 1), (1, 1), (-40, -570), (460, 100), (1, 0.5)),
                                   text("PERFECT!", 76, GOLD, outline=7, align=5),
                                   {"type": "CanvasGroup", "alpha": 0}, {"type": "CanvasGroupEvents"},
                                   {"type": "Animator", "controller": "UI/PerfectText", "enabled": False},
                                   {"type": "PerfectText", "perfectInnterText": GOLD, "perfectOutlineText": "#8c0c1f",
                                    "goodInnterText": "#7df9ff", "goodOutlineText": "#0d3373"}], active=False)


def fight_status():
    return {"root": obj("FightStatus", [rect((0, 0), (1, 1), (0, 0), (0, 0)), NOTCH], [
        health_bar("PlayerHealth", -1, "YOU", "#f5c542"),
        health_bar("OpponentHealth", 1, "RIVAL", "#ff5a4a"),
        perfect_text(),
    ])}


# ---- the fight's offers --------------------------------------------------------------------------

OFFER = 190  # the offers' size: a thumb's reach on either edge, clear of the fighters
EQUIPMENTS = ["Bat", "Pan", "FoamSword", "Wrench", "Pillow"]  # UIEvents.equipments, the icons' order


def equipment_icon(kind):
    # Each item drawn from simple shapes, in a 130 x 130 box.
    def part(name, pos, size, color, sprite="builtin/rounded"):
        return obj(name, [rect((0.5, 0.5), (0.5, 0.5), pos, size), image(color, sprite)])
    # (upright: the interface draws no rotated images)
    parts = {
        "Bat": [part("Barrel", (0, 16), (44, 96), "#c48a48"), part("Knob", (0, -54), (30, 16), "#5a3a1e"),
                part("Grip", (0, -40), (22, 34), "#5a3a1e")],
        "Pan": [part("Handle", (44, 0), (56, 20), "#4a4a55"), part("Pan", (-14, 0), (92, 92), "#2e2e36", "builtin/circle"),
                part("Inside", (-14, 0), (66, 66), "#5b5b68", "builtin/circle")],
        "FoamSword": [part("Blade", (0, 18), (28, 92), "#7df9ff"), part("Guard", (0, -30), (74, 16), "#ffd34a"),
                      part("Hilt", (0, -50), (18, 28), "#8f5cff")],
        "Wrench": [part("Handle", (0, -14), (26, 96), "#b8c0cc"), part("Head", (0, 40), (58, 58), "#b8c0cc", "builtin/ring")],
        "Pillow": [part("Case", (0, 0), (120, 84), "#fbe3ee"), part("Seam", (0, 0), (96, 60), "#f6c6da")],
    }[kind]
    return obj(kind, [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (130, 130))], parts, active=kind == EQUIPMENTS[0])


def offer(name, side, y, color, icon_children, caption, key):
    # An offer on the screen's edge (side -1 left, +1 right) that slides in from beyond it; the
    # play badge says it costs an advertisement. On the desktop a number key presses it.
    anchor = (0, 0.5) if side < 0 else (1, 0.5)
    x = -side * (OFFER / 2 + 24)
    hidden = side * (OFFER / 2 + 40)
    return obj(name, animated([rect(anchor, anchor, (x, y), (OFFER, OFFER)), image("#ffffff00", raycast=True),
                               {"type": "Button"}, {"type": "KeyShortcut", "key": key}],
                              slide=((x, y), (hidden, y))), [
        obj("Face", [fill_rect(), image(color, "builtin/rounded")]),
        obj("Shine", [rect((0, 0.5), (1, 1), (0, -6), (-24, -18)), image("#ffffff2a", "builtin/rounded")]),
        obj("Icon", [rect((0.5, 0.5), (0.5, 0.5), (0, 18), (130, 130))], icon_children),
        obj("Caption", [rect((0.5, 0), (0.5, 0), (0, 26), (OFFER + 20, 56)), text(caption, 40, CREAM, outline=5)]),
        ad_icon("Ad", (OFFER / 2 - 14, OFFER / 2 - 14), 58),
    ], active=False)


def fight_offers():
    power = [obj("Star", [rect((0.5, 0.5), (0.5, 0.5), (0, 8), (120, 120)), image(GOLD, "builtin/star")]),
             obj("X2", [rect((0.5, 0.5), (0.5, 0.5), (0, 6), (120, 70)), text("x2", 50, INK, outline=0)])]
    stun = [obj("Head", [rect((0.5, 0.5), (0.5, 0.5), (0, -4), (84, 84)), image("#ffffffe0", "builtin/circle")])] + [
        obj("Star%d" % k, [rect((0.5, 0.5), (0.5, 0.5), (x, 46), (36, 36)), image(GOLD, "builtin/star")])
        for k, x in enumerate((-44, 0, 44))]
    heal = [obj("Heart", [rect((0.5, 0.5), (0.5, 0.5), (0, 8), (120, 110)), image("#ff4d6d", "builtin/heart")]),
            obj("Plus", [rect((0.5, 0.5), (0.5, 0.5), (0, 12), (100, 80)), text("+", 70, "#ffffff", outline=0)])]
    equipment = offer("EquipmentBtn", 1, -60, "#8f5cff", [], None, "4")
    equipment["children"][2] = obj("EquipmentIcons", [rect((0.5, 0.5), (0.5, 0.5), (0, 18), (130, 130))],
                                   [equipment_icon(k) for k in EQUIPMENTS])
    equipment["children"][3] = obj("PowText", [rect((0.5, 0), (0.5, 0), (0, 26), (OFFER + 20, 56)),
                                               text("+0%", 44, GOLD, outline=5)])
    return {"root": obj("FightOffers", [rect((0, 0), (1, 1), (0, 0), (0, 0)), NOTCH], [
        offer("PowerBoostBtn", -1, 200, "#ff8a00", power, "POWER", "1"),
        offer("GuardBoostBtn", -1, -60, "#3b82f6", stun, "STUN", "2"),
        offer("HealUpBtn", 1, 200, "#e8465f", heal, "HEAL", "3"),
        equipment,
    ])}


# ---- the upgrade tutorial ------------------------------------------------------------------------

def upgrade_tutorial():
    # The bottom of the screen dims under the upgrade panel (the panel and its glows are drawn over
    # it): a solid band with a soft top edge. It takes no touch: the buttons and the arena below it
    # stay as they were.
    return {"root": obj("UpgradeTutorial", [fill_rect(), {"type": "Tutorials"}], [
        obj("BottomShadow", [fill_rect(), {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False}], [
            obj("Band", [rect((0, 0), (1, 0), (0, 0), (0, 1000), (0.5, 0)), image("#0d0b16c0")]),
        ] + [obj("Fade%d" % (k + 1), [rect((0, 0), (1, 0), (0, 1000 + 40 * k), (0, 40), (0.5, 0)),
                                        image("#0d0b16%02x" % int(0xc0 * (1 - (k + 1) / 7.0)))]) for k in range(6)],
            active=False),
    ])}


# ---- the fight's texts ---------------------------------------------------------------------------

def count_label(order):
    # A blow's damage with its compliment above it; placed over the opponent by its ComboCountUI.
    return obj("CountLabel%d" % order, [
        rect((0, 0), (0, 0), (-10000, -10000), (420, 240)),
        {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
        {"type": "Animator", "controller": "UI/ComboCount", "applyRootMotion": False},
        {"type": "ComboCountUI", "order": order}], [
        obj("Count", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (420, 120)), text("-1", 84, "#ff5c5c", outline=7)], [
            obj("Compliment", [rect((0.5, 0.5), (0.5, 0.5), (0, 100), (560, 80)),
                               text("PERFECT!", 60, GOLD, outline=6)])]),
    ])


def guard_icon(order):
    # The guard's sign beside the player: the guard button's diamond with its rim, and a word.
    return obj("GuardIcon%d" % order, [
        rect((0, 0), (0, 0), (-10000, -10000), (170, 220)),
        {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
        {"type": "Animator", "controller": "UI/GuardIcon", "applyRootMotion": False},
        {"type": "ComboCountUI", "order": order, "isGuard": True}], [
        obj("Icon", [rect((0.5, 0.5), (0.5, 0.5), (0, 25), (150, 150)), image(INK, "builtin/diamond")], [
            obj("Face", [fill_rect(22), image("#7c8aa5", "builtin/diamond")]),
            obj("Rim", [fill_rect(22), image("#ffffff90", "builtin/ring")])]),
        obj("Word", [rect((0.5, 0.5), (0.5, 0.5), (0, -75), (300, 60)), text("GUARD!", 46, CREAM, outline=5)]),
    ])


def step_row(name, player):
    # One marker per step of a combo, under the fighter's stamina bar; a landed step lights a star.
    side = 0 if player else 1
    markers = []
    for i in range(3):
        x = 22 + 60 * i if player else -22 - 60 * i
        markers.append(obj("Step%d" % (i + 1), [rect((side, 0.5), (side, 0.5), (x, 0), (48, 48)),
                                                 image("#1b1626d0", "builtin/circle"),
                                                 {"type": "ComboHitUI", "isPlayer": player, "index": i}], [
            obj("Lit", [fill_rect(-6), image(GOLD, "builtin/star")], active=False)]))
    pos = (40, -228) if player else (-40, -228)
    return obj(name, [rect((side, 1), (side, 1), pos, (200, 52), (side, 1))], markers)


def fight_texts():
    # Drawn over the fight's widgets and under the result screens. The labels stand over the arena
    # (the whole screen); the rows and the prompt keep to the safe area.
    return {"root": obj("FightTexts", [fill_rect()], [
        obj("Labels", [fill_rect()], [count_label(i) for i in range(3)] + [guard_icon(i) for i in range(2)]),
        obj("Fitted", [fill_rect(), NOTCH], [
            step_row("PlayerSteps", True),
            step_row("OpponentSteps", False),
            dict(obj("TapToFight", [rect((0.5, 0.5), (0.5, 0.5), (0, 330), (1000, 200)),
                                    text("TAP TO FIGHT", 110, CREAM, outline=9),
                                    {"type": "TextTrigger", "playOn": ["RoundReset"], "stopOn": ["RoundBegin"],
                                     "playDelay": 0.35}]), scale=[0, 0, 0]),
        ]),
    ])}


TEMPLATES = {
    "TopBar": top_bar, "UpgradePanel": upgrade_panel, "FightStatus": fight_status, "FightOffers": fight_offers,
    "WinScreen": win_screen, "UnlockScreen": unlock_screen,
    "LoseScreen": lose_screen, "ShopPanel": shop_panel, "SettingsPanel": settings_panel,
    "ButtonPanel": button_panel, "TutorialFinger": tutorial_finger,
    "UpgradeTutorial": upgrade_tutorial, "FightTexts": fight_texts,
}


# ---- the scene's side ----------------------------------------------------------------------------

C = "UIController"


def call(op, component=C, target=C, argument=None):
    c = {"target": target, "component": component, "operation": op}
    if argument is not None:
        c["argument"] = argument
    return c


def clicks(*calls):
    return {"Button": {"onClick": list(calls)}}


def unlock_call(op):
    return call(op, "UIBonusIntro", "Canvas/UnlockScreen")


def settings_call(op):
    return call(op, "SettingsController", "Canvas/SettingsPanel")


TUTORIAL = {"": {"Tutorials": {
    "healthUpgradeGlow": "Canvas/UpgradePanel/Buttons/HealthGlow",
    "powerUpgradeGlow": "Canvas/UpgradePanel/Buttons/PowerGlow",
    "tapToFight": "Canvas/FightTexts/Fitted/TapToFight",
    "bottomShadow": "Canvas/UpgradeTutorial/BottomShadow"}}}


# The boost buttons' skills: 1 doubles the player's blows, 0 stuns the opponent.
POWER_BOOST_SKILL = 1
GUARD_BOOST_SKILL = 0

# Under the fight's widgets: the top bar, the upgrade tutorial's shadow, the upgrade panel and the fight's status.
UNDER = [
    ("TopBar", {"Settings": clicks(call("BtnOpenSettings", "UIEvents")),
                "ShopButton": clicks(call("BtnOpenShop", "UIEvents"))}),
    ("UpgradeTutorial", TUTORIAL),
    ("UpgradePanel", {"Buttons/HealthUpgradeBtn": clicks(call("UpgradeHealth", "UIEvents")),
                      "Buttons/PowerUpgradeBtn": clicks(call("UpgradePower", "UIEvents"))}),
    ("FightStatus", {}),
]

# Over everything, the finishing bar included: the fight's texts and offers, the result screens and the panels.
SCREENS = UNDER + [
    ("FightTexts", {}),
    ("FightOffers", {"PowerBoostBtn": clicks(call("UsePowerCombo", argument=POWER_BOOST_SKILL)),
                     "GuardBoostBtn": clicks(call("UsePowerCombo", argument=GUARD_BOOST_SKILL)),
                     "HealUpBtn": clicks(call("HealUPNow")),
                     "EquipmentBtn": clicks(call("UseEquipment", "UIEvents"))}),
    ("WinScreen", {"Claim/GetExtraCoinBtn": clicks(call("ClaimMore")),
                   "Claim/NoThanksBtn": clicks(call("ShowUnlockPercent"))}),
    ("UnlockScreen", {"UX/ContinueBtn": clicks(call("Next")),
                      "UnlockScreen/Buttons/GetCharacterBtn": clicks(unlock_call("ApplyNewCharacter")),
                      "UnlockScreen/Buttons/NoThanksBtn": clicks(unlock_call("HideUnlockScreen"))}),
    ("LoseScreen", {"ReviveBtn": clicks(call("Resurrect", "UIEvents")), "RetryBtn": clicks(call("Restart"))}),
    ("ShopPanel", {"Box/CloseShopBtn": clicks(call("BtnCloseShop", "UIEvents"))}),
    ("SettingsPanel", {"Box/Sound": clicks(settings_call("ToggleSoundEffect")),
                       "Box/Music": clicks(settings_call("ToggleMusic")),
                       "Box/Vibration": clicks(settings_call("ToggleHaptic")),
                       "Box/CloseSettingsBtn": clicks(call("BtnCloseSettings", "UIEvents"))}),
]

CONTROLLER = {
    "type": "UIController",
    "topBar": "Canvas/TopBar",
    "win": "Canvas/WinScreen",
    "lost": "Canvas/LoseScreen",
    "unlockPercent": "Canvas/UnlockScreen",
    "levelText": "Canvas/TopBar/Level/Text",
    "healthButtonText": "Canvas/UpgradePanel/Buttons/HealthUpgradeBtn/Title",
    "healthUpgradeRequiredText": "Canvas/UpgradePanel/Buttons/HealthUpgradeBtn/CoinPanel/GetWithCoin/Price",
    "powerButtonText": "Canvas/UpgradePanel/Buttons/PowerUpgradeBtn/Title",
    "powerUpgradeRequiredText": "Canvas/UpgradePanel/Buttons/PowerUpgradeBtn/CoinPanel/GetWithCoin/Price",
    "coinText": "Canvas/TopBar/Coins/Text",
    "upgradePanelObj": "Canvas/UpgradePanel",
    "healthUpgradeButton": "Canvas/UpgradePanel/Buttons/HealthUpgradeBtn",
    "powerUpgradeButton": "Canvas/UpgradePanel/Buttons/PowerUpgradeBtn",
    "shopButton": "Canvas/TopBar/ShopButton",
    "shopPanel": "Canvas/ShopPanel",
    "settingsPanel": "Canvas/SettingsPanel",
    "claimMoreParent": "Canvas/WinScreen/Claim",
    "claimBar": "Canvas/WinScreen/Claim/BarHolder/Bar",
    "reviveButton": "Canvas/LoseScreen/ReviveBtn",
    "winRewardText": "Canvas/WinScreen/Reward/Amount",
    "statusPlayerHealth": "Canvas/FightStatus/PlayerHealth/Status",
    "statusOpponentHealth": "Canvas/FightStatus/OpponentHealth/Status",
    "playerHealthBar": "Canvas/FightStatus/PlayerHealth",
    "opponentHealthBar": "Canvas/FightStatus/OpponentHealth",
    "opponentPerfectText": "Canvas/FightStatus/OpponentPerfect",
    "powerBoostButton": "Canvas/FightOffers/PowerBoostBtn",
    "guardBoostButton": "Canvas/FightOffers/GuardBoostBtn",
    "healUpButton": "Canvas/FightOffers/HealUpBtn",
    "equipmentButton": "Canvas/FightOffers/EquipmentBtn",
    "kOParent": "Canvas/KOSign",
}

# The HUD's own health bars and names, which the fight's status replaced.
OLD_HUD = {"PlayerHealth", "OpponentHealth", "PlayerName", "OpponentName"}


def fight_button_calls(name, argument=None, guard=False):
    at = "Canvas/Buttons/" + name
    press = [call("HoverBegin", "ButtonEffect", at)]
    release = [call("HoverEnd", "ButtonEffect", at)]
    if guard:
        press += [call("GuardBegin", "ButtonEffect", at), call("Button", "UIEvents", argument=-1)]
        release.append(call("GuardEnd", "ButtonEffect", at))
    else:
        press.insert(0, call("Button", "UIEvents", argument=argument))
    return {"Button": {"onPress": press, "onRelease": release}}


# The fight's widgets bound in the scene: the buttons' panel (its tutorial's finger and the combo text
# it hides are outside the template) and the finger, drawn over the panel.
FIGHT = [
    ("ButtonPanel", "Buttons", {"": {"ButtonPanel": {"tutorialFinger": "Canvas/TutorialFinger",
                                                     "comboText": "Canvas/HUD/ComboText"}},
                                "X": fight_button_calls("X", 1), "O": fight_button_calls("O", 2),
                                "Defence": fight_button_calls("Defence", guard=True)}),
    ("TutorialFinger", "TutorialFinger", {}),
]


def bind_fight(canvas):
    names = {n for _, n, _ in FIGHT}
    kids = canvas.get("children", [])
    at = next(i for i, c in enumerate(kids) if c.get("name") == "Buttons")
    kids = [c for i, c in enumerate(kids) if i == at or c.get("name") not in names]
    at = next(i for i, c in enumerate(kids) if c.get("name") == "Buttons")
    made = [{"template": "UI/" + t, "name": n, "overrides": ov} if ov else {"template": "UI/" + t, "name": n}
            for t, n, ov in FIGHT]
    canvas["children"] = kids[:at] + made + kids[at + 1:]
    # The panel opens and closes itself: the stand-in HUD no longer holds it.
    for c in canvas["children"]:
        for comp in c.get("components", []):
            if comp.get("type") == "ArenaHud":
                comp.pop("buttonPanel", None)


def bind_scene(path):
    with open(path) as f:
        scene = json.load(f)
    roots = scene["objects"]
    canvas = next(o for o in roots if o.get("name") == "Canvas")
    names = {s for s, _ in SCREENS}
    kids = [c for c in canvas.get("children", []) if c.get("template", "")[3:] not in names]
    # Under the fight's widgets: the top bar, the upgrade tutorial's shadow, the upgrade panel and
    # the fight's status; over them the fight's texts and offers, the result screens and the
    # panels, the finishing bar included.
    def entry(n, ov):
        e = {"template": "UI/" + n, "name": n}
        if ov:
            e["overrides"] = ov
        return e
    first = [entry(n, ov) for n, ov in UNDER]
    last = [entry(n, ov) for n, ov in SCREENS[len(UNDER):]]
    canvas["children"] = first + kids + last
    for hud in (c for c in kids if c.get("name") == "HUD"):
        hud["children"] = [c for c in hud.get("children", []) if c.get("name") not in OLD_HUD]
        for comp in hud["components"]:
            if comp.get("type") == "ArenaHud":
                comp.pop("playerHealthFill", None)
                comp.pop("opponentHealthFill", None)
                comp["sayTapToFight"] = False  # the fight's texts have a prompt of their own
    bind_fight(canvas)
    controller = next(o for o in roots if o.get("name") == C)
    comps = [c for c in controller["components"] if c.get("type") != "UIController"]
    for comp in comps:
        if comp.get("type") == "UIEvents":
            comp["equipments"] = ["Equipment/" + k for k in EQUIPMENTS]
    controller["components"] = [CONTROLLER] + comps
    with open(path, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


def main():
    os.makedirs(UI, exist_ok=True)
    for name, make in TEMPLATES.items():
        with open(os.path.join(UI, name + ".json"), "w") as f:
            json.dump(make(), f, indent=1)
            f.write("\n")
    for scene in sys.argv[1:]:
        bind_scene(scene)


if __name__ == "__main__":
    main()
