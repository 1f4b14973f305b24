#!/usr/bin/env python3
"""Draws the 63 outlines of the shape cut-out (resources/cutout_shapes/"cutout shapes_N.svg"): black shapes on
a transparent 200 x 200 canvas; only their alpha matters, as they mask a photo."""
import math
import os
import sys

SIDE = 200
C = SIDE / 2


def polygon(points):
    return "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in points) + " Z"


def regular(n, r=92, rotation=-90):
    return polygon([(C + r * math.cos(math.radians(rotation + i * 360 / n)),
                     C + r * math.sin(math.radians(rotation + i * 360 / n))) for i in range(n)])


def star(n, inner, r=94):
    points = []
    for i in range(2 * n):
        radius = r if i % 2 == 0 else r * inner
        angle = math.radians(-90 + i * 180 / n)
        points.append((C + radius * math.cos(angle), C + radius * math.sin(angle)))
    return polygon(points)


def flower(petals, depth, r=90, steps=240):
    points = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        radius = r * (1 - depth + depth * abs(math.cos(petals * t / 2)))
        points.append((C + radius * math.cos(t), C + radius * math.sin(t)))
    return polygon(points)


def superellipse(exponent, rx=92, ry=92, steps=240):
    points = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        c, s = math.cos(t), math.sin(t)
        points.append((C + rx * math.copysign(abs(c) ** (2 / exponent), c),
                       C + ry * math.copysign(abs(s) ** (2 / exponent), s)))
    return polygon(points)


def heart(squash=1.0, steps=240):
    points = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((C + x * 5.6, C - 8 - y * 5.6 * squash))
    return polygon(points)


def rounded_rect(w, h, r):
    x, y = C - w / 2, C - h / 2
    return (f"M{x + r},{y} H{x + w - r} A{r},{r} 0 0 1 {x + w},{y + r} V{y + h - r} "
            f"A{r},{r} 0 0 1 {x + w - r},{y + h} H{x + r} A{r},{r} 0 0 1 {x},{y + h - r} V{y + r} "
            f"A{r},{r} 0 0 1 {x + r},{y} Z")


def ellipse(rx, ry):
    return f"M{C - rx},{C} A{rx},{ry} 0 1 0 {C + rx},{C} A{rx},{ry} 0 1 0 {C - rx},{C} Z"


def cross(arm):
    a, b = C - arm / 2, C + arm / 2
    return polygon([(a, 8), (b, 8), (b, a), (192, a), (192, b), (b, b), (b, 192), (a, 192), (a, b), (8, b),
                    (8, a), (a, a)])


def arrow(direction):
    points = [(8, 70), (110, 70), (110, 20), (192, 100), (110, 180), (110, 130), (8, 130)]
    angle = math.radians(direction)
    return polygon([(C + (x - C) * math.cos(angle) - (y - C) * math.sin(angle),
                     C + (x - C) * math.sin(angle) + (y - C) * math.cos(angle)) for x, y in points])


def bubble(tail_left):
    tail = "L60,150 L40,192 L95,150" if tail_left else "L140,150 L160,192 L105,150"
    return f"M30,20 H170 A22,22 0 0 1 192,42 V128 A22,22 0 0 1 170,150 {tail} H30 A22,22 0 0 1 8,128 V42 A22,22 0 0 1 30,20 Z"


def crescent():
    return "M130,12 A92,92 0 1 0 130,188 A72,72 0 1 1 130,12 Z"


def drop():
    return "M100,6 C100,6 168,88 168,128 A68,68 0 0 1 32,128 C32,88 100,6 100,6 Z"


def cloud():
    return ("M50,150 A36,36 0 0 1 44,80 A44,44 0 0 1 120,58 A40,40 0 0 1 176,96 A28,28 0 0 1 160,150 Z")


def leaf():
    return "M20,180 C20,80 80,20 180,20 C180,120 120,180 20,180 Z"


def shield():
    return "M100,8 L184,36 C184,120 150,170 100,192 C50,170 16,120 16,36 Z"


def shapes():
    yield ellipse(92, 92)
    yield rounded_rect(184, 184, 0)
    for n in range(3, 13):
        yield regular(n)
    for n in (4, 5, 6, 7, 8, 10, 12, 16):
        yield star(n, 0.45)
    for n in (5, 6, 8, 12, 24):
        yield star(n, 0.72)
    yield heart()
    yield heart(0.85)
    for r in (16, 32, 48):
        yield rounded_rect(184, 184, r)
    yield rounded_rect(184, 120, 20)
    yield rounded_rect(120, 184, 20)
    yield ellipse(92, 62)
    yield ellipse(62, 92)
    for petals, depth in ((4, 0.35), (5, 0.4), (6, 0.3), (8, 0.25), (3, 0.5), (10, 0.2)):
        yield flower(petals, depth)
    for exponent in (3, 4, 6):
        yield superellipse(exponent)
    yield cross(60)
    yield cross(90)
    for direction in (0, 90, 180, 270):
        yield arrow(direction)
    yield bubble(True)
    yield bubble(False)
    yield crescent()
    yield drop()
    yield cloud()
    yield leaf()
    yield shield()
    yield regular(4, 92, 0)
    yield regular(3, 92, 90)
    yield regular(6, 92, 0)
    yield star(4, 0.2)
    yield star(6, 0.58)
    yield polygon([(8, 40), (192, 40), (150, 160), (50, 160)])
    yield polygon([(50, 40), (150, 40), (192, 160), (8, 160)])


def main(folder):
    os.makedirs(folder, exist_ok=True)
    drawn = list(shapes())
    assert len(drawn) == 63, len(drawn)
    for number, path in enumerate(drawn, start=1):
        with open(os.path.join(folder, f"cutout shapes_{number}.svg"), "w") as out:
            out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIDE}" height="{SIDE}" '
                      f'viewBox="0 0 {SIDE} {SIDE}"><path fill="#000" d="{path}"/></svg>\n')


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/cutout_shapes")
