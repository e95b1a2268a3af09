/*
 * Tests the commands that change or drop the background picture and the background music, and the
 * music on/off switch, each on a started Shell of a TestEvent in a fresh working folder. The
 * answer a file dialog gives is queued in event.dialogs.fileAnswers before the command runs. Each
 * test then checks the filter the dialog was asked with, the files in the event folder, the
 * screen's state and the stored setting. event.sound.calls shows whether anything was played or
 * stopped.
 */
#include "screen/BackgroundCommands.h"

#include "app/StartUp.h"
#include "screen/MainScreen.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {
// Encodes a 64×48 picture of one colour as JPEG bytes in memory, so a copied file can be compared
// byte for byte with what was written.
QByteArray jpegBytes(const QColor& colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}
} // namespace

class TestBackgroundCommands : public QObject
{
    Q_OBJECT
private slots:
    // Each test function gets its own temporary working folder; assigning a new one destroys the
    // last, which removes it, so nothing written relative to the current folder carries over.
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    void pictureIsCopiedShownAndRemoved()
    {
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        // Any name and type: the copy keeps the content and takes the fixed name.
        const QByteArray picture = jpegBytes(Qt::blue);
        event.writeFile(u8("chosen/舞台.PNG"), picture);
        event.dialogs.fileAnswers.push_back(event.path(u8("chosen/舞台.PNG")));

        changeBackgroundPicture(s, event.dialogs, event.dir());

        // Only the jpg filter is offered, in the "caption(pattern)|pattern" form.
        QCOMPARE(event.dialogs.fileFilters, QStringList{u8("图形文件(*.jpg)|*.jpg")});
        // The copy takes the fixed name 底图.jpg in the event folder and the same bytes as the
        // chosen file.
        QCOMPARE(event.readFile(u8("底图.jpg")), picture);
        QVERIFY(s.hasBackgroundPicture());

        removeBackgroundPicture(s, event.dir());
        QVERIFY(!QFile::exists(event.path(u8("底图.jpg"))));
        QVERIFY(!s.hasBackgroundPicture());
        // Again with no file: nothing to say, still no picture.
        removeBackgroundPicture(s, event.dir());
        QVERIFY(!s.hasBackgroundPicture());
        QVERIFY(event.dialogs.messages.isEmpty());
    }

    // A background chosen while the window is small stays sharp on the full screen: it is
    // decoded to cover the whole screen (a wide picture as high as the screen), never more
    // than the picture has.
    void backgroundIsDecodedForTheScreen_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("decoded");
        // The rows fit a 1366×768 screen: 3000×1000 scaled by 768/1000 gives 2304×768, and
        // 2000×4000 scaled by 1366/2000 gives 1366×2732; 640×480 is smaller than the screen and is
        // not enlarged.
        QTest::newRow("wide") << QSize(3000, 1000) << QSize(2304, 768);
        QTest::newRow("tall") << QSize(2000, 4000) << QSize(1366, 2732);
        QTest::newRow("small stays small") << QSize(640, 480) << QSize(640, 480);
    }
    void backgroundIsDecodedForTheScreen()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, decoded);
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        // The window is made smaller than the screen, so the decoded size shows that it follows
        // the screen and not the window.
        s.setWindowMode();
        s.resize(800, 600);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "JPG"));
        event.writeFile(u8("chosen.jpg"), bytes);
        event.dialogs.fileAnswers.push_back(event.path(u8("chosen.jpg")));
        changeBackgroundPicture(s, event.dialogs, event.dir());
        QCOMPARE(s.backgroundPicture().size(), decoded);
    }

    void unreadableChoiceKeepsThePictureThatWasThere_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("cancelled") << true;
        QTest::newRow("chosen file vanished") << false;
    }

    void unreadableChoiceKeepsThePictureThatWasThere()
    {
        QFETCH(bool, cancelled);
        TestEvent event;
        const QByteArray old = jpegBytes(Qt::green);
        event.writeFile(u8("底图.jpg"), old);
        Shell& shell = event.shell();
        shell.start();
        QVERIFY(shell.screen().hasBackgroundPicture());
        // A cancel is an empty optional; a vanished file is a path to gone.jpg, which is never
        // written.
        event.dialogs.fileAnswers.push_back(
            cancelled ? std::nullopt : std::optional<QString>(event.path(u8("gone.jpg"))));

        changeBackgroundPicture(shell.screen(), event.dialogs, event.dir());

        // Neither case touches the old file: its bytes are unchanged.
        QCOMPARE(event.readFile(u8("底图.jpg")), old);
        QVERIFY(shell.screen().hasBackgroundPicture());
    }

    void musicFolderIsMadeBeforeTheDialogAndTheFileCopied()
    {
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();

        // No answer is queued for this call, yet the wav folder exists and is empty afterwards:
        // the folder is made before the dialog is asked.
        changeBackgroundMusic(event.dialogs, event.dir());
        QCOMPARE(event.dialogs.fileFilters, QStringList{u8("音乐文件(*.mp3)|*.mp3")});
        QVERIFY(QFileInfo(event.path(u8("wav"))).isDir());
        QVERIFY(QDir(event.path(u8("wav"))).isEmpty());

        // The size is given explicitly so that the bytes after the embedded \x00 are kept.
        const QByteArray music("ID3\x03\x00 not really music, copied byte for byte", 45);
        event.writeFile(u8("elsewhere/song.MP3"), music);
        event.dialogs.fileAnswers.push_back(event.path(u8("elsewhere/song.MP3")));
        changeBackgroundMusic(event.dialogs, event.dir());
        // Whatever the chosen name and case, the copy lands as wav/bjyy.mp3.
        QCOMPARE(event.readFile(u8("wav/bjyy.mp3")), music);
        // Nothing plays or stops: the next Start plays the new file.
        QVERIFY(event.sound.calls.isEmpty());
    }

    void musicSwitchTicksAndStores_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("stored");
        QTest::newRow("on") << true << u8("真");
        QTest::newRow("off") << false << u8("假");
    }

    void musicSwitchTicksAndStores()
    {
        QFETCH(bool, on);
        QFETCH(QString, stored);
        TestEvent event;
        // The stored setting starts as the opposite of the row, so the trigger is a real change.
        event.writeSettings({{u8("zbt"), {{u8("背景音乐"), on ? u8("假") : u8("真")}}}});
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        QCOMPARE(s.isMusicOn(), !on);

        // The menu items themselves, as the context menu shows them.
        (on ? s.启用背景音乐 : s.禁用背景音乐)->trigger();

        // The two items act as a pair: exactly one of them is ticked.
        QCOMPARE(s.启用背景音乐->isChecked(), on);
        QCOMPARE(s.禁用背景音乐->isChecked(), !on);
        // The choice is stored under zbt/背景音乐 as 真 or 假.
        QCOMPARE(shell.session().settings.readKey(u"zbt", u"背景音乐"), stored);
        // Choosing the item that is already ticked keeps it ticked.
        (on ? s.启用背景音乐 : s.禁用背景音乐)->trigger();
        QCOMPARE(s.isMusicOn(), on);
        QVERIFY(event.sound.calls.isEmpty());
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestBackgroundCommands)
#include "test_backgroundcommands.moc"
