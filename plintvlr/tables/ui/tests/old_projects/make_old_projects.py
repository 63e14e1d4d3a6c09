#!/usr/bin/env python3
"""Writes the small projects of the previous file generation that the tests
open: each table a keyed record file "DTB-%02X.dbs" with its records back to
back in key order, laid out as the old program wrote them.

    OLDGRAPH  a graphic panel of an old type (4), protocol 0: analog and
              digital tags, one and two inputs, communications blocks that
              tags take over, one of another type and one that no tag uses.
    OLDTEXT   a text panel (16) without port settings, so that no block
              resolves and every block stays in its table.

Run it from this folder to write the projects again.
"""
import os
import struct


def checksum(data):
    return (-sum(data)) & 0xFFFF


def keyed_file(records):
    """A keyed record file holding the records (key: bytes) in key order."""
    out = bytearray(struct.pack("<HIII", 0x4644, 14 if records else 0, 0, 0))
    keys = sorted(records)
    previous = 0
    for i, key in enumerate(keys):
        data = records[key]
        here = len(out)
        following = 0 if i == len(keys) - 1 else here + 16 + len(data)
        out += struct.pack("<IIIHH", key, following, previous, len(data), checksum(data)) + data
        previous = here
    return bytes(out)


def text(value, width):
    return value.encode("latin-1").ljust(width, b" ")[:width]


def field(value, width):
    return value.encode("latin-1").ljust(width, b"\0")[:width]


def analog(number, decimals, scaling, values, alarm, limits, register, units, name, block):
    r = bytearray(68)
    struct.pack_into("<HBB4H", r, 0, number, decimals, ord(scaling), *values)
    struct.pack_into("<B2HH", r, 16, ord(alarm), *limits, register)
    r[23:31] = text(units, 8)
    r[31:41] = text(name, 10)
    struct.pack_into("<H", r, 66, block)
    return bytes(r)


def digital(number, status, alarm, input1, input2, name, block):
    r = bytearray(84)
    struct.pack_into("<H", r, 0, number)
    for i, s in enumerate(status):
        r[2 + 10 * i:12 + 10 * i] = text(s, 10)
    struct.pack_into("<BHH", r, 42, ord(alarm), input1, input2)
    r[47:57] = text(name, 10)
    struct.pack_into("<H", r, 82, block)
    return bytes(r)


def block(number, kind, address):
    r = bytearray(50)
    struct.pack_into("<H", r, 0, number)
    r[8] = ord(kind)
    r[14:14 + len(address)] = address
    return bytes(r)


def ports(protocol):
    r = bytearray(14)
    struct.pack_into("<H", r, 0, 100)
    r[2:10] = bytes([8, 1, 1, 3, 8, 1, 1, 3])
    struct.pack_into("<i", r, 10, protocol)
    return bytes(r)


def project_info(name, panel_type, protocol_name):
    r = bytearray(71)
    struct.pack_into("<H", r, 0, 102)
    r[2:18] = field(name, 16)
    r[18:28] = field("2.3", 10)
    r[28:38] = field("4.2.0", 10)
    r[38:70] = field(protocol_name, 32)
    r[70] = panel_type
    return bytes(r)


# The nine tables of a project; the old program wrote a file for each, an
# empty one for a table without records.
TABLES = (1, 2, 3, 4, 5, 8, 10, 11, 15)


def write(folder, tables):
    os.makedirs(folder, exist_ok=True)
    for table in TABLES:
        records = tables.get(table, {})
        with open(os.path.join(folder, "DTB-%02X.dbs" % table), "wb") as f:
            f.write(keyed_file(records))


# Protocol 0 addresses: the area as a choice (0 "D", 1 "M"), then the
# register as a 16-bit word.
write("OLDGRAPH", {
    1: {
        1: analog(1, 2, "A", (4095, 0, 10000, 0), "B", (9000, 0), 100, "mm", "LEVEL", 5),
        2: analog(2, 0, " ", (0, 0, 0, 0), " ", (0, 0), 101, "l/s", "FLOW", 0),
    },
    2: {
        3: digital(3, ("OFF", "ON", "", ""), "B", 200, 0, "PUMP", 5),
        4: digital(4, ("SHUT", "OPEN", "MOVING", "FAULT"), " ", 201, 202, "VALVE", 6),
    },
    3: {
        5: block(5, "T", bytes([0, 0x2C, 0x01])),
        6: block(6, "X", bytes([1, 0x2D, 0x01])),
        7: block(7, "T", bytes([1, 0x2E, 0x01])),
    },
    8: {100: ports(0), 102: project_info("OLDGRAPH", 4, "00: Simulation(default init)")},
})

write("OLDTEXT", {
    1: {1: analog(1, 1, "A", (1000, 0, 500, 0), " ", (0, 0), 20, "bar", "PRESSURE", 2)},
    2: {2: digital(2, ("LOW", "HIGH", "", ""), " ", 30, 0, "ALARM", 2)},
    3: {2: block(2, "T", bytes([0, 0x0A, 0x00]))},
    8: {102: project_info("OLDTEXT", 16, "00: Simulation(default init)")},
})
