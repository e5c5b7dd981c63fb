"""The page's picture is the window's: the PNG, decoded by zlib and read
chunk by chunk here, holds the schematic bitmap's pixels, every one.
    picture_test.py SCHEMATIC.bmp SCHEMATIC.png
"""
import struct
import sys
import unittest
import zlib

BMP_PATH, PNG_PATH = sys.argv[1], sys.argv[2]


def bitmap_pixels(data):
    """Rows of 0 (black) and 1 (white), top first, from a 1-bit BMP."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
    assert (planes, bits) == (1, 1)
    palette = [data[54 + 4 * i: 54 + 4 * i + 3] for i in range(2)]
    colour = [0 if p == b"\0\0\0" else 1 if p == b"\xff\xff\xff" else None for p in palette]
    stride = (width + 31) // 32 * 4
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:]
        rows.append([colour[(row[x // 8] >> (7 - x % 8)) & 1] for x in range(width)])
    return width, height, rows


def png_chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at = 8
    while at < len(data):
        length, = struct.unpack_from(">I", data, at)
        kind = data[at + 4: at + 8]
        body = data[at + 8: at + 8 + length]
        crc, = struct.unpack_from(">I", data, at + 8 + length)
        assert crc == zlib.crc32(kind + body), kind
        yield kind, body
        at += 12 + length


def png_pixels(data):
    """Rows of grey levels, top first, from a 1-bit grey PNG without filters."""
    chunks = list(png_chunks(data))
    assert [k for k, _ in chunks] == [b"IHDR", b"IDAT", b"IEND"], [k for k, _ in chunks]
    width, height, depth, kind, compression, filtering, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert (depth, kind, compression, filtering, interlace) == (1, 0, 0, 0, 0)
    raw = zlib.decompress(chunks[1][1])
    stride = (width + 7) // 8
    assert len(raw) == height * (stride + 1)
    rows = []
    for y in range(height):
        line = raw[y * (stride + 1): (y + 1) * (stride + 1)]
        assert line[0] == 0, "row %d is filtered" % y
        rows.append([(line[1 + x // 8] >> (7 - x % 8)) & 1 for x in range(width)])
    return width, height, rows


class PictureTest(unittest.TestCase):
    def test_the_png_holds_the_bitmap_s_pixels(self):
        with open(BMP_PATH, "rb") as f:
            bmp = bitmap_pixels(f.read())
        with open(PNG_PATH, "rb") as f:
            png = png_pixels(f.read())
        self.assertEqual(bmp[:2], (209, 158))
        self.assertEqual(png[:2], bmp[:2])
        for y, (a, b) in enumerate(zip(png[2], bmp[2])):
            self.assertEqual(a, b, "row %d differs" % y)
        # Not a blank picture: the frame and the drawing are black.
        self.assertGreater(sum(row.count(0) for row in png[2]), 1500)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
