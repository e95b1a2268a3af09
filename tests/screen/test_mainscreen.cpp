#include "app/EnterKey.h"
#include "app/StartUp.h"
#include "data/Text.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"
#include "settings/ui/SettingsPanel.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>

using namespace pd;
using namespace pd::test;

class TestMainScreen : public QObject
{
    Q_OBJECT
private:
    // Three photos and the tier "一等奖" of two, started, the window active, the tier chosen.
    static Shell& activeEventWithTier(TestEvent& event)
    {
        event.addPhotos({u8("甲"), u8("乙"), u8("丙")});
        event.writeSettings(
            {{u8("zbt"), {{u8("特等奖"), u8("一等奖")}, {u8("特等奖人数"), u8("2")}}}});
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        s.activateWindow();
        if (!QTest::qWaitForWindowActive(&s))
            qWarning("the main window did not become active");
        s.组合框1->setEditText(u8("一等奖"));
        shell.tierChooser().chooseTier(true);
        return shell;
    }

private slots:
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    void elementsAtTheirDesignPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("main title") << u8("透明标签_主标题") << QRect(32, 32, 976, 61);
        QTest::newRow("subtitle") << u8("透明标签_副标题") << QRect(8, 128, 1024, 40);
        QTest::newRow("photo frame") << u8("图片框_照片") << QRect(696, -16, 500, 400);
        QTest::newRow("winner") << u8("透明标签_中奖人") << QRect(68, 344, 920, 80);
        QTest::newRow("announcement") << u8("透明标签_恭喜") << QRect(-8, 440, 976, 48);
        QTest::newRow("prize name") << u8("透明标签_奖品名称") << QRect(728, 400, 272, 32);
        QTest::newRow("prize picture") << u8("图片框_奖品") << QRect(728, 440, 272, 224);
        QTest::newRow("left bar") << u8("分隔条_左") << QRect(712, 416, 1, 232);
        QTest::newRow("right bar") << u8("分隔条_右") << QRect(968, 408, 1, 224);
        QTest::newRow("top bar") << u8("分隔条_上") << QRect(720, 408, 240, 1);
        QTest::newRow("bottom bar") << u8("分隔条_下") << QRect(736, 632, 224, 1);
        QTest::newRow("button") << u8("超级按钮") << QRect(416, 584, 200, 70);
        QTest::newRow("button handle") << u8("透明标签_移动按钮") << QRect(616, 584, 48, 72);
        QTest::newRow("tier caption") << u8("透明标签_奖项等级") << QRect(51, 697, 125, 40);
        QTest::newRow("tier chooser") << u8("组合框1") << QRect(180, 704, 108, 27);
        QTest::newRow("progress") << u8("透明标签_抽取进度") << QRect(296, 704, 80, 40);
    }
    void elementsAtTheirDesignPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        TestEvent event;
        MainScreen& screen = event.shell().screen();
        auto* element = screen.findChild<QWidget*>(name);
        QVERIFY(element);
        QCOMPARE(element->geometry(), place);
    }

    void designLook()
    {
        TestEvent event;
        MainScreen& s = event.shell().screen();
        QCOMPARE(s.geometry(), QRect(50, 50, 1000, 760));
        QCOMPARE(s.超级按钮->text(), u8("开始抽奖"));
        QCOMPARE(s.超级按钮->toolTip(), u8("点击开始抽奖（或按空格键开始）"));
        QCOMPARE(s.透明标签_奖项等级->text(), u8("选择奖项等级："));
        // 64 px at 96 dots per inch is 48 points; the title is bold and white.
        QCOMPARE(s.透明标签_主标题->font().pointSize(), 48);
        QVERIFY(s.透明标签_主标题->font().bold());
        QCOMPARE(s.透明标签_中奖人->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(s.透明标签_抽取进度->palette().color(QPalette::WindowText), QColor(255, 128, 0));
        for (QAction* a : {s.窗口, s.全屏, s.启用背景音乐, s.禁用背景音乐})
            QVERIFY(a->isCheckable() && !a->isChecked());
    }

    void modeSwitches()
    {
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        QCOMPARE(s.geometry(), QRect(0, 0, 1366, 768));
        QVERIFY(s.windowFlags() & Qt::FramelessWindowHint);

        s.setWindowMode();
        QVERIFY(!(s.windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(s.geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(s.geometry().size(), QSize(1366, 768));
        QVERIFY(s.窗口->isChecked() && !s.全屏->isChecked());
        QCOMPARE(shell.session().settings.readKey(u"zbt", u"界面大小"), u8("窗口"));

        // Resizing the window moves no element; full-screen puts it back at screen size.
        const QPoint button = s.超级按钮->pos();
        s.setGeometry(100, 100, 800, 600);
        QCOMPARE(s.超级按钮->pos(), button);
        s.setFullScreenMode();
        s.setFullScreenMode();
        QCOMPARE(s.geometry(), QRect(0, 0, 1366, 768));
        QVERIFY(!s.窗口->isChecked() && s.全屏->isChecked());
        QCOMPARE(event.readFile(u8("peizhi.a")).count(toLocal8(u8("界面大小"))), 1);
        QCOMPARE(shell.session().settings.readKey(u"zbt", u"界面大小"), u8("全屏"));
    }

    void closingAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("exits");
        QTest::newRow("cancel") << int(MessageAnswer::Cancel) << false;
        QTest::newRow("ok") << int(MessageAnswer::Ok) << true;
    }
    void closingAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, exits);
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        event.dialogs.messageAnswers.push_back(MessageAnswer(answer));
        // Esc, like the close box, goes through the confirmation.
        QTest::keyClick(&shell.screen(), Qt::Key_Escape);
        QCOMPARE(event.dialogs.messages.size(), 1);
        QCOMPARE(event.dialogs.messages[0].caption, u8("确定退出吗？"));
        QCOMPARE(event.dialogs.messages[0].text,
                 u8("程序退出后再运行，将重新开始抽奖！本次的抽奖结果不会丢失：再次抽奖时，"
                    "它们另存为“抽奖结果-日期-时间.txt”。确定退出程序吗？"));
        QCOMPARE(event.dialogs.messages[0].style, MessageStyle::OkCancel);
        // Esc then Enter must not end the event: Enter presses Cancel in this box.
        QCOMPARE(event.dialogs.messages[0].defaultButton, DefaultButton::Cancel);
        QCOMPARE(event.desktop.exitCode, exits ? 0 : -1);
        QCOMPARE(shell.screen().isVisible(), !exits);
    }

    // Enter runs the draw while the main window is active, once per press however long the
    // key is held, and not at all during the cool-down after a Stop.
    void enterKeyStartsAndStops()
    {
        TestEvent event;
        Shell& shell = activeEventWithTier(event);
        MainScreen& s = shell.screen();
        QVERIFY(shell.enterKey().hotKeyId() != 0);

        QTest::keyClick(s.组合框1->lineEdit(), Qt::Key_Return);
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Rolling);
        QTest::keyEvent(QTest::Press, s.超级按钮, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Cooling);
        // During the cool-down Enter does nothing: the same pick is never recorded twice.
        QTest::keyClick(&s, Qt::Key_Return);
        QCOMPARE(shell.session().results.pickLog().count(u8("\r\n")), 1);
        shell.drawCycle().reenableTick();
        // A held key repeats; the repeats are swallowed.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(s.超级按钮, &repeat);
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Idle);

        shell.enterKey().releaseEnterHotKey();
        QTest::keyClick(s.超级按钮, Qt::Key_Return);
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Idle);
    }

    // Enter in a field of the settings panel finishes the field; it never runs the draw
    // behind the panel. Outside the panel Enter draws as usual.
    void enterInTheSettingsPanelDoesNotDraw()
    {
        TestEvent event;
        Shell& shell = activeEventWithTier(event);
        MainScreen& s = shell.screen();

        SettingsPanel& panel = shell.settingsPanel();
        panel.show();
        panel.raise();
        QLineEdit* field = panel.winnerCountBoxes[0];
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Idle);

        panel.hide();
        s.超级按钮->setFocus();
        QTest::keyClick(s.超级按钮, Qt::Key_Return);
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Rolling);
    }

    // A pasted text never puts a line break into the tier: "A" CR LF names tier A, and a
    // second line pasted during a roll cannot forge a result line at the Stop.
    void pastedTierTextIsOneLine_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("tier");
        // The tier as the results line holds it: never a separator of its own.
        QTest::addColumn<QString>("written");
        QTest::newRow("spreadsheet cell") << u8("一等奖\r\n") << u8("一等奖") << u8("一等奖");
        QTest::newRow("forged line")
            << u8("一等奖\r\n伪造中奖人  ------  特等奖") << u8("一等奖 伪造中奖人  ------  特等奖")
            << u8("一等奖 伪造中奖人 ------ 特等奖");
        QTest::newRow("bare line feeds") << u8("一\n\n等奖\n") << u8("一 等奖") << u8("一 等奖");
    }
    void pastedTierTextIsOneLine()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, tier);
        QFETCH(QString, written);
        TestEvent event;
        Shell& shell = activeEventWithTier(event);
        MainScreen& s = shell.screen();
        shell.drawCycle().startStop();
        QCOMPARE(shell.drawCycle().phase(), DrawCycle::Phase::Rolling);

        QLineEdit* edit = s.组合框1->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(s.chooserText(), tier);
        QCOMPARE(edit->text(), tier);
        shell.drawCycle().startStop();
        const QString results = fromLocal8(event.readFile(u8("抽奖结果.txt")));
        QCOMPARE(results.count(u8("\r\n")), 1);
        QVERIFY2(results.endsWith(u8("  ------  ") + written + u8("\r\n")), qPrintable(results));
        QVERIFY(!s.透明标签_抽取进度->text().contains(u8("\n")));
    }

    // Names and titles are shown as they are: tags and entities are text, not markup.
    void textsAreShownAsTheyAre_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tags in a name") << u8("<u>王<b>");
        QTest::newRow("markup in a subtitle")
            << u8("<i>斜体</i> A&amp;B <font color=blue>蓝</font>");
    }
    void textsAreShownAsTheyAre()
    {
        QFETCH(QString, text);
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        for (QLabel* label : std::initializer_list<QLabel*>{s.透明标签_副标题, s.透明标签_恭喜,
                                                            s.透明标签_奖品名称}) {
            label->resize(1300, label->height());
            label->setText(text);
            // Drawn literally, the text is as wide as all its characters, tags included.
            const int literal = label->fontMetrics().horizontalAdvance(text);
            QVERIFY2(label->sizeHint().width() >= literal,
                     qPrintable(label->objectName() +
                                u8(": %1 < %2").arg(label->sizeHint().width()).arg(literal)));
        }
    }

    // A centred text stands in the middle of the screen at its computed place (the main
    // title's label starts at 32 and is screen-wide), in the middle of its on-screen part once
    // dragged, and is drawn smaller when wider than that.
    void centredTextsStandInTheMiddle()
    {
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        auto* title = qobject_cast<ScreenLabel*>(s.透明标签_主标题);
        QVERIFY(title);
        QCOMPARE(title->x(), 32);
        QVERIFY(title->isCentredOnWindow());
        QCOMPARE(title->mapToParent(title->textArea().center()).x(), 683 - 1);

        title->setText(QString(40, QChar(0x5E74)));
        const int room = title->textArea().width();
        QVERIFY(QFontMetrics(title->font()).horizontalAdvance(title->text()) > room);
        QVERIFY(QFontMetrics(title->fittedFont()).horizontalAdvance(title->text()) <= room);

        // Dragged half off the right edge: centred on what remains on the screen.
        title->setCentredOnWindow(false);
        title->move(1000, title->y());
        const QRect area = title->textArea();
        QCOMPARE(title->mapToParent(area.topLeft()).x(), 1000);
        QCOMPARE(title->mapToParent(area.topRight()).x(), 1365);
    }

    // A photo of another shape than the frame is shown whole, and the space beside it shows a
    // dark, soft copy of the photo instead of bars of the frame's red.
    void photoFillsTheFrame_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("photo");
        QTest::newRow("portrait in a landscape frame") << QSize(500, 400) << QSize(300, 400);
        QTest::newRow("landscape in a portrait frame") << QSize(300, 400) << QSize(400, 200);
        QTest::newRow("small portrait enlarged") << QSize(500, 400) << QSize(120, 160);
        QTest::newRow("same shape") << QSize(500, 400) << QSize(250, 200);
    }
    void photoFillsTheFrame()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, photo);
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        PictureBox* box = shell.screen().图片框_照片;
        box->resize(frame);
        // Green with a blue edge all round: a cut photo would lose its blue edge.
        QImage picture(photo, QImage::Format_RGB32);
        picture.fill(qRgb(40, 200, 60));
        QPainter edge(&picture);
        edge.setPen(QPen(QColor(30, 30, 230), 8));
        edge.drawRect(QRect(QPoint(0, 0), photo).adjusted(4, 4, -4, -4));
        edge.end();
        box->setPicture(picture);
        const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QSize fitted = photo.scaled(frame, Qt::KeepAspectRatio);
        const QRect target(
            QPoint((frame.width() - fitted.width()) / 2, (frame.height() - fitted.height()) / 2),
            fitted);
        // The photo's blue edge on all four sides: nothing of it is cut.
        const QPoint c = target.center();
        for (const QPoint at :
             {QPoint(target.left() + 2, c.y()), QPoint(target.right() - 2, c.y()),
              QPoint(c.x(), target.top() + 2), QPoint(c.x(), target.bottom() - 2)}) {
            const QRgb p = shown.pixel(at);
            QVERIFY2(qBlue(p) > 150 && qRed(p) < 100, qPrintable(QColor(p).name()));
        }
        QVERIFY(qGreen(shown.pixel(c)) > 150);
        // Beside the photo: a darkened copy, never the frame's red.
        const QList<QPoint> beside =
            target.width() < frame.width()
                ? QList<QPoint>{QPoint(target.left() / 2, c.y()),
                                QPoint((target.right() + frame.width()) / 2, c.y())}
                : QList<QPoint>{QPoint(c.x(), target.top() / 2),
                                QPoint(c.x(), (target.bottom() + frame.height()) / 2)};
        if (target.size() == frame)
            return;
        for (const QPoint at : beside) {
            const QRgb p = shown.pixel(at);
            QVERIFY2(qRed(p) < 100 && qGreen(p) > 25 && qGreen(p) < 170,
                     qPrintable(QColor(p).name()));
        }
    }

    // A modal box gets its own Return, not the draw.
    void modalBoxKeepsItsReturn()
    {
        TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        shell.screen().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell.screen()));
        int presses = 0;
        EnterKey probe(&shell.screen(), [&presses] { ++presses; });
        probe.registerEnterHotKey();
        QMessageBox box(QMessageBox::NoIcon, u8("信息："), u8("测试"), QMessageBox::Ok,
                        &shell.screen());
        box.setDefaultButton(QMessageBox::Ok);
        QTimer::singleShot(50, &box, [&box] { QTest::keyClick(&box, Qt::Key_Return); });
        // Should the key go astray, the box closes as cancelled instead of waiting forever.
        QTimer::singleShot(5000, &box, &QDialog::reject);
        QCOMPARE(box.exec(), int(QMessageBox::Ok));
        QCOMPARE(presses, 0);
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestMainScreen)
#include "test_mainscreen.moc"
