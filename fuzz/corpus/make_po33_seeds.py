#!/usr/bin/env python3
"""Writes seed bodies for the PO-33 backup fuzz targets (raw and coded forms of the same
bodies). Run from the repository root; the outputs are committed."""
import os
import random


def crc_step(state, byte):
    crc = state ^ (byte << 8)
    for _ in range(8):
        crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
        crc &= 0xFFFF
    return crc


def body(packets):
    raw, coded, state = bytearray(), bytearray(), 0x1D0F

    def put(b):
        nonlocal state
        raw.append(b)
        coded.append((b + state) & 0xFF)
        state = crc_step(state, b)

    for tag, payload in packets:
        for b in (tag & 0xFF, tag >> 8, len(payload), *payload):
            put(b)
        trailer = state
        put(trailer & 0xFF)
        put(trailer >> 8)
    return bytes(raw), bytes(coded)


rng = random.Random(33)
START, FINISH = (0x985B, b""), (0x826F, b"")
sound = bytes([0, 0, 0, 0, 6, 0, 0, 0, 0]) + bytes(rng.randrange(256) for _ in range(8))
seeds = {
    "minimal": [START, FINISH],
    "objects": [START, (0xA041, b"\x03"), (0xC498, b"\x01\x02"), (0x68B5, b"\x00"),
                (0xEF78, sound), (0xA041, b"\x03"), (0xC498, b""), FINISH],
    "broken_rule": [START, (0x68B5, b"\x01\x02"), (0xEF78, b"\x05"), FINISH],
    "long": [START] + [(0xEF78 if i % 4 else 0x68B5, bytes([i]) if i % 4 == 0 else
                        bytes(rng.randrange(256) for _ in range(rng.randrange(256))))
                       for i in range(24)] + [FINISH],
}
root = os.path.dirname(os.path.abspath(__file__))
for name, packets in seeds.items():
    raw, coded = body(packets)
    for target, data in (("po33_backup_raw_fuzz", raw), ("po33_backup_coded_fuzz", coded)):
        os.makedirs(os.path.join(root, target), exist_ok=True)
        with open(os.path.join(root, target, name), "wb") as f:
            f.write(data)
