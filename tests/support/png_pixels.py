"""The pixels of a PNG image, read with Pillow into numpy arrays.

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
    png_pixels.py serve
        answers those commands, one a line of tab-separated words on standard
        input, each with its output and then a line of the unit separator
        (0x1f) and its exit status: a script that asks many pays for the
        imports once
"""
import sys
import traceback

import numpy
from PIL import Image

WHITE = (255, 255, 255)


def pixels(path):
    """The image as an array of rows of (red, green, blue), alpha dropped."""
    with Image.open(path) as image:
        if image.format != "PNG":
            raise SystemExit(f"png_pixels.py: not a PNG image: {path}")
        return numpy.asarray(image.convert("RGB"), dtype=numpy.int32)


def packed(area):
    """Each pixel of an array of them as one number, for counting colours."""
    return (area[..., 0] << 16) | (area[..., 1] << 8) | area[..., 2]


def colours_of(area):
    """The distinct colours of an array of pixels, as tuples, in order."""
    return [((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF)
            for v in numpy.unique(packed(area)).tolist()]


def rows_within(rows, top, bottom):
    """Fails unless rows top to bottom - 1 are all in the image."""
    if not 0 <= top <= bottom <= len(rows):
        raise SystemExit(f"png_pixels.py: rows {top} to {bottom} beyond an image of {len(rows)}")


def main(command, path, *area):
    rows = pixels(path)
    if command in ("marked-rows", "row-shades"):
        rows_within(rows, *map(int, area[2:]))
    elif command in ("red-columns", "blue-columns"):
        rows_within(rows, *map(int, area))
    if command == "colours":
        colours = numpy.unique(packed(rows))
        grey = all(r == g == b for r, g, b in colours_of(rows))
        print(len(colours), "grey" if grey else "colour")
    elif command == "marked-rows":
        left, right, top, bottom = map(int, area)
        marked = (rows[top:bottom, left:right] != 255).any(axis=(1, 2))
        for y in numpy.flatnonzero(marked).tolist():
            print(top + y)
    elif command == "row-shades":
        left, right, top, bottom = map(int, area)
        for y in range(top, bottom):
            colours = colours_of(rows[y, left:right])
            if colours != [WHITE]:
                print(y, len(colours))
    elif command in ("red-columns", "blue-columns"):
        top, bottom = map(int, area)
        red, green, blue = (rows[top:bottom, :, k] for k in range(3))
        if command == "red-columns":
            marks = (red > 200) & (green < 100) & (blue < 100)
        else:
            marks = (blue > 200) & (red < 100) & (green < 100)
        for x in numpy.flatnonzero(marks.any(axis=0)).tolist():
            print(x)
    elif command == "density-cells":
        density_cells(rows, area[0], *map(int, area[1:]))
    elif command == "image-cells":
        density_cells(rows, area[0], 0, 0, 1, framed=False)
    else:
        raise SystemExit(f"png_pixels.py: unknown command: {command}")


def density_cells(rows, matrix_path, left, top, width, framed=True):
    with open(matrix_path) as matrix:
        counts = numpy.array([[int(v) for v in line.split()] for line in matrix
                              if not line.startswith("#")], dtype=numpy.int64)
    height, columns = counts.shape
    # Row j of the counts is pixel row top + height - 1 - j: bottom first.
    blocks = rows[top:top + height, left:left + columns * width][::-1]
    blocks = blocks.reshape(height, columns, width, 3)
    uniform = (blocks == blocks[:, :, :1]).all(axis=(2, 3))
    white = (blocks[:, :, 0] == 255).all(axis=-1)
    for j, c in numpy.argwhere(~(uniform & (white == (counts == 0)))).tolist():
        block = blocks[j, c]
        print(f"cell {c} {j}: count {counts[j, c]}, pixels {colours_of(block)}")
    if not framed:
        return
    right, bottom = left + columns * width, top + height
    frame = numpy.concatenate((rows[top - 1:bottom + 1, left - 1], rows[top - 1:bottom + 1, right],
                               rows[top - 1, left - 1:right + 1], rows[bottom, left - 1:right + 1]))
    if (frame.sum(axis=1) > 3 * 128).any():
        print("border")


def serve():
    for line in sys.stdin:
        status = 0
        try:
            main(*line.rstrip("\n").split("\t"))
        except SystemExit as stop:
            if isinstance(stop.code, str):
                print(stop.code, file=sys.stderr)
                status = 1
            else:
                status = stop.code or 0
        except Exception:  # as an uncaught one would end a single command
            traceback.print_exc()
            status = 1
        print(f"\x1f{status}", flush=True)
        sys.stderr.flush()


if __name__ == "__main__":
    if sys.argv[1:] == ["serve"]:
        serve()
    else:
        main(*sys.argv[1:])
