"""What the player builds a portion from: the dish templates of the six counters, the pieces a
slot item hands out, the syrup bottle with its drops, and their animations.

Run it to rewrite content/templates/assembly/, content/anim/Assembly*.controller.json and
content/timelines/{DonutSyrup,CreamSwirl}.timeline.json. kitchen_scene.py imports it for two
things: the dish template of a counter (dish_template) and the touch parts of a slot item
(slot_item).

Every ingredient differs from every other of its counter in shape as well as colour: colour
alone is never the cue. Local coordinates: a dish sits at its counter's spawn point, y up.
Layers: what is seen is on the counters' layer; drop volumes and the pieces' own grab shapes
are on "Ignore Raycast" so the downward rays find the dish, the topping spots and the work
surface underneath instead.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
LAYER = "DishMachinesHolder"
IGNORE = "Ignore Raycast"
OUT = "templates/assembly"


def load_dish(name):
    with open(os.path.join(ROOT, "dishes", name + ".json")) as f:
        return {i["id"]: i for i in json.load(f)["myIng"]}


def colour(ings, i, fallback="#d0c4b4"):
    pic = ings.get(i, {}).get("ingRender", "")
    return pic.split(":", 1)[1] if ":" in pic else fallback


def part(name, shape, pos, scale, color, rot=None, active=True):
    n = {"name": name, "position": list(pos),
         "scale": scale if isinstance(scale, (int, float)) else list(scale),
         "mesh": {"shape": shape, "color": color}}
    if rot:
        n["rotation"] = list(rot)
    if not active:
        n["active"] = False
    return n


def group(name, pos=(0, 0, 0), children=(), active=True, **keys):
    n = {"name": name, "position": list(pos), "children": list(children)}
    if not active:
        n["active"] = False
    n.update(keys)
    return n


def layered(n, layer=LAYER):
    if "layer" not in n:
        n["layer"] = layer
    for c in n.get("children", []):
        layered(c, layer)
    return n


def ring_of(name, shape, count, radius, y, scale, color, active=False, tilt=0):
    """Small parts laid round a ring, shown one by one by the layered toppings."""
    import math
    kids = []
    for k in range(count):
        a = 2 * math.pi * k / count
        kids.append(part("%s%d" % (name, k), shape,
                         (round(radius * math.cos(a), 4), y, round(radius * math.sin(a), 4)),
                         scale, color, rot=(tilt, round(-math.degrees(a), 1), 0) if tilt else None,
                         active=active))
    return kids


# --- the parts every dish has ------------------------------------------------------------------
def dish_root(name, footprint, height, ing_slots, extra_children, components=(), tap=None,
              volume=None):
    """A dish: its look-down collider (tagged as drag area), the tap box that serves it, the drop
    volume, the holder of dropped pieces and three layer points."""
    tap = tap or {}
    tap_box = {"name": "TapBox", "position": [0, height * 0.6, 0], "components": [
        {"type": "BoxCollider", "size": [footprint * 1.1, height * 1.2, footprint * 1.1]},
        {"type": "Animator", **({"controller": tap["controller"]} if "controller" in tap else {})},
        {"type": "InteractionHandler",
         "actionOnMouseDown": [{"target": "..", "method": "CheckMyCompletion"}]}],
        "children": tap.get("children", [])}
    vol = volume or (footprint * 0.8, 0.22)
    below = vol[2] if len(vol) > 2 else 0.0  # how far the volume reaches under the dish
    drop_volume = {"name": "DropVolume", "layer": IGNORE, "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [vol[0], vol[1] + below, vol[0]],
         "center": [0, (vol[1] - below) / 2, 0]},
        {"type": "TrigerEnterDetector", "dvc": ".."}]}
    config = {"type": "DishVariantConfig", "layerCount": 3,
              "layerPosition": ["Layers/L0", "Layers/L1", "Layers/L2"],
              "ingrediantsPrefabs": ing_slots, "myAnimator": "TapBox",
              "wrapIngHolder": "Holder"}
    config.update(next((c for c in components if c["type"] == "DishVariantConfig"), {}))
    others = [c for c in components if c["type"] != "DishVariantConfig"]
    root = {"name": name, "tag": "DragArea", "components": [
        {"type": "BoxCollider", "size": [footprint, 0.04, footprint], "center": [0, 0.02, 0]},
        config] + others,
        "children": extra_children + [
            tap_box, drop_volume, group("Holder"),
            group("Layers", children=[group("L0", (0, 0.02, 0)), group("L1", (0, 0.03, 0)),
                                      group("L2", (0, 0.04, 0))]),
            group("Spare", active=False)]}
    return layered(root)


def slots9(named):
    """ingrediantsPrefabs: nine entries, the named ones at their index, the rest the spare."""
    return [named.get(i, "Spare") for i in range(9)]


# --- the six dishes ------------------------------------------------------------------------------
def donut_dish():
    c = load_dish("donut")
    top = 0.075
    spots = []
    import math
    for k in range(5):
        a = 2 * math.pi * k / 5
        x, z = round(0.06 * math.cos(a), 4), round(0.06 * math.sin(a), 4)
        spots.append({"name": "Spot%d" % (k + 1), "tag": "DragArea", "position": [x, top + 0.01, z],
                      "components": [
                          {"type": "BoxCollider", "size": [0.05, 0.02, 0.05]},
                          {"type": "CheckPointTopping", "animationHolder": "Puff",
                           "cii": [{"ingId": 5, "ingObj": "Sprinkles"},
                                   {"ingId": 6, "ingObj": "Flakes"}]}],
                      "children": [
                          group("Sprinkles", active=False, children=[
                              part("Rod%d" % r, "capsule", (0.012 * (r - 1), 0.004, 0.008 * (r % 2)),
                                   (0.009, 0.03, 0.009), col, rot=(90, 40 * r, 0))
                              for r, col in enumerate([c[5][ "ingRender"].split(":")[1],
                                                       "#7ec8e3", "#ffd166"])]),
                          group("Flakes", active=False, children=[
                              part("Flake%d" % r, "box", (0.011 * (r - 1), 0.003, 0.007 * (r % 2)),
                                   (0.022, 0.004, 0.014), colour(c, 6), rot=(0, 35 * r, 0))
                              for r in range(3)]),
                          part("Puff", "sphere", (0, 0.01, 0), 0.02, "#ffffff", active=False)]})
    looks = [
        part("Dough", "torus", (0, 0.05, 0), 0.17, colour(c, 1)),
        # Three glazes, three shapes: a smooth ring, a flat disc with a hole look, a dome.
        part("StrawberryGlaze", "torus", (0, top, 0), (0.165, 0.05, 0.165), colour(c, 2),
             active=False),
        part("ChocolateGlaze", "cylinder", (0, top, 0), (0.15, 0.012, 0.15), colour(c, 3),
             active=False),
        part("VanillaGlaze", "sphere", (0, top, 0), (0.15, 0.025, 0.15), colour(c, 4),
             active=False),
        group("CaramelDrizzle", (0, top + 0.012, 0), active=False,
              children=ring_of("Line", "capsule", 6, 0.055, 0, (0.008, 0.05, 0.008), colour(c, 7),
                               tilt=90)),
        part("Drizzle", "cone", (0, top + 0.03, 0), (0.05, 0.06, 0.05), colour(c, 8),
             rot=(180, 0, 0), active=False),
        group("Spots", children=spots),
    ]
    return dish_root("DonutDish", 0.2, 0.1,
                     slots9({1: "StrawberryGlaze", 2: "ChocolateGlaze", 3: "VanillaGlaze",
                             6: "CaramelDrizzle"}),
                     looks,
                     components=[{"type": "DishVariantConfig", "slotIngDetector": "Spots",
                                  # A glaze takes about a second and a half of holding.
                                  "fillRate": 0.7},
                                 {"type": "Timeline",
                                  "asset": "timelines/DonutSyrup.timeline.json"}],
                     volume=(0.2, 0.2))


def wrap_dish():
    c = load_dish("wrap")
    looks = [part("Tortilla", "cylinder", (0, 0.006, 0), (0.34, 0.012, 0.34), colour(c, 1))]
    tap = {"controller": "anim/AssemblyWrap.controller.json",
           "children": [group("Box", (0, -0.06, 0), active=False, children=[
               part("Paper", "roundedbox", (0, 0.02, 0), (0.3, 0.09, 0.2), "#c8a27a"),
               part("Band", "box", (0, 0.067, 0), (0.31, 0.01, 0.05), "#e85d4a")])]}
    # The tortilla is baked up on the grill plate, above where carried fillings ride: the
    # volume reaches down to them.
    return dish_root("WrapDish", 0.34, 0.1, slots9({}), looks, tap=tap, volume=(0.3, 0.2, 0.16))


def coffee_dish():
    c = load_dish("coffee")
    cup_top = 0.16
    looks = [
        part("Cup", "cylinder", (0, 0.08, 0), (0.11, 0.16, 0.11), colour(c, 1)),
        part("Sleeve", "cylinder", (0, 0.07, 0), (0.115, 0.06, 0.115), "#c19a6b"),
        part("CoffeeLevel", "cylinder", (0, cup_top - 0.004, 0), (0.1, 0.006, 0.1), "#6d4c41",
             active=False),
        group("Cream", (0, cup_top, 0), active=False, children=[
            part("Dome", "sphere", (0, 0.012, 0), (0.1, 0.05, 0.1), colour(c, 4)),
            part("Swirl", "cone", (0, 0.045, 0), (0.05, 0.05, 0.05), colour(c, 4))]),
        part("Lid", "cylinder", (0, cup_top + 0.006, 0), (0.115, 0.012, 0.115), "#ffffff",
             active=False),
        # One topping look per syrup: zigzag lines, dots, little cones, tiny cubes, rings.
        group("CaramelTop", (0, cup_top + 0.05, 0), active=False,
              children=ring_of("Line", "capsule", 5, 0.025, 0, (0.006, 0.04, 0.006),
                               colour(c, 5), tilt=90)),
        group("VanillaTop", (0, cup_top + 0.05, 0), active=False,
              children=ring_of("Dot", "sphere", 5, 0.025, 0, 0.012, colour(c, 6))),
        group("HazelnutTop", (0, cup_top + 0.05, 0), active=False,
              children=ring_of("Nut", "cone", 5, 0.025, 0, 0.014, colour(c, 7))),
        group("CubesTop", (0, cup_top + 0.05, 0), active=False,
              children=ring_of("Cube", "box", 5, 0.025, 0, 0.01, "#5d4037")),
        group("RingsTop", (0, cup_top + 0.05, 0), active=False,
              children=ring_of("Ring", "torus", 5, 0.025, 0, 0.016, "#ffb74d")),
        group("FlakesTop", (0, cup_top + 0.05, 0), active=False,
              children=ring_of("Flake", "roundedbox", 5, 0.025, 0, (0.016, 0.004, 0.01),
                               "#ffe082")),
    ]
    return dish_root("CoffeeDish", 0.12, 0.18,
                     slots9({0: "CoffeeLevel", 1: "Cream", 2: "CaramelTop", 3: "VanillaTop",
                             4: "Lid", 5: "HazelnutTop", 6: "CubesTop", 7: "RingsTop",
                             8: "FlakesTop"}),
                     looks,
                     components=[{"type": "Timeline", "asset": "timelines/CreamSwirl.timeline.json"},
                                 # The cup drops off the stack onto the counter and reports.
                                 {"type": "Animator",
                                  "controller": "anim/AssemblyCupLand.controller.json"}],
                     volume=(0.12, 0.25))


def bakery_dish():
    c = load_dish("bakery")
    y = 0.065
    items = [
        group("Croissant", (0, y, 0), active=False, children=[
            part("Middle", "sphere", (0, 0, 0), (0.12, 0.07, 0.08), colour(c, 1)),
            part("HornL", "capsule", (-0.07, -0.01, 0.02), (0.045, 0.1, 0.045), colour(c, 1),
                 rot=(0, 0, 70)),
            part("HornR", "capsule", (0.07, -0.01, 0.02), (0.045, 0.1, 0.045), colour(c, 1),
                 rot=(0, 0, -70))]),
        group("Muffin", (0, y, 0), active=False, children=[
            part("Cup", "cylinder", (0, 0, 0), (0.08, 0.06, 0.08), "#b39ddb"),
            part("Top", "sphere", (0, 0.04, 0), (0.1, 0.07, 0.1), colour(c, 2))]),
        group("Swirl", (0, y, 0), active=False, children=[
            part("Roll", "torus", (0, 0, 0), (0.12, 0.16, 0.12), colour(c, 3)),
            part("Icing", "cylinder", (0, 0.01, 0), (0.05, 0.008, 0.05), "#fff3d6")]),
        group("Brownie", (0, y, 0), active=False, children=[
            part("Cake", "roundedbox", (0, 0, 0), (0.12, 0.04, 0.1), colour(c, 4)),
            part("Fudge", "box", (0, 0.025, 0), (0.11, 0.01, 0.09), "#3e2723")]),
        group("PieSlice", (0, y, 0), active=False, children=[
            part("Wedge", "cone", (0, 0, 0), (0.12, 0.04, 0.12), colour(c, 5), rot=(0, 0, 0)),
            part("Lattice", "box", (0, 0.02, 0), (0.08, 0.006, 0.02), "#e0a04b")]),
    ]
    # An open pastry box: low walls, so the item shows from the camera above.
    looks = [part("Box", "box", (0, 0.012, 0), (0.24, 0.024, 0.18), "#f7e1c1")] + items
    return dish_root("BakeryDish", 0.24, 0.1,
                     slots9({k: items[k]["name"] for k in range(5)}), looks)


def chiller_dish():
    c = load_dish("chiller")
    y = 0.02
    items = [
        group("VanillaCone", (0, y, 0), active=False, children=[
            part("Cone", "cone", (0, 0.06, 0), (0.07, 0.12, 0.07), "#d9a35f", rot=(180, 0, 0)),
            part("Scoop", "sphere", (0, 0.13, 0), (0.08, 0.07, 0.08), colour(c, 1))]),
        group("Sundae", (0, y, 0), active=False, children=[
            part("Cup", "cylinder", (0, 0.03, 0), (0.1, 0.06, 0.1), "#ffffff"),
            part("Scoop", "sphere", (0, 0.07, 0), (0.09, 0.07, 0.09), colour(c, 2)),
            part("Cherry", "sphere", (0, 0.115, 0), 0.03, "#d32f2f")]),
        group("Smoothie", (0, y, 0), active=False, children=[
            part("Glass", "cylinder", (0, 0.06, 0), (0.07, 0.12, 0.07), colour(c, 3)),
            part("Straw", "cylinder", (0.015, 0.14, 0), (0.01, 0.1, 0.01), "#e85d4a",
                 rot=(0, 0, 12))]),
        group("Shake", (0, y, 0), active=False, children=[
            part("Bottle", "capsule", (0, 0.07, 0), (0.07, 0.14, 0.07), colour(c, 4)),
            part("Cap", "roundedbox", (0, 0.15, 0), (0.04, 0.03, 0.04), "#f8bbd0")]),
        group("MintChip", (0, y, 0), active=False, children=[
            part("Cup", "roundedbox", (0, 0.025, 0), (0.1, 0.05, 0.1), "#455a64"),
            part("Scoop1", "sphere", (-0.02, 0.07, 0), (0.07, 0.06, 0.07), colour(c, 5)),
            part("Scoop2", "sphere", (0.025, 0.075, 0.01), (0.06, 0.05, 0.06), colour(c, 5)),
            part("Chip", "box", (0, 0.1, 0.02), 0.015, "#3e2723")]),
    ]
    looks = [part("Tray", "box", (0, 0.01, 0), (0.24, 0.02, 0.18), "#90caf9")] + items
    return dish_root("ChillerDish", 0.24, 0.16,
                     slots9({k: items[k]["name"] for k in range(5)}), looks)


def pizza_dish():
    c = load_dish("pizza")
    looks = [part("Dough", "cylinder", (0, 0.01, 0), (0.34, 0.02, 0.34), colour(c, 1))]
    tap = {"controller": "anim/AssemblyPizza.controller.json",
           "children": [
               part("Sauce", "cylinder", (0, -0.022, 0), (0.3, 0.006, 0.3), colour(c, 2),
                    active=False),
               group("Box", (0, -0.06, 0), active=False, children=[
                   part("Carton", "box", (0, 0.02, 0), (0.38, 0.04, 0.38), "#c8a27a"),
                   part("Logo", "cylinder", (0, 0.041, 0), (0.12, 0.003, 0.12), "#e85d4a")])]}
    return dish_root("PizzaDish", 0.34, 0.08, slots9({}), looks, tap=tap, volume=(0.3, 0.2))


DISHES = {"Don": donut_dish, "Wap": wrap_dish, "Cof": coffee_dish, "Bak": bakery_dish,
          "Chl": chiller_dish, "Piz": pizza_dish}
DISH_FILE = {"Don": "DonutDish", "Wap": "WrapDish", "Cof": "CoffeeDish", "Bak": "BakeryDish",
             "Chl": "ChillerDish", "Piz": "PizzaDish"}


def dish_template(code):
    return "%s/dishes/%s.json" % (OUT, DISH_FILE[code])


# --- pieces ----------------------------------------------------------------------------------
# What a slot hands out, per counter and ingredient id: a small heap of one shape.
def heap(shape, color, scale, count=3, spread=0.025):
    return [part("Bit%d" % k, shape, (spread * (k - 1), 0.01 * (k % 2), 0.012 * ((k + 1) % 2)),
                 scale, color, rot=(0, 50 * k, 0)) for k in range(count)]


def falling(bits):
    """Wrap and pizza bits fall onto the dish when dropped, then stay there: each its own
    body (still while held) and a box to land with."""
    for b in bits:
        b["components"] = [{"type": "BoxCollider"},
                           {"type": "Rigidbody", "useGravity": False, "mass": 0.02}]
    return bits


def piece_shapes():
    w, p, d = load_dish("wrap"), load_dish("pizza"), load_dish("donut")
    return {
        ("DonutCounter", 5): heap("capsule", colour(d, 5), (0.013, 0.04, 0.013), 4),
        ("DonutCounter", 6): heap("box", colour(d, 6), (0.028, 0.006, 0.02), 4),
        ("WrapCounter", 2): falling(heap("capsule", colour(w, 2), (0.02, 0.06, 0.02))),
        ("WrapCounter", 3): falling(heap("plane", colour(w, 3), (0.06, 0.004, 0.045))),
        ("WrapCounter", 4): falling(heap("cylinder", colour(w, 4), (0.04, 0.008, 0.04))),
        ("WrapCounter", 5): falling(heap("box", colour(w, 5), 0.022)),
        ("WrapCounter", 6): falling(heap("sphere", colour(w, 6), 0.028)),
        ("WrapCounter", 7): falling(heap("roundedbox", colour(w, 7), (0.04, 0.015, 0.025))),
        ("WrapCounter", 8): falling(heap("torus", colour(w, 8), (0.035, 0.03, 0.035))),
        ("WrapCounter", 9): falling(heap("cone", colour(w, 9), (0.03, 0.03, 0.03))),
        ("PizzaCounter", 3): falling(heap("sphere", colour(p, 3), (0.045, 0.012, 0.045), 4)),
        ("PizzaCounter", 4): falling(heap("cylinder", colour(p, 4), (0.04, 0.006, 0.04), 4)),
        ("PizzaCounter", 5): falling(heap("cone", colour(p, 5), (0.03, 0.02, 0.03), 4)),
        ("PizzaCounter", 6): falling(heap("torus", colour(p, 6), (0.04, 0.03, 0.04), 3)),
        ("PizzaCounter", 7): falling(heap("capsule", colour(p, 7), (0.015, 0.02, 0.015), 4)),
        ("PizzaCounter", 8): falling(heap("box", colour(p, 8), 0.02, 4)),
        ("PizzaCounter", 9): falling(heap("roundedbox", colour(p, 9), (0.04, 0.006, 0.03), 3)),
    }


def marker():
    """Where the piece will land: a flat white ring on the surface under the finger."""
    return part("Marker", "torus", (0, 0, 0), (0.06, 0.01, 0.06), "#ffffff", active=False)


def piece_template(counter, ing_id, bits):
    return layered({
        "name": "Piece", "layer": IGNORE, "position": [0, 0.06, 0], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [0.07, 0.06, 0.07]},
            {"type": "Rigidbody", "useGravity": False, "mass": 0.05},
            {"type": "IngPrefabConfig", "machineName": counter, "ingId": ing_id,
             "liftableRb": ".", "liftableItem": "Lift", "dropingCircle": "Marker",
             "offsetCircle": [0, 0.003, 0], "liftAmount": 0.13}],
        # Lifted clear of a glazed donut on its plate, so it passes over the topping spots.
        "children": [layered(group("Lift", children=bits)), layered(marker())]})


def piece_file(counter, ing_id):
    return "%s/pieces/%s_%d.json" % (OUT, counter, ing_id)


def drop_templates():
    """The chocolate drop a syrup bottle pours, and the splash it leaves."""
    splash = layered(part("ChocoSplash", "cylinder", (0, 0, 0), (0.014, 0.002, 0.014), "#4e342e"))
    # No body: the physics world builds a body afresh each time a pooled drop wakes, and a
    # pour wakes one a frame. The splash left on the dish is what stays of a drop.
    drop = layered({"name": "ChocoDrop", "active": False, "scale": 0.01,
                    "mesh": {"shape": "sphere", "color": "#4e342e"}, "components": [
                        {"type": "MoveObjTo", "speed": 0.6,
                         "myLeftOver": "%s/pieces/ChocoSplash.json" % OUT}]})
    return {"%s/pieces/ChocoSplash.json" % OUT: splash, "%s/pieces/ChocoDrop.json" % OUT: drop}


def bottle_piece(counter, ing_id, visual_children):
    """A bottle slot item's moving part: the bottle itself with its spout and drop pool."""
    # Stands a hair above the worktop: the drag looks for the work surface straight below it.
    return layered({
        "name": "Bottle", "layer": IGNORE, "position": [0, 0.02, 0], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [0.08, 0.28, 0.08],
             "center": [0, 0.14, 0]},
            {"type": "Rigidbody", "useGravity": False, "mass": 0.2},
            {"type": "IngPrefabConfig", "machineName": counter, "ingId": ing_id,
             "liftableRb": ".", "liftableItem": "Lift", "dropingCircle": "Marker",
             "offsetCircle": [0, 0.003, 0], "pool": "../DropPool",
             "dropingObjPref": "%s/pieces/ChocoDrop.json" % OUT, "objDropPoint": "Lift/Spout",
             "poolLimit": 50}],
        "children": [
            layered(group("Look", children=visual_children)),
            layered({"name": "Lift", "components": [
                {"type": "Animator", "controller": "anim/SlotBottle.controller.json"}],
                "children": [group("Spout", (0, 0.27, 0))]}),
            layered(marker())]})


def touch_lists():
    return {"type": "InteractionHandler",
            "actionOnMouseDown": [{"method": "CopyChild"}],
            "actionOnPush": [{"method": "LiftItUp"}, {"method": "ItsDragging"},
                             {"method": "CheckDragState"}],
            "actionOnDrag": [{"method": "PlayUserDrag"}],
            "actionOnMouseUp": [{"method": "PutItDown"}]}


def slot_item(counter, ing_id, obj):
    """The touch parts of a slot item: its grab box, touch lists and SlotIngConfig, and the
    piece it hands out (a bottle: the bottle itself). obj is the item as the counter shows it."""
    obj = dict(obj)
    if (counter, ing_id) == ("DonutCounter", 8):
        obj["children"] = [layered(group("DropPool")),
                           bottle_piece(counter, ing_id, obj.get("children", []))]
        config = {"type": "SlotIngConfig", "isBottle": True, "ingHolder": "Bottle",
                  "dragSpeed": 30}
        size = [0.1, 0.3, 0.1]
    else:
        obj["children"] = list(obj.get("children", [])) + [
            {"name": "Piece", "template": piece_file(counter, ing_id)}]
        config = {"type": "SlotIngConfig", "ingHolder": "Piece", "dragSpeed": 30}
        size = [0.15, 0.14, 0.15]
    obj["components"] = list(obj.get("components", [])) + [
        {"type": "BoxCollider", "size": size, "center": [0, size[1] / 2, 0]},
        touch_lists(), config]
    return obj


# --- animations ------------------------------------------------------------------------------
def box_controller(extra_states):
    states = [{"name": "Idle"}] + extra_states + [
        {"name": "EnableBox", "clip": {"length": 0.4, "tracks": [
            {"path": "Box", "property": "active", "keys": [{"t": 0, "v": 1}]},
            {"path": "Box", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": 0.4}, {"t": 0.3, "v": 1.08}, {"t": 0.4, "v": 1}]}]}}]
    return {"defaultState": "Idle", "states": states}


ANIMATIONS = {
    "anim/AssemblyWrap.controller.json": box_controller([
        {"name": "MakeWrapBig", "clip": {"length": 0.5, "tracks": [
            {"path": "../Tortilla", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0.34, 0.012, 0.34]}, {"t": 0.5, "v": [0.4, 0.03, 0.4]}]}]}}]),
    "anim/AssemblyPizza.controller.json": box_controller([
        {"name": "ApplySos", "clip": {"length": 0.6, "tracks": [
            {"path": "Sauce", "property": "active", "keys": [{"t": 0, "v": 1}]},
            {"path": "Sauce", "property": "scale", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0.05, 0.006, 0.05]}, {"t": 0.6, "v": [0.3, 0.006, 0.3]}]}]}}]),
    "anim/AssemblyCupLand.controller.json": {"defaultState": "Land", "states": [
        {"name": "Land", "clip": {"length": 0.35, "tracks": [
            {"path": "", "property": "position", "interpolation": "ease",
             "keys": [{"t": 0, "v": [0, 0.12, 0]}, {"t": 0.35, "v": [0, 0, 0]}]}],
            "events": [{"t": 0.35, "method": "CoffeeCupReached"}]}}]},
    # The drizzle grows over 1.4 s and lingers; it only runs while the finger moves.
    "timelines/DonutSyrup.timeline.json": {"duration": 1.6, "tracks": [
        {"type": "activation", "path": "Drizzle", "intervals": [[0.0, 1.6]],
         "postPlayback": "active"},
        {"type": "property", "path": "Drizzle", "property": "scale", "interpolation": "linear",
         "keys": [{"t": 0, "v": [0.01, 0.06, 0.01]}, {"t": 1.4, "v": [0.16, 0.01, 0.16]}]}]},
    "timelines/CreamSwirl.timeline.json": {"duration": 1.3, "tracks": [
        {"type": "property", "path": "Cream", "property": "scale", "interpolation": "ease",
         "keys": [{"t": 0, "v": 0.2}, {"t": 1.0, "v": 1.1}, {"t": 1.3, "v": 1}]}]},
}


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    for code, build in DISHES.items():
        write(dish_template(code), build())
    for (counter, ing_id), bits in piece_shapes().items():
        write(piece_file(counter, ing_id), piece_template(counter, ing_id, bits))
    for rel, data in drop_templates().items():
        write(rel, data)
    for rel, data in ANIMATIONS.items():
        write(rel, data)


if __name__ == "__main__":
    main()
