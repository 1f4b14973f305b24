#!/usr/bin/env python3
# Writes a stored design holding one text object of long text into a home, as the projects tab lists it, for
# timing its open:
#   long-text.py HOME KIND COUNT [PROJECT_ID]
# KIND: word (COUNT letters and no space), words (COUNT characters of short words) or marks (one letter with
# COUNT combining acute accents). Prints the project folder. Open it with open-newest.vui:
#   VANTOR_HOME=HOME vantor --headless --script bench/designs/open-newest.vui --screenshots DIR
import json, os, struct, sys, zlib

def png(w, h):
    raw = b''.join(b'\x00' + b'\xff\xff\xff' * w for _ in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')

home, kind, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
pid = sys.argv[4] if len(sys.argv) > 4 else "1700000000002"
letters = "abcdefghijklmnopqrstuvwxyz"
if kind == "word":
    text = "".join(letters[i % 26] for i in range(count))
elif kind == "words":
    text = "".join(" " if i % 6 == 5 else letters[i % 26] for i in range(count))
elif kind == "marks":
    text = "a" + "\u0301" * count
else:
    sys.exit("kind is word, words or marks")
folder = os.path.join(home, "group", "projects", pid)
os.makedirs(os.path.join(folder, "data"), exist_ok=True)
record = {"id": "long-text", "type": "Text", "x": 195, "y": 300, "width": 300, "height": 200,
    "anchor": {"x": 0.5, "y": 0.5}, "rotation": 0, "alpha": 1, "text": text, "fontSize": 40,
    "style": {"_align": "center", "_letterSpacing": 0, "_fontFamily": "Arial", "_fontSize": 40,
        "_fill": "#000000", "_stroke": "#ffffff", "_strokeThickness": 2, "_fontStyle": "normal", "_fontWeight": "normal"}}
design = {"mode": "design", "renderer": {"width": 390, "height": 600},
    "stage": {"type": "Container", "knownObject": "Stage", "children": [
        {"type": "Container", "knownObject": "StickerContainer", "children": [record]}]}}
with open(os.path.join(folder, "project.lumetto"), "w") as f:
    json.dump(design, f)
with open(os.path.join(folder, "thumbnail.png"), "wb") as f:
    f.write(png(195, 300))
print(folder)
