#!/usr/bin/env python3
"""Replays the picks of a PrizeDraw draw from its revealed seed, with Python's standard library
only, so that anyone can check a draw without trusting the program that ran it.

The derivation (the program's draw/Fairness.cpp does the same):

  block(counter) = HMAC-SHA-256(key = the 32-byte seed,
                                "prizedraw-pick-v1"
                                || uint32 BE length of the room's number in UTF-8 bytes
                                || the room's number in UTF-8 (empty when the room gave none)
                                || uint64 BE pick number
                                || uint32 BE counter)       counter = 0, 1, 2, ...

  Each block is read as four uint64 BE words, in order, block after block. For a pool of N
  entries, a word w at or above the largest multiple of N not above 2^64 is skipped (so that
  every index is equally likely); the first word kept gives the index w mod N.

  A batch of several winners: the k-th winner (k = 0, 1, ...) takes pick number first + k and
  the first index of that pick's words that no earlier winner of the batch has; a batch never
  holds more winners than the pool has entries.

  The participants' fingerprint is the SHA-256 of their canonical list: each name with CR and
  LF replaced by a space, NFC-normalised, blanks trimmed at both ends (the set below), empty
  names dropped, duplicates kept (a person with two photos has two entries), sorted by Unicode
  code point, each followed by LF, in UTF-8.

For now the script answers the derivation requests of the program's tests (the "derive" mode);
reading a draw's audit file is to come.
"""

import argparse
import hashlib
import hmac
import json
import sys
import unicodedata

PICK_LABEL = b"prizedraw-pick-v1"
SEED_SIZE = 32
# The blanks trimmed from a name: Unicode's White_Space characters (as Qt's QString::trimmed
# takes them), listed here because Python's str.strip() also takes U+001C..U+001F.
BLANKS = ("\t\n\v\f\r \x85\xa0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007"
          "\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000")


def pick_words(seed, room, pick_number):
    """The pick's stream of uint64 words, block after block."""
    if len(seed) != SEED_SIZE:
        raise ValueError("a draw seed is %d bytes" % SEED_SIZE)
    room_bytes = room.encode("utf-8")
    prefix = (PICK_LABEL + len(room_bytes).to_bytes(4, "big") + room_bytes
              + pick_number.to_bytes(8, "big"))
    for counter in range(2**32):
        block = hmac.new(seed, prefix + counter.to_bytes(4, "big"), hashlib.sha256).digest()
        for i in range(0, 32, 8):
            yield int.from_bytes(block[i:i + 8], "big")


def pick_indexes(seed, room, pick_number, pool_size):
    """The pick's unbiased indexes 0..pool_size-1, the first being the pick's index."""
    if pool_size < 1:
        raise ValueError("an empty pool has no index")
    limit = (2**64 // pool_size) * pool_size
    for word in pick_words(seed, room, pick_number):
        if word < limit:
            yield word % pool_size


def pick_index(seed, room, pick_number, pool_size):
    return next(pick_indexes(seed, room, pick_number, pool_size))


def pick_distinct(seed, room, first_pick_number, pool_size, count):
    taken = []
    for k in range(min(count, pool_size)):
        for index in pick_indexes(seed, room, first_pick_number + k, pool_size):
            if index not in taken:
                taken.append(index)
                break
    return taken


def canonical_participants(names):
    kept = []
    for name in names:
        name = name.replace("\r", " ").replace("\n", " ")
        name = unicodedata.normalize("NFC", name).strip(BLANKS)
        if name:
            kept.append(name)
    return "".join(name + "\n" for name in sorted(kept)).encode("utf-8")


def participants_fingerprint(names):
    return hashlib.sha256(canonical_participants(names)).digest()


def grouped_code(digest, groups):
    """The first groups * 2 bytes as upper-case hex in groups of four: 3F9A-1C0B-..."""
    text = digest.hex().upper()[:4 * max(groups, 0)]
    return "-".join(text[i:i + 4] for i in range(0, len(text), 4))


def derive(request):
    """One request of the "derive" mode (a JSON object) and its answer."""
    kind = request["kind"]
    if kind == "pick":
        return pick_index(bytes.fromhex(request["seed"]), request["room"], request["pick"],
                          request["pool"])
    if kind == "distinct":
        return pick_distinct(bytes.fromhex(request["seed"]), request["room"], request["pick"],
                             request["pool"], request["count"])
    if kind == "participants":
        digest = participants_fingerprint(request["names"])
        return {"canonical": canonical_participants(request["names"]).decode("utf-8"),
                "fingerprint": digest.hex(), "code": grouped_code(digest, request["groups"])}
    raise ValueError("unknown request kind: %r" % kind)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    modes = parser.add_subparsers(dest="mode", required=True)
    modes.add_parser("derive", help="answer one JSON request a line from standard input with "
                                    "one JSON answer a line (what the program's tests use)")
    arguments = parser.parse_args()
    if arguments.mode == "derive":
        sys.stdin.reconfigure(encoding="utf-8")
        for line in sys.stdin:
            if line.strip():
                print(json.dumps(derive(json.loads(line))), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
