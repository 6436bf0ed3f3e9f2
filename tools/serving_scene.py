"""The serving and payment part of the game scene, used by gen_main_scene.py.

Builds the collection area (landing point, places per counter, take-away bag), the payment
station (cash register with its drawer of notes and the change mat, the card terminal's screen
panel, the register's displays) and the customer's win moment (confetti and a thank-you
banner), plus the animations they play.

World pieces are laid out in the frames of the restaurant template's PaymentStation and
CollectionArea nodes (both turned -90 degrees: local +x runs along the counter, which is the
screen's left from the payment cameras, and local +z points at the player).
"""
import math

PAYMENT_POS = [-0.625, 1, 2.45]
COLLECTION_POS = [-0.625, 1, 3.85]
TURN = [0, -90, 0]

COUNTERS = ["DonutCounter", "WrapCounter", "CoffeeCounter", "BakeryCounter", "Chiller",
            "PizzaCounter"]
COUNTER_COLORS = ["#f48fb1", "#ffd54a", "#8d6e63", "#ffab40", "#81d4fa", "#e85d4a"]
PLACES_PER_COUNTER = 3

# Worth, shape and colour of the drawer's money: coins for the small worths, notes above.
NOTES = [(1, "coin", "#c9a227", 0.046), (2, "coin", "#d8d8d8", 0.052),
         (5, "coin", "#e0b13a", 0.058), (10, "note", "#7cc576", 0.15),
         (20, "note", "#5aa9e6", 0.16), (50, "note", "#f29e4c", 0.17),
         (100, "note", "#c77dff", 0.18)]
CHANGE_SLOTS = 8
NOTE_WIDTH = 0.066
COMPARTMENT = 0.086
DRAWER_OPEN_Z = 0.3


def places(h):
    """18 places: a column per counter, three deep (low front, low back, high shelf)."""
    nodes, marks, info = [], [], []
    rows = [("Front", 0.045, 0.2), ("Back", 0.045, 0.04), ("High", 0.245, -0.2)]
    for r, (row, y, z) in enumerate(rows):
        for c, counter in enumerate(COUNTERS):
            x = 0.5 - 0.2 * c  # the donut column on the screen's left
            name = "%s%s" % (counter, row)
            nodes.append(h.node(name, position=[x, y, z]))
            marks.append(h.node(name + "Mark", position=[x, y - 0.003, z],
                                scale=[0.17, 0.006, 0.14],
                                mesh={"shape": "roundedbox", "color": COUNTER_COLORS[c]}))
            info.append({"positonName": name, "DishMachine": counter,
                         "position": "/World/Serving/CollectionArea/Places/" + name})
    return nodes, marks, info


def food_bag(h):
    # A paper bag on the window ledge, facing the customer's side.
    return h.node("FoodBag", {"type": "Animator", "controller": "anim/FoodBag.controller.json"},
                  position=[0.3, 1.0, 0.26], rotation=[0, -90, 0], scale=0.8, active=False, children=[
        h.node("Body", position=[0, 0.11, 0], scale=[0.17, 0.22, 0.1],
               mesh={"shape": "box", "color": "#c89b63"}),
        h.node("Fold", position=[0, 0.225, 0], scale=[0.175, 0.02, 0.105],
               mesh={"shape": "box", "color": "#a87b45"}),
        h.node("Band", position=[0, 0.12, 0.051], scale=[0.175, 0.05, 0.004],
               mesh={"shape": "box", "color": "#ff8c42"}),
        h.node("Logo", position=[0, 0.12, 0.054], scale=[0.04, 0.04, 0.004],
               mesh={"shape": "sphere", "color": "#ffffff"}),
        h.node("HandleL", position=[-0.04, 0.26, 0], scale=[0.012, 0.06, 0.012],
               mesh={"shape": "box", "color": "#8a6036"}),
        h.node("HandleR", position=[0.04, 0.26, 0], scale=[0.012, 0.06, 0.012],
               mesh={"shape": "box", "color": "#8a6036"}),
        h.node("HandleTop", position=[0, 0.29, 0], scale=[0.092, 0.012, 0.012],
               mesh={"shape": "box", "color": "#8a6036"}),
    ])


def confetti(h):
    colors = ["#ff5c8a", "#ffc93c", "#5cc46a", "#5aa9e6", "#c77dff", "#ff8c42"]
    bits, tracks = [], []
    for i in range(28):
        a = i * 2.399963  # golden angle: an even spread without a random source
        r = 0.25 + 0.35 * ((i * 37) % 11) / 10.0
        name = "Bit%d" % i
        end = [0.0, 0.45 + 0.5 * ((i * 53) % 7) / 6.0, 0.0]
        end[2] = round(math.cos(a) * r, 3)
        end[0] = round(math.sin(a) * r * 0.4, 3)
        fall = [end[0], round(end[1] - 0.55, 3), end[2]]
        shape = "sphere" if i % 3 == 0 else "box"
        bits.append(h.node(name, scale=[0.035, 0.035, 0.012] if shape == "box" else 0.03,
                           mesh={"shape": shape, "color": colors[i % len(colors)]}))
        tracks.append({"path": name, "property": "position", "interpolation": "ease",
                       "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.55, "v": end},
                                {"t": 1.25, "v": fall}]})
        tracks.append({"path": name, "property": "rotation", "interpolation": "linear",
                       "keys": [{"t": 0, "v": [0, 0, 0]},
                                {"t": 1.25, "v": [360 * (1 + i % 3), 180 * (i % 2), 90]}]})
    controller = {"defaultState": "Burst", "states": [
        {"name": "Burst", "loop": True, "clip": {"length": 1.25, "tracks": tracks}}]}
    # In front of the customer's window, seen from the CustomerView station.
    particles = h.node("WinParticles", {"type": "Animator",
                                        "controller": "anim/WinParticles.controller.json"},
                       position=[-0.05, 1.45, 0.05], active=False, children=bits)
    return particles, controller


def drawer_note(h, i, worth, kind, color, size):
    x = round(i * COMPARTMENT - 0.5 * COMPARTMENT * (len(NOTES) - 1), 4)  # small worths left
    if kind == "coin":
        model_mesh = {"shape": "cylinder", "color": color}
        model_scale = [size, 0.01, size]
        extra = [h.node("Rim", scale=[0.8, 1.2, 0.8], mesh={"shape": "torus", "color": "#8d7a2a"})]
        hit = [size + 0.02, 0.04, size + 0.03]
    else:
        model_mesh = {"shape": "box", "color": color}
        model_scale = [NOTE_WIDTH, 0.006, size]
        extra = [h.node("Band", position=[0, 0.6, 0], scale=[1.02, 0.4, 0.28],
                        mesh={"shape": "box", "color": "#ffffff"})]
        hit = [NOTE_WIDTH + 0.014, 0.04, size + 0.02]
    model = h.node("Model", {"type": "BoxCollider"},
                   {"type": "InteractionHandler", "enabled": False},
                   {"type": "Animator", "controller": "anim/CashFlip.controller.json"},
                   scale=model_scale, mesh=model_mesh, children=extra)
    return h.node(str(worth),
                  {"type": "BoxCollider", "size": hit},
                  {"type": "InteractionHandler", "actionOnMouseDown": [
                      {"target": "/CashHandler", "method": "TapOnPaisa", "arg": worth}]},
                  position=[x, -0.012, 0.08], children=[
        model, h.node("LiftPos", position=[0, 0.14, -0.03])])


def payment_station(h):
    notes = [drawer_note(h, i, *n) for i, n in enumerate(NOTES)]
    width = COMPARTMENT * len(NOTES) + 0.02
    dividers = [h.node("Divider%d" % k, position=[round(0.5 * width - 0.01 - k * COMPARTMENT, 4),
                                                  -0.02, 0.02],
                       scale=[0.008, 0.03, 0.36], mesh={"shape": "box", "color": "#c3cad3"})
                for k in range(1, len(NOTES))]
    drawer = h.node("Drawer", {"type": "Animator", "controller": "anim/CashTray.controller.json"},
                    position=[0, 0.055, 0], children=[
        h.node("Front", position=[0, 0, 0.205], scale=[width + 0.02, 0.085, 0.02],
               mesh={"shape": "box", "color": "#5fa3d6"}),
        h.node("HandleSlot", position=[0, 0.005, 0.218], scale=[0.18, 0.025, 0.01],
               mesh={"shape": "box", "color": "#2f5f86"}),
        h.node("Tray", position=[0, -0.035, 0.01], scale=[width, 0.015, 0.38],
               mesh={"shape": "box", "color": "#eef1f5"}),
        h.node("Notes", children=notes),
    ] + dividers)
    register = h.node("CashRegister", position=[-0.14, 0, -0.06], children=[
        h.node("Base", position=[0, 0.06, 0], scale=[width + 0.06, 0.12, 0.42],
               mesh={"shape": "box", "color": "#4f8fc0"}),
        drawer,
        h.node("Body", position=[0, 0.19, -0.05], scale=[width, 0.14, 0.32],
               mesh={"shape": "roundedbox", "color": "#6cb4e4"}),
        h.node("Keypad", position=[0, 0.265, 0.04], rotation=[15, 0, 0],
               scale=[0.4, 0.02, 0.14], mesh={"shape": "box", "color": "#eef1f5"}),
        h.node("DisplayPost", position=[0, 0.32, -0.16], scale=[0.04, 0.12, 0.04],
               mesh={"shape": "cylinder", "color": "#8d96a3"}),
        h.node("Display", position=[0, 0.42, -0.16], rotation=[-10, 0, 0],
               scale=[0.32, 0.12, 0.05], mesh={"shape": "roundedbox", "color": "#4a5566"}),
        h.node("DisplayScreen", position=[0, 0.42, -0.132], rotation=[-10, 0, 0],
               scale=[0.28, 0.08, 0.005], mesh={"shape": "box", "color": "#9be7c4"}),
    ])
    # The change mat to the register's left on screen: two across, four deep, in the order
    # the slots fill (nearest row first).
    slots, mat_x = [], -0.64
    for row, z in enumerate([0.19, 0.02, -0.15, -0.32]):
        for col in range(2):
            slots.append(h.node("Slot%d" % (row * 2 + col + 1),
                                position=[round(mat_x - 0.045 + col * 0.09, 3), 0.014, z]))
    mat = h.node("ChangeMat", position=[0, 0, 0], children=[
        h.node("Mat", position=[mat_x, 0.004, -0.065], scale=[0.22, 0.008, 0.72],
               mesh={"shape": "roundedbox", "color": "#3f9e4f"}),
        h.node("Slots", children=slots)])
    return h.node("PaymentStation", position=PAYMENT_POS, rotation=TURN, children=[register, mat])


def serving_world(h):
    nodes, marks, _ = places(h)
    particles, _ = confetti(h)
    area = h.node("CollectionArea", position=COLLECTION_POS, rotation=TURN, children=[
        h.node("LandingPoint", position=[0, 0.45, 0.3]),
        h.node("Places", children=nodes),
        h.node("Marks", children=marks),
    ])
    area["components"] = [{"type": "CollectionHandler",
                           "collectionPointsInfo": places(h)[2],
                           "collectionPoint": "/World/Serving/CollectionArea/LandingPoint",
                           "foodBag": "/World/Serving/FoodBag",
                           # A pizza or a wrap box is wider than a place: set down at half
                           # size, every portion keeps its own place in view.
                           "setDownScale": 0.5}]
    return h.node("Serving", children=[area, payment_station(h), food_bag(h), particles])


# --- screen panels ------------------------------------------------------------------------
def key(h, name, label, color, down_color, size, pos, label_size=120):
    w, hgt = size
    return h.node(name, h.rt((0.5, 0), size=size, pos=pos), h.image("#00000055", radius=36),
                  {"type": "Button", "onClick": []},
                  {"type": "EventTrigger"}, children=[
        h.node("Up", h.rt(size=(w, hgt - 14), pos=(0, 7)), h.image(color, radius=36, raycast=False)),
        h.node("Down", h.rt(size=(w, hgt - 14), pos=(0, -3)),
               h.image(down_color, radius=36, raycast=False), active=False),
        h.node("Label", h.rt(size=(w, hgt - 14), pos=(0, 7)),
               h.text(label, label_size, h.BROWN, bold=True)),
    ])


def card_terminal(h):
    T = "/UI/CardTerminal/Panel"
    # 1020 reference pixels tall: it fits a landscape canvas (1080 tall) as well.
    keys = [key(h, "Key%d" % (i + 1), str(i + 1), h.CREAM, h.CREAM_DARK, (320, 180),
                (-170 + 340 * (i % 2), 450 - 200 * (i // 2)), label_size=110) for i in range(4)]
    ok = key(h, "OkBtn", "OK", h.GREEN, h.GREEN_DARK, (660, 140), (0, 80), label_size=88)
    ok["children"][2]["components"][1]["color"] = h.WHITE
    # Until the typed amount is the bill, OK lies flat and grey and says what it waits for:
    # its look, not only its colour, tells that it cannot be pressed yet.
    ok["children"].append(
        h.node("Off", h.rt(size=(660, 126), pos=(0, -3)), h.image("#8a939c", radius=36,
                                                                 raycast=False),
               children=[h.node("Wait", h.rt(size=(640, 110)),
                                h.text("Type the bill first", 52, "#e4e8ec", bold=True))]))
    screen = h.node("Screen", h.rt((0.5, 1), pivot=(0.5, 1), size=(700, 300), pos=(0, -90)),
                    h.image("#c7f0ff", radius=30), children=[
        h.node("PriceLabel", h.rt((0, 1), pivot=(0, 1), size=(330, 50), pos=(36, -16)),
               h.text("Amount due", 40, "#2f3b4a", "MiddleLeft", bold=True)),
        h.node("Price", h.rt((0, 1), pivot=(0, 1), size=(330, 100), pos=(36, -62)),
               h.text("0", 100, "#2f3b4a", "MiddleLeft", bold=True)),
        h.node("EntryBack", h.rt((0.5, 0), pivot=(0.5, 0), size=(640, 120), pos=(0, 18)),
               h.image(h.WHITE, radius=22), children=[
            h.node("Entry", h.rt((1, 0.5), pivot=(1, 0.5), size=(560, 110), pos=(-30, 0)),
                   h.text("", 90, h.BROWN, "MiddleRight", bold=True)),
            h.node("Caption", h.rt((0, 0.5), pivot=(0, 0.5), size=(200, 60), pos=(24, 0)),
                   h.text("Typed", 36, h.BROWN_SOFT, "MiddleLeft", bold=True)),
        ]),
        h.node("CardIcon", h.rt((1, 1), pivot=(1, 1), size=(180, 115), pos=(-30, -24)),
               h.image("#3f7fb0", radius=16, raycast=False), children=[
            h.node("Stripe", h.rt((0.5, 1), pivot=(0.5, 1), size=(200, 26), pos=(0, -24)),
                   h.image("#2f3b4a", raycast=False)),
            h.node("Chip", h.rt((0, 0), pivot=(0, 0), size=(44, 34), pos=(20, 20)),
                   h.image(h.GOLD, radius=6, raycast=False))]),
    ])
    swipe = h.node("Card", h.rt((0.5, 1), pivot=(0.5, 0.5), size=(420, 260), pos=(0, 160)),
                   h.image("#3f7fb0", radius=26, raycast=False), active=False, children=[
        h.node("Stripe", h.rt((0.5, 1), pivot=(0.5, 1), size=(420, 50), pos=(0, -36)),
               h.image("#2f3b4a", raycast=False)),
        h.node("Chip", h.rt((0, 0), pivot=(0, 0), size=(80, 60), pos=(40, 40)),
               h.image(h.GOLD, radius=10, raycast=False)),
        h.node("Paid", h.rt((1, 0), pivot=(1, 0), size=(220, 70), pos=(-30, 30)),
               h.text("PAID", 52, h.WHITE, "MiddleRight", bold=True))])
    # Shrinks to fit where the window is short (a landscape window above the banner strip).
    panel = h.node("Panel", h.rt((0.5, 0), pivot=(0.5, 0), size=(820, 1020), pos=(0, 40)),
                   h.image("#3a4a5e", radius=70), dict(h.FIT), children=[
        h.node("Title", h.rt((0.5, 1), pivot=(0.5, 1), size=(760, 70), pos=(0, -14)),
               h.text("Card payment", 50, h.WHITE, bold=True)),
        screen,
        h.node("Hint", h.rt((0.5, 0), pivot=(0.5, 0), size=(760, 56), pos=(0, 564)),
               h.text("Type the amount, then press OK", 38, "#dfe6ee", bold=True)),
        h.node("Keys", h.stretch(), children=keys),
        ok, swipe])
    h.landscape(panel, (1, 0.5), pivot=(1, 0.5), size=(820, 1020), pos=(-80, 0))
    node = h.node("CardTerminal", h.stretch(), h.safe(), {"type": "CanvasGroup"},
                  {"type": "StationPanel", "station": "CreditCard"},
                  {"type": "Animator", "controller": "anim/CardTerminal.controller.json"},
                  active=False, children=[panel])
    guess = [{"myBtn": "%s/Keys/Key%d" % (T, i + 1), "btnUp": "%s/Keys/Key%d/Up" % (T, i + 1),
              "btnDown": "%s/Keys/Key%d/Down" % (T, i + 1)} for i in range(4)]
    okcfg = {"myBtn": T + "/OkBtn", "btnUp": T + "/OkBtn/Up", "btnDown": T + "/OkBtn/Down"}
    return node, guess, okcfg, T + "/OkBtn/Off"


def cash_panel(h):
    def row(name, caption, y, color, size):
        return h.node(name + "Row", h.rt((0.5, 1), pivot=(0.5, 1), size=(800, 100), pos=(0, y)),
                      children=[
            h.node("Caption", h.rt((0, 0.5), pivot=(0, 0.5), size=(480, 90), pos=(30, 0)),
                   h.text(caption, 46, h.BROWN_SOFT, "MiddleLeft", bold=True)),
            h.node(name, h.rt((1, 0.5), pivot=(1, 0.5), size=(280, 100), pos=(-30, 0)),
                   h.text("0", size, color, "MiddleRight", bold=True))])
    # Right of the back button, under the top edge.
    display = h.node("Display", h.rt((1, 1), pivot=(1, 1), size=(820, 370), pos=(-30, -40)),
                     h.image("#fffaf2f0", radius=44, raycast=False), children=[
        row("Price", "Bill", -20, h.BROWN, 60),
        row("Paid", "Customer paid", -112, h.BROWN, 60),
        h.node("Line", h.rt((0.5, 1), pivot=(0.5, 1), size=(760, 6), pos=(0, -220)),
               h.image(h.CREAM_DARK, raycast=False)),
        row("Change", "Change to give", -244, h.ORANGE_DARK, 80),
    ])
    hint = h.node("Hint", h.rt((0.5, 0), pivot=(0.5, 0), size=(1000, 150), pos=(0, 40)),
                  h.image("#00000077", radius=40, raycast=False), children=[
        h.node("Text", h.stretch((30, 30, 10, 10)),
               h.text("Tap money in the drawer to give change. Tap given money to take it back.",
                      40, h.WHITE, bold=True))])
    tags = []
    for i, (worth, _, _, _) in enumerate(NOTES):
        tags.append(h.node("Drawer%d" % worth, h.rt(size=(120, 60)),
                           dict(h.text(str(worth), 40, "#1d2530", bold=True)),
                           {"type": "NoteTag", "worldWidth": NOTE_WIDTH,
                            "target": "/World/Serving/PaymentStation/CashRegister/Drawer/Notes/%d"
                                      % worth}))
    for s in range(CHANGE_SLOTS):
        tags.append(h.node("Slot%d" % (s + 1), h.rt(size=(120, 60)),
                           h.text("", 40, "#1d2530", bold=True),
                           {"type": "NoteTag", "slot": s, "worldWidth": NOTE_WIDTH}))
    return h.node("CashPanel", h.stretch(), h.safe(), {"type": "CanvasGroup"},
                  {"type": "StationPanel", "station": "CashMachine"}, children=[
        h.node("Tags", h.stretch(), children=tags), display, hint])


def served_banner(h):
    return h.node("ServedBanner", h.stretch(), h.safe(), {"type": "CanvasGroup"},
                  {"type": "StationPanel", "station": "CustomerView", "fadeSeconds": 0.4},
                  children=[
        h.node("Banner", h.rt((0.5, 1), pivot=(0.5, 1), size=(820, 220), pos=(0, -260)),
               h.image("#fffaf2f0", radius=60, raycast=False), children=[
            h.node("Text", h.rt(size=(780, 120), pos=(0, 30)),
                   h.text("Thank you!", 96, h.GREEN_DARK, bold=True)),
            h.node("Sub", h.rt(size=(780, 60), pos=(0, -60)),
                   h.text("Order served and paid", 44, h.BROWN_SOFT, bold=True))])])


def ui_nodes(h):
    card = card_terminal(h)[0]
    return [cash_panel(h), card, served_banner(h)]


def controllers(h):
    card, guess, okcfg, ok_off = card_terminal(h)
    return [h.node("CashHandler", {
        "type": "CashHandler",
        "cMacPriceTxt": "/UI/CashPanel/Display/PriceRow/Price",
        "cMacPayedTxt": "/UI/CashPanel/Display/PaidRow/Paid",
        "cMacChangeTxt": "/UI/CashPanel/Display/ChangeRow/Change",
        "cCardObj": "/UI/CardTerminal",
        "winPartical": "/World/Serving/WinParticles",
        "cCardMachinAnim": "/UI/CardTerminal",
        "myTrayAnim": "/World/Serving/PaymentStation/CashRegister/Drawer",
        "ccPriceText": "/UI/CardTerminal/Panel/Screen/Price",
        "ccPaymentText": "/UI/CardTerminal/Panel/Screen/EntryBack/Entry",
        "guessBtns": guess, "okBtn": okcfg, "okBtnOff": ok_off,
        "myNotes": [{"intractiveNote":
                     "/World/Serving/PaymentStation/CashRegister/Drawer/Notes/%d" % n[0]}
                    for n in NOTES],
        "noteFlypos": [{"flyTransform": "/World/Serving/PaymentStation/ChangeMat/Slots/Slot%d"
                        % (s + 1)} for s in range(CHANGE_SLOTS)]})]


def animations(h):
    _, particles = confetti(h)
    closed, opened = [0, 0.055, 0], [0, 0.055, DRAWER_OPEN_Z]
    tray = {"defaultState": "TrayDefaultPos", "states": [
        {"name": "TrayDefaultPos", "clip": {"length": 0.01, "tracks": [
            {"path": "", "property": "position", "keys": [{"t": 0, "v": closed}]}]}},
        {"name": "CashTrayOpen", "clip": {"length": 0.45, "tracks": [
            {"path": "", "property": "position", "interpolation": "ease",
             "keys": [{"t": 0, "v": closed}, {"t": 0.45, "v": opened}]}]}}]}
    flip = {"defaultState": "Idle", "states": [
        {"name": "Idle"},
        {"name": "CashFlip", "clip": {"length": 0.4, "tracks": [
            {"path": "", "property": "rotation", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.4, "v": [0, 0, 180]}]}]}},
        {"name": "CashFlipReverse", "clip": {"length": 0.4, "tracks": [
            {"path": "", "property": "rotation", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0, 0, 180]}, {"t": 0.4, "v": [0, 0, 0]}]}]}}]}
    card = {"defaultState": "NothingState", "states": [
        {"name": "NothingState", "clip": {"length": 0.01, "tracks": [
            {"path": "Panel/Card", "property": "active", "keys": [{"t": 0, "v": False}]}]}},
        {"name": "CardSwipAnim", "clip": {"length": 0.9, "tracks": [
            {"path": "Panel/Card", "property": "active", "keys": [{"t": 0, "v": True}]},
            {"path": "Panel/Card", "property": "anchoredPosition", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0, 160]}, {"t": 0.6, "v": [0, -180]},
                      {"t": 0.9, "v": [0, -200]}]}]}}]}
    bag = {"defaultState": "Pop", "states": [
        {"name": "Pop", "clip": {"length": 0.35, "tracks": [
            {"path": "", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": 0.32}, {"t": 0.22, "v": 0.9}, {"t": 0.35, "v": 0.8}]}]}}]}
    return {"anim/CashTray.controller.json": tray, "anim/CashFlip.controller.json": flip,
            "anim/CardTerminal.controller.json": card, "anim/FoodBag.controller.json": bag,
            "anim/WinParticles.controller.json": particles}
