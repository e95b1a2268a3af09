// Which installed face stands for each design face on a Windows without Office: the design
// names 宋体, 隶书 and 幼圆, and only 宋体 comes with Windows. Free fonts renamed to a clean
// Windows' family names (Debian's fonttools renames them) stand in for Windows' own.
#include "screen/FontFaces.h"

#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kPython = u"/usr/bin/python3"_s;
const QString kSource = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s;

// A copy of the source font whose family is this name; empty when it could not be made.
QString renamedFont(const QTemporaryDir& dir, const QString& family)
{
    const QString target = dir.filePath(family + u".ttf"_s);
    const QString script = uR"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for record in font['name'].names:
    if record.nameID in (1, 4, 16):
        record.string = sys.argv[3]
font.save(sys.argv[2])
)"_s;
    QProcess python;
    python.start(kPython, {u"-c"_s, script, kSource, target, family});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    return target;
}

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
        if (!QFile::exists(kPython) || !QFile::exists(kSource))
            QSKIP("needs python3-fonttools and fonts-dejavu-core (test.sh installs them)");
        static QTemporaryDir dir;
        static const bool added = [] {
            for (const QString& name : {u"KaiTi"_s, u"Microsoft YaHei"_s}) {
                const QString file = renamedFont(dir, name);
                if (file.isEmpty() || QFontDatabase::addApplicationFont(file) < 0)
                    return false;
            }
            return true;
        }();
        QVERIFY2(added, "the renamed fonts could not be made or loaded");
        QCOMPARE(pd::installedFamilyFor(face), family);
    }
};

QTEST_MAIN(TestFontFaces)
#include "test_fontfaces.moc"
