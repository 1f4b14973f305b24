"""The collage layouts that scripts/make-collage-content draws after the first, older ones. A layout is
(width, height, cells) in document units; a cell is ("rect", x, y, w, h), ("poly", [(x, y), ...]),
("circle", cx, cy, r) or ("ellipse", cx, cy, rx, ry). Cells never overlap, so every one takes a photo."""
import math


def rows(width, height, spec):
    """Rows from the top, each (weight, [column weights])."""
    cells, y, total = [], 0.0, sum(weight for weight, _ in spec)
    for weight, columns in spec:
        h = height * weight / total
        x, across = 0.0, sum(columns)
        for column in columns:
            w = width * column / across
            cells.append(("rect", x, y, w, h))
            x += w
        y += h
    return (width, height, cells)


def cols(width, height, spec):
    """Columns from the left, each (weight, [row weights]): rows() turned on its side."""
    _, _, cells = rows(height, width, spec)
    return (width, height, [("rect", x, y, w, h) for _, y, x, h, w in cells])


def even(n):
    return [1] * n


def rects(width, height, boxes):
    return (width, height, [("rect", *box) for box in boxes])


def polys(width, height, shapes):
    return (width, height, [("poly", shape) for shape in shapes])


def regular(cx, cy, r, sides, turn=0.0):
    return [(cx + r * math.cos(turn + 2 * math.pi * k / sides), cy + r * math.sin(turn + 2 * math.pi * k / sides))
            for k in range(sides)]


def star(cx, cy, outer, inner, points=5):
    pts = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + math.pi * k / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart(cx, cy, size):
    pts = []
    for k in range(48):
        t = 2 * math.pi * k / 48
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 34, cy - y * size / 34))
    return pts


def arch(x, y, w, h):
    """A window with a round top."""
    r = w / 2
    pts = [(x, y + h), (x, y + r)]
    for k in range(1, 16):
        a = math.pi + math.pi * k / 16
        pts.append((x + r + r * math.cos(a), y + r + r * math.sin(a)))
    pts += [(x + w, y + r), (x + w, y + h)]
    return pts


def tilted(cx, cy, w, h, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + dx * c - dy * s, cy + dx * s + dy * c)
            for dx, dy in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2))]


# Grid: rectangular splits of square, portrait, landscape and story pages, then four slanted ones.
GRID = [
    rows(300, 300, [(1, [1]), (1, [1])]),
    cols(300, 300, [(1, [1]), (1, [1]), (1, [1])]),
    rows(300, 300, [(1, [1]), (1, [1]), (1, [1])]),
    rows(300, 300, [(1, [1, 1]), (1, [1])]),
    cols(300, 300, [(1, [1]), (1, [1, 1])]),
    cols(300, 300, [(1, [1, 1]), (1, [1])]),
    rows(300, 300, [(1, even(3)), (1, even(3)), (1, even(3))]),
    rows(300, 300, [(1, [1, 1]), (1, [1, 1, 1])]),
    rows(300, 300, [(1, [1, 1, 1]), (1, [1, 1])]),
    cols(300, 300, [(2, [1]), (1, [1, 1])]),
    rows(300, 300, [(2, [1]), (1, even(3))]),
    rows(300, 300, [(1, [1]), (1, [1, 1]), (1, [1])]),
    rows(300, 300, [(1, even(3)), (2, [1]), (1, even(3))]),
    cols(300, 300, [(1, [1]), (1, [1]), (1, [1]), (1, [1])]),
    rows(300, 300, [(1, even(4)), (1, even(4)), (1, even(4)), (1, even(4))]),
    rows(300, 300, [(1, [1, 1]), (1, [1, 1]), (1, [1, 1])]),
    cols(300, 300, [(1, [1, 1]), (1, [1, 1]), (1, [1, 1])]),
    rects(300, 300, [(0, 0, 200, 200), (200, 0, 100, 100), (200, 100, 100, 100), (0, 200, 100, 100),
                     (100, 200, 100, 100), (200, 200, 100, 100)]),
    rows(300, 300, [(1, [1, 2]), (1, [2, 1])]),
    cols(300, 300, [(1, [1]), (1, even(3)), (1, [1])]),
    rows(300, 300, [(3, [1, 1]), (2, even(3))]),
    rows(300, 400, [(1, [1]), (1, [1])]),
    rows(300, 400, [(1, [1]), (1, [1]), (1, [1])]),
    rows(300, 400, [(1, [1, 1]), (1, [1, 1])]),
    rows(300, 400, [(1, [1, 1]), (2, [1])]),
    rows(300, 400, [(1, [1, 1]), (1, [1, 1]), (1, [1, 1])]),
    cols(400, 300, [(1, [1]), (1, [1])]),
    cols(400, 300, [(1, [1]), (1, [1]), (1, [1])]),
    rows(400, 300, [(1, [1, 1]), (1, [1, 1])]),
    rects(400, 300, [(0, 0, 200, 300), (200, 0, 100, 150), (300, 0, 100, 150), (200, 150, 100, 150),
                     (300, 150, 100, 150)]),
    rows(300, 533, [(1, [1]), (1, [1]), (1, [1])]),
    rows(300, 533, [(1, [1]), (1, [1]), (1, [1]), (1, [1])]),
    rows(300, 533, [(1, [1, 1]), (1, [1, 1]), (1, [1, 1])]),
    rows(300, 533, [(2, [1]), (1, [1, 1]), (1, [1, 1])]),
    polys(300, 300, [[(0, 0), (120, 0), (80, 300), (0, 300)], [(120, 0), (220, 0), (180, 300), (80, 300)],
                     [(220, 0), (300, 0), (300, 300), (180, 300)]]),
    polys(300, 300, [[(0, 0), (300, 0), (150, 150)], [(300, 0), (300, 300), (150, 150)],
                     [(300, 300), (0, 300), (150, 150)], [(0, 300), (0, 0), (150, 150)]]),
    polys(300, 300, [[(0, 0), (300, 0), (300, 120), (0, 180)], [(0, 180), (300, 120), (300, 300), (0, 300)]]),
    polys(300, 300, [[(0, 0), (170, 0), (130, 140), (0, 160)], [(170, 0), (300, 0), (300, 120), (130, 140)],
                     [(0, 160), (130, 140), (110, 300), (0, 300)], [(130, 140), (300, 120), (300, 300), (110, 300)]]),
]
GRID_SLANTED = list(range(len(GRID) - 3, len(GRID) + 1))  # 1-based positions within GRID

# Shapes on a background picture.
SHAPES = [
    (300, 300, [("poly", regular(150, 150, 46, 6, math.pi / 6))]
     + [("poly", regular(150 + 82 * math.cos(a), 150 + 82 * math.sin(a), 44, 6, math.pi / 6))
        for a in (math.pi / 2 * 0 + math.pi / 6 + math.pi / 3 * k for k in range(6))]),
    (300, 300, [("poly", star(150, 160, 140, 60))]),
    (300, 300, [("circle", 110, 110, 95), ("circle", 235, 215, 55), ("circle", 85, 250, 40)]),
    (300, 300, [("poly", [(75, 10), (140, 75), (75, 140), (10, 75)]), ("poly", [(225, 10), (290, 75), (225, 140), (160, 75)]),
                ("poly", [(75, 160), (140, 225), (75, 290), (10, 225)]), ("poly", [(225, 160), (290, 225), (225, 290), (160, 225)])]),
    (300, 300, [("circle", 150, 150, 70)]
     + [("circle", 150 + 115 * math.cos(math.pi / 3 * k), 150 + 115 * math.sin(math.pi / 3 * k), 32) for k in range(6)]),
    (300, 300, [("ellipse", 80, 150, 65, 120), ("ellipse", 220, 150, 65, 120)]),
    (300, 300, [("poly", [(10, 250), (100, 60), (190, 250)]), ("poly", [(110, 50), (290, 50), (200, 240)])]),
    (300, 300, [("poly", arch(15, 30, 80, 240)), ("poly", arch(110, 30, 80, 240)), ("poly", arch(205, 30, 80, 240))]),
    (300, 300, [("poly", heart(90, 105, 140)), ("poly", heart(210, 200, 140))]),
]

# Free-form: photos scattered like prints on a table.
FREE = [
    polys(300, 300, [tilted(95, 150, 150, 190, -8), tilted(215, 150, 130, 170, 7)]),
    polys(300, 300, [tilted(80, 90, 120, 110, -10), tilted(220, 100, 120, 120, 8), tilted(150, 225, 160, 110, -3)]),
    polys(300, 300, [tilted(78, 78, 115, 115, -6), tilted(222, 78, 115, 115, 5), tilted(78, 222, 115, 115, 4),
                     tilted(222, 222, 115, 115, -7)]),
    polys(300, 300, [tilted(150, 150, 150, 150, 45)] + [tilted(cx, cy, 70, 70, 45) for cx, cy in
                                                       ((45, 45), (255, 45), (45, 255), (255, 255))]),
    polys(300, 400, [tilted(150, 105, 220, 160, -4), tilted(90, 290, 130, 150, 6), tilted(225, 295, 110, 130, -8)]),
    polys(400, 300, [tilted(75, 150, 110, 170, -9), tilted(200, 140, 110, 170, 3), tilted(325, 150, 110, 170, 10)]),
    polys(300, 300, [tilted(70 + 80 * k, 80 + 70 * k, 95, 95, -12 + 8 * k) for k in range(3)]
          + [tilted(230, 60, 80, 80, 10), tilted(60, 240, 80, 80, -6)]),
    polys(300, 300, [[(0, 0), (200, 0), (100, 300), (0, 300)], [(200, 0), (300, 0), (300, 300), (100, 300)]]),
]

# Cover edition: wide banners.
COVER = [
    cols(400, 150, [(1, [1]), (1, [1])]),
    cols(400, 150, [(1, [1]), (1, [1]), (1, [1])]),
    cols(400, 150, [(1, [1]), (1, [1]), (1, [1]), (1, [1])]),
    cols(400, 150, [(2, [1]), (1, [1, 1])]),
    cols(400, 150, [(1, [1, 1]), (2, [1]), (1, [1, 1])]),
    cols(400, 150, [(1, [1]), (1, [1]), (1, [1]), (1, [1]), (1, [1])]),
    cols(400, 150, [(1, [1, 1]), (1, [1, 1]), (1, [1, 1]), (1, [1, 1])]),
    cols(400, 150, [(3, [1]), (1, [1]), (1, [1])]),
]

# Meme collages, in the order of the meme collage screen's segments.
MEME = {
    "panels": [
        rows(300, 400, [(1, [1]), (1, [1])]),
        rows(300, 450, [(1, [1]), (1, [1]), (1, [1])]),
        rows(300, 600, [(1, [1]), (1, [1]), (1, [1]), (1, [1])]),
        rows(300, 750, [(1, [1]), (1, [1]), (1, [1]), (1, [1]), (1, [1])]),
        rows(300, 400, [(2, [1]), (1, [1])]),
        rows(300, 400, [(1, [1]), (2, [1])]),
    ],
    "compare": [
        rows(400, 200, [(1, [1, 1])]),
        rows(400, 400, [(1, [1, 1]), (1, [1, 1])]),
        rows(400, 600, [(1, [1, 1]), (1, [1, 1]), (1, [1, 1])]),
        rows(400, 800, [(1, [1, 1]), (1, [1, 1]), (1, [1, 1]), (1, [1, 1])]),
        rows(400, 400, [(1, [1, 2]), (1, [1, 2])]),
        rows(400, 600, [(1, [1, 2]), (1, [1, 2]), (1, [1, 2])]),
        rows(400, 400, [(1, [2, 1]), (1, [2, 1])]),
    ],
    "reaction": [
        rows(300, 400, [(3, [1]), (1, [1, 1])]),
        rows(300, 400, [(3, [1]), (1, even(3))]),
        cols(400, 300, [(3, [1]), (1, [1, 1])]),
        cols(400, 300, [(3, [1]), (1, even(3))]),
        rows(300, 360, [(1, [1, 1]), (2, [1])]),
        rects(300, 300, [(0, 0, 300, 200), (0, 200, 100, 100), (100, 200, 200, 100)]),
    ],
}


def _number(value):
    text = f"{value:.1f}"
    return text[:-2] if text.endswith(".0") else text


def svg(width, height, cells):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">',
             '  <g id="cells">']
    for cell in cells:
        kind = cell[0]
        if kind == "rect":
            x, y, w, h = (_number(v) for v in cell[1:])
            parts.append(f'    <rect x="{x}" y="{y}" width="{w}" height="{h}"/>')
        elif kind == "poly":
            points = " ".join(f"{_number(x)},{_number(y)}" for x, y in cell[1])
            parts.append(f'    <polygon points="{points}"/>')
        elif kind == "circle":
            cx, cy, r = (_number(v) for v in cell[1:])
            parts.append(f'    <circle cx="{cx}" cy="{cy}" r="{r}"/>')
        elif kind == "ellipse":
            cx, cy, rx, ry = (_number(v) for v in cell[1:])
            parts.append(f'    <ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}"/>')
    parts += ["  </g>", "</svg>", ""]
    return "\n".join(parts)


def _segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def _inside(cell, x, y, inset):
    kind = cell[0]
    if kind == "rect":
        cx, cy, w, h = cell[1:]
        return cx + inset <= x <= cx + w - inset and cy + inset <= y <= cy + h - inset
    if kind == "circle":
        cx, cy, r = cell[1:]
        return math.hypot(x - cx, y - cy) <= r - inset
    if kind == "ellipse":
        cx, cy, rx, ry = cell[1:]
        return ((x - cx) / (rx - inset)) ** 2 + ((y - cy) / (ry - inset)) ** 2 <= 1
    points = cell[1]
    inside = False
    for i in range(len(points)):
        (ax, ay), (bx, by) = points[i], points[i - 1]
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            inside = not inside
    if not inside:
        return False
    return all(_segment_distance(x, y, *points[i], *points[i - 1]) >= inset for i in range(len(points)))


def thumbnail(png, path, width, height, cells, size=120):
    """Cells in the same light slate as the older thumbnails, with white gaps between them."""
    scale = size / max(width, height)
    inset = 4 * max(width, height) / 300

    def pixel(x, y):
        dx, dy = x / scale, y / scale
        for cell in cells:
            if _inside(cell, dx, dy, inset):
                return (196, 206, 222, 255)
        return (255, 255, 255, 255)
    png(path, round(width * scale), round(height * scale), pixel)


def overlay(png, path, width, height, seed, inside, scale=2):
    """The picture a shaped layout brings above its cells: a soft two-colour gradient with a scatter of light
    dots, different for every layout, see-through where the cells are (inside(x, y) in document units)."""
    hue = seed * 0.61803

    def colour(h, light):
        r = 0.5 + 0.5 * math.cos(2 * math.pi * h)
        g = 0.5 + 0.5 * math.cos(2 * math.pi * (h - 1 / 3))
        b = 0.5 + 0.5 * math.cos(2 * math.pi * (h - 2 / 3))
        return tuple(light + (1 - light) * 0.85 * c for c in (r, g, b))
    top, bottom = colour(hue, 0.35), colour(hue + 0.18, 0.15)
    spacing = 30

    def pixel(px, py):
        x, y = px / scale, py / scale
        if inside(x, y):
            return (0, 0, 0, 0)
        t = (x + 2 * y) / (width + 2 * height)
        c = [top[i] * (1 - t) + bottom[i] * t for i in range(3)]
        gx, gy = (x % spacing) - spacing / 2, ((y + (x // spacing) % 2 * spacing / 2) % spacing) - spacing / 2
        d = math.hypot(gx, gy)
        if d < 4:
            a = 0.35 * min(1, 4 - d)
            c = [v * (1 - a) + a for v in c]
        return tuple(int(255 * v) for v in c) + (255,)
    png(path, width * scale, height * scale, pixel)


def inside_cells(cells):
    return lambda x, y: any(_inside(cell, x, y, 0) for cell in cells)


def report():
    print(f"grid {6 + len(GRID)} (slanted {[6] + [6 + n for n in GRID_SLANTED]}), shapes {3 + len(SHAPES)}, "
          f"free {len(FREE)}, cover {2 + len(COVER)}, meme {', '.join(f'{k} {len(v)}' for k, v in MEME.items())}")
