#!/usr/bin/env python3
"""Writes the starting corpora of the fuzzers into the folder given first: the rules scripts of
the game folder given second (the build makes them), the scripts of the script tests, zlib
streams for the decoder, a few frames, PNG files of every colour type and filter, the shader
scripts of the shader tests and client sessions of server messages. The 3D side's other
corpora come from make_seeds (fuzz/make_seeds.cpp)."""
import glob
import os
import re
import struct
import sys
import zlib

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = sys.argv[1]
game = sys.argv[2]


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
for path in sorted(glob.glob(os.path.join(game, "games", "*", "*.pl"))):
    with open(path, "rb") as f:
        scripts.append((os.path.relpath(path, game).replace("/", "_"), f.read()))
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


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, colour, rows, palette=None, extra=b"", idat_split=1):
    channels = {0: 1, 2: 3, 3: 1, 6: 4}[colour]
    raw = b""
    for y in range(height):
        kind = y % 5
        raw += bytes([kind]) + bytes((rows(x, y) for x in range(width * channels)))
    stream = zlib.compress(raw, 9)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
    if palette is not None:
        data += chunk(b"PLTE", palette)
    data += extra
    step = max(1, len(stream) // idat_split)
    for k in range(0, len(stream), step):
        data += chunk(b"IDAT", stream[k:k + step])
    return data + chunk(b"IEND", b"")


pattern = lambda x, y: (x * 37 + y * 11) & 255
write("png", "grey_8x8", png(8, 8, 0, pattern))
write("png", "rgb_16x4", png(16, 4, 2, pattern))
write("png", "rgba_5x7", png(5, 7, 6, pattern, idat_split=3))
write("png", "palette_6x6", png(6, 6, 3, lambda x, y: (x + y) % 4, palette=b"\xff\x00\x00\x00\xff\x00\x00\x00\xff"))
write("png", "rgb_1x1_text", png(1, 1, 2, pattern, extra=chunk(b"tEXt", b"Comment\0fuzz")))
write("png", "rgba_300x2", png(300, 2, 6, pattern))

# Shader scripts of the shader tests: each run of adjacent literals is one text, written with the
# effect target byte in front (see fuzz_shader_script.cpp).
run = re.compile(r'(?:"(?:[^"\\\n]|\\.)*"\s*)+')
for path in sorted(glob.glob(os.path.join(root, "tests", "shader", "*.cpp"))):
    with open(path, encoding="latin-1") as f:
        text = f.read()
    base = os.path.basename(path)[:-4]
    for k, m in enumerate(run.finditer(text)):
        body = b"".join(unescape(p.group(1)) for p in literal.finditer(m.group(0)))
        if b"[" in body and len(body) > 20:
            write("shader_script", "%s_%d" % (base, k), bytes([k % 8]) + body)

client_sessions = {
    "deal": [b"306|1|4", b"420|9|1|0|10|20|30|0|90|0|1", b"450|2|60|90",
             b"422|7|0|12|1|7|c07.png|classic|1", b"501|6|12|0|0|300|1|5", b"501|6|12|0|1|300|1|5",
             b"9002|1|2", b"507|4|0|1|-2|3", b"508|4|0|0|180|0", b"510|3|0|0|12", b"504|1|0"],
    "boxes": [b"5004|6|1|Contrat|1|2|Quel contrat ?|Passe|Prise",
              b"5006|14|1|Scores|fin|1|2|2|Nord|0|Sud|1|10|20|30|40",
              b"5004|4|0|t|9|9", b"5006|6|1|s|x|1000000|64|64"],
    "texts": [b"6000|4|3|100|50|Contrat : 80", b"6001|2|3|Contrat : 90", b"6002|0",
              b"502|3|0|Nord|bonjour", b"502|2|1|Ouest est parti", b"550|1|gong"],
    "lobby": [b"401|0", b"402|1|Equipe 1", b"403|2|Nord|1", b"404|0", b"9000|1|1", b"406|1|1",
              b"301|2|1|7", b"9003|1|0", b"850|0"],
    "local": [b"~1|1|0.25", b"~5|1|30", b"~7|0", b"~8000|0", b"~9005|0", b"~10|1|5", b"~800|0",
              b"~5005|1|1", b"~12345|0"],
}
for name, lines in client_sessions.items():
    write("client_events", name, b"\n".join(lines))
