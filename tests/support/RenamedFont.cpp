#include "tests/support/RenamedFont.h"

#include <QProcess>

namespace pd::test {

bool writeRenamedFont(const QString& source, int number, const QString& target,
                      const QString& english, const QString& chinese)
{
    // Only the name table is read and written: the glyphs of a large collection are copied
    // as they are (lazy), which takes a fraction of a second.
    static const QString script = QStringLiteral(R"(
import sys
from fontTools.ttLib import TTFont
source, number, target, english, chinese = sys.argv[1:6]
font = TTFont(source, fontNumber=int(number), lazy=True)
name = font['name']
name.names = [r for r in name.names if r.nameID not in (1, 2, 3, 4, 6, 16, 17)]
for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
    for nameID, text in ((1, english), (2, 'Regular'), (3, english), (4, english),
                         (6, english.replace(' ', ''))):
        name.setName(text, nameID, platform, encoding, language)
if chinese:
    name.setName(chinese, 1, 3, 1, 0x804)
    name.setName(chinese, 4, 3, 1, 0x804)
font.save(target)
)");
    QProcess python;
    python.start(
        QString::fromUtf8(kFontPython),
        {QStringLiteral("-c"), script, source, QString::number(number), target, english, chinese});
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
           python.exitCode() == 0;
}

} // namespace pd::test
