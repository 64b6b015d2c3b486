#!/usr/bin/env python3
"""Writes FULLBR.DBF and FULLBR.MDX: four records with a 100-character key and
an index whose header asks for 512-byte blocks of 4 items of 126 bytes, so a
leaf fills the block exactly and a full branch (4 keys and a last child
number) would not fit."""
import struct

KEY_LEN, ITEM_LEN, MAX_KEYS, BLOCK_PAGES = 100, 126, 4, 1
keys = [b"KEY%d" % i for i in range(1, 5)]

# The table: one character field KEY of 100, production index flag set.
header_len = 32 + 32 + 1
record_len = 1 + KEY_LEN
dbf = bytearray(header_len)
dbf[0] = 3
dbf[1:4] = bytes([126, 1, 1])
struct.pack_into("<IHH", dbf, 4, len(keys), header_len, record_len)
dbf[28] = 1
dbf[32:35] = b"KEY"
dbf[32 + 11] = ord("C")
dbf[32 + 16] = KEY_LEN
dbf[32 + 31] = 1
dbf[header_len - 1] = 0x0D
for k in keys:
    dbf += b" " + k.ljust(KEY_LEN)
dbf += b"\x1a"

# The index: header pages 0-3, the tag header in page 4, the root leaf in page 5.
pages = 6
mdx = bytearray(pages * 512)
mdx[0] = 2
mdx[1:4] = bytes([126, 1, 1])
mdx[4:10] = b"FULLBR"
struct.pack_into("<HH", mdx, 20, BLOCK_PAGES, BLOCK_PAGES * 512)
mdx[24], mdx[25], mdx[26] = 1, 48, 32
struct.pack_into("<H", mdx, 28, 1)
struct.pack_into("<I", mdx, 32, pages)
entry = 544
struct.pack_into("<I", mdx, entry, 4)
mdx[entry + 4:entry + 10] = b"BY_KEY"
mdx[entry + 15] = 0x10
mdx[entry + 20] = ord("C")
th = 4 * 512
struct.pack_into("<II", mdx, th, 5, pages)
mdx[th + 8], mdx[th + 9] = 0x10, ord("C")
struct.pack_into("<HHH", mdx, th + 12, KEY_LEN, MAX_KEYS, 0)
struct.pack_into("<H", mdx, th + 18, ITEM_LEN)
mdx[th + 24:th + 27] = b"KEY"
leaf = 5 * 512
struct.pack_into("<I", mdx, leaf, len(keys))
for i, k in enumerate(keys):
    struct.pack_into("<I", mdx, leaf + 8 + i * ITEM_LEN, i + 1)
    mdx[leaf + 12 + i * ITEM_LEN:leaf + 12 + i * ITEM_LEN + KEY_LEN] = k.ljust(KEY_LEN)

open("FULLBR.DBF", "wb").write(dbf)
open("FULLBR.MDX", "wb").write(mdx)
