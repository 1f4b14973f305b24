#!/usr/bin/env python3
"""Draws the cut-out tool's preview clip (resources/cutout_preview.mp4): a green brush traces the
subject of a small scene, then the background gives way to a checkerboard. Frames are raw RGB piped to
ffmpeg; nothing is downloaded."""
import math
import subprocess
import sys

W, H, FPS = 320, 240, 15
TRACE, HOLD = 36, 24
CX, CY, R = 160, 118, 62


def scene(x, y):
    if (x - CX) ** 2 + (y - CY) ** 2 <= R * R:
        shade = 1.0 - 0.35 * ((x - CX + R) / (2 * R))
        return (int(250 * shade), int(150 * shade), int(40 * shade))
    if y > 180:
        return (70, 140, 60)
    t = y / 180
    return (int(120 + 80 * t), int(170 + 50 * t), 235)


def checker(x, y):
    return (235, 235, 235) if ((x // 12) + (y // 12)) % 2 == 0 else (200, 200, 200)


def frame(n):
    out = bytearray()
    painted = min(1.0, n / TRACE)
    cut = n >= TRACE
    for y in range(H):
        for x in range(W):
            inside = (x - CX) ** 2 + (y - CY) ** 2 <= R * R
            if cut and not inside:
                out += bytes(checker(x, y))
                continue
            r, g, b = scene(x, y)
            if not cut and inside:
                angle = (math.atan2(y - CY, x - CX) + math.pi) / (2 * math.pi)
                if angle <= painted:
                    r, g, b = (r * 6 + 52 * 4) // 10, (g * 6 + 199 * 4) // 10, (b * 6 + 89 * 4) // 10
            out += bytes((r, g, b))
    return bytes(out)


def main(path):
    encoder = subprocess.Popen(
        ["ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{W}x{H}",
         "-r", str(FPS), "-i", "-", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "28",
         "-movflags", "+faststart", path],
        stdin=subprocess.PIPE)
    for n in range(TRACE + HOLD):
        encoder.stdin.write(frame(n))
    encoder.stdin.close()
    sys.exit(encoder.wait())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/cutout_preview.mp4")
