#!/usr/bin/env python3
# Writes a stored photo edit whose applied effect has many cheap colour steps into a home, as the projects tab
# lists it, for timing its open and its peak memory:
#   effect-steps.py HOME COUNT [SIDE] [PROJECT_ID]
# The photo is a SIDE x SIDE PNG (2000 by default) in the project's data folder; the effect cycles brightness,
# contrast, saturation, hue and exposure steps of small values. Prints the project folder.
# Open it with open-newest.vui:
#   VANTOR_HOME=HOME vantor --headless --script bench/designs/open-newest.vui --screenshots DIR
import json, os, struct, sys, zlib

def png(side):
    rows = []
    for y in range(side):
        g = y * 255 // side
        row = bytearray(b'\x00')
        for x in range(side):
            row += bytes((x * 255 // side, g, 160))
        rows.append(bytes(row))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0))
        + chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b''))

def step(i):
    # Two members a step, as the app's own effects write them.
    return [{"filter": "brightness", "value": 0.01}, {"filter": "contrast", "value": 1.01},
        {"filter": "saturation", "value": 0.99}, {"filter": "hue", "value": 1},
        {"filter": "exposure", "value": -0.01}][i % 5]

home, count = sys.argv[1], int(sys.argv[2])
side = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
pid = sys.argv[4] if len(sys.argv) > 4 else "1700000000002"
folder = os.path.join(home, "group", "projects", pid)
os.makedirs(os.path.join(folder, "data"), exist_ok=True)
with open(os.path.join(folder, "data", "photo.png"), "wb") as f:
    f.write(png(side))
photo = {"type": "Sprite", "width": 390, "height": 390, "x": 195, "y": 195, "rotation": 0, "alpha": 1,
    "anchor": {"x": 0.5, "y": 0.5}, "dataUrl": "data/photo.png", "webUrl": "",
    "textureFrame": {"x": 0, "y": 0, "width": side, "height": side, "type": 1}}
design = {"version": "v1", "mode": "edit", "renderer": {"width": 390, "height": 390},
    "stage": {"type": "Container", "knownObject": "Stage", "children": [
        photo, {"type": "Container", "knownObject": "StickerContainer", "children": []}]},
    "imageSettings": {},
    "appliedEffect": {"Name": "Stacked", "Effect": [step(i) for i in range(count)], "zoom": 1}}
with open(os.path.join(folder, "project.lumetto"), "w") as f:
    json.dump(design, f, separators=(",", ":"))
with open(os.path.join(folder, "thumbnail.png"), "wb") as f:
    f.write(png(64))
print(folder)
