// The Windows package as an operator meets it: the zip unpacked into a folder, photos put in
// its photo folder, prizedraw.exe started there (under wine, in the test command's X server)
// and an event drawn with the keyboard. The files it writes must be the very bytes the Linux
// program writes (GB18030, CR LF), names outside GBK included, so that an event folder moves
// between the two systems. test.sh runs this after the Windows build, naming the package in
// PRIZEDRAW_WINDOWS_ZIP.
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "tests/support/EventFolder.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestText.h"
#include "tests/support/WorkbookReader.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace pd;
using namespace pd::test;

namespace {

// The participants, and their names in GB18030 as written out by another converter: 𠮷 and 😀
// lie outside GBK, where GB18030 has four bytes for a character.
const QList<std::pair<QString, QByteArray>> kPeople = {
    {u8("张三"), QByteArray::fromHex("d5c5c8fd")},
    {u8("𠮷田"), QByteArray::fromHex("9534b235ccef")},
    {u8("李😀"), QByteArray::fromHex("c0ee9439fc36")},
};

QStringList sortedLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    QStringList sorted;
    for (const QByteArray& line : lines) {
        if (!line.isEmpty())
            sorted.append(QString::fromLatin1(line.toHex()));
    }
    sorted.sort();
    return sorted;
}

} // namespace

class TestWindowsPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_unpacked;
    QString m_folder;
    std::unique_ptr<EventFolder> m_event;
    QProcess m_program;
    QString m_window;

private slots:
    void initTestCase()
    {
        const QString zip = qEnvironmentVariable("PRIZEDRAW_WINDOWS_ZIP");
        if (zip.isEmpty())
            QSKIP("the Windows package is tried by test.sh after the Windows build");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (test.sh starts one)");
        QVERIFY2(QFileInfo::exists(zip), qPrintable(zip));
        // A download for a laptop at the venue: the program and the guide's few pictures.
        QVERIFY2(QFileInfo(zip).size() < 30 * 1024 * 1024,
                 qPrintable(QString::number(QFileInfo(zip).size())));
        QVERIFY(m_unpacked.isValid());
        QVERIFY(
            !runTool(u8("sh"),
                     {u8("-c"), u8("unzip -q \"$0\" -d \"$1\" && echo ok"), zip, m_unpacked.path()},
                     60000)
                 .isEmpty());
        m_folder = m_unpacked.filePath(QFileInfo(zip).completeBaseName());
    }

    // One folder: the program, every DLL and plug-in it loads, an empty photo folder and the
    // guide; nothing that a first start would take for an earlier event.
    void packageIsOneEventFolder()
    {
        const QDir folder(m_folder);
        for (const char* file : {"prizedraw.exe",
                                 "Qt6Core.dll",
                                 "Qt6Gui.dll",
                                 "Qt6Widgets.dll",
                                 "SDL2.dll",
                                 "SDL2_mixer.dll",
                                 "libzip.dll",
                                 "libxlsxwriter.dll",
                                 "zlib1.dll",
                                 "libstdc++-6.dll",
                                 "libgcc_s_seh-1.dll",
                                 "libwinpthread-1.dll",
                                 "libcrypto-3-x64.dll",
                                 "libqrencode.dll",
                                 "platforms/qwindows.dll",
                                 "styles/qwindowsvistastyle.dll",
                                 "imageformats/qjpeg.dll",
                                 "guide/操作指南.md",
                                 "guide/operator-guide.md",
                                 "底图.jpg",
                                 "默认配置.a"})
            QVERIFY2(folder.exists(u8(file)), file);
        QVERIFY(QFileInfo(folder.filePath(u8("photo"))).isDir());
        QVERIFY(QDir(folder.filePath(u8("photo"))).isEmpty());
        // The exe carries its version information (Explorer's Details) and a manifest that
        // asks for sharp drawing at every scale and long paths.
        QFile exe(folder.filePath(u8("prizedraw.exe")));
        QVERIFY(exe.open(QIODevice::ReadOnly));
        const QByteArray bytes = exe.readAll();
        const auto utf16 = [](const QString& text) {
            return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        };
        QVERIFY(bytes.contains(utf16(u8("ProductVersion"))));
        QVERIFY(bytes.contains(utf16(u8("PrizeDraw 现场抽奖"))));
        QVERIFY(bytes.contains("<ws2016:dpiAwareness>PerMonitorV2</ws2016:dpiAwareness>"));
        QVERIFY(bytes.contains("<ws2016:longPathAware>true</ws2016:longPathAware>"));
        for (const char* file : {"peizhi.a", "抽奖结果.txt", "title.txt"})
            QVERIFY2(!folder.exists(u8(file)), file);
    }

    // The draw of a whole tier with the keyboard, and the files it leaves.
    void drawsAnEventWithTheKeyboard()
    {
        m_event = std::make_unique<EventFolder>(m_folder);
        QFile::remove(m_event->filePath(u8("prizedraw"))); // the Linux program is not wanted
        QStringList names;
        for (const auto& [name, bytes] : kPeople)
            names.append(name);
        m_event->addPhotos(names);
        m_event->writeSettings({{tierDesignName(1), u8("A")},
                                {tierDesignName(1) + u8("人数"), u8("3")},
                                {u8("是否允许重复"), u8("假")}});

        // Started from another folder: the event folder is the program's own.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u8("WINEDEBUG"), u8("-all"));
        env.insert(u8("WINEDLLOVERRIDES"), u8("mscoree=;mshtml=")); // no installer dialogs
        m_program.setProcessEnvironment(env);
        m_program.setWorkingDirectory(QDir::tempPath());
        m_program.start(u8("wine"), {m_event->filePath(u8("prizedraw.exe"))});
        QVERIFY(m_program.waitForStarted());
        m_window = windowNamed(u8("现场抽奖"), 90000);
        QVERIFY2(!m_window.isEmpty(), "no window of prizedraw.exe");

        // Full screen on the X server's one screen.
        QTest::qWait(1000);
        QString screen = xdotool({u8("getdisplaygeometry")}).trimmed();
        const QString geometry = xdotool({u8("getwindowgeometry"), m_window});
        QVERIFY2(geometry.contains(u8("Geometry: ") + screen.replace(u' ', u'x')),
                 qPrintable(geometry));

        chooseTier(m_window, u8("A"));
        for (int count = 1; count <= 3; ++count)
            QVERIFY2(drawUntil(*m_event, count, 1500), qPrintable(QString::number(count)));

        // Every person once, each line in GB18030 and ended by CR LF, as on Linux.
        const QByteArray results = m_event->readFile(u8("抽奖结果.txt"));
        QCOMPARE(results.count("\r\n"), 3);
        QCOMPARE(results.count('\n'), 3);
        QByteArray expected;
        for (const auto& [name, bytes] : kPeople)
            expected += bytes + "  ------  A\r\n";
        QCOMPARE(sortedLines(results), sortedLines(expected));

        // The pool the program listed, in the same encoding.
        const QByteArray pool = m_event->readFile(u8("title.txt"));
        for (const auto& [name, bytes] : kPeople)
            QVERIFY2(pool.contains(bytes + "\r\n"), qPrintable(name));

        // The workbook beside it, the three winners in the order drawn.
        const QList<QStringList> rows = workbookRows(m_event->filePath(u8("抽奖结果.xlsx")));
        QCOMPARE(rows.size(), 4);
        const QStringList lines = m_event->resultLines();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rows[i + 1].value(1), winnerOf(lines[i]));
    }

    // Esc asks before the program ends, and Enter there keeps it running.
    void escapeThenEnterKeepsTheProgram()
    {
        QVERIFY(!m_window.isEmpty());
        QTest::qWait(4500); // the last winner's fireworks are over
        xdotool({u8("windowactivate"), u8("--sync"), m_window});
        xdotool({u8("key"), u8("Escape")});
        const QString box = windowNamed(u8("确定退出"), 10000);
        QVERIFY2(!box.isEmpty(), "Esc asked nothing");
        xdotool({u8("windowactivate"), u8("--sync"), box});
        xdotool({u8("key"), u8("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u8("确定退出"), 0).isEmpty(), 5000);
        QTest::qWait(1000);
        QCOMPARE(m_program.state(), QProcess::Running);
        QVERIFY(!windowNamed(u8("现场抽奖"), 2000).isEmpty());
    }

    void cleanupTestCase()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        // The launcher's end does not end the Windows process behind it.
        runTool(u8("wineserver"), {u8("-k")}, 10000);
    }
};

QTEST_MAIN(TestWindowsPackage)
#include "test_windows_package.moc"
