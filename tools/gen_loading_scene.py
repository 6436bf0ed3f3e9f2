#!/usr/bin/env python3
"""Writes the loading scene content/scenes/Loading.json, the scene the game opens on.

It holds the gated loader with its bar and the privacy-policy popup, the settings holder with
the game's outside addresses and ad identifiers (settings live here, not in code), and the ad
controller with its own canvas: the house-ad cards, the ad-break popup, the no-internet panel,
the debug buttons, the house consent form and the in-game review dialog. The ad controller and
the settings holder survive into the game scene. Run it after editing (python3
tools/gen_loading_scene.py); it borrows the building blocks of gen_main_scene.py.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_main_scene import (BROWN, BROWN_SOFT, CREAM, CREAM_DARK, GOLD, GREEN, ORANGE,  # noqa: E402
                            ORANGE_DARK, RED, ROOT, WHITE, button, call, image, node, rt,
                            stretch, text)

ADS = "/AdsHandler"
CARDS = ADS + "/AdsCanvas/HouseAds"

# --- settings (addresses and identifiers) ---------------------------------------------------
SETTINGS = {
    "packageURL": "https://carhop.example.org/store",
    "privacyLink": "https://carhop.example.org/privacy",
    "facebookUrl": "https://carhop.example.org/community",
    "appId": "carhop-house-ads", "interstitialId": "house-interstitial",
    "rewardedId": "house-rewarded", "bannerId": "house-banner",
    "appId2": "carhop-house-ads-test", "interstitialId2": "house-interstitial-test",
    "rewardedId2": "house-rewarded-test", "bannerId2": "house-banner-test",
}
# The ad configuration, read at every start and never saved: of the paced interstitial
# moments only a won level is on (closing a popup, the quit popup, game over and the
# between-dishes moment are off), under the cap: none before level 4, at most one per two won
# levels, and 90 s of play after any full-screen ad or rating prompt.
AD_MOMENTS = {"popupAdsSwitch": False, "pauseAdsSwitch": False, "gameLossAdsSwitch": False,
              "gameWinAdsSwitch": True, "firstAdLevel": 4, "winsPerInterstitial": 2,
              "interstitialGapSeconds": 90}
CONSENT_TEST_DEVICES = ["6A2F0C1D9B3E47A8B5C4D3E2F1A09876", "0F1E2D3C4B5A69788796A5B4C3D2E1F0"]

# --- loading screen -------------------------------------------------------------------------
bar = node("Bar", rt((0.5, 0), size=(820, 70), pos=(0, 420)), image("#00000040", radius=35),
           children=[
    node("Fill", stretch((8, 8, 8, 8)),
         image(GOLD, radius=27, fillMethod="Horizontal", fillAmount=0, raycast=False)),
])

privacy = node("PrivacyPolicy", stretch(),
               {"type": "Animator", "controller": "anim/Popup.controller.json"},
               {"type": "PrivacyPolicyScript", "startBtn": "Panel/AcceptBtn",
                "tickToggle": "Panel/Tick"}, active=False, children=[
    node("Dim", stretch(), image("#00000088")),
    node("Panel", rt(size=(900, 1000)), image(CREAM, radius=56), children=[
        node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(840, 120), pos=(0, -50)),
             text("Your privacy", 72, BROWN, bold=True)),
        node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(780, 360), pos=(0, -190)),
             text("Carhop keeps your progress on this device. Between orders it may show "
                  "cards about its own recipes. It never tracks you and never sends your "
                  "data anywhere.", 44, BROWN_SOFT)),
        node("PolicyLink", rt((0.5, 1), pivot=(0.5, 1), size=(640, 100), pos=(0, -570)),
             image("#00000000"),
             {"type": "Button", "onClick": [call("/UI/PrivacyPolicy", "PolicyLinkClicked")]},
             children=[node("Label", stretch(), text("Read the privacy policy", 46, ORANGE_DARK,
                                                     bold=True))]),
        node("Tick", rt((0.5, 0), size=(620, 90), pos=(0, 290)),
             {"type": "Toggle", "graphic": "Box/Check", "isOn": True}, children=[
            node("Box", rt((0, 0.5), pivot=(0, 0.5), size=(80, 80)), image(WHITE, radius=14),
                 children=[node("Check", rt(size=(64, 64)), image(GREEN, icon="check",
                                                                  raycast=False))]),
            node("Caption", rt((0, 0.5), pivot=(0, 0.5), size=(520, 80), pos=(100, 0)),
                 text("I have read it", 44, BROWN, "MiddleLeft", bold=True)),
        ]),
        button("AcceptBtn", rt((0.5, 0), pivot=(0.5, 0), size=(520, 150), pos=(0, 80)), GREEN,
               label="Accept", label_size=72, radius=75, interactable=False,
               calls=[call("/UI/PrivacyPolicy", "OkButtonPressed")]),
    ]),
])

ui = node("UI", {"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
          stretch(), children=[
    node("Background", stretch(), image(ORANGE)),
    node("Title", rt((0.5, 0.5), size=(1000, 220), pos=(0, 300)),
         text("CARHOP", 180, WHITE, bold=True)),
    node("Tagline", rt((0.5, 0.5), size=(1000, 90), pos=(0, 150)),
         text("Drive-thru kitchen", 60, BROWN, bold=True)),
    node("Car", rt((0.5, 0.5), size=(360, 360), pos=(0, -200)),
         image(WHITE, icon="car", raycast=False)),
    bar,
    node("Percent", rt((0.5, 0), size=(820, 80), pos=(0, 320)),
         text("Loading the kitchen...", 48, WHITE, bold=True)),
    privacy,
])


# --- house ads ------------------------------------------------------------------------------
def card_text(title_size, body_size, title_pos, body_pos, width, body_h=160):
    return [
        node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(width, title_size + 30), pos=title_pos),
             text("", title_size, BROWN, bold=True)),
        node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(width, body_h), pos=body_pos),
             text("", body_size, BROWN_SOFT)),
    ]


def ad_tag():
    return node("Tag", rt((0, 1), pivot=(0, 1), size=(150, 56), pos=(16, -16)),
                image(GOLD, radius=14, raycast=False), children=[
        node("Label", stretch(), text("AD", 36, BROWN, bold=True))])


banner = node("Banner", rt((0, 0), (1, 0), pivot=(0.5, 0), size=(0, 150)), image(CREAM_DARK),
              active=False, children=[
    node("Picture", rt((0, 0.5), pivot=(0, 0.5), size=(120, 120), pos=(24, 0)),
         image(WHITE, icon="donut", raycast=False)),
    node("Title", rt((0, 1), pivot=(0, 1), size=(800, 70), pos=(170, -12)),
         text("", 44, BROWN, "MiddleLeft", bold=True)),
    node("Body", rt((0, 0), pivot=(0, 0), size=(860, 64), pos=(170, 10)),
         text("", 32, BROWN_SOFT, "MiddleLeft")),
    node("Tag", rt((1, 1), pivot=(1, 1), size=(90, 44), pos=(-12, -10)),
         image(GOLD, radius=10, raycast=False),
         children=[node("Label", stretch(), text("AD", 30, BROWN, bold=True))]),
])

mrec = node("Mrec", rt((0.5, 1), pivot=(0.5, 1), size=(900, 420), pos=(0, 0)),
            image(CREAM, radius=40),
            # A landscape window has no height for it above a popup: it goes to the top left
            # corner, and the popups that show it keep to the right of it.
            {"type": "LandscapeRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "sizeDelta": [900, 420], "anchoredPosition": [30, -30]},
            active=False, children=[
    ad_tag(),
    node("Picture", rt((0, 0.5), pivot=(0, 0.5), size=(240, 240), pos=(50, -10)),
         image(WHITE, icon="donut", raycast=False)),
    node("Title", rt((1, 1), pivot=(1, 1), size=(560, 100), pos=(-40, -70)),
         text("", 56, BROWN, bold=True)),
    node("Body", rt((1, 1), pivot=(1, 1), size=(560, 200), pos=(-40, -180)),
         text("", 40, BROWN_SOFT)),
])


def full_screen(name, close_method, head, countdown_pos, extra=()):
    return node(name, stretch(), image("#1d140ef2"), active=False, children=[
        node("Card", rt(size=(940, 1300)), image(CREAM, radius=60), children=[
            ad_tag(),
            node("Head", rt((0.5, 1), pivot=(0.5, 1), size=(880, 80), pos=(0, -90)),
                 text(head, 48, ORANGE_DARK, bold=True)),
            node("Picture", rt((0.5, 1), pivot=(0.5, 1), size=(460, 460), pos=(0, -200)),
                 image(WHITE, icon="donut", raycast=False)),
            *card_text(80, 48, (0, -700), (0, -820), 860, 220),
            *extra,
        ]),
        node("Countdown", rt((1, 1), pivot=(1, 1), size=(420, 110), pos=countdown_pos),
             text("", 56, WHITE, "MiddleRight", bold=True)),
        button("CloseBtn", rt((1, 1), pivot=(1, 1), size=(130, 130), pos=(-40, -60)), "#00000099",
               icon="cross", radius=65, calls=[call(CARDS, close_method)]),
    ])


interstitial = full_screen("Interstitial", "CloseInterstitial", "Today at the drive-thru",
                           (-60, -70))
rewarded = full_screen("Rewarded", "CloseRewarded", "Watch it to the end",
                       (-200, -70), extra=[
    node("Video", rt((0.5, 0), pivot=(0.5, 0), size=(200, 200), pos=(0, 60)),
         image(RED, icon="video", raycast=False))])
app_open = node("AppOpen", stretch(), image(ORANGE), active=False, children=[
    node("Welcome", rt((0.5, 1), pivot=(0.5, 1), size=(1000, 160), pos=(0, -260)),
         text("Welcome back!", 110, WHITE, bold=True)),
    node("Picture", rt(size=(420, 420), pos=(0, 240)), image(WHITE, icon="donut", raycast=False)),
    *card_text(80, 48, (0, -1100), (0, -1220), 900, 200),
    button("CloseBtn", rt((0.5, 0), pivot=(0.5, 0), size=(560, 160), pos=(0, 180)), GREEN,
           label="To the kitchen", label_size=64, radius=80, calls=[call(CARDS, "CloseAppOpen")]),
    ad_tag(),
])


def card(name, countdown=False, close=False):
    base = CARDS + "/" + name
    c = {"root": base, "title": base + ("/Card/Title" if countdown else "/Title"),
         "body": base + ("/Card/Body" if countdown else "/Body"),
         "picture": base + ("/Card/Picture" if countdown else "/Picture")}
    if countdown:
        c["countdown"] = base + "/Countdown"
    if close:
        c["closeBtn"] = base + "/CloseBtn"
    return c


house_ads = node("HouseAds", stretch(), {
    "type": "HouseAdsView", "banner": card("Banner"), "mrec": card("Mrec"),
    "interstitial": card("Interstitial", countdown=True, close=True),
    "rewarded": card("Rewarded", countdown=True, close=True),
    "appOpen": card("AppOpen", close=True)},
    active=False, children=[banner, mrec, interstitial, rewarded, app_open])

ad_break = node("AdBreak", rt(size=(760, 420)), image(CREAM, radius=50), active=False, children=[
    node("Caption", rt((0.5, 1), pivot=(0.5, 1), size=(700, 100), pos=(0, -50)),
         text("Ad break in", 60, BROWN, bold=True)),
    node("Digit", rt((0.5, 0), pivot=(0.5, 0), size=(300, 200), pos=(0, 50)),
         text("3", 160, ORANGE, bold=True)),
])

no_internet = node("NoInternet", stretch(), image("#000000aa"), active=False, children=[
    node("Panel", rt(size=(860, 600)), image(CREAM, radius=56), children=[
        node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(800, 120), pos=(0, -50)),
             text("No connection", 68, BROWN, bold=True)),
        node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(760, 200), pos=(0, -180)),
             text("Connect to the internet, then tap Retry.", 44, BROWN_SOFT)),
        button("RetryBtn", rt((0.5, 0), pivot=(0.5, 0), size=(420, 140), pos=(0, 50)), ORANGE,
               label="Retry", calls=[call(ADS, "CloseNoInternet")], radius=70),
    ]),
])


def debug_btn(name, label, method, y, arg=None):
    return button(name, rt((0, 1), pivot=(0, 1), size=(300, 90), pos=(20, y)), "#00000099",
                  label=label, label_size=36, radius=20, calls=[call(ADS, method, arg)])


test_buttons = node("TestButtons", stretch(), active=False, children=[
    debug_btn("ForceOn", "Force ads", "ToggleForceNexo", -300, True),
    debug_btn("Inter", "Interstitial", "ForceInter", -400),
    debug_btn("Reward", "Rewarded", "ForceReward", -500),
    debug_btn("BannerBtn", "Banner", "ForceBanner", -600),
    debug_btn("AppOpenBtn", "App open", "ForceAppopen", -700),
])

consent = node("ConsentForm", stretch(), {"type": "ConsentFormView", "form": "Form"}, children=[
    node("Form", stretch(), image("#00000099"), active=False, children=[
        node("Panel", rt(size=(900, 820)), image(CREAM, radius=56), children=[
            node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(840, 120), pos=(0, -50)),
                 text("Recipe cards", 68, BROWN, bold=True)),
            node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(780, 300), pos=(0, -180)),
                 text("Carhop can show cards about its own recipes now and then, and lets you "
                      "watch one for extra coins. Nothing about you is tracked or sent.", 42,
                      BROWN_SOFT)),
            button("AcceptBtn", rt((0.5, 0), pivot=(0.5, 0), size=(600, 140), pos=(0, 220)),
                   GREEN, label="Show recipe cards", label_size=56, radius=70,
                   calls=[call(ADS + "/AdsCanvas/ConsentForm", "AcceptBtnPressed")]),
            button("DeclineBtn", rt((0.5, 0), pivot=(0.5, 0), size=(600, 120), pos=(0, 70)),
                   BROWN_SOFT, label="No cards", label_size=48, radius=60,
                   calls=[call(ADS + "/AdsCanvas/ConsentForm", "DeclineBtnPressed")]),
        ]),
    ]),
])

REVIEW = ADS + "/AdsCanvas/ReviewDialog"
review = node("ReviewDialog", stretch(), {"type": "ReviewDialog", "dialog": "Dialog"}, children=[
    node("Dialog", stretch(), image("#00000088"), active=False, children=[
        node("Panel", rt(size=(900, 700)), image(WHITE, radius=56), children=[
            node("Title", rt((0.5, 1), pivot=(0.5, 1), size=(840, 120), pos=(0, -60)),
                 text("Enjoying Carhop?", 72, BROWN, bold=True)),
            node("Body", rt((0.5, 1), pivot=(0.5, 1), size=(780, 120), pos=(0, -190)),
                 text("Tap a star to rate it.", 44, BROWN_SOFT)),
            node("Stars", rt((0.5, 0.5), size=(800, 150), pos=(0, -40)), children=[
                button("Star%d" % i, rt((0, 0.5), pivot=(0, 0.5), size=(140, 140),
                                        pos=(10 + (i - 1) * 160, 0)), "#00000000", icon="star",
                       icon_color=GOLD, radius=0, icon_size=[130, 130],
                       calls=[call(REVIEW, "StarPressed", i)]) for i in range(1, 6)]),
            button("NotNowBtn", rt((0.5, 0), pivot=(0.5, 0), size=(420, 120), pos=(0, 50)),
                   BROWN_SOFT, label="Not now", label_size=52, radius=60,
                   calls=[call(REVIEW, "NotNowPressed")]),
        ]),
    ]),
])

ads_canvas = node("AdsCanvas", {"type": "Canvas", "referenceResolution": [1080, 1920],
                                "matchWidthOrHeight": 0.5, "sortingOrder": 100}, stretch(),
                  children=[house_ads, ad_break, no_internet, test_buttons, consent, review])

scene = {
    "name": "Loading",
    "nodes": [
        ui,
        node("Loader", {"type": "test2", "privacyPolicy": "/UI/PrivacyPolicy",
                        "loadingBar": "/UI/Bar/Fill", "persentageTxt": "/UI/Percent"}),
        node("PluginsIdSetter", dict({"type": "PluginsIdSetter"}, **SETTINGS)),
        node("AdsHandler", {
            "type": "AdsHandler", "test": False, "noInternet": ADS + "/AdsCanvas/NoInternet",
            "testBtnToggle": ADS + "/AdsCanvas/TestButtons", "adsConfigs": [CARDS],
            "AdbreakPopup": ADS + "/AdsCanvas/AdBreak",
            "txt_TimeToShowAd": ADS + "/AdsCanvas/AdBreak/Digit",
            "testDeviceIds": CONSENT_TEST_DEVICES, **AD_MOMENTS}, children=[ads_canvas]),
    ],
}

if __name__ == "__main__":
    with open(os.path.join(ROOT, "scenes", "Loading.json"), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
