#include "tests/support/TestEvent.h"

#include "draw/Fairness.h"

#include "data/Text.h"
#include "tests/support/TestText.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QDir>
#include <QFile>

namespace pd::test {

TestEvent::TestEvent()
{
    desktop.runDir = m_dir.path();
    desktop.work = m_dir.filePath(QStringLiteral("work"));
    desktop.screen = QSize(1366, 768);
    // Waits stand for the four seconds of fireworks; tests do not sit through them.
    desktop.waitOverrideMs = 0;
}

void TestEvent::writeSettings(const QList<std::pair<QString, Keys>>& sections)
{
    writeFile(QStringLiteral("peizhi.a"), settingsBytes(sections));
}

void TestEvent::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(path(name));
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray TestEvent::readFile(const QString& name) const
{
    return fileBytes(path(name));
}

void TestEvent::addPhotos(const QStringList& names)
{
    PhotoOptions options;
    options.size = QSize(120, 150);
    options.grain = 0;
    quint32 seed = 1;
    for (const QString& name : names)
        writeFile(QStringLiteral("photo/") + name + QStringLiteral(".jpg"),
                  makePhoto(name, seed++, options));
}

Shell& TestEvent::shell()
{
    if (!m_shell) {
        m_shell = std::make_unique<Shell>(dialogs, desktop, sound, random);
        // The rounds' seeds in a fixed sequence: with the draw's generator seeded too, a test
        // event draws the same winners every time.
        m_shell->session().audit.setSeedMaker([round = 0]() mutable -> std::optional<QByteArray> {
            return sha256("test event seed " + QByteArray::number(++round));
        });
    }
    return *m_shell;
}

} // namespace pd::test
