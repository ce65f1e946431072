#!/usr/bin/env python3
"""Generates the demo game's pictures and its frame animation.

Writes, under demo/assets/graphics/:
  backgrounds/hall.png, backgrounds/garden.png   1024x768 location backgrounds
  sprites/key.png, sprites/lamp.png, sprites/door.png   items and scenery
  anim/candle.png   a strip of four 32x64 candle-flame frames
  anim/candle.xml   the frame animation over that strip (8 fps, looping)

Plain standard library; the output is the same on every run, so the
committed files only change when this script does.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "assets", "graphics")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255. Rows use the Sub filter."""
    raw = bytearray()
    for y in range(height):
        raw.append(1)
        previous = (0, 0, 0, 0)
        for x in range(width):
            p = tuple(max(0, min(255, int(c))) for c in pixel(x, y))
            raw.extend((p[i] - previous[i]) & 0xFF for i in range(4))
            previous = p

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def hall(x, y):
    # Warm wall over a darker floor, lit from the centre.
    light = 1.0 - min(1.0, math.hypot(x - 512, y - 300) / 900.0) * 0.6
    if y < 520:
        return (170 * light, 120 * light, 80 * light, 255)
    return (90 * light, 60 * light, 40 * light, 255)


def garden(x, y):
    if y < 400:
        return (120 + y // 8, 170 + y // 10, 235, 255)
    shade = 0.8 + 0.2 * math.sin(x / 37.0) * math.sin(y / 23.0)
    return (60 * shade, 140 * shade, 60 * shade, 255)


def disc(size, colour, border):
    r = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - r, y + 0.5 - r)
        if d > r - 0.5:
            return (0, 0, 0, 0)
        if d > r - 3.5:
            return border + (255,)
        return colour + (255,)

    return pixel


def key(x, y):
    # A bow ring and a shaft with two teeth, on 64x32.
    d = math.hypot(x - 12, y - 16)
    if 6 <= d <= 11:
        return (220, 180, 40, 255)
    if 22 <= x < 60 and 13 <= y < 19:
        return (220, 180, 40, 255)
    if (44 <= x < 48 or 52 <= x < 56) and 19 <= y < 26:
        return (200, 160, 30, 255)
    return (0, 0, 0, 0)


def door(x, y):
    # 128x256 wooden door with a frame and a knob.
    if x < 8 or x >= 120 or y < 8:
        return (70, 40, 20, 255)
    if math.hypot(x - 100, y - 140) < 6:
        return (230, 200, 60, 255)
    grain = 20 * math.sin(x / 5.0)
    return (130 + grain, 80 + grain / 2, 40, 255)


def candle_strip(x, y):
    # Four 32x64 frames: a flame that sways left and right above a wax stick.
    frame, fx = divmod(x, 32)
    if y >= 40:
        return (235, 230, 210, 255) if 10 <= fx < 22 else (0, 0, 0, 0)
    sway = (0, 2, 0, -2)[frame]
    height = (22, 26, 24, 20)[frame]
    cx, cy = 16 + sway, 38 - height / 2.0
    d = math.hypot((fx + 0.5 - cx) / 5.0, (y + 0.5 - cy) / (height / 2.0))
    if d > 1.0:
        return (0, 0, 0, 0)
    return (255, 200 - 120 * d, 40, 255 * (1.0 - d * d))


def main():
    write_png(os.path.join(ROOT, "backgrounds", "hall.png"), 1024, 768, hall)
    write_png(os.path.join(ROOT, "backgrounds", "garden.png"), 1024, 768, garden)
    write_png(os.path.join(ROOT, "sprites", "key.png"), 64, 32, key)
    write_png(os.path.join(ROOT, "sprites", "lamp.png"), 96, 96, disc(96, (250, 230, 150), (120, 90, 30)))
    write_png(os.path.join(ROOT, "sprites", "door.png"), 128, 256, door)
    write_png(os.path.join(ROOT, "anim", "candle.png"), 128, 64, candle_strip)
    frames = "".join(
        '    <frame x="%d" y="0" w="32" h="64" x_offset="0" y_offset="0" texture_id="0"/>\n' % (32 * i)
        for i in range(4))
    with open(os.path.join(ROOT, "anim", "candle.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<root>\n  <animation fps="8" loop="true" auto_play="true">\n'
                '    <texture source="graphics/anim/candle.png"/>\n' + frames + "  </animation>\n</root>\n")


if __name__ == "__main__":
    main()
