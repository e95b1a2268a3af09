// The program's own GB18030 codec against the system's converter (ICU's, through Qt), code by
// code: every two- and four-byte code, every character, and random bytes and texts with the
// broken sequences a damaged file holds. Where Qt has no GB18030 (Windows), the known codes
// below are checked alone.
#include "data/Gb18030.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pd;

namespace {

bool systemHasGb18030()
{
    return QStringDecoder("GB18030").isValid();
}

QString icuDecode(QByteArrayView bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

QByteArray icuEncode(QStringView text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QByteArray bytesOf(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

QByteArray fourByteCode(int index)
{
    return bytesOf({char(0x81 + index / 12600), char(0x30 + (index / 1260) % 10),
                    char(0x81 + (index / 10) % 126), char(0x30 + index % 10)});
}

} // namespace

class TestGb18030 : public QObject
{
    Q_OBJECT
private slots:
    // Codes whose bytes the program's files hold, on every system.
    void knownCodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("A-1 ") << u"A-1 "_s;
        QTest::newRow("gbk") << QByteArray("\xD5\xC5\xC8\xFD") << u"张三"_s;
        QTest::newRow("tier") << QByteArray("\xD2\xBB\xB5\xC8\xBD\xB1") << u"一等奖"_s;
        QTest::newRow("euro, two bytes") << QByteArray("\xA2\xE3") << u"\u20AC"_s;
        QTest::newRow("four bytes") << QByteArray("\x81\x30\x81\x30") << u"\u0080"_s;
        QTest::newRow("last of the plane") << QByteArray("\x84\x31\xA4\x39") << u"\uFFFF"_s;
        QTest::newRow("emoji") << QByteArray("\x94\x39\xFC\x36") << u"😀"_s;
        QTest::newRow("rare character") << QByteArray("\x95\x32\x82\x36") << u"𠀀"_s;
        QTest::newRow("private use") << QByteArray("\xFE\x51") << u"\uE816"_s;
    }
    void knownCodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(gb18030::decode(bytes), text);
        QCOMPARE(gb18030::encode(text), bytes);
    }

    // Broken bytes read as the system reads them: U+FFFD, the lead taking a non-ASCII byte
    // along, a sequence cut short by the end read as nothing.
    void brokenBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("cut at the end") << QByteArray("a\x81") << u"a"_s;
        QTest::newRow("lead, ascii") << QByteArray("\x81 b") << u"\uFFFD b"_s;
        QTest::newRow("lead, 0xFF") << QByteArray("\x81\xFF"
                                                  "b")
                                    << u"\uFFFDb"_s;
        QTest::newRow("0x80 alone") << QByteArray("\x80"
                                                  "b")
                                    << u"\uFFFDb"_s;
        QTest::newRow("four bytes broken at the third") << QByteArray("\x81\x30\x20"
                                                                      "b")
                                                        << u"\uFFFD0 b"_s;
        QTest::newRow("four bytes of no character") << QByteArray("\x85\x30\x81\x30"
                                                                  "b")
                                                    << u"\uFFFDb"_s;
    }
    void brokenBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(gb18030::decode(bytes), text);
    }

    // Half a surrogate pair (a damaged name) has no code: it is written as 0x1A.
    void halfASurrogatePair()
    {
        QCOMPARE(gb18030::encode(QString(QChar(0xD800)) + u"b"_s), QByteArray("\x1A"
                                                                              "b"));
        QCOMPARE(gb18030::encode(u"b"_s + QChar(0xDC00)), QByteArray("b\x1A"));
    }

    void everyCodeAsTheSystemReadsIt()
    {
        if (!systemHasGb18030())
            QSKIP("no GB18030 converter on this system to compare with");
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int next = 0; next < 256; ++next) {
                const QByteArray bytes = bytesOf({char(lead), char(next), 'b'});
                QCOMPARE(gb18030::decode(bytes), icuDecode(bytes));
            }
        }
        for (int index = 0; index < (0xE4 - 0x81) * 12600; ++index) {
            const QByteArray bytes = fourByteCode(index);
            QCOMPARE(gb18030::decode(bytes), icuDecode(bytes));
        }
    }

    void everyCharacterAsTheSystemWritesIt()
    {
        if (!systemHasGb18030())
            QSKIP("no GB18030 converter on this system to compare with");
        for (char32_t c = 0; c < 0x110000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const QString text = QString::fromUcs4(&c, 1);
            QCOMPARE(gb18030::encode(text), icuEncode(text));
        }
    }

    // Damaged files and texts: random mixtures of the bytes and characters that break
    // sequences.
    void randomBytesAndTextsAsTheSystemReadsThem()
    {
        if (!systemHasGb18030())
            QSKIP("no GB18030 converter on this system to compare with");
        QRandomGenerator rng(20261213);
        const QByteArray alphabet("\x00\x20\x30\x35\x39\x3A\x40\x61\x7F\x80\x81\x84\x90\xA2"
                                  "\xA4\xE3\xFE\xFF\x31",
                                  19);
        for (int k = 0; k < 100000; ++k) {
            QByteArray bytes;
            for (int j = 1 + rng.bounded(10); j > 0; --j)
                bytes += alphabet[rng.bounded(int(alphabet.size()))];
            QCOMPARE(gb18030::decode(bytes), icuDecode(bytes));
        }
        for (int k = 0; k < 50000; ++k) {
            QString text;
            for (int j = 1 + rng.bounded(6); j > 0; --j) {
                const int pick = rng.bounded(4);
                text += QChar(pick == 0   ? char16_t(0xD800 + rng.bounded(0x800))
                              : pick == 1 ? char16_t(u'a')
                                          : char16_t(0x4E00 + rng.bounded(0x5000)));
            }
            QCOMPARE(gb18030::encode(text), icuEncode(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestGb18030)
#include "test_gb18030.moc"
