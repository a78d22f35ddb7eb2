#!/usr/bin/env python3
"""Draws res/background.png, the picture tiled behind the main window's controls.

A pale blue-grey field with a spinning LED fan in it: rings of LEDs that light up behind four turning
blades, the blades' soft trails and a faint glow at the hub. Every pixel stays light enough that dark text
over it keeps a contrast of at least 7:1 (the window draws its captions and the status line in
black). The picture repeats without a seam: the field varies with the period of the picture and
the fan is drawn on the torus, faded out before it meets itself.

Standard library only: python3 res/make_background.py [OUT.png]
"""

import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 1024, 1009

# Where the hub sits: behind the main window's column of buttons on the right, at 96 dpi.
HUB_X, HUB_Y = 780.0, 300.0
FAN_RADIUS = 300.0  # full strength inside this radius
FADE_END = 470.0  # nothing of the fan beyond this; under half the picture, so the fan never wraps
BLADES = 4
SWEEP = 560.0  # pixels of radius per radian a blade lags behind its root
RING_STEP = 17.0  # distance between LED rings
DOT_STEP = 19.0  # distance between LEDs along a ring
DOT_RADIUS = 2.0

FIELD_LIGHT = (240, 244, 249)
FIELD_DARK = (214, 223, 235)
BLADE_TINT = (186, 203, 226)
LED_COLOURS = ((236, 120, 128), (104, 196, 150), (110, 158, 232))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def wrapped(delta, period):
    """The shortest signed distance on a circle of `period`: the picture repeats."""
    return (delta + period / 2.0) % period - period / 2.0


def pixel(x, y):
    # The field: lightest along the top and bottom edges, a little darker in between, left to right
    # a gentle wave; both periodic so tiles meet without an edge.
    vertical = 0.5 - 0.5 * math.cos(2.0 * math.pi * y / HEIGHT)
    horizontal = 0.5 - 0.5 * math.cos(2.0 * math.pi * x / WIDTH)
    colour = mix(FIELD_LIGHT, FIELD_DARK, 0.75 * vertical + 0.25 * horizontal)

    dx = wrapped(x - HUB_X, WIDTH)
    dy = wrapped(y - HUB_Y, HEIGHT)
    r = math.hypot(dx, dy)
    strength = 1.0 - smoothstep(FAN_RADIUS, FADE_END, r)
    if strength <= 0.0:
        return colour
    theta = math.atan2(dy, dx)

    # The hub's glow.
    colour = mix(colour, (250, 252, 255), 0.55 * math.exp(-((r / 150.0) ** 2)) * strength)

    # The blades, turning clockwise: at radius r a blade stands at angle k * 2pi / BLADES - r / SWEEP,
    # so its outer part lags behind. Where one stands: its body, soft-edged; behind it the light it
    # leaves in the eye, fading over a third of a radian.
    period = 2.0 * math.pi / BLADES
    behind = (theta + r / SWEEP) % period - period  # radians behind the next blade, negative
    ahead = behind + period  # radians past the last blade
    half_width = 9.0 + 0.02 * r
    body = 1.0 - smoothstep(half_width - 2.0, half_width + 2.0, min(-behind, ahead) * r)
    trail = math.exp(behind / 0.32)
    inner = smoothstep(26.0, 70.0, r)
    colour = mix(colour, (252, 253, 255), 0.7 * trail * inner * strength)
    colour = mix(colour, BLADE_TINT, 0.6 * body * inner * strength)

    # The LED rings: dots on concentric rings, lit in colour where a blade passes over them.
    ring = round(r / RING_STEP)
    if ring >= 2:
        ring_r = ring * RING_STEP
        count = max(1, round(2.0 * math.pi * ring_r / DOT_STEP))
        step = 2.0 * math.pi / count
        index = round(theta / step)
        along = ring_r * (theta - index * step)
        distance = math.hypot(r - ring_r, along)
        dot = math.exp(-((distance / DOT_RADIUS) ** 2))
        if dot > 0.004:
            led = LED_COLOURS[(index + ring) % len(LED_COLOURS)]
            lit = 0.07 + 0.7 * trail
            colour = mix(colour, led, dot * lit * strength)
    return colour


def relative_luminance(rgb):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def filtered(row, previous):
    """The row with the PNG filter that leaves the smallest sum of byte values (the usual heuristic)."""
    bpp = 3
    candidates = []
    sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(len(row)))
    up = bytes((row[i] - previous[i]) & 0xFF for i in range(len(row)))
    candidates.append((1, sub))
    candidates.append((2, up))
    candidates.append((0, row))

    def cost(data):
        return sum(b if b < 128 else 256 - b for b in data)

    kind, data = min(candidates, key=lambda c: cost(c[1]))
    return bytes([kind]) + data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "res/background.png"
    rows = []
    darkest = 1.0
    previous = bytes(WIDTH * 3)
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            rgb = tuple(int(round(min(max(c, 0.0), 255.0))) for c in pixel(x, y))
            row.extend(rgb)
            if x % 3 == 0:
                darkest = min(darkest, relative_luminance(rgb))
        row = bytes(row)
        rows.append(filtered(row, previous))
        previous = row
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    data = zlib.compress(b"".join(rows), 9)
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", header))
        f.write(png_chunk(b"IDAT", data))
        f.write(png_chunk(b"IEND", b""))
    contrast = (darkest + 0.05) / 0.05
    print(f"{out}: {WIDTH} x {HEIGHT}, black text contrast at least {contrast:.1f}:1")
    if contrast < 7.0:
        sys.exit("the picture is too dark for black text")


if __name__ == "__main__":
    main()
