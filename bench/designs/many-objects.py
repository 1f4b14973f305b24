#!/usr/bin/env python3
# Writes a stored design of many small objects into a home, as the projects tab lists it, for timing its open:
#   many-objects.py HOME COUNT [gif|still] [DISTINCT] [PROJECT_ID]
# COUNT objects laid over a 390 x 600 canvas, each naming one 48 x 48 picture of the project's data folder
# (DISTINCT different files, 1 by default): an 8-frame looping GIF, or a still PNG. Prints the project folder.
# Open it with open-newest.vui:
#   VANTOR_HOME=HOME vantor --headless --script bench/designs/open-newest.vui --screenshots DIR
import json, os, random, struct, sys, zlib

def lzw(indices, min_size):
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out, bits, nbits = bytearray(), 0, 0
    def emit(code, width):
        nonlocal bits, nbits
        bits |= code << nbits; nbits += width
        while nbits >= 8:
            out.append(bits & 255); bits >>= 8; nbits -= 8
    table = {(i,): i for i in range(clear)}
    nxt, width = eoi + 1, min_size + 1
    emit(clear, width)
    w = (indices[0],)
    for k in indices[1:]:
        wk = w + (k,)
        if wk in table:
            w = wk; continue
        emit(table[w], width)
        if nxt < 4096:
            table[wk] = nxt; nxt += 1
            if nxt > (1 << width) and width < 12: width += 1
        else:
            emit(clear, width); table = {(i,): i for i in range(clear)}; nxt, width = eoi + 1, min_size + 1
        w = (k,)
    emit(table[w], width); emit(eoi, width)
    if nbits: out.append(bits & 255)
    return bytes(out)

def gif(seed, side=48, frames=8):
    rnd = random.Random(seed)
    palette = [(255,255,255),(rnd.randrange(256),0,0),(0,rnd.randrange(256),0),(0,0,200)]
    data = bytearray(b'GIF89a' + struct.pack('<HHBBB', side, side, 0xF1, 0, 0))
    for c in palette: data += bytes(c)
    data += b'\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00'
    for f in range(frames):
        data += b'\x21\xF9\x04\x04' + struct.pack('<H', 10) + b'\x00\x00'
        px = []
        for y in range(side):
            for x in range(side):
                v = ((x + f * 6) // 8 + (y // 8)) % 3 + 1 if (x - side/2)**2 + (y - side/2)**2 < (side/2.2)**2 else 0
                if rnd.random() < 0.04: v = rnd.randrange(4)
                px.append(v)
        data += b'\x2C' + struct.pack('<HHHHB', 0, 0, side, side, 0) + b'\x02'
        body = lzw(px, 2)
        for i in range(0, len(body), 255):
            chunk = body[i:i+255]; data += bytes([len(chunk)]) + chunk
        data += b'\x00'
    data += b'\x3B'
    return bytes(data)

def png(w, h, seed=None):
    rnd = random.Random(seed)
    colour = bytes([255, 255, 255]) if seed is None else bytes([rnd.randrange(256), rnd.randrange(256), 200])
    raw = b''.join(b'\x00' + colour * w for _ in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')

home, count = sys.argv[1], int(sys.argv[2])
kind = sys.argv[3] if len(sys.argv) > 3 else "gif"
distinct = int(sys.argv[4]) if len(sys.argv) > 4 else 1
pid = sys.argv[5] if len(sys.argv) > 5 else "1700000000001"
if kind not in ("gif", "still"):
    sys.exit("kind is gif or still")
folder = os.path.join(home, "group", "projects", pid)
os.makedirs(os.path.join(folder, "data"), exist_ok=True)
for i in range(distinct):
    if kind == "gif":
        with open(os.path.join(folder, "data", f"g{i}.gif"), "wb") as f:
            f.write(gif(i))
    else:
        with open(os.path.join(folder, "data", f"s{i}.png"), "wb") as f:
            f.write(png(48, 48, i))
children = []
for i in range(count):
    record = {"id": f"object-{i}", "x": 30 + (i * 7) % 330, "y": 30 + (i * 13) % 540,
        "width": 40, "height": 40, "alpha": 1, "rotation": 0}
    if kind == "gif":
        record.update({"type": "GIF", "dataUrl": f"data/g{i % distinct}.gif"})
    else:
        record.update({"type": "Sprite", "dataUrl": f"data/s{i % distinct}.png"})
    children.append(record)
design = {"mode": "design", "renderer": {"width": 390, "height": 600},
    "stage": {"type": "Container", "knownObject": "Stage", "children": [
        {"type": "Container", "knownObject": "StickerContainer", "children": children}]}}
with open(os.path.join(folder, "project.lumetto"), "w") as f:
    json.dump(design, f)
with open(os.path.join(folder, "thumbnail.png"), "wb") as f:
    f.write(png(195, 300))
print(folder)
