"""The pixels of a PNG image, with nothing but the standard library.

    png_pixels.py colours IMAGE
        the number of distinct colours, then "grey" if every pixel is grey
        (red = green = blue), else "colour"
    png_pixels.py marked-rows IMAGE LEFT RIGHT TOP BOTTOM
        the rows from TOP to BOTTOM - 1 (counted from the top) that have a
        pixel other than white in the columns LEFT to RIGHT - 1, one a line
    png_pixels.py row-shades IMAGE LEFT RIGHT TOP BOTTOM
        for each of those marked rows, the row and its number of distinct
        colours in the columns LEFT to RIGHT - 1
    png_pixels.py red-columns IMAGE TOP BOTTOM
        the columns that have a red pixel (red above 200, green and blue
        below 100) in the rows TOP to BOTTOM - 1, one a line
    png_pixels.py density-cells IMAGE MATRIX LEFT TOP WIDTH
        the cells of a density matrix (a "#" line, then rows of counts, the
        first for the bottom) that the picture does not show where they
        belong, one a line, then "border" if the border is not dark all round:
        cell (c, j) of C by R is the block of WIDTH pixels from column
        LEFT + c WIDTH and row TOP + R - 1 - j, inside a border one pixel
        outside the blocks; a cell counting 0 is white, any other is one grey
        darker than white
    png_pixels.py image-cells IMAGE MATRIX
        the same for an image that is the cells alone, one pixel each and no
        border, as a vector picture embeds them
"""
import struct
import sys
import zlib


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG image")
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        yield data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def scanlines(raw, height, stride, step):
    """The rows of bytes, each filter undone (step: bytes a pixel, at least 1)."""
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown filter {kind}")
        yield line
        previous = line


def pixels(path):
    """The image as rows of (red, green, blue) tuples, alpha dropped."""
    with open(path, "rb") as image:
        data = image.read()
    palette, compressed = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            compressed += body
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    if interlace or (depth != 8 and colour_type != 3):
        raise ValueError("only non-interlaced 8-bit images and palettes are read")
    stride = (width * channels * depth + 7) // 8
    step = max(1, channels * depth // 8)
    rows = []
    for line in scanlines(zlib.decompress(compressed), height, stride, step):
        if colour_type == 3:
            per_byte = 8 // depth
            indices = [(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                       for x in range(width)]
            rows.append([palette[i] for i in indices])
        elif channels <= 2:
            rows.append([(line[x * channels],) * 3 for x in range(width)])
        else:
            rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
    return rows


def main(command, path, *area):
    rows = pixels(path)
    if command == "colours":
        colours = {colour for row in rows for colour in row}
        grey = all(r == g == b for r, g, b in colours)
        print(len(colours), "grey" if grey else "colour")
    elif command == "marked-rows":
        left, right, top, bottom = map(int, area)
        for y in range(top, bottom):
            if any(colour != (255, 255, 255) for colour in rows[y][left:right]):
                print(y)
    elif command == "row-shades":
        left, right, top, bottom = map(int, area)
        for y in range(top, bottom):
            colours = set(rows[y][left:right])
            if colours != {(255, 255, 255)}:
                print(y, len(colours))
    elif command == "red-columns":
        top, bottom = map(int, area)
        for x in range(len(rows[0])):
            if any(r > 200 and g < 100 and b < 100 for r, g, b in (row[x] for row in rows[top:bottom])):
                print(x)
    elif command == "blue-columns":
        top, bottom = map(int, area)
        for x in range(len(rows[0])):
            if any(b > 200 and r < 100 and g < 100 for r, g, b in (row[x] for row in rows[top:bottom])):
                print(x)
    elif command == "density-cells":
        density_cells(rows, area[0], *map(int, area[1:]))
    elif command == "image-cells":
        density_cells(rows, area[0], 0, 0, 1, framed=False)
    else:
        raise SystemExit(f"png_pixels.py: unknown command: {command}")


def density_cells(rows, matrix_path, left, top, width, framed=True):
    with open(matrix_path) as matrix:
        counts = [[int(v) for v in line.split()] for line in matrix if not line.startswith("#")]
    white = (255, 255, 255)
    height, columns = len(counts), len(counts[0])
    for j, line in enumerate(counts):
        y = top + height - 1 - j
        for c, value in enumerate(line):
            block = rows[y][left + c * width:left + (c + 1) * width]
            shown = len(set(block)) == 1 and (block[0] == white) == (value == 0)
            if not shown:
                print(f"cell {c} {j}: count {value}, pixels {sorted(set(block))}")
    if not framed:
        return
    right, bottom = left + columns * width, top + height
    frame = [rows[y][left - 1] for y in range(top - 1, bottom + 1)] + \
        [rows[y][right] for y in range(top - 1, bottom + 1)] + \
        rows[top - 1][left - 1:right + 1] + rows[bottom][left - 1:right + 1]
    if any(sum(colour) > 3 * 128 for colour in frame):
        print("border")


if __name__ == "__main__":
    main(*sys.argv[1:])
