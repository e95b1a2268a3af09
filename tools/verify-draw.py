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

"verify FOLDER" reads the event folder's audit file 抽奖审计.txt (one JSON record a line, each
naming the SHA-256 of every byte before it), checks each round's commitment against its revealed
seed, rebuilds every press's pool from the participants, the recorded removals and the tier's
rules of who may win it (groups of the roster, and who does not take part), replays the
picks with the program's rules (one pick number each time the program's generator is asked for
an index; a batch's person drawn twice is drawn again) and prints for each winner "drawn by the
seed" or "designated by the operator", or the first mismatch. It also holds the results files
(抽奖结果.txt, and 抽奖结果-….txt that an earlier run's was kept under) to the records: every
record that names the results' size and SHA-256 finds them at the start of one of the files (the
file only grows within a run), and 抽奖结果.txt ends where the last such record left it.
"derive" answers the derivation requests of the program's tests.
"""

import argparse
import hashlib
import hmac
import json
import os
import sys
import unicodedata

PICK_LABEL = b"prizedraw-pick-v1"
AUDIT_FILE = "抽奖审计.txt"
RESULTS_FILE = "抽奖结果.txt"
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


DESIGNATED_LABEL = b"prizedraw-designated-v1"
DESIGNATED_LIST_LABEL = b"prizedraw-designated-list-v1"
# The characters a name's key leaves out (the program's QChar::isSpace).
SPACES = "\t\n\v\f\r \x85\xa0"


def name_key(name):
    """Who a name is: the name without any blank, composed (NFC); "张 伟" is "张伟"."""
    kept = "".join(c for c in name
                   if c not in SPACES and unicodedata.category(c) not in ("Zs", "Zl", "Zp"))
    return unicodedata.normalize("NFC", kept)


class SeededPicks:
    """The program's draw generator during an audited press: each index it is asked for takes
    the next pick number; a pool of one needs no pick."""

    def __init__(self, seed, room, first_pick):
        self.seed, self.room, self.next = seed, room, first_pick

    def index(self, count):
        if count <= 1:
            return 0
        index = pick_index(self.seed, self.room, self.next, count)
        self.next += 1
        return index


def draw_distinct(pool, count, rng, excluded):
    """The program's batch rule: picks of the whole pool, a person drawn twice (or excluded)
    drawn again; past its patience, the people left are listed and drawn from directly."""
    winners = []
    drawn = {name_key(name) for name in excluded}
    tries = 0
    patience = 8 * count + len(pool)
    while len(winners) < count and pool:
        going_on = tries < patience
        tries += 1
        if not going_on:
            break
        name = pool[0 if len(pool) <= 1 else rng.index(len(pool))]
        if name_key(name) in drawn:
            continue
        drawn.add(name_key(name))
        winners.append(name)
    if len(winners) < count and tries > patience:
        left = [m for m in pool if name_key(m) not in drawn]
        while len(winners) < count and left:
            name = left[0 if len(left) <= 1 else rng.index(len(left))]
            winners.append(name)
            left = [m for m in left if m != name and name_key(m) != name_key(name)]
    return winners


def eligibility_of(rules):
    """Who may win which tier, as a round's rules text says: ({tier name: (only, except)},
    {name key: (group, takes part)}). The text's lines, tab-separated: "<tier> <name> <count>
    <batch size>", "<tier> only|except <groups separated by 、>", "group <group> <name>" (the
    groups a tier names), "out <name>" (who does not take part), "repeats yes|no"."""
    limits, by_number, tiers, groups = {}, {}, [], {}
    for line in rules.split("\n"):
        if not line:
            continue
        fields = line.split("\t")
        head = fields[0]
        if head == "group" and len(fields) >= 3:
            groups[name_key("\t".join(fields[2:]))] = (fields[1], True)
        elif head == "out" and len(fields) >= 2:
            groups[name_key("\t".join(fields[1:]))] = ("", False)
        elif len(fields) == 3 and fields[1] in ("only", "except"):
            only, leave_out = by_number.get(head, ([], []))
            chosen = [g for g in fields[2].split("、") if g]
            by_number[head] = (chosen, leave_out) if fields[1] == "only" else (only, chosen)
        elif len(fields) >= 4:
            tiers.append((head, "\t".join(fields[1:-2])))
    for number, name in tiers:
        limits.setdefault(name, by_number.get(number, ([], [])))
    return limits, groups


def may_win(name, limits, groups):
    """Whether an entry may win a tier: she takes part, is in a group the tier is limited to
    (when it is) and not in a group it leaves out; a name the rules do not list is in no group."""
    only, leave_out = limits
    group, takes_part = groups.get(name_key(name), ("", True))
    return takes_part and (not only or group in only) and group not in leave_out


def canonical_list(names):
    return [line for line in canonical_participants(names).decode("utf-8").split("\n") if line]


class Mismatch(Exception):
    pass


def replay_round(number, rnd, out):
    seed = rnd["seed"]
    if hashlib.sha256(seed).hexdigest() != rnd["seed_sha256"]:
        raise Mismatch("round %d: MISMATCH: the revealed seed does not match the commitment"
                       % number)
    if len(rnd["designated"]) != len(rnd["designated_hashes"]):
        raise Mismatch("round %d: MISMATCH: the revealed designated lists do not match the "
                       "commitments" % number)
    hidden = {}
    for i, names in enumerate(rnd["designated"]):
        digest = hmac.new(seed, DESIGNATED_LIST_LABEL + canonical_participants(names),
                          hashlib.sha256).hexdigest()
        if digest != rnd["designated_hashes"][i]:
            raise Mismatch("round %d: MISMATCH: designated list %d does not match its commitment"
                           % (number, i + 1))
        for name in names:
            hidden[hmac.new(seed, DESIGNATED_LABEL + name.encode("utf-8"),
                            hashlib.sha256).hexdigest()] = name
    for p, (press, participants, rules) in enumerate(rnd["presses"]):
        where = "press %d %s" % (p + 1, press["tier"])
        limits, groups = eligibility_of(rules)
        tier_limits = limits.get(press["tier"], ([], []))

        def fail(what):
            raise Mismatch("round %d: MISMATCH: %s: %s" % (number, where, what))

        count = {}
        for name in participants:
            count[name] = count.get(name, 0) + 1
        removed = list(press["removed"])
        for h in press["removed_designated"]:
            if h not in hidden:
                fail("a removed entry is no designated winner")
            removed.append(hidden[h])
        for name in removed:
            if count.get(name, 0) <= 0:
                fail("removes %s, who is not a participant" % name)
            count[name] -= 1
        # Less whoever the tier's rules keep from winning it.
        entries = [name for name, n in count.items() for _ in range(n)
                   if may_win(name, tier_limits, groups)]
        canonical = canonical_participants(entries)
        pool = canonical_list(entries)
        if (hashlib.sha256(canonical).hexdigest() != press["pool_sha256"]
                or len(pool) != press["pool"]):
            fail("the pool does not match the participants, removals and rules")
        excluded = list(press.get("excluded", []))
        for h in press["excluded_designated"]:
            if h not in hidden:
                fail("an excluded entry is no designated winner")
            excluded.append(hidden[h])
        rng = SeededPicks(seed, rnd["room"], press["first_pick"])
        if press["grid"]:
            picks = draw_distinct(pool, press["places"], rng, excluded)
        else:
            picks = [pool[rng.index(len(pool))]] if pool else []
        if rng.next - press["first_pick"] != press["picks_used"]:
            fail("the press used another number of picks")
        for i, w in enumerate(press["winners"]):
            pick = picks[i] if i < len(picks) else ""
            announced = w["announced"]
            line = "round %d %s #%d %s: " % (number, where, w["ordinal"], announced)
            if w["pick"] != pick:
                fail("the seed picks %s, the record says %s" % (pick, w["pick"]))
            if w["how"] == "designated":
                if not any(announced in names for names in rnd["designated"]):
                    fail("%s is announced as designated but was not" % announced)
                out["lines"].append(line + "designated by the operator")
                out["designated"] += 1
            else:
                if announced != pick:
                    fail("%s is announced, the seed picks %s" % (announced, pick))
                out["lines"].append(line + "drawn by the seed")
                out["seed"] += 1


def results_files_in(folder):
    """The event folder's results files: {name: bytes}."""
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and (name == RESULTS_FILE or (
                name.startswith(RESULTS_FILE[:-4] + "-") and name.endswith(".txt"))):
            with open(path, "rb") as results:
                files[name] = results.read()
    return files


def check_rules(record, number_of_line):
    """A record's rules must match the hash it gives for them."""
    if hashlib.sha256(record["rules"].encode("utf-8")).hexdigest() != record["rules_sha256"]:
        raise Mismatch("line %d: MISMATCH: the rules do not match their hash" % number_of_line)


def verify(text, results_files):
    """Replays an audit file's bytes against the results files ({name: bytes}): (everything
    matches, the report's lines)."""
    out = {"lines": [], "seed": 0, "designated": 0}
    last_results = None
    rounds, order = {}, []
    start = 0
    ok = True
    try:
        for number_of_line, line in enumerate(text.split(b"\n"), 1):
            line_start = start
            start += len(line) + 1
            if not line.strip():
                continue
            try:
                r = json.loads(line.decode("utf-8"))
                if not isinstance(r, dict):
                    raise ValueError
            except ValueError:
                raise Mismatch("line %d: MISMATCH: not a record" % number_of_line)
            if r.get("prev") != hashlib.sha256(text[:line_start]).hexdigest():
                raise Mismatch("line %d: MISMATCH: the lines before it were changed"
                               % number_of_line)
            if "results" in r:
                size, digest = r["results"]["bytes"], r["results"]["sha256"]
                if not any(len(b) >= size and hashlib.sha256(b[:size]).hexdigest() == digest
                           for b in results_files.values()):
                    raise Mismatch("line %d: MISMATCH: no results file holds the results as this "
                                   "record left them" % number_of_line)
                last_results = (size, digest)
            kind, number = r.get("record"), r.get("round", 0)
            if number not in rounds:
                rounds[number] = {"participants": [], "rules": "", "seed_sha256": "",
                                  "designated_hashes": [],
                                  "room": "", "presses": [], "seed": None, "designated": []}
                order.append(number)
            rnd = rounds[number]
            if kind == "participants":
                rnd["participants"] = r["names"]
                if participants_fingerprint(r["names"]).hex() != r["sha256"]:
                    raise Mismatch("line %d: MISMATCH: the participants do not match their hash"
                                   % number_of_line)
            elif kind == "commitment":
                rnd["seed_sha256"] = r["seed_sha256"]
                rnd["designated_hashes"] = [r["designated_hmac"]]
                if participants_fingerprint(rnd["participants"]).hex() != r["participants_sha256"]:
                    raise Mismatch("line %d: MISMATCH: the commitment names other participants"
                                   % number_of_line)
                check_rules(r, number_of_line)
                rnd["rules"] = r["rules"]
            elif kind == "room":
                rnd["room"] = r["number"]
            elif kind == "save":
                if "names" in r:
                    rnd["participants"] = r["names"]
                    if participants_fingerprint(r["names"]).hex() != r["participants_sha256"]:
                        raise Mismatch("line %d: MISMATCH: the participants do not match their "
                                       "hash" % number_of_line)
                if "rules_sha256" in r:
                    check_rules(r, number_of_line)
                    rnd["rules"] = r["rules"]
                if "designated_hmac" in r:
                    rnd["designated_hashes"].append(r["designated_hmac"])
            elif kind == "press":
                rnd["presses"].append((r, list(rnd["participants"]), rnd["rules"]))
            elif kind == "reveal":
                rnd["seed"] = bytes.fromhex(r["seed"])
                rnd["designated"] = r["designated"]
    except Mismatch as mismatch:
        out["lines"].append(str(mismatch))
        return False, out["lines"]
    results_line = None
    if last_results is not None and RESULTS_FILE in results_files:
        current = results_files[RESULTS_FILE]
        if (len(current), hashlib.sha256(current).hexdigest()) != last_results:
            out["lines"].append(RESULTS_FILE + ": MISMATCH: it does not end where the audit's "
                                "last record left it")
            return False, out["lines"]
        results_line = RESULTS_FILE + ": as the audit's last record left it"
    unrevealed = 0
    for number in order:
        rnd = rounds[number]
        if not rnd["seed_sha256"]:
            continue
        if rnd["seed"] is None:
            unrevealed += len(rnd["presses"])
            out["lines"].append("round %d: not revealed yet (%d presses)"
                                % (number, len(rnd["presses"])))
            continue
        try:
            replay_round(number, rnd, out)
        except Mismatch as mismatch:
            out["lines"].append(str(mismatch))
            ok = False
            break
    if ok and results_line:
        out["lines"].append(results_line)
    ending = (", all match" if not unrevealed else ", some rounds not revealed") if ok \
        else ", MISMATCH"
    out["lines"].append("%d drawn by the seed, %d designated by the operator%s"
                        % (out["seed"], out["designated"], ending))
    return ok and unrevealed == 0, out["lines"]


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
    check = modes.add_parser("verify", help="replay a draw from its event folder's audit file "
                                            "(抽奖审计.txt); exit status 0 only when all matches")
    check.add_argument("folder", help="the event folder, or the audit file itself")
    arguments = parser.parse_args()
    if arguments.mode == "verify":
        path = folder = arguments.folder
        if os.path.isdir(path):
            path = os.path.join(path, AUDIT_FILE)
        else:
            folder = os.path.dirname(path) or "."
        with open(path, "rb") as audit:
            ok, lines = verify(audit.read(), results_files_in(folder))
        sys.stdout.reconfigure(encoding="utf-8")
        for line in lines:
            print(line)
        return 0 if ok else 1
    if arguments.mode == "derive":
        sys.stdin.reconfigure(encoding="utf-8")
        for line in sys.stdin:
            if line.strip():
                print(json.dumps(derive(json.loads(line))), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
