// The hashes and the pick rule of a draw anyone can check: the library's digests against
// published vectors, the pick rule against a table of its own (checked word by word from the
// documented layout, and against tools/verify-draw.py where Python is at hand), the batch rule,
// fairness by statistics, and the participants' fingerprint.
#include "draw/Fairness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <set>

using namespace pd;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kSeedA =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray kSeedB =
    QByteArray::fromHex("df7e70e5021544f4834bbee64a9e3789febc4be81470df629cad6ddb03320a5c");
const QByteArray kSeedC =
    QByteArray::fromHex("9c2f9c2f9c2f9c2f9c2f9c2f9c2f9c2f9c2f9c2f9c2f9c2f9c2f9c2f9c2f9c2f");
// The largest pool, 2^64 - 1; a pick over it leaves out only the word equal to kTop itself,
// because the kept range ends at 2^64 - 1.
constexpr quint64 kTop = ~quint64(0);

// Writes the low `bytes` bytes of value, most significant first, dropping anything above them:
// value 0x0102 with bytes 4 appends 00 00 01 02.
void appendBigEndian(QByteArray& out, quint64 value, int bytes)
{
    // For 4 bytes the shift runs 24, 16, 8, 0, and char() keeps only the low eight bits of each
    // shifted value.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += char(value >> shift);
}

// The first words of a pick's stream, built here from the layout Fairness.h documents rather
// than through the code under test.
QList<quint64> streamWords(const QByteArray& seed, const QString& room, quint64 pick, int count)
{
    // The room's UTF-8 length goes into the prefix before its bytes, so a room and a pick number
    // cannot run into each other: room "1" with pick 23 and room "12" with pick 3 give different
    // messages.
    const QByteArray roomBytes = room.toUtf8();
    QByteArray prefix = "prizedraw-pick-v1";
    appendBigEndian(prefix, quint64(roomBytes.size()), 4);
    prefix += roomBytes;
    appendBigEndian(prefix, pick, 8);
    QList<quint64> words;
    // Each counter value gives one HMAC-SHA256 block of 32 bytes, which holds four 64-bit words,
    // so six skipped words plus the kept one need counters 0 and 1.
    for (quint64 counter = 0; words.size() < count; ++counter) {
        QByteArray message = prefix;
        appendBigEndian(message, counter, 4);
        const QByteArray block = hmacSha256(seed, message);
        // The loop stops partway through a block once `count` words are taken, so the list never
        // holds more than was asked for.
        for (int at = 0; at < 32 && words.size() < count; at += 8)
            words.append(qFromBigEndian<quint64>(block.constData() + at));
    }
    return words;
}

// Whether a word is below the largest multiple of poolSize not above 2^64 (in 128 bits, where
// 2^64 is a number like any other).
bool wordKept(quint64 word, quint64 poolSize)
{
    // 2^64 does not fit in 64 bits, so the bound is worked out in 128 bits.
    __extension__ using Wide = unsigned __int128;
    // The bound is floor(2^64 / poolSize) * poolSize. For a pool of 2^63 + 1 the quotient is 1, so
    // every word from 2^63 + 1 up is skipped, about half of them. For 3 * 2^62 it is also 1, which
    // skips the top quarter. For a pool of 1 the bound is 2^64, so every word is kept.
    return Wide(word) < (Wide(1) << 64) / poolSize * poolSize;
}

// One expected pick: name becomes the data row's tag, index is what pickIndex must return, and
// skipped is the position of the kept word in streamWords.
struct PickRow
{
    const char* name = "";
    QByteArray seed;
    QString room;
    quint64 pick = 0;
    quint64 pool = 0;
    quint64 index = 0;
    int skipped = 0;
};

// The table tools/verify-draw.py is held to (agreesWithTheVerifier). skipped: how many words of
// the stream the rule passes over before the one it keeps; half of all words are skipped for a
// pool of 2^63 + 1, a quarter for 3 * 2^62.
const QList<PickRow> kPickRows{
    {"one entry", kSeedA, QString(), 0, 1, 0, 0},
    {"pick 0 of 37", kSeedA, QString(), 0, 37, 5, 0},
    {"pick 1 of 37", kSeedA, QString(), 1, 37, 23, 0},
    {"room's number", kSeedA, u"4711"_s, 0, 37, 9, 0},
    {"another seed", kSeedB, u"4711"_s, 7, 1000, 950, 0},
    // Its length is 9 bytes of UTF-8, not 3 characters.
    {"room's number in Chinese", kSeedC, u"一二三"_s, 3, 500, 143, 0},
    {"pick number above 2^32", kSeedC, QString(), 0x100000005, 10, 9, 0},
    {"pool of 2^40, nothing skipped", kSeedB, QString(), 9, quint64(1) << 40, 899907696136, 0},
    {"largest pool", kSeedA, QString(), 0, kTop, 18331395900386012035u, 0},
    {"first word skipped", kSeedA, QString(), 8, (quint64(1) << 63) + 1, 1910374310637575697, 1},
    {"whole first block skipped", kSeedA, QString(), 5, (quint64(1) << 63) + 1, 7459229610255930919,
     6},
    {"a quarter skipped", kSeedB, QString(), 1, 3 * (quint64(1) << 62), 12543297142503411280u, 1},
};

// Sums (observed - expected)^2 / expected over all counts, so counts that equal the expected value
// exactly give 0.
double chiSquare(const QList<qint64>& counts, double expected)
{
    double sum = 0;
    for (const qint64 count : counts)
        sum += (count - expected) * (count - expected) / expected;
    return sum;
}

// A JSON string literal, as tools/verify-draw.py reads one.
QString jsonString(const QString& text)
{
    // A one-element array serializes as ["..."]; cutting the first and last characters leaves the
    // quoted, escaped string literal, for example "\"Zoë 7\"".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.sliced(1, array.size() - 2));
}

} // namespace

// Registers PickRow as a metatype so that addColumn<PickRow> and QFETCH can carry whole rows.
Q_DECLARE_METATYPE(PickRow)

class TestFairness : public QObject
{
    Q_OBJECT
private slots:
    void sha256Vectors_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223"
                                           "b00361a396177a9cb410ff61f20015ad");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("e3b0c44298fc1c149afbf4c8996fb924"
                                             "27ae41e4649b934ca495991b7852b855");
        // This message is 56 bytes; with padding and the 8-byte length it no longer fits in one
        // 64-byte block, so the digest takes two compressions.
        QTest::newRow("two blocks")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    }
    void sha256Vectors()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, digest);
        // toHex writes lowercase digits, which is the form the expected digests are written in.
        QCOMPARE(sha256(data).toHex(), digest);
    }

    // RFC 4231's cases (5, a truncated output, does not apply).
    void hmacVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("mac");
        // The key for case 4 is the 25 bytes 0x01 through 0x19, built by counting.
        QByteArray counting;
        for (char c = 1; c <= 25; ++c)
            counting += c;
        QTest::newRow("1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                           << QByteArray("b0344c61d8db38535ca8afceaf0bf12b"
                                         "881dc200c9833da726e9376c2e32cff7");
        QTest::newRow("2 short key")
            << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
            << QByteArray("5bdcc146bf60754e6a042426089575c7"
                          "5a003f089d2739839dec58b964ec3843");
        QTest::newRow("3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                           << QByteArray("773ea91e36800e46854db8ebd09181a7"
                                         "2959098b3ef8c122d9635514ced565fe");
        QTest::newRow("4") << counting << QByteArray(50, '\xcd')
                           << QByteArray("82558a389a443c0ea4cc819899f2083a"
                                         "85f0faa3e578f8077a2e3ff46729665b");
        // The 131-byte key is longer than SHA-256's 64-byte block, so HMAC must hash the key
        // before using it.
        QTest::newRow("6 key longer than a block")
            << QByteArray(131, '\xaa')
            << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
            << QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
        QTest::newRow("7 key and data longer than a block")
            << QByteArray(131, '\xaa')
            << QByteArray("This is a test using a larger than block-size key and a larger "
                          "than block-size data. The key needs to be hashed before being "
                          "used by the HMAC algorithm.")
            << QByteArray("9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2");
    }
    void hmacVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, mac);
        QCOMPARE(hmacSha256(key, data).toHex(), mac);
    }

    void seedsAreNewEachTime()
    {
        const std::optional<QByteArray> first = newDrawSeed();
        const std::optional<QByteArray> second = newDrawSeed();
        // Both calls must succeed before their sizes and contents are compared. Two fresh seeds
        // that came out equal would fail the test.
        QVERIFY(first && second);
        QCOMPARE(first->size(), kDrawSeedSize);
        QCOMPARE(second->size(), kDrawSeedSize);
        QVERIFY(*first != *second);
    }

    void pickTable_data()
    {
        QTest::addColumn<PickRow>("row");
        for (const PickRow& row : kPickRows)
            QTest::newRow(row.name) << row;
    }
    void pickTable()
    {
        QFETCH(PickRow, row);
        // pickIndex is checked against the table first. The same row is then derived again from
        // the raw stream, so the table does not rest on the code under test alone.
        const std::optional<quint64> index = pickIndex(row.seed, row.room, row.pick, row.pool);
        QVERIFY(index);
        QCOMPARE(*index, row.index);
        const QList<quint64> words = streamWords(row.seed, row.room, row.pick, row.skipped + 1);
        // Every word before the kept one must lie at or above the bound; if it did not, the rule
        // would have stopped on it earlier.
        for (int i = 0; i < row.skipped; ++i)
            QVERIFY2(!wordKept(words[i], row.pool), qPrintable(u"word %1 is kept"_s.arg(i)));
        QVERIFY(wordKept(words[row.skipped], row.pool));
        // The kept word reduced modulo the pool size must give the table's index.
        QCOMPARE(words[row.skipped] % row.pool, row.index);
    }

    void noIndexWithoutAPoolOrASeed()
    {
        // Cases with no result: a pool of 0, a seed cut to 31 bytes, and an empty seed each give
        // no index.
        QVERIFY(!pickIndex(kSeedA, QString(), 0, 0));
        QVERIFY(!pickIndex(kSeedA.first(31), QString(), 0, 37));
        QVERIFY(!pickIndex(QByteArray(), QString(), 0, 37));
        // pickDistinct gives an empty list for a pool of 0, a seed of 33 bytes, or a count of 0.
        QVERIFY(pickDistinct(kSeedA, QString(), 0, 0, 3).isEmpty());
        QVERIFY(pickDistinct(kSeedA + '!', QString(), 0, 37, 3).isEmpty());
        QVERIFY(pickDistinct(kSeedA, QString(), 0, 37, 0).isEmpty());
    }

    // Inputs that run together as text must not give the same stream; over a pool of 2^64 - 1
    // two streams meet in their first index once in 2^64.
    void inputsSeparateStreams_data()
    {
        QTest::addColumn<QByteArray>("seed1");
        QTest::addColumn<QString>("room1");
        QTest::addColumn<quint64>("pick1");
        QTest::addColumn<QByteArray>("seed2");
        QTest::addColumn<QString>("room2");
        QTest::addColumn<quint64>("pick2");
        QByteArray flipped = kSeedA;
        // Flips only the lowest bit of the seed's last byte.
        flipped[31] = char(flipped[31] ^ 1);
        QTest::newRow("1 and 23, 12 and 3")
            << kSeedA << u"1"_s << quint64(23) << kSeedA << u"12"_s << quint64(3);
        // An empty room and the room "0" differ only in the length word, 0 against 1.
        QTest::newRow("no number, number 0")
            << kSeedA << QString() << quint64(0) << kSeedA << u"0"_s << quint64(0);
        QTest::newRow("next pick")
            << kSeedA << u"7"_s << quint64(0) << kSeedA << u"7"_s << quint64(1);
        QTest::newRow("one bit of the seed")
            << kSeedA << u"7"_s << quint64(0) << flipped << u"7"_s << quint64(0);
    }
    void inputsSeparateStreams()
    {
        QFETCH(QByteArray, seed1);
        QFETCH(QString, room1);
        QFETCH(quint64, pick1);
        QFETCH(QByteArray, seed2);
        QFETCH(QString, room2);
        QFETCH(quint64, pick2);
        // The pool is kTop, so both calls return an index, and the two indexes are compared.
        QVERIFY(pickIndex(seed1, room1, pick1, kTop) != pickIndex(seed2, room2, pick2, kTop));
    }

    void distinctBatch_data()
    {
        QTest::addColumn<quint64>("first");
        QTest::addColumn<quint64>("pool");
        QTest::addColumn<int>("count");
        QTest::newRow("whole pool") << quint64(0) << quint64(5) << 5;
        QTest::newRow("more than the pool") << quint64(40) << quint64(3) << 10;
        QTest::newRow("most of a pool") << quint64(100) << quint64(37) << 30;
        QTest::newRow("few of many") << quint64(7) << quint64(100000) << 50;
        QTest::newRow("one") << quint64(3) << quint64(1) << 1;
    }
    void distinctBatch()
    {
        QFETCH(quint64, first);
        QFETCH(quint64, pool);
        QFETCH(int, count);
        const QList<quint64> batch = pickDistinct(kSeedB, u"88"_s, first, pool, count);
        // The batch size is capped by the pool: first 40, pool 3, count 10 gives three indexes,
        // not ten.
        QCOMPARE(quint64(batch.size()), std::min(quint64(count), pool));
        std::set<quint64> seen;
        for (qsizetype k = 0; k < batch.size(); ++k) {
            QVERIFY(batch[k] < pool);
            // Each takes its own pick's index when no earlier one has it.
            const quint64 alone = *pickIndex(kSeedB, u"88"_s, first + quint64(k), pool);
            // When an earlier entry already holds this pick's own index, the rule has to choose
            // some other one. In that case the test checks only that the chosen index is new.
            if (!seen.count(alone))
                QCOMPARE(batch[k], alone);
            QVERIFY2(seen.insert(batch[k]).second, "an index came twice");
        }
    }

    // 200,000 picks over 37 entries with a new seed each run. Under a fair rule the statistic
    // follows chi-square with 36 degrees of freedom, which passes 100 once in 16 million runs.
    void uniformOverAPool()
    {
        // The seed changes from run to run, so a failure message prints it in hex to let the run
        // be replayed.
        const QByteArray seed = *newDrawSeed();
        constexpr int kPicks = 200000;
        QList<qint64> counts(37, 0);
        for (quint64 pick = 0; pick < kPicks; ++pick)
            ++counts[qsizetype(*pickIndex(seed, u"2026"_s, pick, 37))];
        // Each of the 37 entries expects 200000 / 37, about 5405.4 picks.
        const double statistic = chiSquare(counts, kPicks / 37.0);
        QVERIFY2(statistic < 100, qPrintable(u"chi-square %1 with seed %2"_s.arg(statistic).arg(
                                      QString::fromLatin1(seed.toHex()))));
    }

    // A pool of 3 * 2^62: a quarter of all words is skipped. Taking them (word mod size) would
    // give the first third of the pool half of all picks. Thirds of the pool under a fair rule:
    // chi-square with 2 degrees of freedom, above 40 once in 500 million runs.
    void uniformWhereWordsAreSkipped()
    {
        const QByteArray seed = *newDrawSeed();
        constexpr quint64 kThird = quint64(1) << 62;
        constexpr int kPicks = 30000;
        QList<qint64> counts(3, 0);
        for (quint64 pick = 0; pick < kPicks; ++pick)
            ++counts[qsizetype(*pickIndex(seed, QString(), pick, 3 * kThird) / kThird)];
        const double statistic = chiSquare(counts, kPicks / 3.0);
        QVERIFY2(statistic < 40, qPrintable(u"chi-square %1 with seed %2"_s.arg(statistic).arg(
                                     QString::fromLatin1(seed.toHex()))));
    }

    void canonicalList_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("canonical");
        // Each name in the canonical list ends with "\n", the last one included, and the list is
        // compared as UTF-8 bytes.
        QTest::newRow("sorted") << QStringList{u"b"_s, u"a"_s, u"c"_s} << u"a\nb\nc\n"_s;
        QTest::newRow("by code point, capitals first")
            << QStringList{u"a"_s, u"B"_s, u"王"_s} << u"B\na\n王\n"_s;
        // UTF-16 would put the surrogate pair of U+1F600 before U+FF21.
        QTest::newRow("above the basic plane")
            << QStringList{u"\U0001F600"_s, u"\uFF21"_s} << u"\uFF21\n\U0001F600\n"_s;
        QTest::newRow("composed form") << QStringList{u"Zoe\u0308"_s} << u"Zo\u00EB\n"_s;
        // U+3000 and U+00A0 count as blanks here too, so they are trimmed from both ends.
        QTest::newRow("blanks at the ends")
            << QStringList{u"  Ann\t"_s, u"\u3000王芳\u00A0"_s} << u"Ann\n王芳\n"_s;
        QTest::newRow("blanks inside kept") << QStringList{u"王 芳"_s} << u"王 芳\n"_s;
        // "A\nB" becomes "A B", while the trailing CR LF of "C\r\n" is trimmed away.
        QTest::newRow("line breaks inside") << QStringList{u"A\nB"_s, u"C\r\n"_s} << u"A B\nC\n"_s;
        QTest::newRow("empty names dropped")
            << QStringList{QString(), u" \u2003 "_s, u"A"_s} << u"A\n"_s;
        // Duplicates are kept, so two photos of A give two lines.
        QTest::newRow("two photos, two entries")
            << QStringList{u"A"_s, u"B"_s, u"A"_s} << u"A\nA\nB\n"_s;
        // No names give empty bytes, so the fingerprint is the SHA-256 of empty input.
        QTest::newRow("nobody") << QStringList{} << QString();
    }
    void canonicalList()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, canonical);
        // The fingerprint must be exactly the SHA-256 of those canonical bytes.
        QCOMPARE(canonicalParticipants(names), canonical.toUtf8());
        QCOMPARE(participantsFingerprint(names), sha256(canonical.toUtf8()));
    }

    void fingerprintFollowsThePeopleOnly()
    {
        const QStringList names{u"Zoë"_s, u"王芳"_s, u"Ann"_s, u"Ann"_s, u"José"_s};
        // The shuffled list uses decomposed accents, a trailing space and a different order; these
        // forms must not change the fingerprint.
        QStringList shuffled{u"José"_s.normalized(QString::NormalizationForm_D), u"Ann "_s,
                             u"Zoë"_s.normalized(QString::NormalizationForm_D), u"王芳"_s,
                             u"Ann"_s};
        const QByteArray fingerprint = participantsFingerprint(names);
        QCOMPARE(fingerprint.size(), 32);
        QCOMPARE(participantsFingerprint(shuffled), fingerprint);
        shuffled[0] = u"Jose"_s;
        QVERIFY(participantsFingerprint(shuffled) != fingerprint);
        // first(4) drops José, so removing one person must also change the fingerprint.
        QVERIFY(participantsFingerprint(names.first(4)) != fingerprint);
    }

    void groupedCodes_data()
    {
        QTest::addColumn<QByteArray>("digest");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("code");
        const QByteArray abc = sha256("abc");
        // The code is made of uppercase hex digits in groups of two bytes each, joined by '-'.
        // Four groups take the first eight bytes of the digest.
        QTest::newRow("four groups") << abc << 4 << u"BA78-16BF-8F01-CFEA"_s;
        QTest::newRow("one group") << abc << 1 << u"BA78"_s;
        QTest::newRow("none") << abc << 0 << QString();
        // Nine groups are asked for, but five bytes fill only three groups, and the last group
        // holds a single byte.
        QTest::newRow("no more than the digest")
            << QByteArray::fromHex("3f9a1c0b05") << 9 << u"3F9A-1C0B-05"_s;
    }
    void groupedCodes()
    {
        QFETCH(QByteArray, digest);
        QFETCH(int, groups);
        QFETCH(QString, code);
        QCOMPARE(groupedCode(digest, groups), code);
    }

    // The Python replay must reach every index and fingerprint the program reaches: the table
    // above, random picks and batches over pools of every size, and lists of names in awkward
    // forms, through the script's "derive" mode.
    void agreesWithTheVerifier()
    {
#ifdef Q_OS_WIN
        QSKIP("tools/verify-draw.py runs with the build machine's Python, which a Windows test "
              "under wine cannot start; the fixed table above holds Windows to the same numbers");
#endif
        // findExecutable returns an empty string when python3 is not on the search path.
        const QString python = QStandardPaths::findExecutable(u"python3"_s);
        if (python.isEmpty())
            QSKIP("no python3 on this machine to run tools/verify-draw.py");

        // requests and expected run in parallel: the answer on line i of the script's output is
        // checked against expected[i].
        QStringList requests;
        QStringList expected;
        const auto addPick = [&](const QByteArray& seed, const QString& room, quint64 pick,
                                 quint64 pool) {
            // The seed goes in as hex and the numbers as bare decimal JSON numbers, so a pick or
            // pool near 2^64 is written out in full.
            requests.append(u"{\"kind\":\"pick\",\"seed\":\"%1\",\"room\":%2,\"pick\":%3,"
                            u"\"pool\":%4}"_s.arg(QString::fromLatin1(seed.toHex()),
                                                  jsonString(room), QString::number(pick),
                                                  QString::number(pool)));
            expected.append(QString::number(*pickIndex(seed, room, pick, pool)));
        };
        const auto addDistinct = [&](const QByteArray& seed, const QString& room, quint64 first,
                                     quint64 pool, int count) {
            requests.append(
                u"{\"kind\":\"distinct\",\"seed\":\"%1\",\"room\":%2,\"pick\":%3,"
                u"\"pool\":%4,\"count\":%5}"_s.arg(QString::fromLatin1(seed.toHex()),
                                                   jsonString(room), QString::number(first),
                                                   QString::number(pool), QString::number(count)));
            QStringList indexes;
            for (const quint64 index : pickDistinct(seed, room, first, pool, count))
                indexes.append(QString::number(index));
            // The program's batch is written as "[a, b, ...]" with comma and space; the script's
            // line must match it character for character.
            expected.append(u"["_s + indexes.join(u", "_s) + u"]"_s);
        };
        // Each names request asks for four groups, and its expected answer holds the canonical
        // list, the hex fingerprint and the four-group code.
        const auto addNames = [&](const QStringList& names) {
            requests.append(QString::fromUtf8(
                QJsonDocument(QJsonObject{{u"kind"_s, u"participants"_s},
                                          {u"names"_s, QJsonArray::fromStringList(names)},
                                          {u"groups"_s, 4}})
                    .toJson(QJsonDocument::Compact)));
            const QByteArray fingerprint = participantsFingerprint(names);
            expected.append(QString::fromUtf8(
                QJsonDocument(
                    QJsonObject{{u"canonical"_s, QString::fromUtf8(canonicalParticipants(names))},
                                {u"fingerprint"_s, QString::fromLatin1(fingerprint.toHex())},
                                {u"code"_s, groupedCode(fingerprint, 4)}})
                    .toJson(QJsonDocument::Compact)));
        };

        // The table's own numbers, not only the program's, are what Python must answer.
        for (const PickRow& row : kPickRows) {
            addPick(row.seed, row.room, row.pick, row.pool);
            // The script is compared with the table's index instead of the program's, so a fault
            // shared by the program and the script would still show.
            expected.last() = QString::number(row.index);
        }
        // A fixed seed makes the random requests the same on every run.
        QRandomGenerator random(20261214);
        const QStringList rooms{QString(),   u"0"_s,     u"12"_s,
                                u"８８８"_s, u"Zoë 7"_s, u"\U0001F600"_s};
        for (int i = 0; i < 200; ++i) {
            QByteArray seed(kDrawSeedSize, Qt::Uninitialized);
            // The seed is filled 32 bits at a time, so kDrawSeedSize / 4 words cover the whole
            // seed.
            random.fillRange(reinterpret_cast<quint32*>(seed.data()), kDrawSeedSize / 4);
            const QString& room = rooms[random.bounded(int(rooms.size()))];
            // Pools of every order of magnitude up to 2^64 - 1, where most words are skipped.
            const quint64 pool = std::max<quint64>(1, random.generate64() >> random.bounded(64));
            // The pick is a full 64-bit value, so the upper half of its 8-byte field is used as
            // well.
            addPick(seed, room, random.generate64(), pool);
            // Every tenth loop asks for a batch with a pool of 1 to 60 and a count of 0 to 69, so
            // there are empty batches and counts above the pool.
            if (i % 10 == 0)
                addDistinct(seed, room, random.bounded(1000), 1 + random.bounded(60),
                            random.bounded(70));
        }
        addNames({u"b"_s, u"a"_s, u"A"_s});
        addNames({u"\U0001F600"_s, u"\uFF21"_s, u"Zoe\u0308"_s, u" 王芳\u3000"_s});
        // Covers CR LF, U+2028, U+0085 and a name that is only a line break, next to an empty
        // name.
        addNames({u"A\r\nB"_s, u"\u2028"_s, u"\u00A0x\u0085"_s, u"x"_s, QString()});
        addNames({});

        QProcess verifier;
        verifier.start(python, {QStringLiteral(PRIZEDRAW_VERIFY_SCRIPT), u"derive"_s});
        QVERIFY(verifier.waitForStarted());
        // All requests go in one write, one per line, and closing stdin lets the script reach end
        // of input and finish.
        verifier.write((requests.join(u'\n') + u'\n').toUtf8());
        verifier.closeWriteChannel();
        QVERIFY(verifier.waitForFinished(60000));
        // On a non-zero exit the script's standard error becomes the failure message.
        QVERIFY2(verifier.exitCode() == 0, verifier.readAllStandardError().constData());
        const QStringList answers =
            QString::fromUtf8(verifier.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(answers.size(), requests.size());
        for (qsizetype i = 0; i < answers.size(); ++i) {
            // The script writes the names' answers with Python's JSON spacing and escapes.
            const QString answer =
                answers[i].startsWith(u'{')
                    ? QString::fromUtf8(QJsonDocument::fromJson(answers[i].toUtf8())
                                            .toJson(QJsonDocument::Compact))
                    : answers[i];
            QVERIFY2(answer == expected[i], qPrintable(u"%1\n  Python: %2\n  program: %3"_s.arg(
                                                requests[i], answer, expected[i])));
        }
    }
};

// The test needs no GUI, so it runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestFairness)
#include "test_fairness.moc"
