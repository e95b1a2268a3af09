/*
 * Table-driven and plain checks of the pd text helpers. They cover lenient number parsing, folding
 * text to one line, comparing numbers with a tolerance, the truth words and packing colours into
 * one integer. They also cover the local eight-bit encoding, guessing a text file's encoding, and
 * the name rules that decide when two entries are one person. Each *_data slot builds rows that
 * the slot of the same name fetches and checks.
 */
#include "data/Text.h"

#include <QTest>

class TestText : public QObject
{
    Q_OBJECT
private slots:
    void numberRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        // The whole column is the number cut toward zero: 45.9 gives 45, -2.5 gives -2 and .5
        // gives 0.
        QTest::addColumn<int>("whole");
        QTest::newRow("empty") << "" << 0.0 << 0;
        QTest::newRow("plain") << "30" << 30.0 << 30;
        QTest::newRow("full-width") << "３０" << 30.0 << 30;
        QTest::newRow("full-width sign") << "－１２" << -12.0 << -12;
        // Leading blanks are skipped, and the number ends at the first character that cannot
        // extend it.
        QTest::newRow("blank then junk") << " 45abc" << 45.0 << 45;
        QTest::newRow("fraction") << "45.9" << 45.9 << 45;
        QTest::newRow("negative fraction") << "-2.5" << -2.5 << -2;
        QTest::newRow("exponent") << "1e3x" << 1000.0 << 1000;
        QTest::newRow("dangling exponent") << "7e" << 7.0 << 7;
        QTest::newRow("letters") << "abc" << 0.0 << 0;
        QTest::newRow("point only") << "." << 0.0 << 0;
        QTest::newRow("leading point") << ".5" << 0.5 << 0;
        // 1e400 overflows a double: the number clamps to the largest double and the whole number
        // to the largest int.
        QTest::newRow("huge") << "1e400" << 1.7976931348623157e308 << 2147483647;
    }
    void numberRule()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(int, whole);
        // Compared through numbersEqual, whose tolerance numbersEqualWithinTolerance pins down.
        QVERIFY(pd::numbersEqual(pd::numberOf(text), number));
        QCOMPARE(pd::wholeNumberOf(text), whole);
    }
    // One line of text: trailing breaks dropped, any other run of them one blank.
    void singleLineRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringLiteral("一等奖") << QStringLiteral("一等奖");
        QTest::newRow("spreadsheet cell") << QStringLiteral("A\r\n") << QStringLiteral("A");
        QTest::newRow("forged line") << QStringLiteral("A\r\n伪造  ------  特等奖")
                                     << QStringLiteral("A 伪造  ------  特等奖");
        QTest::newRow("mixed breaks")
            << QStringLiteral("a\n\r\nb\u2028c\u0085") << QStringLiteral("a b c");
        // Text made only of breaks leaves an empty string, not a blank.
        QTest::newRow("only breaks") << QStringLiteral("\r\n\n") << QString();
        QTest::newRow("leading break") << QStringLiteral("\nA") << QStringLiteral(" A");
    }
    void singleLineRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(pd::singleLine(text), line);
    }

    void numbersEqualWithinTolerance()
    {
        // The tolerance lies between these two gaps: a gap of 5e-8 counts as equal, a gap of 1e-6
        // does not.
        QVERIFY(pd::numbersEqual(1.0, 1.00000005));
        QVERIFY(!pd::numbersEqual(1.0, 1.000001));
    }
    void truthTexts()
    {
        QVERIFY(pd::truthOf(u"真"));
        QVERIFY(!pd::truthOf(u"假"));
        // Only the exact word counts as true; other words of assent and the English word do not.
        QVERIFY(!pd::truthOf(u"是"));
        QVERIFY(!pd::truthOf(u"true"));
        QCOMPARE(pd::truthText(true), QStringLiteral("真"));
        QCOMPARE(pd::truthText(false), QStringLiteral("假"));
    }
    void colourNumbers()
    {
        QCOMPARE(pd::colourNumber(255, 0, 0), 255);
        // Red fills the low byte and green the next: 255 + 128 × 256 = 33023. Since blueOf reads
        // 0xFF0000 as 255, blue sits in the third byte.
        QCOMPARE(pd::colourNumber(255, 128, 0), 33023);
        QCOMPARE(pd::redOf(33023), 255);
        QCOMPARE(pd::greenOf(33023), 128);
        QCOMPARE(pd::blueOf(0xFF0000), 255);
    }
    void gb18030RoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("gbk") << QByteArray("\xd5\xc5\xc8\xfd") << QStringLiteral("张三");
        // The literal is split so that b is not read as part of the \x80 hex escape.
        QTest::newRow("euro alone") << QByteArray("a\x80"
                                                  "b")
                                    << QStringLiteral("a€b");
        QTest::newRow("0x80 as trail byte") << QByteArray("\x81\x80") << QString(QChar(0x4E90));
        QTest::newRow("four-byte") << QByteArray("\x81\x30\x81\x30") << QString(QChar(0x80));
        QTest::newRow("outside bmp")
            << QByteArray("\x90\x30\x81\x30") << QString::fromUcs4(U"\U00010000", 1);
    }
    void gb18030RoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(pd::fromLocal8(bytes), text);
        // Each row is checked both ways, so encoding must give back exactly the bytes that were
        // decoded.
        QCOMPARE(pd::toLocal8(text), bytes);
    }
    void everyTwoByteGbkCodeRoundTrips()
    {
        int checked = 0;
        // There are 126 lead bytes from 0x81 to 0xFE and 190 trail bytes from 0x40 to 0xFE without
        // 0x7F. That makes 23940 pairs, and each must decode to some text and encode back
        // unchanged.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                QByteArray bytes;
                bytes.append(char(lead)).append(char(trail));
                const QString text = pd::fromLocal8(bytes);
                // Prints the failing pair in hex before QVERIFY stops the test, because the
                // failure message alone would not name it.
                if (text.isEmpty())
                    qWarning() << Qt::hex << lead << trail;
                QVERIFY(!text.isEmpty());
                QCOMPARE(pd::toLocal8(text), bytes);
                ++checked;
            }
        }
        QCOMPARE(checked, 126 * 190);
    }
    // Text files come from Windows (GBK) or from elsewhere (UTF-8); bytes valid either way
    // are taken for UTF-8 only where nothing but UTF-8 explains them.
    void textFileBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The expected text is the GBK reading, even though these bytes also parse as UTF-8.
        QTest::newRow("gbk that is valid utf-8")
            << QByteArray("\xC4\xB3\xC4\xB3") << QStringLiteral("某某");
        QTest::newRow("gbk") << QByteArray("\xD5\xC5\xC8\xFD") << QStringLiteral("张三");
        QTest::newRow("utf-8 chinese")
            << QByteArray("\xE5\xBC\xA0\xE4\xB8\x89") << QStringLiteral("张三");
        QTest::newRow("utf-8 with bom")
            << QByteArray("\xEF\xBB\xBF\xC3\xA9") << QStringLiteral("é");
        // Notepad's "Unicode" and "Unicode big endian".
        QTest::newRow("utf-16 le with bom")
            << QByteArray("\xFF\xFE\x20\x5F\x09\x4E\r\0", 8) << QStringLiteral("张三\r");
        // Both UTF-16 rows pass an explicit length, because the zero bytes in the little-endian
        // row would otherwise end the literal early.
        QTest::newRow("utf-16 be with bom")
            << QByteArray("\xFE\xFF\x5F\x20\x4E\x09", 6) << QStringLiteral("张三");
        QTest::newRow("ascii") << QByteArray("ACME 2026") << QStringLiteral("ACME 2026");
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x8E\x89") << QStringLiteral("🎉");
    }
    void textFileBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(pd::fromTextFileBytes(bytes), text);
    }

    // One person, one name: composed and decomposed forms, and blanks, do not make two.
    void sameNameRule_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << QStringLiteral("张伟") << QStringLiteral("张伟") << true;
        QTest::newRow("different") << QStringLiteral("张伟") << QStringLiteral("张玮") << false;
        QTest::newRow("decomposed")
            << QStringLiteral("Zoe\u0308") << QStringLiteral("Zo\u00EB") << true;
        QTest::newRow("hangul jamo")
            << QStringLiteral("\u1112\u1161\u11AB") << QStringLiteral("\uD55C") << true;
        QTest::newRow("kana with mark")
            << QStringLiteral("\u304B\u3099") << QStringLiteral("\u304C") << true;
        QTest::newRow("full-width space")
            << QStringLiteral("王\u3000芳") << QStringLiteral("王芳") << true;
        // Blanks are ignored wherever they stand, but the rows below show that a prefix, or a
        // missing accent, still makes a different name.
        QTest::newRow("blanks") << QStringLiteral(" 王 芳 ") << QStringLiteral("王芳") << true;
        QTest::newRow("part of a name") << QStringLiteral("Ann") << QStringLiteral("Anna") << false;
        QTest::newRow("accent differs")
            << QStringLiteral("Zoe") << QStringLiteral("Zo\u00EB") << false;
    }
    void sameNameRule()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Checked both ways round. nameKey must agree with sameName, so lookups by key and
        // pairwise comparisons give the same verdict.
        QCOMPARE(pd::sameName(a, b), same);
        QCOMPARE(pd::sameName(b, a), same);
        QCOMPARE(pd::nameKey(a) == pd::nameKey(b), same);
    }

    // The name as the pool and the results hold it.
    void entryNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        QTest::newRow("plain") << QStringLiteral("张伟") << QStringLiteral("张伟");
        QTest::newRow("decomposed") << QStringLiteral("Zoe\u0308") << QStringLiteral("Zo\u00EB");
        // Runs of blanks shrink to one, so a name cannot carry the separator that entryNameRule
        // checks for.
        QTest::newRow("forged tier")
            << QStringLiteral("甲  ------  特等奖") << QStringLiteral("甲 ------ 特等奖");
        QTest::newRow("blanks around a separator")
            << QStringLiteral("甲   ------   乙") << QStringLiteral("甲 ------ 乙");
        QTest::newRow("line break") << QStringLiteral("甲\r\n乙") << QStringLiteral("甲 乙");
        QTest::newRow("hyphens alone") << QStringLiteral("A-B ---") << QStringLiteral("A-B ---");
    }
    void entryNameRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QCOMPARE(pd::entryName(name), entry);
        // Whatever the input, the entry must not contain the results' separator.
        QVERIFY(!pd::entryName(name).contains(pd::kResultSeparator));
    }

    // Seven Chinese characters take two bytes each and the space and the digit one byte each: 14 +
    // 2 = 16.
    void byteLength() { QCOMPARE(pd::local8Length(u"二等奖 已抽取3名"), qsizetype(16)); }
};

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
