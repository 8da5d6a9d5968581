#!/usr/bin/env python3
"""Compares two screenshots of the game (8-bit RGB or RGBA PNGs of the same size) pixel by pixel.

  scripts/png_diff.py A.png B.png [--below FRACTION] [--grey OUT.pgm]

Prints the number of pixels that differ (any channel by more than 8 of 255), the share of the
picture they make, and the same counted only below the top FRACTION of the picture (where the
level and coin texts stand; 0.2 unless given). With --grey, also writes A as a grey PNG (Rec. 601
luma), to check that what it shows reads without colour.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f"{path}: only 8-bit RGB(A) non-interlaced PNGs are read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def main():
    args = sys.argv[1:]
    below, grey = 0.2, None
    if "--below" in args:
        i = args.index("--below")
        below = float(args[i + 1])
        del args[i:i + 2]
    if "--grey" in args:
        i = args.index("--grey")
        grey = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    wa, ha, ca, a = read_png(args[0])
    wb, hb, cb, b = read_png(args[1])
    if (wa, ha) != (wb, hb):
        sys.exit(f"the pictures differ in size: {wa}x{ha} and {wb}x{hb}")
    top = int(ha * below)
    differ = differ_below = 0
    for y in range(ha):
        ra, rb = a[y], b[y]
        for x in range(wa):
            pa, pb = x * ca, x * cb
            if any(abs(ra[pa + k] - rb[pb + k]) > 8 for k in range(3)):
                differ += 1
                if y >= top:
                    differ_below += 1
    total = wa * ha
    print(f"{differ} pixels differ ({100.0 * differ / total:.1f}%); "
          f"{differ_below} below the top {below:.0%} ({100.0 * differ_below / total:.1f}%)")
    if grey:
        write_grey_png(grey, wa, ha, [
            bytes((299 * row[x * ca] + 587 * row[x * ca + 1] + 114 * row[x * ca + 2]) // 1000
                  for x in range(wa)) for row in a])


def write_grey_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
