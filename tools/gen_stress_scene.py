#!/usr/bin/env python3
"""Writes content/scenes/Stress.json: 500 meshes and 100 UI elements, for frame-time checks.

  ./build/release/carhop --scene scenes/Stress.json --stats --frames 600
"""
import json
import os

SHAPES = ["box", "roundedbox", "cylinder", "cone", "sphere", "torus", "capsule"]
COLOURS = ["#e76f51", "#f4a261", "#e9c46a", "#2a9d8f", "#8ab17d", "#f7b7a3", "#9d8189"]

nodes = [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 14, -26], "rotation": [28, 0, 0],
          "components": [{"type": "Camera", "fieldOfView": 55}]},
         {"name": "Ground", "position": [0, -0.05, 0], "scale": [60, 0.1, 60],
          "mesh": {"shape": "box", "color": "#8fc76b"}}]
meshes = []
for i in range(499):
    x, z = i % 25, i // 25
    meshes.append({"name": f"M{i}", "position": [(x - 12) * 1.6, 0.5, (z - 10) * 1.6],
                   "rotation": [0, (i * 37) % 360, 0], "scale": 0.9,
                   "mesh": {"shape": SHAPES[i % len(SHAPES)], "color": COLOURS[i % len(COLOURS)]}})
nodes.append({"name": "Meshes", "children": meshes})

ui = []
for i in range(50):
    x, y = i % 5, i // 5
    ui.append({"name": f"Tile{i}", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "sizeDelta": [190, 150], "anchoredPosition": [40 + x * 205, -60 - y * 165]},
        {"type": "Image", "color": "#fff6e8e0", "cornerRadius": 24, "icon": ""}],
        "children": [{"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Text", "text": f"Item {i + 1}", "fontSize": 36, "color": "#4a3426",
             "bold": True}]}]})
nodes.append({"name": "UI", "components": [{"type": "Canvas"}, {
    "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
    "children": ui})

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "scenes", "Stress.json")
with open(path, "w") as f:
    json.dump({"name": "Stress", "nodes": nodes}, f, indent=1)
    f.write("\n")
