// What makes a draw checkable by anyone: the hashes it publishes, the secret seed it commits to
// before the first draw and reveals after the last, and the rule that turns the seed, the
// room's number and a pick's number into an index. tools/verify-draw.py replays the same rule
// with Python's standard library; the two are kept in step by test_fairness.
//
// A pick's index: block(c) = HMAC-SHA-256(seed, "prizedraw-pick-v1" || u32 length of room ||
// room in UTF-8 || u64 pick || u32 c), all big-endian, c = 0, 1, ...; the blocks are read as
// u64 words; a word at or above the largest multiple of the pool's size not above 2^64 is
// skipped, and the first word kept gives word mod size.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pd {

inline constexpr qsizetype kDrawSeedSize = 32;

// The SHA-256 and HMAC-SHA-256 digests (32 bytes); empty only if the crypto library fails.
QByteArray sha256(const QByteArray& data);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& message);

// A new secret seed of kDrawSeedSize bytes from the system's entropy, or none when the system
// gives none: a draw must not go on with a weaker seed.
std::optional<QByteArray> newDrawSeed();

// The index 0..poolSize-1 of the pick with this number, every index equally likely. None for an
// empty pool or a seed that is not kDrawSeedSize bytes. roomNumber is the number the room gave,
// as typed (empty when it gave none).
std::optional<quint64> pickIndex(const QByteArray& seed, const QString& roomNumber,
                                 quint64 pickNumber, quint64 poolSize);

// A batch of count different indexes (fewer when the pool is smaller): the k-th takes pick
// number firstPickNumber + k and the first of its pick's indexes that no earlier one of the
// batch has. So a batch's first index is pickIndex(firstPickNumber), and every later one is
// the index its own pick would give alone unless that one is taken. Empty under the same
// conditions as pickIndex.
QList<quint64> pickDistinct(const QByteArray& seed, const QString& roomNumber,
                            quint64 firstPickNumber, quint64 poolSize, qsizetype count);

// The participants as the audit file lists them, in UTF-8: each name with CR and LF turned
// into a space, in composed form (NFC), Unicode's blanks trimmed from both ends; names left
// empty are dropped, duplicates kept (a person with two photos has two entries); sorted by
// code point (as UTF-8 bytes sort, not as UTF-16 does) and each followed by LF.
QByteArray canonicalParticipants(const QStringList& names);

// One name as the canonical list writes it (without its LF): CR and LF as spaces, composed
// form, blanks trimmed; empty when nothing is left.
QString canonicalName(const QString& name);

// The SHA-256 of canonicalParticipants: the same for the same people in any order or form.
QByteArray participantsFingerprint(const QStringList& names);

// The first groups * 2 bytes of a digest in upper-case hex, four digits a group, joined by
// "-": "3F9A-1C0B-..." for a projector. The whole digest is digest.toHex().
QString groupedCode(const QByteArray& digest, int groups);

} // namespace pd
