#include "media/ui/FireworksOverlay.h"
#include "media/ui/MoviePlayer.h"
#include "platform/Random.h"
#include "platform/fake/FakePlatform.h"

#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestFireworksOverlay : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_temp;
    pd::FakeDesktop m_desktop;
    pd::Random m_random;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<pd::FireworksOverlay> m_overlay;

    void paintMain(QColor colour, QSize size = QSize(1920, 1080))
    {
        m_main->setGeometry(QRect(QPoint(0, 0), size));
        QPalette palette = m_main->palette();
        palette.setColor(QPalette::Window, colour);
        m_main->setPalette(palette);
        m_main->setAutoFillBackground(true);
        m_main->update();
    }

private slots:
    void init()
    {
        m_desktop = pd::FakeDesktop();
        m_desktop.screen = QSize(1920, 1080);
        m_desktop.work = m_temp.filePath("cache");
        m_random = pd::Random();
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(100, 100, 800, 600);
        m_main->show();
        m_overlay = std::make_unique<pd::FireworksOverlay>(m_main.get(), m_random, m_desktop);
    }
    void cleanup()
    {
        m_overlay.reset();
        m_main.reset();
    }

    // The announcement's text and the winner's photo stay clear: no frame draws a star
    // across the area the draw asks to keep clear, while the fireworks show around it.
    // Without a compositor the overlay shows the main window's own rendering beneath the
    // stars, and follows it when the main window changes (the button comes back, a photo is
    // replaced). On a large screen the stars are drawn at half the size and scaled up: the
    // area stays clear to the pixel all the same (its edges on odd pixels).
    void passesAroundTheWinnerOverTheMainWindow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("photo");
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QRect(1301, 251, 361, 481);
        QTest::newRow("3840 x 2160, scaled up") << QSize(3840, 2160) << QRect(2601, 501, 721, 961);
    }
    void passesAroundTheWinnerOverTheMainWindow()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, photo);
        m_desktop.screen = screen;
        paintMain(QColor(0, 0, 255), screen);
        // The announcement over half the screen (inside the main window's frame), so that
        // the bursts of any movie meet it within the samples, and a photo apart from it.
        const QRect announcement(21, 21, screen.width() / 2 - 41, screen.height() - 41);
        m_overlay->keepClear(QRegion(announcement) | photo);
        m_overlay->OpenOverlay();
        QWidget* window = m_overlay->overlayWindow();
        QVERIFY(window);
        QCOMPARE(pd::MoviePlayer::windowKeying(window), pd::KeyMode::Backdrop);
        QCOMPARE(pd::MoviePlayer::keepClear(window), QRegion(announcement) | photo);
        bool starsShown = false;
        for (int sample = 0; sample < 24; ++sample) {
            QTest::qWait(60);
            const QImage shown = window->grab().toImage();
            QCOMPARE(shown.size(), screen);
            for (const QRect& kept : {announcement, photo})
                for (int y = kept.top(); y <= kept.bottom(); y += 6)
                    for (int x = kept.left(); x <= kept.right(); x += 6)
                        QVERIFY2(
                            shown.pixel(x, y) == qRgb(0, 0, 255),
                            qPrintable(
                                QStringLiteral("sample %1 at %2,%3").arg(sample).arg(x).arg(y)));
            for (int y = 0; y < screen.height() && !starsShown; y += 4)
                for (int x = screen.width() / 2; x < screen.width() && !starsShown; x += 4)
                    starsShown = !photo.contains(x, y) && shown.pixel(x, y) != qRgb(0, 0, 255);
        }
        QVERIFY(starsShown);

        paintMain(QColor(0, 128, 0), screen);
        QTRY_COMPARE(window->grab().toImage().pixel(30, 30), qRgb(0, 128, 0));

        // A widget of the main window that repaints alone (the Start button coming back):
        // the overlay follows it there, inside the area kept clear, and keeps the rest.
        QWidget button(m_main.get());
        button.setGeometry(photo.left() + 10, photo.top() + 10, 120, 40);
        QPalette yellow = button.palette();
        yellow.setColor(QPalette::Window, QColor(255, 255, 0));
        button.setPalette(yellow);
        button.setAutoFillBackground(true);
        button.show();
        const QPoint inButton = button.geometry().center();
        QTRY_COMPARE(window->grab().toImage().pixel(inButton), qRgb(255, 255, 0));
        QCOMPARE(window->grab().toImage().pixel(30, 30), qRgb(0, 128, 0));
    }

    void coversTheScreenWithoutTakingInput()
    {
        QVERIFY(!m_overlay->IsOverlayOpen());
        m_overlay->OpenOverlay();
        QVERIFY(m_overlay->IsOverlayOpen());
        QWidget* window = m_overlay->overlayWindow();
        QVERIFY(window);
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), m_main.get());
        QCOMPARE(window->geometry(), QRect(0, 0, 1920, 1080));
        QVERIFY(window->isVisible());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(flags.testFlag(Qt::WindowTransparentForInput));
        QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
        // Without a compositor here, the window shows the main window beneath the stars.
        QCOMPARE(pd::MoviePlayer::windowKeying(window), pd::KeyMode::Backdrop);
        auto* player = window->findChild<pd::MoviePlayer*>();
        QVERIFY(player && player->isPlaying());
        QCOMPARE(player->geometry(), window->rect());
        QVERIFY(QFile::exists(player->pagePath()));
    }

    // One draw of the program's generator per overlay: 1 + v mod 7.
    void choosesMovieWithOneDraw()
    {
        m_random.seed(12345);
        pd::Random expected = m_random;
        QSet<int> seen;
        for (int i = 0; i < 100; ++i) {
            m_overlay->OpenOverlay();
            const int number = 1 + expected.next() % 7;
            QCOMPARE(m_overlay->lastMovie(), number);
            QCOMPARE(m_random.state(), expected.state());
            seen.insert(number);
            m_overlay->CloseOverlay();
        }
        QCOMPARE(seen, QSet<int>({1, 2, 3, 4, 5, 6, 7}));
    }

    void closesEveryWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close") << "close";
        QTest::newRow("close twice") << "twice";
        QTest::newRow("escape") << "escape";
        QTest::newRow("opened again") << "reopen";
        QTest::newRow("main window goes") << "main";
        // Any other window of the program opens above the main window: a message box, the
        // context menu. Widgets inside the main window do not count.
        QTest::newRow("a box opens") << "box";
        QTest::newRow("a menu opens") << "menu";
    }
    void closesEveryWay()
    {
        QFETCH(QString, how);
        m_overlay->OpenOverlay();
        QPointer<QWidget> window = m_overlay->overlayWindow();
        QVERIFY(window);
        if (how == "close") {
            m_overlay->CloseOverlay();
        } else if (how == "twice") {
            m_overlay->CloseOverlay();
            m_overlay->CloseOverlay();
        } else if (how == "escape") {
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (how == "reopen") {
            m_overlay->OpenOverlay();
            QVERIFY(m_overlay->IsOverlayOpen());
            QVERIFY(m_overlay->overlayWindow() != window);
        } else if (how == "main") {
            m_main.reset();
        } else if (how == "box" || how == "menu") {
            auto* child = new QWidget(m_main.get());
            child->show();
            QVERIFY(m_overlay->IsOverlayOpen());
            std::unique_ptr<QWidget> other;
            if (how == "box")
                other = std::make_unique<QMessageBox>(QMessageBox::Question, QString(),
                                                      QStringLiteral("确定退出程序吗？"),
                                                      QMessageBox::Ok, m_main.get());
            else
                other = std::make_unique<QMenu>(m_main.get());
            other->show();
        }
        if (how != "reopen")
            QVERIFY(!m_overlay->IsOverlayOpen());
        QTRY_VERIFY(window.isNull());
        m_overlay->CloseOverlay();
    }

    void opensAndClosesWhenFilesCannotBeWritten()
    {
        QFile blocker(m_temp.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_desktop.work = m_temp.filePath("file/cache");
        m_overlay->OpenOverlay();
        QVERIFY(m_overlay->IsOverlayOpen());
        auto* player = m_overlay->overlayWindow()->findChild<pd::MoviePlayer*>();
        QVERIFY(player && player->isPlaying());
        m_overlay->CloseOverlay();
        QVERIFY(!m_overlay->IsOverlayOpen());
    }
};

QTEST_MAIN(TestFireworksOverlay)
#include "test_fireworksoverlay.moc"
