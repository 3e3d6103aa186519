#!/usr/bin/env python3
"""Writes the starting corpora of the fuzzers into the folder given: the shipped rules scripts,
the scripts of the script tests, zlib streams for the decoder and a few frames."""
import glob
import os
import re
import struct
import sys
import zlib

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = sys.argv[1]


def write(target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def unescape(text):
    return text.encode("latin-1", "replace").decode("unicode_escape").encode("latin-1", "replace")


def packed(text):
    # "zzz\0", unpacked size, packed size, raw DEFLATE data
    raw = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = raw.compress(text) + raw.flush()
    return b"zzz\0" + struct.pack("<II", len(text), len(data)) + data


scripts = []
for path in sorted(glob.glob(os.path.join(root, "games", "*", "*.pl"))):
    with open(path, "rb") as f:
        scripts.append((os.path.relpath(path, root).replace("/", "_"), f.read()))
for path in sorted(glob.glob(os.path.join(root, "tests", "script", "*.cpp"))):
    with open(path, encoding="latin-1") as f:
        pieces = [unescape(m.group(1)) for m in literal.finditer(f.read())]
    base = os.path.basename(path)[:-4]
    # The lines of a whole script written as one literal per line, and each statement literal
    # as the body of a LOOP.
    scripts.append((base + "_lines", b"\n".join(pieces)))
    for k, piece in enumerate(pieces):
        if b";" in piece or b"program" in piece:
            body = piece if b"program" in piece else (
                b"programTest\n{\nint x;\nint r;\nvoid LOOP()\n{\n" + piece + b"\n}\n}\n")
            scripts.append(("%s_%d" % (base, k), body))
for name, text in scripts:
    write("script", name, text)
    if name.startswith("games_") or name == "test_script_sample_lines":
        write("game", name, text)
write("script", "packed_belote", packed(scripts[0][1]))

for name, text in scripts[:4] + [("empty", b""), ("short", b"abc" * 40)]:
    for level in (0, 1, 9):
        stream = zlib.compress(text, level)
        e = min(len(text), 65535)
        write("inflate", "%s_%d" % (name, level), struct.pack("<H", e) + stream[2:])
        write("inflate", "%s_%d_zlib" % (name, level), struct.pack("<H", e // 2) + stream)
write("inflate", "record", struct.pack("<HII", 64, 64, 12) + zlib.compress(b"x" * 64)[2:14])


def frame(text):
    return struct.pack("<I", len(text) + 1) + text + b"\0"


frames = [b"100|0", b"300|2|belote|Sud", b"500|3|2|1|5", b"502|2|0|bonjour", b"900|1|1.5",
          b"5005|1|1", b"200|0|" + b"|" * 3000, b"405|3|0|1|x"]
write("frame", "requests", b"".join(frame(f) for f in frames))
write("frame", "long", frame(b"502|2|0|" + b"a" * 5000) + frame(b"100|0"))
write("frame", "absurd_length", struct.pack("<i", -1) + b"100|0\0")

sessions = {
    "list": [b"100|0", b"1000|0", b"200|0"],
    "belote": [b"300|2|belote|x", b"305|0", b"500|3|2|1|-1", b"503|0", b"502|2|0|salut", b"5005|1|1"],
    "tarot": [b"300|2|tarot|x", b"400|1|1", b"405|3|1|1|x", b"305|0", b"500|3|2|0|3", b"700|0"],
    "quit": [b"800|0"],
}
for name, lines in sessions.items():
    write("dispatcher", name, b"\n".join(lines))
