// Which installed face stands for each design face on a Windows without Office: the design
// names 宋体, 隶书 and 幼圆, and only 宋体 comes with Windows. Free fonts renamed to a clean
// Windows' family names (Debian's fonttools renames them) stand in for Windows' own.
#include "screen/FontFaces.h"
#include "tests/support/RenamedFont.h"

#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kSource = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s;

} // namespace

class TestFontFaces : public QObject
{
    Q_OBJECT
private slots:
    void windowsStandInsComeFirst_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("family");
        QTest::newRow("隶书: 楷体, brush-like") << u"隶书"_s << u"KaiTi"_s;
        QTest::newRow("LiSu by its English name") << u"LiSu"_s << u"KaiTi"_s;
        QTest::newRow("幼圆: 微软雅黑, round and plain") << u"幼圆"_s << u"Microsoft YaHei"_s;
        QTest::newRow("a stored face that is missing: a Chinese face")
            << u"方正舒体"_s << u"Microsoft YaHei"_s;
    }
    void windowsStandInsComeFirst()
    {
        QFETCH(QString, face);
        QFETCH(QString, family);
        if (!QFile::exists(QString::fromUtf8(pd::test::kFontPython)) || !QFile::exists(kSource))
            QSKIP("needs python3-fonttools and fonts-dejavu-core (test.sh installs them)");
        QVERIFY2(windowsFontsAdded(), "the renamed fonts could not be made or loaded");
        QCOMPARE(pd::installedFamilyFor(face), family);
    }

    // The report a Windows package is checked by (PRIZEDRAW_FONT_REPORT): each design face
    // and the face standing for it, one a line.
    void reportNamesTheStandInOfEachDesignFace()
    {
        if (!QFile::exists(QString::fromUtf8(pd::test::kFontPython)) || !QFile::exists(kSource))
            QSKIP("needs python3-fonttools and fonts-dejavu-core (test.sh installs them)");
        QVERIFY2(windowsFontsAdded(), "the renamed fonts could not be made or loaded");
        const QStringList lines = pd::designFaceReport().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(u"宋体="_s) && lines[0].size() > 3, qPrintable(lines[0]));
        QCOMPARE(lines[1], u"隶书=KaiTi"_s);
        QCOMPARE(lines[2], u"幼圆=Microsoft YaHei"_s);
    }

private:
    // KaiTi and Microsoft YaHei, renamed copies of a free font, added once for the process.
    static bool windowsFontsAdded()
    {
        static QTemporaryDir dir;
        static const bool added = [] {
            for (const QString& name : {u"KaiTi"_s, u"Microsoft YaHei"_s}) {
                const QString file = dir.filePath(name + u".ttf"_s);
                if (!pd::test::writeRenamedFont(kSource, 0, file, name) ||
                    QFontDatabase::addApplicationFont(file) < 0)
                    return false;
            }
            return true;
        }();
        return added;
    }
};

QTEST_MAIN(TestFontFaces)
#include "test_fontfaces.moc"
