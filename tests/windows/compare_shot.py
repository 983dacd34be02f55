#!/usr/bin/env python3
"""Compares a screenshot of the Windows build with the Linux build's screenshot of the same page.

    compare_shot.py <windows.png> <linux.png>

Both are cut into the same grid of blocks and each block's mean colour compared: the fonts of the two systems
differ, and under Wine's display-less driver the window is held to that driver's 1024 by 768 screen, but the layout,
the colours and the picture must match. The bounds were set from the sign-in page (mean 6.5, 2.6% of blocks) against
the nearest other page, the sign-up form (mean 8.1, 5.7%), which they refuse. Exits 1 when the two differ by more than the bound, or when a file
cannot be read, saying why.
"""
import struct
import sys
import zlib

GRID_X, GRID_Y = 32, 18
# Mean difference of a block's colour, per channel, out of 255; and the share of blocks that may differ by more
# than BLOCK_BOUND (text of another font moves a few).
MEAN_BOUND = 7.5
BLOCK_BOUND = 40.0
SHARE_BOUND = 0.04


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read here")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def blocks(image):
    width, height, channels, rows = image
    out = []
    for by in range(GRID_Y):
        for bx in range(GRID_X):
            x0, x1 = bx * width // GRID_X, (bx + 1) * width // GRID_X
            y0, y1 = by * height // GRID_Y, (by + 1) * height // GRID_Y
            sums, count = [0, 0, 0], 0
            for y in range(y0, y1, 2):
                row = rows[y]
                for x in range(x0, x1, 2):
                    i = x * channels
                    sums[0] += row[i]
                    sums[1] += row[i + 1]
                    sums[2] += row[i + 2]
                    count += 1
            out.append([s / max(count, 1) for s in sums])
    return out


def main():
    if len(sys.argv) != 3 or not sys.argv[2]:
        print("FAILED: no Linux screenshot to compare with (the Linux build's sign-in tests write it)", file=sys.stderr)
        return 1
    try:
        windows, linux = read_png(sys.argv[1]), read_png(sys.argv[2])
    except (OSError, ValueError, TypeError) as error:
        print(f"FAILED: {error}", file=sys.stderr)
        return 1
    print(f"Windows window {windows[0]}x{windows[1]}, Linux page {linux[0]}x{linux[1]}")
    a, b = blocks(windows), blocks(linux)
    diffs = [sum(abs(p - q) for p, q in zip(x, y)) / 3 for x, y in zip(a, b)]
    mean = sum(diffs) / len(diffs)
    share = sum(1 for d in diffs if d > BLOCK_BOUND) / len(diffs)
    print(f"mean block difference {mean:.1f}/255, blocks differing by more than {BLOCK_BOUND:.0f}: {share:.1%}")
    if mean > MEAN_BOUND or share > SHARE_BOUND:
        print("FAILED: the Windows window does not show the page the Linux build shows", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
