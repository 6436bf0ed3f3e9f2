"""The kitchen part of the game scene: the six counters, their preview panels and the handler.

Used by gen_main_scene.py. The counters' bodies are the look-dev in templates/Counters.json;
this file adds what makes each one a working counter: the DishMachineConfig with its authored
fields, the counter's TutorialManager, an object for every ingredient of its dish (their names
and colours come from content/dishes/), the slot items and their slots, the bottles, the spawn
point and the placement spots, and a drag-area surface tagged "DragArea" over the worktop.

Counter-local coordinates: x runs along the worktop (-0.73 to 0.73), z from the back (-0.48)
to the front edge the player looks at (0.48), and the worktop's top is at y 0.92.
"""
import json
import math
import os

import assembly_content

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
LAYER = "DishMachinesHolder"
TOP = 0.92

DISH_FILES = {"Don": "donut", "Wap": "wrap", "Cof": "coffee", "Bak": "bakery", "Chl": "chiller",
              "Piz": "pizza"}
COUNTERS = [  # counter name, dish code, camera station
    ("DonutCounter", "Don", "Donut"), ("WrapCounter", "Wap", "Wrap"),
    ("CoffeeCounter", "Cof", "Coffee"), ("BakeryCounter", "Bak", "Bakery"),
    ("Chiller", "Chl", "Chiller"), ("PizzaCounter", "Piz", "Pizza")]
# The counters' stations look down on the worktop from just under the ceiling; a wider lens
# than the other stations' keeps the whole worktop in a portrait frame from there.
STATION_FOV = {station: 62 for _, _, station in COUNTERS}


def load_json(rel):
    with open(os.path.join(ROOT, rel)) as f:
        return json.load(f)


def dish_table(code):
    return load_json(os.path.join("dishes", DISH_FILES[code] + ".json"))


def tint(ing, fallback="#d0c4b4"):
    pic = ing.get("ingRender", "")
    return pic.split(":", 1)[1] if ":" in pic else fallback


def part(name, shape, pos, scale, color, rot=None, active=True):
    n = {"name": name, "position": list(pos), "scale": scale if isinstance(scale, (int, float))
         else list(scale), "mesh": {"shape": shape, "color": color}}
    if rot:
        n["rotation"] = list(rot)
    if not active:
        n["active"] = False
    return n


def group(name, pos, children, rot=None, **keys):
    n = {"name": name, "position": list(pos), "children": list(children)}
    if rot:
        n["rotation"] = list(rot)
    n.update(keys)
    return n


def with_layer(n):
    n["layer"] = LAYER
    for c in n.get("children", []):
        with_layer(c)
    return n


# --- ingredient looks -----------------------------------------------------------------------
def tub(name, color, pos=(0, 0, 0)):
    """A filled tub as a slot item or a topping bowl (sits on the worktop at its local origin)."""
    return group(name, pos, [
        part("Tub", "roundedbox", (0, 0.045, 0), (0.13, 0.09, 0.15), "#eef1f4"),
        part("Fill", "box", (0, 0.092, 0), (0.11, 0.012, 0.13), color),
        part("Heap", "sphere", (0, 0.1, 0), (0.09, 0.04, 0.1), color),
    ])


def bowl(name, color, pos=(0, 0, 0)):
    return group(name, pos, [
        part("Bowl", "cylinder", (0, 0.035, 0), (0.13, 0.07, 0.13), "#f4f1ea"),
        part("Heap", "sphere", (0, 0.07, 0), (0.11, 0.045, 0.11), color),
    ])


def bottle(name, color, pos=(0, 0, 0), cap="#fafafa"):
    return group(name, pos, [
        part("Body", "cylinder", (0, 0.1, 0), (0.07, 0.2, 0.07), color),
        part("Shoulder", "sphere", (0, 0.2, 0), (0.07, 0.05, 0.07), color),
        part("Nozzle", "cone", (0, 0.25, 0), (0.03, 0.06, 0.03), cap),
        part("Label", "cylinder", (0, 0.09, 0), (0.072, 0.06, 0.072), "#ffffff"),
    ])


def jar(name, color, pos=(0, 0, 0)):
    return group(name, pos, [
        part("Jar", "cylinder", (0, 0.06, 0), (0.11, 0.12, 0.11), "#e8eef2"),
        part("Glaze", "cylinder", (0, 0.1, 0), (0.095, 0.04, 0.095), color),
        part("Drip", "sphere", (0.05, 0.1, 0.0), (0.03, 0.05, 0.03), color),
    ])


def stack(name, color, pos, shape="cylinder", size=(0.2, 0.012, 0.2), count=4):
    kids = [part("Piece%d" % i, shape, (0, size[1] * (i + 0.5), 0), size, color)
            for i in range(count)]
    return group(name, pos, kids)


def glass(name, color, pos, top="#ffffff"):
    return group(name, pos, [
        part("Glass", "cylinder", (0, 0.08, 0), (0.09, 0.16, 0.09), "#dfeef5"),
        part("Drink", "cylinder", (0, 0.075, 0), (0.08, 0.14, 0.08), color),
        part("Top", "sphere", (0, 0.16, 0), (0.085, 0.04, 0.085), top),
        part("Straw", "cylinder", (0.02, 0.21, 0), (0.012, 0.14, 0.012), "#e85d4a", rot=(0, 0, 12)),
    ])


def cone(name, color, pos):
    return group(name, pos, [
        part("Cone", "cone", (0, 0.1, 0), (0.1, 0.2, 0.1), "#d9a35f", rot=(180, 0, 0)),
        part("Scoop", "sphere", (0, 0.22, 0), (0.12, 0.11, 0.12), color),
    ])


def coffee_button(name, color, pos):
    """A round button on the coffee machine's front panel, facing the player."""
    return group(name, pos, [
        part("Rim", "cylinder", (0, 0, 0), (0.085, 0.02, 0.085), "#c3cad3", rot=(90, 0, 0)),
        part("Cap", "cylinder", (0, 0, 0.012), (0.065, 0.02, 0.065), color, rot=(90, 0, 0)),
    ])


# --- touch ---------------------------------------------------------------------------------
def counter_path(counter):
    return "/World/DishMachinesHolder/" + counter


def touch(counter, down=(), push=(), up=()):
    """An InteractionHandler whose lists call the counter's steps: (method, arg or None)."""
    def calls(lst):
        out = []
        for method, arg in lst:
            c = {"target": counter_path(counter), "component": "DishMachineConfig",
                 "method": method}
            if arg is not None:
                c["arg"] = arg
            out.append(c)
        return out
    h = {"type": "InteractionHandler"}
    for key, lst in (("actionOnMouseDown", down), ("actionOnPush", push),
                     ("actionOnMouseUp", up)):
        if lst:
            h[key] = calls(lst)
    return h


def box(size, center=None):
    b = {"type": "BoxCollider", "size": list(size)}
    if center:
        b["center"] = list(center)
    return b


# Where each counter's bottles pour: the dish's spot in counter-local coordinates.
POUR_AT = {"DonutCounter": (0.12, TOP + 0.3, 0.22), "CoffeeCounter": (0.4, TOP + 0.36, 0.3)}


def bottle_controller(offset):
    """A bottle's trip: over the dish (reporting at the pour point), shaking, and back."""
    up = [round(v, 4) for v in offset]
    tilt = [0, 0, 140]
    return {"defaultState": "Rest", "states": [
        {"name": "Rest", "clip": {"length": 0.1, "tracks": [
            {"path": "Look", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}]},
            {"path": "Look", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]}]}]}},
        {"name": "MoveToDish", "clip": {"length": 0.6, "tracks": [
            {"path": "Look", "property": "position", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.6, "v": up}]},
            {"path": "Look", "property": "rotation", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.35, "v": [0, 0, 0]}, {"t": 0.6, "v": tilt}]}],
            "events": [{"t": 0.6, "method": "ReachFuntionPoint"}]}},
        {"name": "ShakeBottle", "loop": True, "clip": {"length": 0.3, "tracks": [
            {"path": "Look", "property": "position", "keys": [{"t": 0, "v": up}]},
            {"path": "Look", "property": "rotation", "interpolation": "ease",
             "keys": [{"t": 0, "v": tilt}, {"t": 0.15, "v": [0, 0, 160]}, {"t": 0.3, "v": tilt}]}]}},
        {"name": "MoveBack", "clip": {"length": 0.5, "tracks": [
            {"path": "Look", "property": "position", "interpolation": "ease",
             "keys": [{"t": 0, "v": up}, {"t": 0.5, "v": [0, 0, 0]}]},
            {"path": "Look", "property": "rotation", "interpolation": "ease",
             "keys": [{"t": 0, "v": tilt}, {"t": 0.3, "v": [0, 0, 0]}]}]}}]}


def bottle_controller_file(counter, ing_id):
    return "anim/Bottle_%s_%d.controller.json" % (counter, ing_id)


# --- the six counters -----------------------------------------------------------------------
# Every counter: `remove` drops look-dev props that the dish or an ingredient replaces;
# `ingredients` maps an ingredient id to its object (slot items sit at their parent's origin
# and are moved into a slot per portion); `extra` adds fixed parts; `fields` the rest of the
# DishMachineConfig.
def donut(ings):
    c = {i["id"]: tint(i) for i in ings}
    return {
        "remove": ["Tray", "Donut1", "Donut2", "Donut3"],
        "extra": [
            group("Plate", (0.12, TOP, 0.22), [
                part("Dish", "cylinder", (0, 0.01, 0), (0.3, 0.02, 0.3), "#ffffff"),
                group("SpawnPoint", (0, 0.025, 0), []),
            ], components=[{"type": "Animator", "controller": "anim/DonutPlate.controller.json"}]),
        ],
        "ingredients": {
            1: (group("RingDonuts", (0.5, TOP, 0.16), [
                part("Tray", "box", (0, 0.012, 0), (0.36, 0.025, 0.42), "#c3cad3"),
                part("Donut1", "torus", (-0.08, 0.05, -0.1), 0.15, c[1]),
                part("Donut2", "torus", (0.08, 0.05, -0.05), 0.15, "#d9a35f"),
                part("Donut3", "torus", (-0.02, 0.05, 0.1), 0.15, c[1]),
            ]), False),
            2: (jar("StrawberryGlaze", c[2], (-0.6, TOP, 0.33)), False),
            3: (jar("ChocolateGlaze", c[3], (-0.45, TOP, 0.33)), False),
            4: (jar("VanillaGlaze", c[4], (-0.3, TOP, 0.33)), False),
            5: (bowl("Sprinkles", c[5]), True),
            6: (bowl("Coconut", c[6]), True),
            7: (bottle("CaramelDrizzle", c[7], (-0.13, TOP, 0.36)), False),
            8: (bottle("ChocoSyrup", c[8]), True),
        },
        "bottles": {7},
        "touch": {1: ([("PlaceBaseIngredient", None)], box((0.36, 0.12, 0.42), (0, 0.06, 0))),
                  2: ([("SelectDonutTopping", 2)], box((0.13, 0.16, 0.13), (0, 0.08, 0))),
                  3: ([("SelectDonutTopping", 3)], box((0.13, 0.16, 0.13), (0, 0.08, 0))),
                  4: ([("SelectDonutTopping", 4)], box((0.13, 0.16, 0.13), (0, 0.08, 0)))},
        "slots": [(0.3, -0.33), (0.47, -0.33), (0.64, -0.33)],
        "fields": {"showNonComboSlotItems": True,
                   "dishAnimators": ["Funnel", "Plate"], "spawnPoint": "Plate/SpawnPoint"},
        "funnel_controller": True,
    }


def wrap(ings):
    c = {i["id"]: tint(i) for i in ings}
    names = {2: "Chicken", 3: "Lettuce", 4: "Tomato", 5: "Cheddar", 6: "Falafel", 7: "Beef",
             8: "Onion", 9: "Avocado"}
    ingredients = {1: (stack("Tortillas", c[1], (-0.55, TOP, 0.37)), False)}
    for k, n in names.items():
        ingredients[k] = (tub(n, c.get(k, "#d0c4b4")), True)
    return {
        "remove": ["Tortilla", "Wrap", "TubLettuce", "FillLettuce", "TubTomato", "FillTomato",
                   "TubCheese", "FillCheese"],
        "extra": [group("SpawnPoint", (0.43, TOP + 0.03, 0.15), []),
                  group("Stove", (-0.28, TOP + 0.14, -0.08), []),
                  # The grill plate as the stove's tap: the tortilla goes onto it.
                  # Under the tortilla's resting height, so fillings carried over it find the
                  # dish below the finger and not the stove.
                  group("StoveTap", (-0.28, TOP, -0.08), [], components=[
                      box((0.44, 0.08, 0.36), (0, 0.08, 0)),
                      touch("WrapCounter", down=[("WrapStoveTaped", None)])])],
        "ingredients": ingredients,
        "touch": {1: ([("PlaceBaseIngredient", None)], box((0.24, 0.1, 0.24), (0, 0.04, 0)))},
        "slots": [(0.22, -0.33), (0.37, -0.33), (0.52, -0.33), (0.665, -0.33)],
        "fields": {"placementPos": "Stove"},
    }


def coffee(ings):
    c = {i["id"]: tint(i) for i in ings}
    return {
        "remove": ["Cup1", "Cup2", "TakeAway", "CupStack", "Syrup1", "Syrup2", "Syrup3"],
        "extra": [group("SpawnPoint", (0.12, TOP, 0.3), []),
                  group("LatteSpot", (-0.39, TOP + 0.03, 0.05), []),
                  group("AmericanoSpot", (-0.05, TOP + 0.03, 0.05), []),
                  group("DressingSpot", (0.4, TOP, 0.3), []),
                  # The pouring streams, one under each spout; the mocha pours where the cup
                  # is put down, from a nozzle of its own.
                  part("MochaNozzle", "cone", (0.12, TOP + 0.34, 0.3), (0.05, 0.06, 0.05),
                       "#8d96a3", rot=(180, 0, 0)),
                  group("Streams", (0, 0, 0), [
                      part("Stream2", "cylinder", (-0.05, TOP + 0.2, 0.05), (0.018, 0.12, 0.018),
                           c[2], active=False),
                      part("Stream11", "cylinder", (-0.39, TOP + 0.2, 0.05),
                           (0.018, 0.12, 0.018), c[11], active=False),
                      part("Stream3", "cylinder", (0.12, TOP + 0.25, 0.3), (0.018, 0.12, 0.018),
                           c[3], active=False)])],
        "ingredients": {
            1: (stack("PaperCups", "#ffffff", (0.5, TOP, -0.3), "cylinder", (0.11, 0.07, 0.11), 4),
                False),
            2: (coffee_button("AmericanoBtn", c[2], (-0.37, TOP + 0.4, -0.002)), False),
            11: (coffee_button("LatteBtn", c[11], (-0.22, TOP + 0.4, -0.002)), False),
            3: (coffee_button("MochaBtn", c[3], (-0.07, TOP + 0.4, -0.002)), False),
            4: (bottle("WhippedCream", c[4], (0.6, TOP, 0.14), cap="#c3cad3"), False),
            5: (bottle("CaramelSyrup", c[5], (0.26, TOP, -0.08)), False),
            6: (bottle("VanillaSyrup", c[6], (0.38, TOP, -0.12)), False),
            7: (bottle("HazelnutSyrup", c[7], (0.5, TOP, -0.08)), False),
        },
        "bottles": {4, 5, 6, 7},
        "touch": {1: ([("PlaceBaseIngredient", None)], box((0.16, 0.32, 0.16), (0, 0.14, 0))),
                  2: "coffee", 11: "coffee", 3: "coffee"},
        "slots": [],
        "fields": {"lateePos": "LatteSpot", "amaricanoPos": "AmericanoSpot",
                   "placementPos": "DressingSpot"},
    }


def bakery(ings):
    c = {i["id"]: tint(i) for i in ings}
    return {
        "remove": ["Croissant1", "Croissant2", "Muffin"],
        "extra": [group("SpawnPoint", (-0.22, TOP, 0.34), [])],
        "tray": (-0.22, 0.34),
        "touch": {k: "item" for k in range(1, 6)},
        "ingredients": {
            1: (group("Croissant", (0.32, TOP + 0.07, -0.1), [
                part("Middle", "sphere", (0, 0, 0), (0.17, 0.1, 0.12), c[1]),
                part("HornL", "capsule", (-0.1, -0.015, 0.035), (0.065, 0.15, 0.065), c[1],
                     rot=(0, 0, 70)),
                part("HornR", "capsule", (0.1, -0.015, 0.035), (0.065, 0.15, 0.065), c[1],
                     rot=(0, 0, -70)),
            ]), False),
            2: (group("Muffin", (0.56, TOP + 0.03, -0.1), [
                part("Cup", "cylinder", (0, 0.04, 0), (0.1, 0.08, 0.1), "#b39ddb"),
                part("Top", "sphere", (0, 0.085, 0), (0.12, 0.09, 0.12), c[2]),
            ]), False),
            3: (group("CinnamonSwirl", (0.32, TOP + 0.04, 0.12), [
                part("Roll", "torus", (0, 0, 0), (0.15, 0.2, 0.15), c[3]),
                part("Icing", "cylinder", (0, 0.012, 0), (0.06, 0.01, 0.06), "#fff3d6"),
            ]), False),
            4: (group("Brownie", (0.56, TOP + 0.03, 0.12), [
                part("Cake", "roundedbox", (0, 0.015, 0), (0.14, 0.05, 0.12), c[4]),
                part("Fudge", "box", (0, 0.045, 0), (0.13, 0.012, 0.11), "#3e2723"),
            ]), False),
            5: (group("ApplePie", (0.44, TOP + 0.03, 0.32), [
                part("Crust", "cylinder", (0, 0.02, 0), (0.16, 0.05, 0.16), c[5]),
                part("Lattice", "cylinder", (0, 0.047, 0), (0.13, 0.006, 0.13), "#e0a04b"),
            ]), False),
        },
        "slots": [],
        "fields": {},
    }


def chiller(ings):
    c = {i["id"]: tint(i) for i in ings}
    return {
        "remove": ["IceCream1", "IceCream2", "IceCream3"],
        "extra": [group("SpawnPoint", (0.2, TOP, 0.4), [])],
        "tray": (0.2, 0.4),
        "touch": {k: "item" for k in range(1, 6)},
        "ingredients": {
            1: (cone("VanillaCone", c[1], (0.46, TOP + 0.07, -0.14)), False),
            5: (cone("MintChocChip", c[5], (0.61, TOP + 0.07, -0.14)), False),
            2: (group("StrawberrySundae", (0.44, TOP, 0.16), [
                part("Cup", "cylinder", (0, 0.04, 0), (0.13, 0.08, 0.13), "#ffffff"),
                part("Scoop", "sphere", (0, 0.09, 0), (0.12, 0.1, 0.12), c[2]),
                part("Cherry", "sphere", (0, 0.15, 0), (0.04, 0.04, 0.04), "#d32f2f"),
            ]), False),
            3: (glass("MangoSmoothie", c[3], (0.63, TOP, 0.16)), False),
            4: (glass("BerryShake", c[4], (0.53, TOP, 0.36), top="#f8bbd0"), False),
        },
        "slots": [],
        "fields": {},
    }


def pizza(ings):
    c = {i["id"]: tint(i) for i in ings}
    names = {3: "Mozzarella", 4: "Pepperoni", 5: "Mushrooms", 6: "BellPepper", 7: "Olives",
             8: "Pineapple", 9: "Ham"}
    ingredients = {
        1: (group("DoughBalls", (-0.5, TOP, 0.36), [
            part("Board", "box", (0, 0.01, 0), (0.3, 0.02, 0.18), "#c89f6a"),
            part("Ball1", "sphere", (-0.07, 0.055, 0), (0.11, 0.08, 0.11), c.get(1, "#f3d9a4")),
            part("Ball2", "sphere", (0.07, 0.055, 0), (0.11, 0.08, 0.11), c.get(1, "#f3d9a4")),
        ]), False),
        2: (group("SaucePot", (-0.15, TOP, 0.37), [
            part("Pot", "cylinder", (0, 0.05, 0), (0.14, 0.1, 0.14), "#c3cad3"),
            part("Sauce", "cylinder", (0, 0.095, 0), (0.12, 0.02, 0.12), c.get(2, "#d84315")),
            part("Ladle", "cylinder", (0.04, 0.14, 0), (0.015, 0.16, 0.015), "#8d6e63",
                 rot=(0, 0, -25)),
        ]), False),
    }
    for k, n in names.items():
        ingredients[k] = (bowl(n, c.get(k, "#d0c4b4")), True)
    return {
        "remove": ["Pizza", "BowlMushroom", "Mushrooms", "BowlPepper", "Peppers"],
        "extra": [group("SpawnPoint", (0.38, TOP + 0.035, 0.02), [])],
        "ingredients": ingredients,
        "touch": {1: ([("PlaceBaseIngredient", None)], box((0.32, 0.14, 0.2), (0, 0.06, 0))),
                  2: ([("ApplyPizzaSouse", None)], box((0.2, 0.22, 0.2), (0, 0.1, 0)))},
        "slots": [(0.26, -0.36), (0.44, -0.36), (0.62, -0.36)],
        "fields": {},
    }


BUILDERS = {"Don": donut, "Wap": wrap, "Cof": coffee, "Bak": bakery, "Chl": chiller, "Piz": pizza}

def longest_combo(table):
    return max(len(v["ingCombo"]) for v in table["myVarData"])


# --- tutorials --------------------------------------------------------------------------------
# Each counter's guided tutorials: (id, name, steps); a step is (object, tap on the overlay,
# message, where the message shows). An object is an ingredient id, a named part of the counter
# ("Funnel", "DressingSpot"...), "slots", "dish", "stove" or "counter" (the whole worktop), or a
# tuple of them framed together. A step that waits for an action lists the one action the game
# reports for that tutorial at that step, and frames what that action needs: the rest of the
# counter stays dark and out of reach until the step is done.
GLAZES = (2, 3, 4)
COFFEE_BUTTONS = (2, 11, 3)
CUP_SPOTS = ("AmericanoSpot", "LatteSpot")
TUTORIALS = {
    "Don": [
        (1, "First donut", [
            ((1, "dish"), True, "Welcome to your donut counter! Tap to start.", "TopText"),
            (1, False, "Tap the ring donuts to put one on the plate.", "TopText")]),
        (3, "Glazing", [
            (GLAZES + ("dish",), True, "This donut needs glaze. Tap to go on.", "TopText"),
            (1, False, "First a donut: tap the tray.", "TopText"),
            (GLAZES + ("Funnel", "dish"), False,
             "Pick the glaze, then hold the funnel until it is covered.", "TopText")]),
        (9, "Toppings", [
            (("slots", "dish"), True, "Sprinkles today! Tap to go on.", "TopText"),
            (1, False, "Tap the tray for a donut.", "TopText"),
            ((4, 2, 3, "Funnel", "dish"), False, "Pick the glaze and hold the funnel.",
             "TopText"),
            (("slots", 7, "dish"), False, "Drag the topping over every spot on the donut.",
             "TopText")]),
    ],
    "Wap": [
        (5, "First wrap", [
            (1, False, "Tap the tortillas to warm one on the stove.", "TopText"),
            ("stove", False, "It is warming up. Wait a moment.", "TopText"),
            ("stove", False, "Warm! Tap the stove to take it.", "TopText")]),
        (10, "Serve a wrap", [
            ("dish", False, "The wrap is done. Tap it to pack it.", "TopText")]),
    ],
    "Cof": [
        (2, "First coffee", [
            (1, False, "Tap a cup to put it under the machine.", "TopText"),
            (COFFEE_BUTTONS + CUP_SPOTS, False, "Hold the coffee button until the cup is full.",
             "TopText")]),
        (7, "Cream and syrup", [
            (1, False, "Tap a cup to start.", "TopText"),
            ((11, 2, 3) + CUP_SPOTS, False, "Hold the coffee button until the cup is full.",
             "TopText"),
            ((4, "DressingSpot"), False, "Drag the cream onto the coffee.", "TopText"),
            ((5, 6, 7, "DressingSpot"), False, "Tap the syrup bottle and let it pour.",
             "TopText")]),
    ],
    "Bak": [(4, "Bakery", [
        ((1, 2, 3, 4, 5), False, "Tap the treat the customer ordered.", "TopText")])],
    "Chl": [(6, "Chiller", [
        ((1, 5, 2, 3, 4), False, "Tap the cold treat the customer ordered.", "TopText")])],
    "Piz": [
        (8, "First pizza", [
            (1, False, "Tap the dough to lay the base.", "TopText"),
            (2, False, "Tap the sauce to spread it.", "TopText")]),
        (11, "Serve a pizza", [
            ("dish", False, "The pizza is ready. Tap it to box it.", "TopText")]),
    ],
}
TUT_OBJECT_IDS = {"counter": 0, "stove": 100, "dish": 101, "slots": 102}
OVERLAY = "/World/TutOverlay"
# The overlay stands across the station camera's view this far in front of it (metres along its
# axis): nearer than anything on a worktop, so it dims all the camera sees, and the back wall
# too, but the cut-out.
OVERLAY_DEPTH = 1.0
# The hands float just in front of it, so the dimming never covers them; about a fifth of the
# screen's width there.
HAND_DEPTH = 0.92
HAND_SCALE = 0.85
# Room left around an object inside its cut-out, as a share of the cut-out and in metres at
# the overlay.
CUT_MARGIN = (0.12, 0.012)
# How the dark is laid on: two sheets, each too light to cast a shadow on the counter below
# (the renderer lets only meshes of alpha 0.5 and more cast), together nearly three quarters
# dark.
DARK = "#0c0c14"
DARK_ALPHA = 0.47
# Between the two sheets, along the camera's axis.
SHEET_GAP = 0.01


# --- rotations, as the engine reads Euler degrees (glm's quaternion from Euler angles) -------
def quat(euler_deg):
    cx, cy, cz = (math.cos(math.radians(a) / 2) for a in euler_deg)
    sx, sy, sz = (math.sin(math.radians(a) / 2) for a in euler_deg)
    return (cx * cy * cz + sx * sy * sz, sx * cy * cz - cx * sy * sz,
            cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz)


def rotate(q, v):
    w, x, y, z = q
    # v' = v + 2w (u x v) + 2 u x (u x v), u the vector part
    ux = (y * v[2] - z * v[1], z * v[0] - x * v[2], x * v[1] - y * v[0])
    uux = (y * ux[2] - z * ux[1], z * ux[0] - x * ux[2], x * ux[1] - y * ux[0])
    return tuple(v[i] + 2 * w * ux[i] + 2 * uux[i] for i in range(3))


def unrotate(q, v):
    return rotate((q[0], -q[1], -q[2], -q[3]), v)


def station_pose(station):
    for c in load_json("templates/CameraStations.json")["children"]:
        if c["name"] == station:
            return c["position"], c.get("rotation", [0, 0, 0])
    raise KeyError("no camera station " + station)


class StationView:
    """A counter's station camera: projects counter-local boxes onto a plane across its view."""

    def __init__(self, station, counter_pos, counter_rot_y):
        self.pos, self.euler = station_pose(station)
        # The overlay's and the hands' Euler angles are built from the camera's pitch and yaw.
        assert abs(self.euler[2]) < 1e-6, "a counter station camera does not roll"
        self.q = quat(self.euler)
        self.counter_pos, self.counter_rot_y = counter_pos, counter_rot_y

    def cam_local(self, p):
        w = counter_to_world(self.counter_pos, self.counter_rot_y, p, digits=None)
        return unrotate(self.q, [w[i] - self.pos[i] for i in range(3)])

    def world_of_cam(self, c):
        r = rotate(self.q, c)
        return [round(self.pos[i] + r[i], 4) for i in range(3)]

    def rect_at(self, box, depth):
        """The camera-local rectangle (x0, x1, y0, y1) that box covers on the plane at depth."""
        xs, ys = [], []
        (x0, x1), (y0, y1), (z0, z1) = box
        for p in ((x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)):
            c = self.cam_local(p)
            assert c[2] > depth + 0.2, "an object reaches the overlay"
            xs.append(c[0] * depth / c[2])
            ys.append(c[1] * depth / c[2])
        return min(xs), max(xs), min(ys), max(ys)

    def overlay_rotation(self):
        # Half a right angle less pitch than the camera turns the overlay's local y (the normal
        # of its x-z plane) onto the camera's axis; its z then runs up the screen.
        return [round(self.euler[0] - 90, 4), round(self.euler[1], 4), 0]

    def hands_rotation(self):
        # The hands' holder is a child of the counter and looks where the camera looks.
        return [round(self.euler[0], 4), round(self.euler[1] - self.counter_rot_y, 4), 0]

    def hands_position(self):
        p = [self.pos[i] - self.counter_pos[i] for i in range(3)]
        a = math.radians(self.counter_rot_y)
        # counter_to_world inverted: undo the turn about y
        return [round(p[0] * math.cos(a) - p[2] * math.sin(a), 4), round(p[1], 4),
                round(p[0] * math.sin(a) + p[2] * math.cos(a), 4)]


def counter_to_world(counter_pos, counter_rot_y, p, digits=4):
    a = math.radians(counter_rot_y)
    x, y, z = p
    out = [counter_pos[0] + x * math.cos(a) + z * math.sin(a), counter_pos[1] + y,
           counter_pos[2] - x * math.sin(a) + z * math.cos(a)]
    return [round(v, digits) for v in out] if digits is not None else out


def hand(name, tip, toward):
    """The pointing hand, in the camera's frame (x to the screen's left, y up, z away): the
    fingertip at `tip`, the finger along `toward` (a screen direction: x right, y up), the hand
    behind it. Every part has a dark rim behind it, so it reads on the dark frame and on a white
    plate alike."""
    # Built pointing up the screen (+y) from the palm below, then turned about the view axis;
    # the screen's right is the camera's -x.
    turn = round(math.degrees(math.atan2(toward[0], toward[1])), 2)
    skin, rim, cuff = "#ffe3c8", "#3a2a20", "#4fa3e0"
    shapes = [  # name, shape, (x, y) in the upright hand, scale, turn of the part
        ("Finger", "capsule", (0.0, -0.026), (0.02, 0.052, 0.02), 0, skin),
        ("Fist", "sphere", (-0.008, -0.078), (0.062, 0.058, 0.04), 0, skin),
        ("Thumb", "capsule", (0.028, -0.066), (0.017, 0.038, 0.017), -35, skin),
        ("Cuff", "cylinder", (-0.008, -0.118), (0.05, 0.024, 0.04), 0, cuff),
    ]
    parts = []
    for pname, shape, (x, y), scale, spin, color in shapes:
        parts.append(part(pname + "Rim", shape, (-x, y, 0.005),
                          [round(scale[0] + 0.01, 4), round(scale[1] + 0.01, 4), scale[2]],
                          rim, rot=(0, 0, spin)))
        parts.append(part(pname, shape, (-x, y, 0), scale, color, rot=(0, 0, spin)))
    ring = part("Ring", "torus", (0, 0, 0.004), (0.04, 0.04, 0.04), "#ffffff", rot=(90, 0, 0))
    return group(name, tip, [ring, group("Look", (0, 0, 0), parts)], active=False,
                 rot=(0, 0, turn), scale=HAND_SCALE,
                 components=[{"type": "Animator", "controller": "anim/TutHand.controller.json"}])


def hand_controller():
    """The hand taps: it dips towards the object and back, and the ring at the tip pulses."""
    out = [0, -0.016, 0]
    return {"defaultState": "Tap", "states": [{"name": "Tap", "loop": True, "clip": {
        "length": 0.9, "tracks": [
            {"path": "Look", "property": "position", "interpolation": "ease",
             "keys": [{"t": 0, "v": out}, {"t": 0.35, "v": [0, 0, 0]}, {"t": 0.9, "v": out}]},
            {"path": "Ring", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0.015, 0.015, 0.015]}, {"t": 0.35, "v": [0.025, 0.025, 0.025]},
                      {"t": 0.9, "v": [0.06, 0.06, 0.06]}]}]}}]}


def tutorial_manager(name, code, look, regions, station):
    """The counter's TutorialManager: its tutorials and the objects their steps point at.
    regions maps an object key to its counter-local box ((x0, x1), (y0, y1), (z0, z1)); a step
    may name a tuple of keys, whose boxes are framed together. Each object's cut-out sits on
    the overlay where the station camera sees the object through it, and its hand points at
    it from just in front. Returns the manager and the node holding the hands."""
    tuts = TUTORIALS.get(code, [])
    used = []
    for _, _, steps in tuts:
        for obj, *_ in steps:
            if obj not in used:
                used.append(obj)
    rot_y = look.get("rotation", [0, 0, 0])[1]
    view = StationView(station, look["position"], rot_y)
    ids = {}
    objects, hands = [], []
    for obj in used:
        keys = obj if isinstance(obj, tuple) else (obj,)
        oid = ids[obj] = (TUT_OBJECT_IDS.get(obj, obj) if not isinstance(obj, tuple)
                          else 200 + sum(1 for k in ids if isinstance(k, tuple)))
        rects = [view.rect_at(regions[k], OVERLAY_DEPTH) for k in keys]
        x0, x1 = min(r[0] for r in rects), max(r[1] for r in rects)
        y0, y1 = min(r[2] for r in rects), max(r[3] for r in rects)
        w, h = x1 - x0, y1 - y0
        w += 2 * (w * CUT_MARGIN[0] + CUT_MARGIN[1])
        h += 2 * (h * CUT_MARGIN[0] + CUT_MARGIN[1])
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        # The hand points at the middle of the first object named, from the side of the
        # screen's middle, so it stays on the screen.
        first = view.rect_at(regions[keys[0]], HAND_DEPTH)
        mid = ((first[0] + first[1]) / 2, (first[2] + first[3]) / 2)
        toward = (1 if -mid[0] > 0.04 else -1, -1 if mid[1] < -0.2 else 1)
        toward = (toward[0] / math.sqrt(2), toward[1] / math.sqrt(2))
        # The fingertip short of the middle, on the hand's side, so the hand hides little of
        # what it points at (the screen's right is the camera's -x).
        reach = 0.3 * min(first[1] - first[0], first[3] - first[2])
        tip = (mid[0] + toward[0] * reach, mid[1] - toward[1] * reach)
        tip = (round(tip[0], 4), round(tip[1], 4), HAND_DEPTH)
        # Objects pointed at from the same spot share one hand.
        hand_node = next((h for h in hands if h["position"] == list(tip)), None)
        if hand_node is None:
            hand_node = hand("TutHand%d" % oid, tip, toward)
            hands.append(hand_node)
        label = "+".join(str(k) for k in keys)
        objects.append({
            "name": label, "ing_id": oid, "handImg": "TutHands/" + hand_node["name"],
            "bL_Position": view.world_of_cam((cx, cy, OVERLAY_DEPTH)),
            "bL_LocalScale": [round(w, 4), 1, round(h, 4)],
            "bL_Rotaion": view.overlay_rotation()})
    tm = {"type": "TutorialManager", "dmc": counter_path(name), "blackLayer": OVERLAY,
          "myTutObjects": objects,
          "machineTutList": [{"tutName": tname, "myTutId": tid, "allTutDetails": [
              {"phase": "Step%d" % (i + 1), "tutObjId": ids[o],
               "clickOnBL": click, "MyTxt": msg, "myTxtPos": pos}
              for i, (o, click, msg, pos) in enumerate(steps)]} for tid, tname, steps in tuts]}
    holder = group("TutHands", view.hands_position(), hands, rot=view.hands_rotation())
    return tm, holder


def tutorial_overlay():
    """The dimming overlay the tutorials place across a counter station's view: a dark frame
    around a cut-out of one unit in its local x-z plane, scaled to the object's cut-out. Flat
    sheets without colliders of their own; the one box takes a tap anywhere, the cut-out
    included, on the steps that ask for one."""
    far = 40.0
    edge = 0.5 + far / 2
    dark = DARK + "%02x" % round(DARK_ALPHA * 255)

    def sheet(name, y, grow):
        return group(name, (0, y, 0), [
            part("Left", "plane", (-edge, 0, 0), (far, 1, 1 + 2 * far), dark),
            part("Right", "plane", (edge, 0, 0), (far, 1, 1 + 2 * far), dark),
            part("Back", "plane", (0, 0, -edge), (1, 1, far), dark),
            part("Front", "plane", (0, 0, edge), (1, 1, far), dark)],
            scale=[round(1 + grow, 4), 1, round(1 + grow, 4)])

    # The second sheet a little further from the camera, grown so its hole is seen exactly
    # over the first one's.
    return {"name": "TutOverlay", "active": False, "position": [0, 0, 0], "children": [
        sheet("Near", 0, 0), sheet("Far", -SHEET_GAP, SHEET_GAP / OVERLAY_DEPTH)],
        "components": [{"type": "BoxCollider", "size": [1 + 2 * far, 0.01, 1 + 2 * far]},
                       {"type": "InteractionHandler", "actionOnMouseDown": [
                           {"target": "/GameManager", "component": "GameManager",
                            "method": "BlackLayerClicked"}]}]}


# Footprints (x, z) and heights of what steps point at that has no touch box of its own.
TUT_FOOTPRINT = {"Plate": (0.32, 0.32, 0.06), "SpawnPoint": (0.36, 0.36, 0.12),
                 "LatteSpot": (0.16, 0.16, 0.2), "AmericanoSpot": (0.16, 0.16, 0.2),
                 "DressingSpot": (0.2, 0.2, 0.2), "ServeTray": (0.32, 0.28, 0.1)}


def node_box(n):
    """The counter-local box ((x0, x1), (y0, y1), (z0, z1)) of a counter's child: its touch
    box if it has one, else its footprint."""
    p = n["position"]
    for c in n.get("components", []):
        if c.get("type") == "BoxCollider":
            size, centre = c["size"], c.get("center", [0, 0, 0])
            return tuple((p[i] + centre[i] - size[i] / 2, p[i] + centre[i] + size[i] / 2)
                         for i in range(3))
    w, d, h = TUT_FOOTPRINT.get(n["name"], (0.2, 0.2, 0.15))
    return ((p[0] - w / 2, p[0] + w / 2), (p[1], p[1] + h), (p[2] - d / 2, p[2] + d / 2))


def union(boxes):
    return tuple((min(b[i][0] for b in boxes), max(b[i][1] for b in boxes)) for i in range(3))


def tut_regions(layout, children, ingredient_nodes, table):
    """What the tutorials' steps may point at on one counter, as counter-local boxes: each
    ingredient by id, each named part of the counter by name, "slots" (where the slot items
    wait), "dish" (where the portion is made), "stove" and "counter" (the worktop and all
    that takes a touch on it)."""
    regions = {}
    for n in layout["extra"] + children:
        if "position" in n and n.get("name") not in ("Ingredients", "Slots", "DragArea"):
            regions[n["name"]] = node_box(n)
    touchable = []
    for ing, obj in zip(table["myIng"], ingredient_nodes):
        if ing["id"] in layout.get("bottles", set()) or not any(
                c.get("type") == "SlotIngConfig" for c in obj.get("components", [])):
            regions[ing["id"]] = node_box(obj)
            touchable.append(regions[ing["id"]])
    slots = [(x, z) for x, z in layout["slots"]]
    if slots:
        regions["slots"] = ((min(x for x, _ in slots) - 0.09, max(x for x, _ in slots) + 0.09),
                            (TOP, TOP + 0.16),
                            (min(z for _, z in slots) - 0.09, max(z for _, z in slots) + 0.09))
        touchable.append(regions["slots"])
    regions["dish"] = regions.get("Plate", regions.get("SpawnPoint"))
    if "StoveTap" in regions:
        # The wrap is made where it was warmed, on the stove.
        regions["stove"] = regions["dish"] = regions["StoveTap"]
    touchable += [regions[k] for k in ("Funnel", "StoveTap") if k in regions]
    regions["counter"] = union([((-0.73, 0.73), (TOP, TOP + 0.05), (-0.48, 0.48))] + touchable)
    return regions


def counter_node(look, code):
    """One working counter: the look-dev body plus its ingredients and its DishMachineConfig."""
    table = dish_table(code)
    layout = BUILDERS[code](table["myIng"])
    name = look["name"]
    body = [c for c in look["children"] if c["name"] not in layout["remove"]]
    ingredient_nodes, infos = [], []
    for ing in table["myIng"]:
        obj, is_slot = layout["ingredients"][ing["id"]]
        obj = dict(obj)
        obj["name"] = "Ing%d_%s" % (ing["id"], obj["name"])
        path = "Ingredients/" + obj["name"]
        if ing["id"] in layout.get("bottles", set()):
            # The bottle's parts move under "Look" so its trip is relative to where it stands.
            obj["children"] = [group("Look", (0, 0, 0), obj.get("children", []))]
            rest = obj["position"]
            to = POUR_AT[name]
            BOTTLE_ANIMATIONS[bottle_controller_file(name, ing["id"])] = (
                [to[k] - rest[k] for k in range(3)])
            obj["components"] = [{"type": "BottleHandler", "machineName": name,
                                  "ingId": ing["id"]},
                                 box((0.1, 0.3, 0.1), (0, 0.14, 0)),
                                 {"type": "Animator", "keepStateOnDisable": True,
                                  "controller": bottle_controller_file(name, ing["id"])},
                                 touch(name, down=[("TapOnBottle", path)])]
        t = layout.get("touch", {}).get(ing["id"])
        if t == "coffee":
            obj["components"] = [box((0.13, 0.13, 0.08), (0, 0, 0.01)), touch(
                name, down=[("CoffeeBtn", ing["id"])],
                push=[("FillGlass", "Streams/Stream%d" % ing["id"])], up=[("CoffeeBtnUp", None)])]
        elif t == "item":
            obj["components"] = [box((0.2, 0.26, 0.2), (0, 0.04, 0)),
                                 touch(name, down=[("IngSelectAsVar", ing["id"])])]
        elif t:
            events, collider = t
            obj["components"] = list(obj.get("components", [])) + [
                collider, touch(name, down=events)]
        if is_slot:
            obj = assembly_content.slot_item(name, ing["id"], obj)
        ingredient_nodes.append(obj)
        infos.append({"id": ing["id"], "isSlotItem": is_slot,
                      "myIngObj": "Ingredients/" + obj["name"]})
    slots = [group("Slot%d" % (i + 1), (x, TOP, z), []) for i, (x, z) in enumerate(layout["slots"])]
    rows = longest_combo(table)
    children = body + layout["extra"] + [
        group("Ingredients", (0, 0, 0), ingredient_nodes),
        group("Slots", (0, 0, 0), slots),
        {"name": "DragArea", "tag": "DragArea", "position": [0, TOP + 0.005, 0],
         "components": [{"type": "BoxCollider", "size": [1.46, 0.01, 0.96]}]},
    ]
    if layout.get("funnel_controller"):
        for i, c in enumerate(children):
            if c["name"] == "Funnel":
                c = children[i] = json.loads(json.dumps(c))
                # A little left of the look-dev, so its grab box leaves the slot items to the
                # finger; the box is the cone alone.
                c["position"] = [0.0, c["position"][1], c["position"][2]]
                c["components"] = c.get("components", []) + [
                    {"type": "Animator", "controller": "anim/DonutFunnel.controller.json"},
                    box((0.22, 0.3, 0.22), (0, 0.62, 0)),
                    touch(name, push=[("ApplyTopping", None)], up=[("DonutToppingFLow", False)])]
                # The glaze runs from the cone's tip onto the plate while the funnel is held.
                c["children"] = c["children"] + [
                    part("Stream", "cylinder", (0.06, 0.26, 0.17), (0.025, 0.52, 0.025),
                         "#f57fb0", rot=(-41.8, 0, 13.2), active=False)]
    if layout.get("tray"):
        x, z = layout["tray"]
        # The serving tray lights up and lifts the picked item: the counter's first animator.
        children.insert(0, group("ServeTray", (x, TOP, z), [
            part("Board", "cylinder", (0, 0.004, 0), (0.3, 0.008, 0.26), "#ffffff"),
            part("Glow", "torus", (0, 0.01, 0), (0.32, 0.02, 0.32), "#ffd54f", active=False)],
            components=[{"type": "Animator", "controller": "anim/ServeTray.controller.json"}]))
    fields = {"spawnPoint": "SpawnPoint"}
    fields.update(layout["fields"])
    config = {
        "type": "DishMachineConfig", "myName": name,
        "dishVarPrefab": assembly_content.dish_template(code),
        "previewCanvas": "/UI/Kitchen/%sPreview" % name,
        "ingPreBars": ["/UI/Kitchen/%sPreview/Panel/Row%d" % (name, i + 1) for i in range(rows)],
        "myIngredients": infos,
        "slots": ["Slots/" + s["name"] for s in slots],
    }
    config.update(fields)
    station = next(st for n_, _, st in COUNTERS if n_ == name)
    tm, hands = tutorial_manager(name, code, look, tut_regions(layout, children, ingredient_nodes,
                                                               table), station)
    children.append(hands)
    n = {"name": name, "position": look["position"], "rotation": look.get("rotation", [0, 0, 0]),
         "components": [config, tm], "children": children}
    return with_layer(n)


def counters():
    look = load_json("templates/Counters.json")
    by_name = {c["name"]: c for c in look["children"]}
    return with_layer({"name": "DishMachinesHolder",
                       "children": [counter_node(by_name[n], code) for n, code, _ in COUNTERS]})


def home_cuts():
    """Leaving a level from a counter cuts to the home view: no straight flight from under the
    kitchen's ceiling to the street clears the roof."""
    return [{"from": station, "to": "Play", "time": 0} for _, _, station in COUNTERS]


def handler():
    return {"name": "DishMachinesHandler", "components": [{
        "type": "DishMachinesHandler",
        "dishMachines": ["/World/DishMachinesHolder/" + n for n, _, _ in COUNTERS]}]}


# --- preview panels -------------------------------------------------------------------------
def preview_panels(rt, stretch, image, text, node, colors):
    """One panel per counter under the UI canvas, top of the screen right of the back button:
    a title and a row per ingredient of the dish's longest combo (picture, name, tick)."""
    row_h, gap, head = 104, 10, 84
    panels = []
    for name, code, station in COUNTERS:
        rows = longest_combo(dish_table(code))
        height = head + rows * (row_h + gap) + 16
        row_nodes = []
        for i in range(rows):
            y = -(head + i * (row_h + gap))
            row_nodes.append(node(
                "Row%d" % (i + 1),
                rt((0.5, 1), pivot=(0.5, 1), size=(780, row_h), pos=(0, y)),
                image(colors["row"], radius=30, raycast=False),
                {"type": "IngPreviewBar", "ingSprite": "Picture", "ingName": "Name",
                 "completionImg": "Tick"},
                children=[
                    node("PictureBack", rt((0, 0.5), pivot=(0, 0.5), size=(88, 88), pos=(10, 0)),
                         image(colors["backing"], icon="circle", raycast=False)),
                    node("Picture", rt((0, 0.5), pivot=(0, 0.5), size=(72, 72), pos=(18, 0)),
                         image(colors["white"], icon="circle", raycast=False)),
                    node("Step", rt((0, 0.5), pivot=(0, 0.5), size=(60, 80), pos=(108, 0)),
                         text(str(i + 1) + ".", 44, colors["soft"], "MiddleLeft", bold=True)),
                    node("Name", rt((0, 0.5), pivot=(0, 0.5), size=(520, 90), pos=(160, 0)),
                         text("", 48, colors["text"], "MiddleLeft", bold=True)),
                    node("Tick", rt((1, 0.5), pivot=(1, 0.5), size=(80, 80), pos=(-14, 0)),
                         image(colors["green"], icon="check", raycast=False), active=False),
                ]))
        # No backing card: rows past a short combo are hidden and must leave nothing behind.
        panel = node("Panel", rt((1, 1), pivot=(1, 1), size=(780, height), pos=(-40, -40)),
                     children=[
            node("Title", rt((0, 1), pivot=(0, 1), size=(230, 64), pos=(0, -8)),
                 image(colors["soft"], radius=32, raycast=False), children=[
                node("Label", stretch(), text("Recipe", 40, colors["white"], bold=True))]),
        ] + row_nodes)
        panels.append(node("%sPreview" % name, stretch(), {"type": "CanvasGroup"},
                           {"type": "StationPanel", "station": station}, active=False,
                           children=[panel]))
    return node("Kitchen", stretch(), children=panels)


# --- donut counter animations ----------------------------------------------------------------
def plate_controller():
    def bounce(name, s):
        return {"name": name, "clip": {"length": 0.3, "tracks": [
            {"path": "", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": 1}, {"t": 0.15, "v": s}, {"t": 0.3, "v": 1}]}]}}
    return {"defaultState": "Idle",
            "states": [{"name": "Idle"}, bounce("DonutPop", 1.08), bounce("MovePlateToCenter", 1.04),
                       bounce("MovePlateBack", 0.96),
                       {"name": "RotatePlate", "loop": True, "clip": {"length": 1.0, "tracks": [
                           {"path": "", "property": "rotation", "interpolation": "linear",
                            "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.5, "v": [0, 180, 0]},
                                     {"t": 1.0, "v": [0, 360, 0]}]}]}}]}


def funnel_controller():
    table = {i["id"]: tint(i) for i in dish_table("Don")["myIng"]}

    def look(glaze, stream):
        return [{"path": "Glaze", "property": "color", "keys": [{"t": 0, "v": table[glaze]}]},
                {"path": "Stream", "property": "color", "keys": [{"t": 0, "v": table[glaze]}]},
                {"path": "Stream", "property": "active", "keys": [{"t": 0, "v": stream}]}]

    def turn(glaze, yaw):
        return {"name": "RotateTo%d" % glaze, "clip": {"length": 0.4, "tracks": [
            {"path": "Rim", "property": "rotation", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.4, "v": [0, yaw, 0]}]}] + look(glaze, 0)}}

    def pour(glaze, yaw):
        return {"name": "Pour%d" % glaze, "loop": True, "clip": {"length": 0.3, "tracks": [
            {"path": "Rim", "property": "rotation", "keys": [{"t": 0, "v": [0, yaw, 0]}]},
            {"path": "Stream", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0.025, 0.52, 0.025]}, {"t": 0.15, "v": [0.03, 0.52, 0.03]},
                      {"t": 0.3, "v": [0.025, 0.52, 0.025]}]}] + look(glaze, 1)}}

    def hold(glaze, yaw):
        return {"name": "Hold%d" % glaze, "clip": {"length": 0.1, "tracks": [
            {"path": "Rim", "property": "rotation", "keys": [{"t": 0, "v": [0, yaw, 0]}]}]
            + look(glaze, 0)}}

    yaws = {2: -120, 3: 120, 4: 240}
    states = [{"name": "Idle", "clip": {"length": 0.1, "tracks": [
        {"path": "Stream", "property": "active", "keys": [{"t": 0, "v": 0}]}]}}]
    transitions = []
    for g, yaw in yaws.items():
        states += [turn(g, yaw), pour(g, yaw), hold(g, yaw)]
        on = [{"param": "flowon", "equals": True}]
        off = [{"param": "flowon", "equals": False}]
        transitions += [{"from": "RotateTo%d" % g, "to": "Pour%d" % g, "conditions": on},
                        {"from": "Hold%d" % g, "to": "Pour%d" % g, "conditions": on},
                        {"from": "Pour%d" % g, "to": "Hold%d" % g, "conditions": off}]
    transitions.append({"from": "Any", "to": "Idle", "conditions": [{"trigger": "resetFunal"}]})
    return {"parameters": [{"name": "flowon", "type": "bool", "default": False},
                           {"name": "resetFunal", "type": "trigger"}],
            "defaultState": "Idle", "states": states, "transitions": transitions}


def tray_controller():
    return {"parameters": [{"name": "OpenTray", "type": "bool", "default": False}],
            "defaultState": "Closed",
            "states": [
                {"name": "Closed", "clip": {"length": 0.2, "tracks": [
                    {"path": "Glow", "property": "active", "keys": [{"t": 0, "v": 0}]},
                    {"path": "Board", "property": "position", "interpolation": "ease",
                     "keys": [{"t": 0, "v": [0, 0.004, 0]}]}]}},
                {"name": "Open", "clip": {"length": 0.3, "tracks": [
                    {"path": "Glow", "property": "active", "keys": [{"t": 0, "v": 1}]},
                    {"path": "Glow", "property": "scale", "interpolation": "ease",
                     "keys": [{"t": 0, "v": [0.26, 0.02, 0.26]}, {"t": 0.3, "v": [0.34, 0.02, 0.34]}]}]}}],
            "transitions": [
                {"from": "Closed", "to": "Open", "conditions": [{"param": "OpenTray", "equals": True}]},
                {"from": "Open", "to": "Closed", "conditions": [{"param": "OpenTray", "equals": False}]}]}


def look_controller(param, pos, closer):
    """A counter station's camera leans in while the picked item is served (bool param)."""
    near = [round(pos[0], 4), round(pos[1] - closer, 4), round(pos[2], 4)]
    return {"parameters": [{"name": param, "type": "bool", "default": False}],
            "defaultState": "Far",
            "states": [
                {"name": "Far", "clip": {"length": 0.4, "tracks": [
                    {"path": "", "property": "position", "interpolation": "ease",
                     "keys": [{"t": 0, "v": near}, {"t": 0.4, "v": list(pos)}]}]}},
                {"name": "Near", "clip": {"length": 0.4, "tracks": [
                    {"path": "", "property": "position", "interpolation": "ease",
                     "keys": [{"t": 0, "v": list(pos)}, {"t": 0.4, "v": near}]}]}}],
            "transitions": [
                {"from": "Far", "to": "Near", "conditions": [{"param": param, "equals": True}]},
                {"from": "Near", "to": "Far", "conditions": [{"param": param, "equals": False}]}]}


# The stations whose camera leans in, with the bool that does it.
STATION_LOOKS = {"Bakery": "BakLook", "Chiller": "ChilLook"}


def station_look(station, pos):
    """The Animator a station's virtual camera carries, if it leans in; None otherwise."""
    if station not in STATION_LOOKS:
        return None
    rel = "anim/Look%s.controller.json" % station
    ANIMATIONS[rel] = lambda: look_controller(STATION_LOOKS[station], pos, 0.35)
    return {"type": "Animator", "controller": rel}


BOTTLE_ANIMATIONS = {}


ANIMATIONS = {"anim/DonutPlate.controller.json": plate_controller,
              "anim/TutHand.controller.json": hand_controller,
              "anim/DonutFunnel.controller.json": funnel_controller,
              "anim/ServeTray.controller.json": tray_controller}


def animations():
    """Every controller this file writes, once counters() has been built."""
    out = dict(ANIMATIONS)
    for rel, offset in BOTTLE_ANIMATIONS.items():
        out[rel] = (lambda o: lambda: bottle_controller(o))(offset)
    return out
