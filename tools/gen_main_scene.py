#!/usr/bin/env python3
"""Writes the game scene content/scenes/Main.json and the animations it uses.

The scene is authored here rather than by hand because its UI is hundreds of nodes of the same
few shapes. Edit this file and run it (python3 tools/gen_main_scene.py); the scene-file test
loads the result, so a broken reference fails the build's tests.

Layout: the 3D restaurant comes from templates (content/templates/); the camera stations are the
nodes of templates/CameraStations.json given virtual cameras here; the UI is one portrait canvas
with a 1080x1920 reference resolution. Layout coordinates below are reference pixels with y up,
measured from the bottom-left corner of the parent.
"""
import json
import math
import os
import sys
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serving_scene  # noqa: E402  (the collection area and the payment station)

import kitchen_scene

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# --- palette ------------------------------------------------------------------------------
CREAM = "#fff6e8"
CREAM_DARK = "#f3e3c8"
BROWN = "#4a3426"
BROWN_SOFT = "#7a5a44"
ORANGE = "#ff8c42"
ORANGE_DARK = "#e0692a"
GREEN = "#5cc46a"
GREEN_DARK = "#3f9e4f"
RED = "#e85d4a"
GOLD = "#ffc93c"
WHITE = "#ffffff"


# --- building blocks ----------------------------------------------------------------------
def rt(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), size=(100, 100), pos=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min),
            "anchorMax": list(anchor_max if anchor_max else anchor_min), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch(inset=(0, 0, 0, 0)):
    left, right, top, bottom = inset
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "sizeDelta": [-(left + right), -(top + bottom)],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2]}


def landscape(n, anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), size=(100, 100),
              pos=(0, 0)):
    """Gives node n a second placement for windows wider than tall (see LandscapeRect.h)."""
    n.setdefault("components", []).append({
        "type": "LandscapeRect", "anchorMin": list(anchor_min),
        "anchorMax": list(anchor_max if anchor_max else anchor_min), "pivot": list(pivot),
        "sizeDelta": list(size), "anchoredPosition": list(pos)})
    return n


def image(color, icon="", radius=0, raycast=True, **extra):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if icon:
        c["icon"] = icon
    if radius:
        c["cornerRadius"] = radius
    c.update(extra)
    return c


def text(value, size, color=BROWN, align="MiddleCenter", bold=False):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
            "bold": bold, "raycastTarget": False}


def node(name, *components, children=(), active=True, **keys):
    n = {"name": name}
    if not active:
        n["active"] = False
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    n.update(keys)
    return n


def call(target, method, arg=None):
    c = {"target": target, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, transform, color, label=None, label_size=64, icon=None, icon_color=WHITE,
           calls=(), radius=40, interactable=True, icon_size=None):
    kids = []
    if icon:
        s = icon_size or [transform["sizeDelta"][1] * 0.6] * 2
        kids.append(node("Icon", rt(size=s), image(icon_color, icon=icon, raycast=False)))
    if label:
        kids.append(node("Label", stretch(), text(label, label_size, WHITE, bold=True)))
    return node(name, transform, image(color, radius=radius),
                {"type": "Button", "onClick": list(calls), "interactable": interactable,
                 "pressedColor": [0.82, 0.82, 0.82, 1]},
                children=kids)


def child(n, path):
    for name in path.split("/"):
        n = next(c for c in n.get("children", []) if c["name"] == name)
    return n


GM = "/GameManager"

# --- main menu ----------------------------------------------------------------------------
# Text rectangles are kept close to their glyphs, so the layout test's overlaps are real ones.
title = node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(1000, 300), pos=(0, -190)), children=[
    node("Shadow", rt(size=(800, 180), pos=(6, 34)), text("CARHOP", 170, "#00000055", bold=True)),
    node("Name", rt(size=(800, 180), pos=(0, 40)), text("CARHOP", 170, WHITE, bold=True)),
    node("Tagline", rt(size=(700, 80), pos=(0, -90)),
         text("Drive-thru kitchen", 56, BROWN, bold=True)),
])

level_bar = node("LevelBar", rt((0.5, 1), pivot=(0.5, 1), size=(820, 230), pos=(0, -520)),
                 image(CREAM, radius=50), children=[
    node("LevelLabel", rt((0, 0.5), pivot=(0, 0.5), size=(300, 60), pos=(50, 55)),
         text("LEVEL", 44, BROWN_SOFT, "MiddleLeft", bold=True)),
    node("LevelNumber", rt((0, 0.5), pivot=(0, 0.5), size=(300, 120), pos=(50, -30)),
         text("1", 110, ORANGE, "MiddleLeft", bold=True)),
    node("Divider", rt((0.5, 0.5), size=(6, 150), pos=(-40, 0)), image(CREAM_DARK, radius=3)),
    node("NextLabel", rt((1, 0.5), pivot=(1, 0.5), size=(380, 60), pos=(-50, 55)),
         text("Next recipe", 40, BROWN_SOFT, "MiddleRight", bold=True)),
    node("NextDishLevel", rt((1, 0.5), pivot=(1, 0.5), size=(380, 110), pos=(-50, -30)),
         text("0/1", 90, GREEN_DARK, "MiddleRight", bold=True)),
])


# Every full-window container keeps to the part of the window the ads leave free (the banner
# strip at the bottom, a popup's medium rectangle), so nothing inside needs to know of them.
def safe(beside_mrec=False, full_window=()):
    c = {"type": "SafeArea"}
    if beside_mrec:
        # Beside the medium rectangle in landscape, and below the coin bar that shows over them.
        c["besideMrec"] = True
        c["top"] = 190
    if full_window:
        c["fullWindow"] = list(full_window)
    return c


# A panel larger than the room it is given (a 5:4 monitor, the space above the banner)
# shrinks to fit instead of running off an edge.
FIT = {"type": "FitInside", "margin": 24}

play_btn = button("PlayBtn", rt((0.5, 0), size=(600, 200), pos=(0, 500)), GREEN, label="PLAY",
                  label_size=96, calls=[call(GM, "PlayBtnPressed")], radius=100)

bottom_btns = node("BottomBtns", rt((0.5, 0), size=(520, 190), pos=(0, 250)), children=[
    node("SettingsBack", rt((0, 0.5), pivot=(0, 0.5), size=(190, 190)), children=[
        button("SettingsBtn", stretch(), ORANGE, icon="gear", calls=[call(GM, "SettingBtnPressed")],
               radius=95, icon_size=[112, 112]),
        node("Caption", rt((0.5, 0), pivot=(0.5, 1), size=(260, 60), pos=(0, -10)),
             text("Settings", 40, BROWN, bold=True)),
    ]),
    node("RecipeBack", rt((1, 0.5), pivot=(1, 0.5), size=(190, 190)), children=[
        button("RecipeBtn", stretch(), ORANGE, icon="book", calls=[call(GM, "ReciepyBtnClicked")],
               radius=95, icon_size=[112, 112]),
        node("Caption", rt((0.5, 0), pivot=(0.5, 1), size=(260, 60), pos=(0, -10)),
             text("Recipes", 40, BROWN, bold=True)),
    ]),
])

# Landscape (a 1920x1080 canvas for 16:9): title and level bar on the left, the buttons on the
# right, so nothing needs more than the 1080 reference pixels of height there are.
# Anchored at 27% and 75% of the width, the two columns stay apart down to a 5:4 monitor.
landscape(title, (0.27, 1), pivot=(0.5, 1), size=(1000, 300), pos=(0, -70))
landscape(level_bar, (0.27, 1), pivot=(0.5, 1), size=(820, 230), pos=(0, -430))
landscape(play_btn, (0.75, 0.5), size=(600, 200), pos=(0, 110))
landscape(bottom_btns, (0.75, 0.5), size=(520, 190), pos=(0, -150))

main_menu = node("MainMenu", stretch(), safe(), children=[title, level_bar, play_btn, bottom_btns])

coin_bar = node("CoinBar", rt((1, 1), pivot=(1, 1), size=(340, 120), pos=(-40, -50)),
                image("#00000066", radius=60, raycast=False), children=[
    node("Coin", rt((0, 0.5), pivot=(0, 0.5), size=(96, 96), pos=(14, 0)),
         image(GOLD, icon="coin", raycast=False)),
    node("Count", rt((0, 0.5), pivot=(0, 0.5), size=(210, 100), pos=(120, 0)),
         text("200", 64, WHITE, "MiddleLeft", bold=True), {"type": "CoinCount"}),
])

back_panel = node("BackPanel", stretch(), active=False, children=[
    button("BackBtn", rt((0, 1), pivot=(0, 1), size=(150, 150), pos=(40, -50)), "#00000066",
           icon="arrow_left", calls=[call(GM, "BackBtnPressed")], radius=75),
])

# --- order screen -------------------------------------------------------------------------
menu_card = node("MenuCardTemplate", rt(size=(470, 330)), image(CREAM, radius=36),
                 {"type": "MenuItemConfig", "menuImg": "Picture", "varName": "Name",
                  "selectedAmount": "Amount", "plus": "Plus", "minus": "Minus",
                  "lockedView": "Locked", "crossIcon": "Cross",
                  "unlockLevelTxt": "Locked/Caption"},
                 active=False, children=[
    node("PictureBack", rt((0.5, 1), pivot=(0.5, 1), size=(150, 150), pos=(0, -12)),
         image(WHITE, icon="circle", raycast=False)),
    node("Picture", rt((0.5, 1), pivot=(0.5, 1), size=(124, 124), pos=(0, -25)),
         image(WHITE, icon="donut", raycast=False)),
    node("Name", rt((0.5, 1), pivot=(0.5, 1), size=(450, 56), pos=(0, -168)),
         text("", 36, BROWN, bold=True)),
    button("Minus", rt((0, 0), pivot=(0, 0), size=(110, 90), pos=(20, 12)), RED, icon="minus",
           radius=45),
    node("Amount", rt((0.5, 0), pivot=(0.5, 0), size=(160, 90), pos=(0, 12)),
         text("0", 64, BROWN, bold=True)),
    button("Plus", rt((1, 0), pivot=(1, 0), size=(110, 90), pos=(-20, 12)), GREEN, icon="plus",
           radius=45),
    # Covers the whole card, controls included: a locked card has nothing to count, only the
    # level that unlocks it to tell.
    node("Locked", stretch(), image("#6b5444", radius=36, raycast=False), active=False, children=[
        node("Lock", rt((0.5, 1), pivot=(0.5, 1), size=(130, 130), pos=(0, -50)),
             image(WHITE, icon="lock", raycast=False)),
        node("Caption", rt((0.5, 0), pivot=(0.5, 0), size=(440, 110), pos=(0, 40)),
             text("Locked", 40, WHITE, bold=True)),
    ]),
    node("Cross", rt(size=(220, 220), pos=(0, 30)), image(RED, icon="cross", raycast=False),
         active=False),
])

order_card = node("OrderCardTemplate", rt(size=(230, 280)), image(WHITE, icon="rounded"),
                  {"type": "OrderItemConfig", "orderimgBg": ".", "orderImg": "Picture",
                   "amountTxt": "Amount", "nameTxt": "Name", "tickImg": "Tick",
                   "itemSelectedCircle": "rounded:#c9f2c0"},
                  active=False, children=[
    node("Picture", rt((0.5, 1), pivot=(0.5, 1), size=(130, 130), pos=(0, -20)),
         image(WHITE, icon="donut", raycast=False)),
    node("Amount", rt((1, 1), pivot=(1, 1), size=(100, 70), pos=(-8, -8)),
         text("x1", 48, ORANGE_DARK, "MiddleRight", bold=True)),
    node("Name", rt((0.5, 0), pivot=(0.5, 0), size=(220, 110), pos=(0, 10)),
         text("", 30, BROWN, bold=True)),
    node("Tick", rt((0, 1), pivot=(0.5, 0.5), size=(90, 90), pos=(26, -26)),
         image(GREEN, icon="check", raycast=False), active=False),
])

order_canvas = node("OrderCanvas", stretch(), children=[
    node("Header", rt((0.5, 1), pivot=(0.5, 1), size=(1040, 470), pos=(0, -230)),
         image("#fffaf2f0", radius=44), children=[
        node("Title", rt((0, 1), pivot=(0, 1), size=(640, 80), pos=(40, -18)),
             text("The customer wants", 48, BROWN, "MiddleLeft", bold=True)),
        node("DishCount", rt((1, 1), pivot=(1, 1), size=(300, 80), pos=(-40, -18)),
             text("Dish 1 of 1", 42, ORANGE_DARK, "MiddleRight", bold=True)),
        node("Orders", rt((0.5, 0), pivot=(0.5, 0), size=(1000, 290), pos=(0, 40)),
             {"type": "GridLayoutGroup", "cellSize": [230, 280], "spacing": [24, 0], "centerRows": True,
              "padding": [20, 20, 5, 5]}),
    ]),
    # From above Next to below the header: it gives up height to the banner strip.
    node("MenuPanel", rt((0.5, 0), (0.5, 1), pivot=(0.5, 0), size=(1040, -910), pos=(0, 200)),
         image("#fffaf2f0", radius=44), children=[
        node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(1000, 80), pos=(0, -14)),
             text("Tap + to take the order", 44, BROWN_SOFT, bold=True)),
        node("Scroll", stretch((20, 20, 104, 16)),
             image("#00000000"), {"type": "ScrollRect", "content": "Content", "vertical": True},
             children=[
            node("Content", rt((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 700)),
                 {"type": "GridLayoutGroup", "constraintCount": 2, "cellSize": [470, 330],
                  "spacing": [24, 24], "padding": [18, 18, 10, 10], "fitHeight": True}),
        ]),
    ]),
    button("NextBtn", rt((0.5, 0), pivot=(0.5, 0), size=(520, 150), pos=(0, 30)), ORANGE,
           label="NEXT", label_size=72, radius=75, interactable=False),
])

# Landscape: the header and the menu one above the other, shorter and left of centre, with
# Next beside the menu on the right.
_header, _menu_panel, _next = order_canvas["children"]
# Right of the back button; Next keeps to the right of the menu down to a 5:4 monitor.
landscape(_header, (0, 1), pivot=(0, 1), size=(1040, 400), pos=(210, -16))
landscape(_header["children"][2], (0.5, 0), pivot=(0.5, 0), size=(1000, 290), pos=(0, 8))
landscape(_menu_panel, (0, 0), (0, 1), pivot=(0, 0), size=(1040, -460), pos=(210, 30))
# The list fills its panel (less the title), so the panel may give height to the banner.
landscape(_menu_panel["children"][1], (0, 0), (1, 1), size=(-40, -110), pos=(0, -39))
landscape(_next, (1, 0), pivot=(1, 0), size=(300, 150), pos=(-40, 60))

order_screen = node("OrderScreen", stretch(), safe(), {"type": "CanvasGroup"},
                    {"type": "StationPanel", "station": "Menu"}, active=False,
                    children=[order_canvas])

order_taken = node("OrderTaken", rt((0.5, 0.5), size=(900, 360), pos=(0, 0)),
                   image(CREAM, radius=50), {"type": "CanvasGroup"},
                   {"type": "StationPanel", "station": "Menu"}, active=False, children=[
    node("Check", rt((0.5, 1), pivot=(0.5, 1), size=(130, 130), pos=(0, -30)),
         image(GREEN, icon="check", raycast=False)),
    node("Message", rt((0.5, 0), pivot=(0.5, 0), size=(840, 180), pos=(0, 20)),
         text("Order taken! The kitchen opens soon. Tap back to return.", 44, BROWN, bold=True)),
])

templates = node("Templates", stretch(), active=False, children=[menu_card, order_card])


# --- popups -------------------------------------------------------------------------------
def popup(name, panel_size, children, controller="anim/Popup.controller.json", beside_mrec=False):
    return node(name, stretch(), safe(beside_mrec, ["Dim"]),
                {"type": "Animator", "controller": controller}, active=False, children=[
        node("Dim", stretch(), image("#00000088")),
        node("Panel", rt(size=panel_size), image(CREAM, radius=56), dict(FIT), children=children),
    ])


quit_popup = popup("QuitPopup", (880, 720), beside_mrec=True, children=[
    node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(820, 120), pos=(0, -50)),
         text("Leave this customer?", 64, BROWN, bold=True)),
    node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(760, 200), pos=(0, -190)),
         text("The car drives off and you earn nothing for this level.", 44, BROWN_SOFT)),
    button("StayBtn", rt((0, 0), pivot=(0, 0), size=(360, 150), pos=(60, 60)), GREEN,
           label="Stay", calls=[call(GM, "ServeBtnPressed")], radius=75),
    button("LeaveBtn", rt((1, 0), pivot=(1, 0), size=(360, 150), pos=(-60, 60)), RED,
           label="Leave", calls=[call(GM, "LetGoBtnPressed")], radius=75),
])

# Escape (or the window's close button) on the main menu asks before the game closes.
quit_app_popup = popup("QuitAppPopup", (880, 600), [
    node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(820, 120), pos=(0, -50)),
         text("Quit Carhop?", 64, BROWN, bold=True)),
    node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(760, 120), pos=(0, -180)),
         text("Your progress is saved.", 44, BROWN_SOFT)),
    button("StayBtn", rt((0, 0), pivot=(0, 0), size=(360, 150), pos=(60, 60)), GREEN,
           label="Stay", calls=[call(GM, "StayAppBtnPressed")], radius=75),
    button("QuitBtn", rt((1, 0), pivot=(1, 0), size=(360, 150), pos=(-60, 60)), RED,
           label="Quit", calls=[call(GM, "QuitAppBtnPressed")], radius=75),
])


def setting_row(name, caption, y, icon):
    btn = button(name + "Btn", rt((1, 0.5), pivot=(1, 0.5), size=(170, 170)), GREEN, icon=icon,
                 radius=85)
    # Off is told by shape and word as well as by colour: a slash over the icon, "Off" beside.
    btn["children"].append(node("OffMark", stretch(), active=False, children=[
        node("Slash", rt(size=(150, 150)), image(RED, icon="slash", raycast=False)),
        node("Label", rt((0, 0.5), pivot=(1, 0.5), size=(120, 80), pos=(-16, 0)),
             text("Off", 52, RED, "MiddleRight", bold=True)),
    ]))
    return node(name + "Row", rt((0.5, 1), pivot=(0.5, 1), size=(700, 170), pos=(0, y)), children=[
        node("Caption", rt((0, 0.5), pivot=(0, 0.5), size=(400, 100)),
             text(caption, 60, BROWN, "MiddleLeft", bold=True)),
        btn,
    ])


# Rows, the privacy button and close each in a band of their own.
setting_popup = popup("SettingPopup", (880, 940), beside_mrec=True, children=[
    node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(820, 120), pos=(0, -40)),
         text("Settings", 72, BROWN, bold=True)),
    setting_row("Sound", "Sound", -170, "sound"),
    setting_row("Music", "Music", -360, "music"),
    button("PrivacyBtn", rt((0.5, 0), pivot=(0.5, 0), size=(520, 110), pos=(0, 220)), BROWN_SOFT,
           label="Privacy policy", label_size=48,
           calls=[call("/UI/SettingPopup", "OpenPrivacyPolicyLink")], radius=55),
    button("CloseBtn", rt((0.5, 0), pivot=(0.5, 0), size=(420, 140), pos=(0, 50)), ORANGE,
           label="Close", calls=[call(GM, "CloseSettingPopup")], radius=70),
])
# Landscape: the privacy button beside close, so the panel fits the window's height.
_sp = child(setting_popup, "Panel")
landscape(_sp, size=(880, 740))
landscape(child(_sp, "PrivacyBtn"), (0, 0), pivot=(0, 0), size=(380, 140), pos=(40, 50))
landscape(child(_sp, "CloseBtn"), (1, 0), pivot=(1, 0), size=(380, 140), pos=(-40, 50))
# Both popups leave the top of the screen free for a medium rectangle.
quit_popup["components"].append({"type": "ShowHideMrec"})
setting_popup["components"].append({"type": "ShowHideMrec"})
setting_popup["components"].append(
    {"type": "SettingPopup", "soundBtn": "Panel/SoundRow/SoundBtn",
     "musicBtn": "Panel/MusicRow/MusicBtn", "closeBtn": "Panel/CloseBtn",
     "soundOffView": "Panel/SoundRow/SoundBtn/OffMark",
     "musicOffView": "Panel/MusicRow/MusicBtn/OffMark",
     "soundIcoins": ["rounded:#c9beb2", "rounded:#5cc46a"]})


# --- level-complete popup, recipe book and the small popups --------------------------------
# One popup serves both modes: WinOnly holds what only a won level shows (coins, scores, the
# coins video), RecipeOnly the recipe book's title. Side buttons are the dishes in DishCode
# order; each button's first child is its highlight.
WP = "/UI/WinPopup"
DISH_ICONS = [("Donut", "donut"), ("Wrap", "wrap"), ("Coffee", "coffee"), ("Bakery", "croissant"),
              ("Chiller", "icecream"), ("Pizza", "pizza")]


def side_button(i, caption, icon):
    return node(caption + "Btn", rt((0.5, 1), pivot=(0.5, 1), size=(150, 150), pos=(0, -i * 164)),
                image(CREAM_DARK, radius=36),
                {"type": "Button", "onClick": [call(WP, "SideBtnClick", i)],
                 "pressedColor": [0.82, 0.82, 0.82, 1]},
                children=[
        node("Highlight", stretch(), image(ORANGE, radius=36, raycast=False), active=False),
        node("Icon", rt(size=(96, 96), pos=(0, 14)), image(WHITE, icon=icon, raycast=False)),
        node("Caption", rt((0.5, 0), pivot=(0.5, 0), size=(150, 40), pos=(0, 2)),
             text(caption, 30, BROWN, bold=True)),
    ])


dish_bar = node("DishBarTemplate", rt(size=(760, 200)), image(WHITE, radius=30),
                {"type": "UnlockDishBarConfig", "myImg": "Picture", "myName": "Name",
                 "unlockLvlTxt": "LevelBadge/Level", "adCountTxt": "VideoBtn/Count",
                 "priceTxt": "BuyBtn/Price", "myBtn": "BuyBtn", "videoBtn": "VideoBtn",
                 "lockImg": "Lock", "unlockedDscp": "Unlocked", "indicationArrow": "Arrow"},
                active=False, children=[
    node("PictureBack", rt((0, 0.5), pivot=(0, 0.5), size=(160, 160), pos=(20, 0)),
         image(CREAM, icon="circle", raycast=False)),
    node("Picture", rt((0, 0.5), pivot=(0, 0.5), size=(130, 130), pos=(35, 0)),
         image(WHITE, icon="donut", raycast=False)),
    node("Lock", rt((0, 0.5), pivot=(0, 0.5), size=(80, 80), pos=(100, -45)),
         image(BROWN_SOFT, icon="lock", raycast=False)),
    node("Name", rt((0, 1), pivot=(0, 1), size=(330, 70), pos=(200, -24)),
         text("", 40, BROWN, "MiddleLeft", bold=True)),
    node("LevelBadge", rt((0, 0), pivot=(0, 0), size=(250, 64), pos=(200, 30)),
         image(CREAM, radius=32, raycast=False), children=[
        node("Caption", rt((0, 0.5), pivot=(0, 0.5), size=(130, 60), pos=(18, 0)),
             text("Level", 32, BROWN_SOFT, "MiddleLeft", bold=True)),
        node("Level", rt((1, 0.5), pivot=(1, 0.5), size=(100, 60), pos=(-18, 0)),
             text("1", 38, ORANGE_DARK, "MiddleRight", bold=True)),
    ]),
    node("Arrow", rt((0, 0.5), pivot=(0, 0.5), size=(80, 80), pos=(100, -45)),
         image(ORANGE_DARK, icon="arrow_right", raycast=False), active=False),
    node("BuyBtn", rt((1, 1), pivot=(1, 1), size=(200, 96), pos=(-20, -16)), image(ORANGE, radius=48),
         {"type": "Button", "pressedColor": [0.82, 0.82, 0.82, 1]}, children=[
        node("Coin", rt((0, 0.5), pivot=(0, 0.5), size=(60, 60), pos=(14, 0)),
             image(GOLD, icon="coin", raycast=False)),
        node("Price", rt((1, 0.5), pivot=(1, 0.5), size=(120, 80), pos=(-14, 0)),
             text("0", 44, WHITE, "MiddleRight", bold=True)),
    ]),
    node("VideoBtn", rt((1, 0), pivot=(1, 0), size=(200, 76), pos=(-20, 14)), image(GREEN, radius=38),
         {"type": "Button", "pressedColor": [0.82, 0.82, 0.82, 1]}, active=False, children=[
        node("Icon", rt((0, 0.5), pivot=(0, 0.5), size=(50, 50), pos=(12, 0)),
             image(WHITE, icon="video", raycast=False)),
        node("Free", rt((0, 0.5), pivot=(0, 0.5), size=(80, 70), pos=(64, 0)),
             text("Free", 30, WHITE, "MiddleLeft", bold=True)),
        node("Count", rt((1, 0.5), pivot=(1, 0.5), size=(64, 70), pos=(-12, 0)),
             text("0/2", 30, WHITE, "MiddleRight", bold=True)),
    ]),
    node("Unlocked", rt((1, 0.5), pivot=(1, 0.5), size=(250, 90), pos=(-16, 0)),
         image("#dff3dc", radius=45, raycast=False), active=False, children=[
        node("Check", rt((0, 0.5), pivot=(0, 0.5), size=(56, 56), pos=(14, 0)),
             image(GREEN_DARK, icon="check", raycast=False)),
        node("Caption", rt((1, 0.5), pivot=(1, 0.5), size=(176, 70), pos=(-10, 0)),
             text("Unlocked", 30, GREEN_DARK, "MiddleRight", bold=True)),
    ]),
])


SCORES = ["Taste", "Speed", "Service"]
win_only = node("WinOnly", rt((0.5, 1), pivot=(0.5, 1), size=(980, 430), pos=(0, -20)), children=[
    node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(640, 100), pos=(0, -10)),
         text("Level complete!", 64, ORANGE_DARK, bold=True)),
    node("LevelLine", rt((0.5, 1), pivot=(0.5, 1), size=(600, 60), pos=(0, -110)), children=[
        node("Caption", rt((0.5, 0.5), pivot=(1, 0.5), size=(300, 60), pos=(-10, 0)),
             text("Level", 44, BROWN_SOFT, "MiddleRight", bold=True)),
        node("Level", rt((0.5, 0.5), pivot=(0, 0.5), size=(300, 60), pos=(10, 0)),
             text("1", 48, BROWN, "MiddleLeft", bold=True)),
    ]),
    node("Coins", rt((0.5, 1), pivot=(0.5, 1), size=(420, 100), pos=(-230, -180)),
         image(CREAM_DARK, radius=50, raycast=False), children=[
        node("Coin", rt((0, 0.5), pivot=(0, 0.5), size=(76, 76), pos=(14, 0)),
             image(GOLD, icon="coin", raycast=False)),
        node("Gain", rt((1, 0.5), pivot=(1, 0.5), size=(300, 90), pos=(-24, 0)),
             text("0", 60, BROWN, "MiddleRight", bold=True)),
    ]),
    node("RewardBtn", rt((0.5, 1), pivot=(0.5, 1), size=(420, 100), pos=(230, -180)),
         image(GREEN, radius=50), {"type": "Button", "onClick": [call(WP, "RewardBtnPressed")],
                                    "pressedColor": [0.82, 0.82, 0.82, 1]}, children=[
        node("Icon", rt((0, 0.5), pivot=(0, 0.5), size=(64, 64), pos=(18, 0)),
             image(WHITE, icon="video", raycast=False)),
        node("Caption", rt((0, 0.5), pivot=(0, 0.5), size=(110, 90), pos=(88, 0)),
             text("Get", 42, WHITE, "MiddleLeft", bold=True)),
        node("Coin", rt((1, 0.5), pivot=(1, 0.5), size=(56, 56), pos=(-18, 0)),
             image(GOLD, icon="coin", raycast=False)),
        node("Amount", rt((1, 0.5), pivot=(1, 0.5), size=(170, 90), pos=(-80, 0)),
             text("0", 52, WHITE, "MiddleRight", bold=True)),
    ]),
    # Sits where continue appears (panel bottom, 1160 below this box), which covers it.
    node("UnlockHint", rt((0.5, 0), pivot=(0.5, 0), size=(500, 140), pos=(0, -1160)), children=[
        node("Caption", stretch(), text("Unlock the recipe with the arrow to go on", 38,
                                         BROWN_SOFT, bold=True))]),
] + [node(c, rt((0.5, 0), pivot=(0.5, 0), size=(280, 110), pos=(-300 + i * 300, 20)), children=[
        node("Star", rt((0, 0.5), pivot=(0, 0.5), size=(56, 56), pos=(10, 14)),
             image(GOLD, icon="star", raycast=False)),
        node("Score", rt((1, 0.5), pivot=(1, 0.5), size=(190, 60), pos=(-10, 14)),
             text("9/10", 44, BROWN, "MiddleRight", bold=True)),
        node("Caption", rt((0.5, 0), pivot=(0.5, 0), size=(280, 44), pos=(0, 0)),
             text(c, 32, BROWN_SOFT, bold=True)),
    ]) for i, c in enumerate(SCORES)])

recipe_only = node("RecipeOnly", rt((0.5, 1), pivot=(0.5, 1), size=(980, 200), pos=(0, -20)),
                   active=False, children=[
    node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(560, 100), pos=(0, -10)),
         text("Recipe book", 72, ORANGE_DARK, bold=True)),
    node("Hint", rt((0.5, 1), pivot=(0.5, 1), size=(900, 60), pos=(0, -110)),
         text("Every recipe customers order", 40, BROWN_SOFT, bold=True)),
    node("Legend", rt((0.5, 1), pivot=(0.5, 1), size=(940, 240), pos=(0, -190)),
         image(CREAM_DARK, radius=36, raycast=False), children=[
        node(name, rt((0, 1), pivot=(0, 1), size=(900, 70), pos=(30, -10 - i * 74)), children=[
            node("Icon", rt((0, 0.5), pivot=(0, 0.5), size=(60, 60)),
                 image(color, icon=icon, raycast=False)),
            node("Caption", rt((0, 0.5), pivot=(0, 0.5), size=(800, 64), pos=(80, 0)),
                 text(caption, 38, BROWN, "MiddleLeft", bold=True)),
        ]) for i, (name, icon, color, caption) in enumerate([
            ("Buy", "coin", GOLD, "Buy with coins at any time"),
            ("Arrow", "arrow_right", ORANGE_DARK, "Arrow: needed for the next level"),
            ("Free", "video", GREEN_DARK, "Video: free, twice a day"),
        ])]),
])

win_panel_children = [
    win_only, recipe_only,
    node("SideBar", rt((0, 1), pivot=(0, 1), size=(150, 980), pos=(40, -470)),
         children=[side_button(i, c, ic) for i, (c, ic) in enumerate(DISH_ICONS)]),
    node("List", rt((1, 1), pivot=(1, 1), size=(790, 980), pos=(-20, -470)),
         image("#00000010", radius=30), {"type": "ScrollRect", "content": "Content", "vertical": True},
         children=[
        node("Content", rt((0, 1), (1, 1), pivot=(0.5, 1), size=(0, 980)),
             {"type": "GridLayoutGroup", "constraintCount": 1, "cellSize": [760, 200],
              "spacing": [0, 16], "padding": [15, 15, 15, 15], "fitHeight": True}),
    ]),
    button("ContinueBtn", rt((0.5, 0), pivot=(0.5, 0), size=(520, 140), pos=(0, 30)), GREEN,
           label="Continue", calls=[call(WP, "ContinueBtnPressed")], radius=70),
    # Inside the corner: a panel shrunk to fit the window keeps it whole.
    button("CloseBtn", rt((1, 1), pivot=(0.5, 0.5), size=(120, 120), pos=(-70, -70)), RED,
           icon="cross", calls=[call(WP, "CloseBtnPressed")], radius=60),
]
win_popup = popup("WinPopup", (1020, 1640), win_panel_children,
                  controller="anim/WinPopup.controller.json")
# Below the coin bar, which stays in sight above the dimming so unlocking shows what is left.
win_popup["children"][1]["components"][0]["anchoredPosition"] = [0, -110]


# Landscape: one wide panel between the coin bar and the banner strip (720 of a landscape
# window's 1080 reference pixels); the won level's figures (or the book's title and legend) in
# a left column with continue beneath them, the dish buttons in two columns and the list to the
# right.
_wp = child(win_popup, "Panel")
landscape(_wp, size=(1820, 720), pos=(0, -70))
landscape(child(_wp, "WinOnly"), (0, 1), pivot=(0, 1), size=(640, 680), pos=(20, -20))
landscape(child(_wp, "WinOnly/Coins"), (0.5, 1), pivot=(0.5, 1), size=(560, 100), pos=(0, -180))
landscape(child(_wp, "WinOnly/RewardBtn"), (0.5, 1), pivot=(0.5, 1), size=(560, 100),
          pos=(0, -295))
landscape(child(_wp, "WinOnly/UnlockHint"), (0.5, 0), pivot=(0.5, 0), size=(500, 140), pos=(0, 10))
for i, c in enumerate(SCORES):
    landscape(child(_wp, "WinOnly/" + c), (0.5, 1), pivot=(0.5, 1), size=(200, 110),
              pos=(-210 + i * 210, -410))
    landscape(child(_wp, "WinOnly/" + c + "/Caption"), (0.5, 0), pivot=(0.5, 0), size=(200, 44))
landscape(child(_wp, "RecipeOnly"), (0, 1), pivot=(0, 1), size=(640, 680), pos=(20, -20))
# The legend ends above continue, which the book shows too.
for n in ("Title", "Hint"):
    landscape(child(_wp, "RecipeOnly/" + n), (0.5, 1), pivot=(0.5, 1),
              size=(560 if n == "Title" else 620, 90),
              pos=(0, -10 if n == "Title" else -100))
landscape(child(_wp, "RecipeOnly/Legend"), (0.5, 1), pivot=(0.5, 1), size=(620, 292), pos=(0, -200))
for i, n in enumerate(("Buy", "Arrow", "Free")):
    landscape(child(_wp, "RecipeOnly/Legend/" + n), (0, 1), pivot=(0, 1), size=(590, 90),
              pos=(20, -8 - i * 94))
    landscape(child(_wp, "RecipeOnly/Legend/" + n + "/Caption"), (0, 0.5), pivot=(0, 0.5),
              size=(480, 88), pos=(80, 0))
landscape(child(_wp, "SideBar"), (0, 1), pivot=(0, 1), size=(270, 410), pos=(690, -20))
for i, (c, _) in enumerate(DISH_ICONS):
    landscape(child(_wp, "SideBar/" + c + "Btn"), (0.5, 1), pivot=(0.5, 1), size=(130, 130),
              pos=(-70 + 140 * (i % 2), -(i // 2) * 140))
# Below the close button in the panel's corner.
landscape(child(_wp, "List"), (1, 1), pivot=(1, 1), size=(810, 560), pos=(-20, -140))
landscape(child(_wp, "ContinueBtn"), (0, 0), pivot=(0.5, 0), size=(520, 140), pos=(340, 30))

win_popup["components"].append({
    "type": "WinPopupHandler",
    "sideBarBtns": ["Panel/SideBar/" + c + "Btn" for c, _ in DISH_ICONS],
    "sHT": ["Panel/WinOnly/" + c + "/Score" for c in SCORES],
    "tripleRewardBtn": "Panel/WinOnly/RewardBtn", "CurLevelText": "Panel/WinOnly/LevelLine/Level",
    "coinGainTxt": "Panel/WinOnly/Coins/Gain", "tripalRewardTxt": "Panel/WinOnly/RewardBtn/Amount",
    "dishBarContainer": "Panel/List/Content", "dishBar": "/UI/Templates/DishBarTemplate",
    "closeBtn": "Panel/CloseBtn", "continueBtn": "Panel/ContinueBtn",
    "reciepyWindow": "Panel/List", "winOnly": "Panel/WinOnly", "recipeOnly": "Panel/RecipeOnly"})


def small_popup(name, title, body, children, height=760):
    return popup(name, (900, height), [
        node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(660, 110), pos=(0, -40)),
             text(title, 64, BROWN, bold=True)),
        node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(780, 200), pos=(0, -160)),
             text(body, 42, BROWN_SOFT)),
    ] + children)


NE = "/UI/NotEnoughPopup"
not_enough_popup = small_popup(
    "NotEnoughPopup", "Not enough coins",
    "Watch two videos to unlock this recipe now, or play again to earn the coins.", [
        button("AdsBtn", rt((0.5, 0), pivot=(0.5, 0), size=(560, 140), pos=(0, 230)), GREEN,
               label="Unlock 0/2", label_size=56, calls=[call(NE, "AdsBtnClicked")], radius=70),
        button("ReplayBtn", rt((0.5, 0), pivot=(0.5, 0), size=(560, 140), pos=(0, 60)), ORANGE,
               label="Play again", label_size=56, calls=[call(NE, "ReplayBtnClicked")], radius=70),
        button("CloseBtn", rt((1, 1), pivot=(0.5, 0.5), size=(110, 110), pos=(-30, -30)), RED,
               icon="cross", calls=[call(NE, "CloseBtnClicked")], radius=55),
    ], height=820)
not_enough_popup["components"].append({
    "type": "NotEnoughPopup", "Replaybtn": "Panel/ReplayBtn", "adsbtn": "Panel/AdsBtn",
    "closebtn": "Panel/CloseBtn"})

WV = "/UI/WatchVideoPopup"


def video_panel(name, title, body, btn_name, label):
    return node(name, stretch(), active=False, children=[
        node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(840, 110), pos=(0, -40)),
             text(title, 64, BROWN, bold=True)),
        node("Icon", rt((0.5, 1), pivot=(0.5, 1), size=(130, 130), pos=(0, -160)),
             image(ORANGE, icon="video", raycast=False)),
        node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(780, 150), pos=(0, -300)),
             text(body, 42, BROWN_SOFT)),
        button(btn_name, rt((0.5, 0), pivot=(0.5, 0), size=(560, 140), pos=(0, 210)), GREEN,
               label=label, label_size=56, calls=[call(WV, "WatchBtnPressed")], radius=70),
    ])


watch_video_popup = popup("WatchVideoPopup", (900, 820), [
    video_panel("DishUnlockPanel", "Free recipe", "Watch two videos and the recipe is yours.",
                "WatchAdBtn", "0/2"),
    video_panel("DoubleCashPanel", "Double coins", "Watch a video and earn this level's coins again.",
                "Get2xBtn", "Watch"),
    button("NoThanksBtn", rt((0.5, 0), pivot=(0.5, 0), size=(420, 120), pos=(0, 60)), BROWN_SOFT,
           label="Close", label_size=48, calls=[call(WV, "RejectBtnPressed")], radius=60),
])
watch_video_popup["components"].append({
    "type": "WatchVideoPopup", "dishUnlockPanel": "Panel/DishUnlockPanel",
    "doubleCashPanel": "Panel/DoubleCashPanel", "watchAdBtn": "Panel/DishUnlockPanel/WatchAdBtn",
    "get2xBtn": "Panel/DoubleCashPanel/Get2xBtn"})

not_available = small_popup("NotAvailablePopup", "Not yet", "This recipe opens at level", [
    node("Level", rt((0.5, 1), pivot=(0.5, 1), size=(300, 130), pos=(0, -330)),
         text("1", 110, ORANGE_DARK, bold=True)),
    button("OkBtn", rt((0.5, 0), pivot=(0.5, 0), size=(420, 140), pos=(0, 60)), GREEN, label="OK",
           label_size=64, radius=70),
], height=700)
not_available["components"].append(
    {"type": "NotAvailablePopup", "levelTxt": "Panel/Level", "okBtn": "Panel/OkBtn"})

# The custom rate popup (copied under the main menu's parent after some wins).
rate_popup = node("RatePopup", stretch(), safe(False, ["Dim"]), children=[
    node("Dim", stretch(), image("#00000088")),
    node("PopupBg", rt(size=(880, 760)), image(CREAM, radius=56), dict(FIT), children=[
        node("Stars", rt((0.5, 1), pivot=(0.5, 1), size=(600, 130), pos=(0, -40)), children=[
            node("Star%d" % i, rt((0, 0.5), pivot=(0, 0.5), size=(110, 110), pos=(i * 122, 0)),
                 image(GOLD, icon="star", raycast=False)) for i in range(5)]),
        node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(820, 110), pos=(0, -180)),
             text("Rate Carhop", 72, BROWN, bold=True)),
        node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(760, 200), pos=(0, -300)),
             text("Enjoying the drive-thru? Five stars in the store help us cook up more "
                  "recipes.", 44, BROWN_SOFT)),
        button("RateBtn", rt((0, 0), pivot=(0, 0), size=(360, 150), pos=(60, 60)), GREEN,
               label="Rate", radius=75),
        button("Nothanks", rt((1, 0), pivot=(1, 0), size=(360, 150), pos=(-60, 60)), BROWN_SOFT,
               label="No thanks", label_size=52, radius=75),
    ]),
])

# The first start asks whether come-back reminders may be posted (a desktop has no system
# prompt for it). Its buttons answer the notification behaviour.
NOTIF = "/CustomNotifications"
notifications_popup = popup("NotificationsPermission", (880, 760), [
    node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(820, 120), pos=(0, -50)),
         text("Reminders?", 64, BROWN, bold=True)),
    node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(760, 260), pos=(0, -190)),
         text("May Carhop remind you now and then that customers are waiting?", 44,
              BROWN_SOFT)),
    button("AllowBtn", rt((1, 0), pivot=(1, 0), size=(360, 150), pos=(-60, 60)), GREEN,
           label="Allow", calls=[call(NOTIF, "AllowNotifications")], radius=75),
    button("NotNowBtn", rt((0, 0), pivot=(0, 0), size=(360, 150), pos=(60, 60)), BROWN_SOFT,
           label="Not now", calls=[call(NOTIF, "DenyNotifications")], radius=75),
])

# Development only: the behaviour hides the whole panel unless the game runs with --debug.
debug_panel = node("DebugPanel", stretch(), safe(), children=[
    button("DebugBtn", rt((0, 0), pivot=(0, 0), size=(150, 110), pos=(30, 30)), "#00000088",
           label="DBG", label_size=40, radius=30),
    node("BtnsPanel", rt((0, 0), pivot=(0, 0), size=(560, 420), pos=(30, 160)),
         image("#000000aa", radius=36), active=False, children=[
        button("AddCoinBtn", rt((0.5, 1), pivot=(0.5, 1), size=(500, 110), pos=(0, -24)), GOLD,
               label="+1000 coins", label_size=44, radius=30),
        node("LevelField", rt((0, 0), pivot=(0, 0), size=(230, 110), pos=(30, 150)),
             image(CREAM, radius=24),
             {"type": "InputField", "characterLimit": 6, "textComponent": "Text",
              "placeholder": "Placeholder"}, children=[
            node("Placeholder", stretch((16, 16, 0, 0)), text("Level", 40, BROWN_SOFT)),
            node("Text", stretch((16, 16, 0, 0)), text("", 44, BROWN, bold=True)),
        ]),
        button("SetLevelBtn", rt((1, 0), pivot=(1, 0), size=(250, 110), pos=(-30, 150)), ORANGE,
               label="Set level", label_size=40, radius=30),
        node("Hint", rt((0.5, 0), pivot=(0.5, 0), size=(500, 80), pos=(0, 40)),
             text("Level from 1 up", 34, WHITE)),
    ]),
])
debug_panel["components"] = [
    {"type": "DebugPanel", "testingAllowed": False, "btnsPanel": "BtnsPanel",
     "debugBtn": "DebugBtn", "addCoinBtn": "BtnsPanel/AddCoinBtn",
     "setLevelBtn": "BtnsPanel/SetLevelBtn", "levelInputField": "BtnsPanel/LevelField"}]

serving = types.SimpleNamespace(**globals())

ui = node("UI", {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
          stretch(), children=[
    order_screen, order_taken, *serving_scene.ui_nodes(serving), main_menu, coin_bar, back_panel,
    templates, quit_popup, setting_popup, quit_app_popup, notifications_popup, win_popup,
    not_enough_popup, watch_video_popup, debug_panel,
])
templates["children"] += [dish_bar, not_available]
ui["children"].remove(coin_bar)
ui["children"].insert(ui["children"].index(win_popup) + 1, coin_bar)

# --- world --------------------------------------------------------------------------------
STATIONS = ["Play", "CustomerView", "Menu", "Donut", "Wrap", "Pizza", "Bakery", "Chiller",
            "Coffee", "CollectionArea", "CreditCard", "CashMachine"]


def station_nodes():
    path = os.path.join(ROOT, "templates", "CameraStations.json")
    poses = {}
    if os.path.exists(path):
        with open(path) as f:
            for c in json.load(f).get("children", []):
                poses[c["name"]] = (c.get("position", [0, 0, 0]), c.get("rotation", [0, 0, 0]))
    out = []
    for s in STATIONS + ["CarView"]:
        pos, rot = poses.get(s, ([0, 8, -14], [22, 0, 0]))
        fov = kitchen_scene.STATION_FOV.get(s, 55)
        comps = [{"type": "VirtualCamera", "fieldOfView": fov}]
        look = kitchen_scene.station_look(s, pos)
        if look:
            comps.append(look)
        out.append(node(s, *comps, position=pos, rotation=rot, active=(s == "Play")))
    return out


# Decorative spinners, such as the gold coin turning on the roof beside the donut sign.
def spinner(name, position, scale):
    return node(name, {"type": "Rotate"}, position=position, rotation=[90, 0, 0], scale=scale,
                mesh={"shape": "cylinder", "color": GOLD})


world = node("World", children=[
    node("Restaurant", template="templates/Restaurant.json"),
    spinner("RoofSpinner", [-3.4, 4.6, 3.0], [1.1, 0.12, 1.1]),
    node("CustomerCar", template="templates/CustomerCar.json",
         components=[
             {"type": "CustomerCarHandler", "customerBodys": ["Customer0", "Customer1"],
              "carBodyMat": ["Body"]},
             {"type": "Animator", "controller": "anim/CarArrive.controller.json"}]),
    serving_scene.serving_world(serving),
])

scene = {
    "name": "Main",
    "layers": ["DishMachinesHolder"],
    "nodes": [
        node("Main Camera", {"type": "Camera", "fieldOfView": 55},
             {"type": "CameraBrain", "defaultBlend": 0.9}, tag="MainCamera"),
        node("Stations", children=station_nodes()),
        world,
        node("Director", {"type": "Timeline", "asset": "timelines/PlayToMenu.timeline.json"}),
        ui,
        node("AudioController", {"type": "AudioController"}),
        node("TrackAnalytics", {"type": "TrackAnalytics"}),
        node("CustomNotifications", {"type": "CustomNotificationsAndroid",
                                     "permissionDialog": "/UI/NotificationsPermission"}),
        node("CameraController", {
            "type": "CameraController", "mainCam": "/Main Camera", "gameCamDirector": "/Director",
            "AllCameras": [{"myPosName": s, "myCam": "/Stations/" + s} for s in STATIONS]}),
        node("OrderMachine", {
            "type": "OrderMachine", "menuScreen": "/UI/OrderScreen",
            "orderContainer": "/UI/OrderScreen/OrderCanvas/Header/Orders",
            "orderPrefab": "/UI/Templates/OrderCardTemplate",
            "menuContainer": "/UI/OrderScreen/OrderCanvas/MenuPanel/Scroll/Content",
            "menuPrefab": "/UI/Templates/MenuCardTemplate",
            "menuScrolRect": "/UI/OrderScreen/OrderCanvas/MenuPanel/Scroll",
            "nextBtn": "/UI/OrderScreen/OrderCanvas/NextBtn"}),
        node("OrderHandler", {"type": "OrderHandler", "orderTakenNotice": "/UI/OrderTaken",
                              "dishCountTxt": "/UI/OrderScreen/OrderCanvas/Header/DishCount"}),
        *serving_scene.controllers(serving),
        node("GameManager", {
            "type": "GameManager", "curLevelTxt": "/UI/MainMenu/LevelBar/LevelNumber",
            "nextDishLevelTxt": "/UI/MainMenu/LevelBar/NextDishLevel",
            "general": {
                "menuBottomBtns": "/UI/MainMenu/BottomBtns", "mainMenu": "/UI/MainMenu",
                "coinBar": "/UI/CoinBar", "customerCar": "/World/CustomerCar",
                "settingPopup": "/UI/SettingPopup", "backPanel": "/UI/BackPanel",
                "quitGamePopup": "/UI/QuitPopup", "quitAppPopup": "/UI/QuitAppPopup",
                "ratePopup": rate_popup,
                "notAvailablePopup": "/UI/Templates/NotAvailablePopup",
                "tutBlackLayer": kitchen_scene.OVERLAY, "tutTextHolder": "/UI/TutText"},
            "wPh": "/UI/WinPopup", "wVP": "/UI/WatchVideoPopup",
            "notEnoughPopup": "/UI/NotEnoughPopup"},
            {"type": "RatePrompt"}, {"type": "AppstoreHandler"}),
        node("GameTimeManager", {"type": "GameTimeManager"}),
    ],
}

# --- kitchen ------------------------------------------------------------------------------
# The counters, their preview panels (drawn under the main menu and the popups) and the
# handler that walks an order through them: tools/kitchen_scene.py.
world["children"].append(kitchen_scene.counters())
ui["children"].insert(ui["children"].index(order_taken) + 1, kitchen_scene.preview_panels(
    rt, stretch, image, text, node, {"row": "#fffaf2f0", "backing": "#dcc8ab", "white": WHITE,
                            "text": BROWN, "soft": BROWN_SOFT, "green": GREEN}))
scene["nodes"].append(kitchen_scene.handler())
# The tutorials' overlay, and their messages above the preview panels: one slot per place a
# message may show, named after it.
world["children"].append(kitchen_scene.tutorial_overlay())
tut_slots = [node(slot, rt((0.5, y), pivot=(0.5, y), size=(960, 200), pos=(0, off)),
                  text("", 52, WHITE, bold=True), active=False)
             for slot, y, off in (("TopText", 1, -520), ("CenterText", 0.5, 0),
                                  ("BottomText", 0, 420))]
ui["children"].insert(ui["children"].index(order_taken) + 2,
                      node("TutText", stretch(), safe(), children=tut_slots))
for n in scene["nodes"]:
    if n["name"] == "Main Camera":
        for c in n["components"]:
            if c["type"] == "CameraBrain":
                c.setdefault("customBlends", []).extend(kitchen_scene.home_cuts())

# --- animations ---------------------------------------------------------------------------
popup_controller = {
    "defaultState": "PopupOpen",
    "states": [
        {"name": "PopupOpen", "clip": {"length": 0.3, "tracks": [
            {"path": "Panel", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": 0.6}, {"t": 0.2, "v": 1.06}, {"t": 0.3, "v": 1}]},
            {"path": "Dim", "property": "color", "interpolation": "linear",
             "keys": [{"t": 0, "v": [0, 0, 0, 0]}, {"t": 0.2, "v": [0, 0, 0, 0.53]}]}]}},
        {"name": "PopupClose", "clip": {"length": 0.25, "tracks": [
            {"path": "Panel", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": 1}, {"t": 0.25, "v": 0.6}]},
            {"path": "Dim", "property": "color", "interpolation": "linear",
             "keys": [{"t": 0, "v": [0, 0, 0, 0.53]}, {"t": 0.25, "v": [0, 0, 0, 0]}]}]}},
        {"name": "WinPopup", "clip": {"length": 0.45, "tracks": [
            {"path": "Panel", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": 0.3}, {"t": 0.3, "v": 1.1}, {"t": 0.45, "v": 1}]}]}},
    ],
}


def win_popup_controller():
    """The popup's own states; both openings end by letting the list scroll and continue show."""
    states = json.loads(json.dumps(popup_controller["states"]))
    for st in states:
        if st["name"] in ("PopupOpen", "WinPopup"):
            st["clip"]["events"] = [{"t": st["clip"]["length"], "method": "EnableNoThanks"}]
    return {"defaultState": "NothingState", "states": [
        {"name": "NothingState", "clip": {"length": 0.1, "tracks": []}}] + states}


def lerp(a, b, t):
    return [round(x + (y - x) * t, 3) for x, y in zip(a, b)]


def car_controller(lane_start, window, lane_end, length=2.9, leave_length=2.6):
    return {
        "defaultState": "Arrive",
        "states": [
            {"name": "Arrive", "clip": {"length": length, "tracks": [
                {"path": "", "property": "position", "interpolation": "ease",
                 "keys": [{"t": 0, "v": lane_start}, {"t": length, "v": window}]}],
                "events": [{"t": 0.0, "method": "SetTyreSpin"},
                           {"t": length - 0.25, "method": "StopTyreSpin"}]}},
            # Let go from the quit popup: on down the lane, picking up speed, and out of sight.
            {"name": "Leave", "clip": {"length": leave_length, "tracks": [
                {"path": "", "property": "position", "interpolation": "linear",
                 "keys": [{"t": 0, "v": window}, {"t": 0.9, "v": lerp(window, lane_end, 0.12)},
                          {"t": leave_length, "v": lane_end}]}],
                "events": [{"t": 0.0, "method": "SetTyreSpin"},
                           {"t": leave_length, "method": "CarGone"}]}},
        ],
    }


def read_car_spots():
    """Where the car waits at the window and where it enters the lane (from the look-dev scene)."""
    path = os.path.join(ROOT, "scenes", "LookDev.json")
    window, rotation = [1.8, 0, -0.15], [0, 180, 0]
    if os.path.exists(path):
        with open(path) as f:
            for n in json.load(f).get("nodes", []):
                if n.get("name") == "CarAtWindow":
                    window = n.get("position", window)
                    rotation = n.get("rotation", rotation)
    # The car faces down the lane (its +Z turned by the yaw) and arrives from behind itself.
    yaw = math.radians(rotation[1])
    back = [-math.sin(yaw) * 26, 0, -math.cos(yaw) * 26]
    start = [round(window[0] + back[0], 3), window[1], round(window[2] + back[2], 3)]
    end = [round(window[0] - back[0], 3), window[1], round(window[2] - back[2], 3)]
    return start, window, end, rotation


def timeline():
    # From the home view down to the lane to watch the customer pull up, then along the gap
    # between the car and the wall and in through the service window (x -0.1, z -1.3..1.3,
    # y 1..2.5) to the order screen.
    return {
        "duration": 4.3,
        "tracks": [
            {"type": "camera", "path": "/Main Camera", "interpolation": "ease",
             "keys": [{"t": 0}, {"t": 1.2, "at": "/Stations/CarView"},
                      {"t": 2.7, "at": "/Stations/CarView"},
                      {"t": 3.25, "position": [0.45, 1.9, -3.6], "rotation": [8, 0, 0]},
                      {"t": 3.7, "position": [0.45, 1.9, -0.15], "rotation": [8, -90, 0]},
                      {"t": 4.0, "position": [-0.45, 2.05, -0.2], "rotation": [10, -120, 0]},
                      {"t": 4.3, "at": "/Stations/Menu"}]},
            {"type": "activation", "path": "/World/CustomerCar", "intervals": [[0.1, 4.3]],
             "postPlayback": "active"},
        ],
    }


def write(rel, data):
    with open(os.path.join(ROOT, rel), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    start, window, end, rotation = read_car_spots()
    for n in scene["nodes"]:
        if n["name"] == "World":
            for c in n["children"]:
                if c["name"] == "CustomerCar":
                    c["position"] = window
                    c["rotation"] = rotation
    write("scenes/Main.json", scene)
    write("anim/Popup.controller.json", popup_controller)
    write("anim/WinPopup.controller.json", win_popup_controller())
    write("anim/CarArrive.controller.json", car_controller(start, window, end))
    write("timelines/PlayToMenu.timeline.json", timeline())
    for rel, build in kitchen_scene.animations().items():
        write(rel, build())
    for rel, controller in serving_scene.animations(serving).items():
        write(rel, controller)
