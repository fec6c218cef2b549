#!/usr/bin/env python3
"""Checks the JSON strings of refdata/json_text.h against Python's json module.

Every text of one byte and of two bytes, every lead byte of a multi-byte
sequence with the second, third and fourth bytes at the edges of their ranges,
each alone and between other characters, and random texts: the probe writes
each as a JSON string, which must be valid UTF-8 without a raw control byte,
and which json.loads must read as exactly the text decoded as UTF-8 with
"surrogateescape" (every byte that is no part of a well-formed sequence as
U+DC00 plus the byte), so that encoding it back gives the bytes again.
"""
import json
import random
import subprocess
import sys


def cases():
    for a in range(256):
        yield bytes([a])
        yield b"a" + bytes([a]) + b"z"
    for a in range(256):
        for b in range(256):
            yield bytes([a, b])
    edges = [0x00, 0x22, 0x41, 0x5C, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF]
    tails = [0x80, 0xBF, 0x41, 0xC0]
    for lead in range(0xC0, 0x100):
        for second in edges:
            for third in tails:
                yield bytes([lead, second, third])
                for fourth in tails:
                    yield bytes([lead, second, third, fourth])
                    yield b"x" + bytes([lead, second, third, fourth]) + b"\xe2\x82\xac"
    rng = random.Random(25)
    for _ in range(5000):
        yield bytes(rng.randrange(256) for _ in range(rng.randrange(1, 40)))
    yield b""
    yield "Vorn Sample (USA) – 日本 🎮".encode("utf-8")


def main():
    probe = sys.argv[1]
    texts = list(cases())
    feed = "".join(text.hex() + "\n" for text in texts).encode("ascii")
    result = subprocess.run([probe], input=feed, stdout=subprocess.PIPE, check=True)
    lines = result.stdout.split(b"\n")
    if lines[-1] != b"":
        print("the probe's output does not end in a line end")
        return 1
    lines = lines[:-1]
    if len(lines) != len(texts):
        print(f"{len(texts)} texts gave {len(lines)} lines")
        return 1
    failures = 0
    for text, line in zip(texts, lines):
        problem = None
        try:
            decoded_line = line.decode("utf-8")
        except UnicodeDecodeError as error:
            problem = f"not UTF-8: {error}"
        else:
            if any(byte < 0x20 or byte == 0x7F for byte in line):
                problem = "a raw control byte"
            else:
                value = json.loads(decoded_line)
                expected = text.decode("utf-8", "surrogateescape")
                if value != expected:
                    problem = f"read as {value!r}, not {expected!r}"
                elif value.encode("utf-8", "surrogateescape") != text:
                    problem = "does not give the bytes back"
        if problem:
            failures += 1
            if failures <= 20:
                print(f"{text.hex()}: {line!r}: {problem}")
    print(f"{len(texts) - failures} of {len(texts)} texts read back exactly")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
