/*
 * Tests the movie host, which writes a fireworks movie and its page into the desktop's work folder
 * and returns a player placed in a given window. The page is built from a window's file stem, size
 * and colour, and the player reads it back and refuses malformed pages. Files are named from the
 * window, overwritten for the same window, and pruned when old. The host can also play from memory
 * when the folder cannot be made, can block right-click menus, and after Release leaves the player
 * running until its parent widget is deleted.
 */
#include "data/Text.h"
#include "media/FireworksMovies.h"
#include "media/ui/MovieHost.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/TestText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using pd::test::fileBytes;

class TestMovieHost : public QObject
{
    Q_OBJECT
private slots:
    void buildsPage_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("black") << pd::colourNumber(0, 0, 0) << "#000000";
        // colourNumber(10, 255, 0) reads back as #0AFF00: 10 is 0A and 255 is FF, with red first
        // in the hex text.
        QTest::newRow("red 10, green 255") << pd::colourNumber(10, 255, 0) << "#0AFF00";
        QTest::newRow("blue only") << pd::colourNumber(0, 0, 171) << "#0000AB";
    }
    void buildsPage()
    {
        QFETCH(int, colour);
        QFETCH(QString, text);
        QWidget parent;
        pd::FakeDesktop desktop;
        pd::MovieHost host(desktop);
        const QByteArray page = host.BuildPage(&parent, 1366, 768, colour);
        // The stem joins "kvtr-" and the native window id, so two windows never share movie or
        // page files.
        const QString stem = QStringLiteral("kvtr-") + QString::number(parent.winId());
        QCOMPARE(pd::MovieHost::fileStem(&parent), stem);
        QCOMPARE(host.pageText().toUtf8(), page);
        // No placeholder of the page template may be left in the finished text.
        for (const char* placeholder : {"名字", "宽度", "高度", "颜色"})
            QVERIFY(!host.pageText().contains(QString::fromUtf8(placeholder)));

        const std::optional<pd::MoviePage> read = pd::MoviePlayer::readPage(page);
        QVERIFY(read.has_value());
        QCOMPARE(read->movieName, stem + ".pdfw");
        QCOMPARE(read->size, QSize(1366, 768));
        // QColor::name() gives lowercase hex, so it is uppercased to match the rows.
        QCOMPARE(read->background.name().toUpper(), text);
        QVERIFY(page.contains(text.toUtf8()));
    }

    void rejectsPages_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("not a page") << QByteArray("<html>movie=a.pdfw</html>");
        // Each row breaks one rule readPage keeps: "../" would take the movie out of the work
        // folder, 99999 is past the allowed width, and a page without width and height or without
        // a background is incomplete.
        QTest::newRow("movie outside the folder")
            << QByteArray("prizedraw-movie-page 1\nmovie=../a.pdfw\nwidth=10\nheight=10\n"
                          "background=#000000\n");
        QTest::newRow("no size") << QByteArray(
            "prizedraw-movie-page 1\nmovie=a.pdfw\nbackground=#000000\n");
        QTest::newRow("huge size")
            << QByteArray("prizedraw-movie-page 1\nmovie=a.pdfw\nwidth=99999\nheight=10\n"
                          "background=#000000\n");
        QTest::newRow("no colour")
            << QByteArray("prizedraw-movie-page 1\nmovie=a.pdfw\nwidth=10\nheight=10\n");
    }
    void rejectsPages()
    {
        QFETCH(QByteArray, page);
        QVERIFY(!pd::MoviePlayer::readPage(page).has_value());
    }

    // The work folder is created with its parents; a second movie for the same window
    // replaces both files, and the player plays what the page names.
    void writesAndOverwritesFiles()
    {
        QTemporaryDir temp;
        pd::FakeDesktop desktop;
        desktop.work = temp.filePath("a/b/cache");
        QWidget parent;
        parent.resize(640, 360);
        const QString stem = pd::MovieHost::fileStem(&parent);
        const QString moviePath = desktop.work + "/" + stem + ".pdfw";
        const QString pagePath = desktop.work + "/" + stem + ".cn";

        // Each pass uses a fresh host. The same window gives the same stem, so movie 6 must
        // overwrite movie 1's files in place.
        for (int number : {1, 6}) {
            pd::MovieHost host(desktop);
            const QByteArray movie = pd::fireworksMovie(number);
            pd::MoviePlayer* player = host.PlayMovie(&parent, movie, 0);
            QVERIFY(player);
            QCOMPARE(fileBytes(moviePath), movie);
            // The page carries the window's outer size, frame included.
            const QSize outer = parent.frameGeometry().size();
            QCOMPARE(fileBytes(pagePath),
                     host.BuildPage(&parent, outer.width(), outer.height(), 0));
            QCOMPARE(host.pagePath(), pagePath);
            QVERIFY(player->isPlaying());
            QCOMPARE(player->pagePath(), pagePath);
            QCOMPARE(player->size(), outer);
            host.Release();
        }
    }

    // The first celebration of a run removes the movie and page files that earlier ones left
    // more than a day ago, and nothing else of the work folder.
    void oldMovieFilesAreRemoved()
    {
        QTemporaryDir temp;
        pd::FakeDesktop desktop;
        desktop.work = temp.path();
        const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
        // These four files are backdated two days. Only the two kvtr-11 files follow the movie
        // naming, so the .txt file and notes.cn must survive despite their age. The fresh kvtr-12
        // files must survive because they are under a day old.
        const QStringList old{"kvtr-11.pdfw", "kvtr-11.cn", "抽奖结果.txt", "notes.cn"};
        for (const QString& name : old + QStringList{"kvtr-12.pdfw", "kvtr-12.cn"}) {
            QFile file(temp.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            QVERIFY(file.flush());
            if (old.contains(name))
                QVERIFY(file.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime));
        }
        QWidget parent;
        parent.resize(320, 200);
        pd::MovieHost host(desktop);
        QVERIFY(host.PlayMovie(&parent, pd::fireworksMovie(1), 0));
        host.Release();
        QStringList left = QDir(temp.path()).entryList(QDir::Files);
        // The window's own new files are dropped so that only leftovers are compared.
        left.removeAll(pd::MovieHost::fileStem(&parent) + ".pdfw");
        left.removeAll(pd::MovieHost::fileStem(&parent) + ".cn");
        left.sort();
        QCOMPARE(left, (QStringList{"kvtr-12.cn", "kvtr-12.pdfw", "notes.cn", "抽奖结果.txt"}));
    }

    void unwritableFolderPlaysFromMemory()
    {
        QTemporaryDir temp;
        QFile blocker(temp.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        pd::FakeDesktop desktop;
        desktop.work = temp.filePath("file/cache"); // under a file: never a folder
        QWidget parent;
        parent.resize(320, 180);
        pd::MovieHost host(desktop);
        pd::MoviePlayer* player = host.PlayMovie(&parent, pd::fireworksMovie(3), 0);
        QVERIFY(player);
        QVERIFY(player->isPlaying());
        // No page was written, so the player has no page path and plays the bytes it was handed.
        QVERIFY(player->pagePath().isEmpty());
        // Even the top of the work path must stay uncreated.
        QVERIFY(!QDir(desktop.work).exists());
    }

    void rightClickOpensNoMenu_data()
    {
        QTest::addColumn<bool>("block");
        QTest::addColumn<int>("menus");
        QTest::newRow("blocked") << true << 0;
        QTest::newRow("not blocked") << false << 1;
    }
    void rightClickOpensNoMenu()
    {
        QFETCH(bool, block);
        QFETCH(int, menus);
        QWidget parent;
        parent.resize(200, 100);
        // With CustomContextMenu a right click emits customContextMenuRequested, which the spy
        // counts. A blocking player must swallow the click, so none reaches the parent.
        parent.setContextMenuPolicy(Qt::CustomContextMenu);
        QSignalSpy menuRequests(&parent, &QWidget::customContextMenuRequested);
        pd::FakeDesktop desktop;
        pd::MovieHost host(desktop);
        // The last argument decides whether the player blocks right clicks.
        pd::MoviePlayer* player = host.CreateBrowser(&parent, QString(), 0, 0, std::nullopt, block);
        QVERIFY(player->playMovie(pd::fireworksMovie(1), parent.size(), Qt::black));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Through the window, as the desktop delivers it, so a menu request can arise.
        QTest::mouseClick(parent.windowHandle(), Qt::RightButton, {},
                          player->mapTo(&parent, QPoint(50, 50)));
        QCOMPARE(menuRequests.count(), menus);
    }

    void playsOnAfterReleaseUntilParentGoes()
    {
        QTemporaryDir temp;
        pd::FakeDesktop desktop;
        desktop.work = temp.path();
        auto parent = std::make_unique<QWidget>();
        parent->resize(320, 180);
        QPointer<pd::MoviePlayer> player;
        {
            pd::MovieHost host(desktop);
            player = host.PlayMovie(parent.get(), pd::fireworksMovie(2), 0);
            host.Release();
            // After Release the host holds no browser window, yet the player it made keeps playing
            // after the host is destroyed.
            QVERIFY(!host.browserWindow());
        }
        parent->show();
        QVERIFY(player);
        // QTRY_VERIFY keeps the event loop running while it polls, which lets the shown player
        // advance its frames.
        QTRY_VERIFY(player->currentFrame() >= 3);
        parent.reset();
        // Deleting the parent deletes the player as its child, and the QPointer turns null.
        QVERIFY(player.isNull());
    }
};

QTEST_MAIN(TestMovieHost)
#include "test_moviehost.moc"
