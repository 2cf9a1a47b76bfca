#!/usr/bin/env python3
"""Converts the X virtual framebuffer's screen dump (XWD, 24 or 32 bits per
pixel, as Xvfb -fbdir writes it) to a 24-bit BMP, or a PNG when the output
name ends in .png, cropped to a rectangle at the top left.

usage: screen_dump.py <in.xwd> <out.bmp|out.png> [width height]
"""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, 'rb').read()
    header_size, version = struct.unpack('>II', data[:8])
    fields = struct.unpack('>25I', data[:100])
    width, height = fields[4], fields[5]
    byte_order = fields[7]
    bits_per_pixel = fields[11]
    bytes_per_line = fields[12]
    ncolors = fields[19]
    offset = header_size + ncolors * 12
    return data, offset, width, height, bytes_per_line, bits_per_pixel // 8, byte_order


def write_bmp(path, width, height, pixel):
    row = (width * 3 + 3) & ~3
    body = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b'\0' * (row - len(line))
        body += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(body), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    open(path, 'wb').write(header + info + body)


def write_png(path, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw += b'\0'
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw))) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


def main():
    data, offset, width, height, stride, bpp, order = read_xwd(sys.argv[1])
    if len(sys.argv) >= 5:
        width, height = min(width, int(sys.argv[3])), min(height, int(sys.argv[4]))

    def pixel(x, y):
        at = offset + y * stride + x * bpp
        value = int.from_bytes(data[at:at + bpp], 'big' if order == 1 else 'little')
        return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF

    writer = write_png if sys.argv[2].endswith('.png') else write_bmp
    writer(sys.argv[2], width, height, pixel)


if __name__ == '__main__':
    main()
