// The demo event laid out for the screens an event meets (a laptop, a full-HD projector; a
// 4K screen at scale factor 2 is the full-HD layout in device-independent pixels), checked
// after a draw the way the audience sees it: every shown element on the screen, every text
// inside its element, and no two shown things drawn over each other.
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "screen/BatchGrid.h"
#include "screen/FontFaces.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace pd;
using namespace pd::test;

namespace {
// Where a label's text is drawn, in window pixels: the text painted as the label paints it
// (aligned in the label's rectangle) on a canvas with room all round, and its ink measured.
QRect inkOf(const QLabel* label)
{
    const QRect box = label->geometry();
    const int margin = box.height() * 2;
    QImage canvas(box.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        // Drawn where and as the label draws it: a screen label centres its text on the screen
        // or its on-screen part, smaller when it would not fit.
        const auto* screenLabel = qobject_cast<const ScreenLabel*>(label);
        const bool centred = screenLabel && (label->alignment() & Qt::AlignHCenter);
        QPainter painter(&canvas);
        painter.setFont(centred ? screenLabel->fittedFont() : label->font());
        painter.setPen(Qt::black);
        const QRect area = centred ? screenLabel->textArea() : QRect(QPoint(0, 0), box.size());
        painter.drawText(area.translated(margin, margin), int(label->alignment()), label->text());
    }
    int top = canvas.height(), bottom = -1, left = canvas.width(), right = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(line[x]) > 64) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
                left = qMin(left, x);
                right = qMax(right, x);
            }
    }
    if (bottom < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom))
        .translated(box.topLeft() - QPoint(margin, margin));
}
} // namespace

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    void demoEventAfterADraw_data()
    {
        QTest::addColumn<QSize>("screen");
        // The screen the event was laid out for, when another.
        QTest::addColumn<QSize>("laidOutFor");
        QTest::newRow("laptop 1366x768") << QSize(1366, 768) << QSize();
        QTest::newRow("projector 1920x1080, and 3840x2160 at scale 2")
            << QSize(1920, 1080) << QSize();
        QTest::newRow("4K 3840x2160") << QSize(3840, 2160) << QSize();
        QTest::newRow("LED wall 3840x1080") << QSize(3840, 1080) << QSize();
        QTest::newRow("LED wall 5760x1080") << QSize(5760, 1080) << QSize();
        QTest::newRow("portrait 1080x1920") << QSize(1080, 1920) << QSize();
        QTest::newRow("laid out for 1920x1080, shown on 1366x768")
            << QSize(1366, 768) << QSize(1920, 1080);
        QTest::newRow("laid out for 1920x1080, shown on 1080x1920")
            << QSize(1080, 1920) << QSize(1920, 1080);
    }
    void demoEventAfterADraw()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, laidOutFor);
        TestEvent event;
        QVERIFY(makeDemoEvent(event.dir(), 20231231, laidOutFor.isValid() ? laidOutFor : screen));
        event.desktop.screen = screen;
        event.desktop.waitOverrideMs = 0;
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        QVERIFY(QTest::qWaitForWindowExposed(&s));

        s.组合框1->setFocus();
        QTest::keyClick(s.组合框1, Qt::Key_Down); // the first tier of the list
        QVERIFY(!s.chooserText().isEmpty());
        shell.drawCycle().startStop();
        shell.drawCycle().startStop();
        QTRY_VERIFY(s.超级按钮->isEnabled());
        QVERIFY(!s.透明标签_恭喜->text().isEmpty());
        if (!qEnvironmentVariableIsEmpty("PRIZEDRAW_LAYOUT_SHOT"))
            s.grab().save(qEnvironmentVariable("PRIZEDRAW_LAYOUT_SHOT"));

        const QRect whole(QPoint(0, 0), screen);
        QList<std::pair<QString, QRect>> shown;
        for (QLabel* label :
             std::initializer_list<QLabel*>{s.透明标签_主标题, s.透明标签_副标题, s.透明标签_恭喜,
                                            s.透明标签_奖项等级, s.透明标签_抽取进度}) {
            QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
            QVERIFY2(!label->text().isEmpty(), qPrintable(label->objectName()));
            const QRect ink = inkOf(label);
            // Text drawn outside its label is cut off on the screen.
            QVERIFY2(label->geometry().contains(ink),
                     qPrintable(label->objectName() + u8(" clips its text")));
            shown.append({label->objectName(), ink});
        }
        // The prize's name, in the middle of its label above the prize picture.
        QVERIFY(s.透明标签_奖品名称->isVisible());
        shown.append({s.透明标签_奖品名称->objectName(), inkOf(s.透明标签_奖品名称)});
        for (QWidget* w :
             std::initializer_list<QWidget*>{s.图片框_照片, s.图片框_奖品, s.超级按钮, s.组合框1}) {
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
            shown.append({w->objectName(), w->geometry()});
        }
        for (const auto& [name, rect] : shown)
            QVERIFY2(whole.contains(rect), qPrintable(name + u8(" leaves the screen")));
        // The demo stores the prize picture's place beside the photo frame: nothing the room
        // sees overlaps anything else.
        for (qsizetype i = 0; i < shown.size(); ++i)
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i].second.intersects(shown[j].second),
                         qPrintable(shown[i].first + u8(" overlaps ") + shown[j].first));
        // The prize's name stands over its picture.
        const QRect prizeName = inkOf(s.透明标签_奖品名称);
        QVERIFY(prizeName.bottom() <= s.图片框_奖品->y());
        QVERIFY(qAbs(prizeName.center().x() - s.图片框_奖品->geometry().center().x()) < 8);
        // The button's caption stays inside its face.
        const QFontMetrics button(s.超级按钮->font());
        QVERIFY(button.horizontalAdvance(s.超级按钮->text()) < s.超级按钮->width() - 16);
    }

    // A press of a hundred winners, as the room sees it after the Stop: every tile inside the
    // grid and on the screen, no two tiles over each other, the grid clear of the titles, the
    // announcement and the controls, and (on a full-HD projector) every name at least 24
    // pixels tall on the screen.
    void batchOfAHundred_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("minimumNameInk");
        QTest::newRow("laptop 1366x768") << QSize(1366, 768) << 16;
        QTest::newRow("projector 1920x1080") << QSize(1920, 1080) << 24;
        QTest::newRow("LED wall 3840x1080") << QSize(3840, 1080) << 24;
        QTest::newRow("portrait 1080x1920") << QSize(1080, 1920) << 16;
    }
    void batchOfAHundred()
    {
        QFETCH(QSize, screen);
        QFETCH(int, minimumNameInk);
        TestEvent event;
        QVERIFY(makeDemoEvent(event.dir(), 20231231, screen));
        QStringList guests;
        for (int i = 1; i <= 60; ++i)
            guests.append(u8("来宾%1").arg(i, 2, 10, QChar(u'0')));
        event.addPhotos(guests);
        event.desktop.screen = screen;
        event.desktop.waitOverrideMs = 0;
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        shell.session().store.setWinnerCount(1, u8("300"));
        shell.session().store.setPerPress(1, u8("100"));
        s.组合框1->setFocus();
        QTest::keyClick(s.组合框1, Qt::Key_Down);
        shell.drawCycle().startStop();
        shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        QTRY_VERIFY(s.超级按钮->isEnabled());
        if (!qEnvironmentVariableIsEmpty("PRIZEDRAW_LAYOUT_SHOT"))
            s.grab().save(qEnvironmentVariable("PRIZEDRAW_LAYOUT_SHOT"));

        const BatchGrid* grid = s.批量网格;
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->tileCount(), 100);
        QCOMPARE(s.透明标签_恭喜->text(), u8("恭喜以下100位获得") + s.chooserText());
        const QRect whole(QPoint(0, 0), screen);
        QVERIFY(whole.contains(grid->geometry()));
        QList<QRect> tiles;
        for (int i = 0; i < grid->tileCount(); ++i) {
            const QRect tile = grid->tileRect(i);
            QVERIFY2(grid->rect().contains(tile), qPrintable(QString::number(i)));
            QVERIFY(!grid->tileName(i).isEmpty());
            for (const QRect& other : std::as_const(tiles))
                QVERIFY2(!other.intersects(tile), qPrintable(QString::number(i)));
            tiles.append(tile);
        }
        // The names' ink, measured as the grid draws them.
        QFont font(s.透明标签_恭喜->font().family());
        font.setPixelSize(grid->namePixelSize());
        font.setBold(true);
        QLabel name(grid->tileName(0));
        name.setFont(font);
        name.adjustSize();
        const QRect ink = inkOf(&name);
        QVERIFY2(ink.height() >= minimumNameInk,
                 qPrintable(u8("names %1 px tall").arg(ink.height())));
        QVERIFY(ink.width() <= grid->tileRect(0).width());
        // Nothing else the room reads stands under the grid.
        for (QLabel* label : std::initializer_list<QLabel*>{s.透明标签_主标题, s.透明标签_副标题,
                                                            s.透明标签_恭喜, s.透明标签_抽取进度})
            QVERIFY2(!grid->geometry().intersects(inkOf(label)), qPrintable(label->objectName()));
        for (QWidget* w : std::initializer_list<QWidget*>{s.超级按钮, s.组合框1})
            QVERIFY2(!grid->geometry().intersects(w->geometry()), qPrintable(w->objectName()));
        for (QWidget* w :
             std::initializer_list<QWidget*>{s.图片框_照片, s.图片框_奖品, s.分隔条_左, s.分隔条_右,
                                             s.分隔条_上, s.分隔条_下, s.透明标签_奖品名称})
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    // A press of fifty in an event as the design sets it up (a 500 x 400 photo frame, nothing
    // placed by hand): the grid takes the band from the photo frame's top down to the
    // announcement right above the Start/Stop button, so that faces are recognisable (at
    // least 96 pixels tall on a full-HD projector); after the batch, a tier drawn one at a
    // time has its announcement under the photo frame again.
    void designEventBatchOfFifty_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("minimumPicture");
        QTest::addColumn<bool>("belowTheFrame");
        // On a laptop's screen the frame reaches the button: the grid ends a little above it.
        QTest::newRow("projector 1920x1080") << QSize(1920, 1080) << 96 << true;
        QTest::newRow("1920x1080 at 150 %") << QSize(1280, 720) << 48 << true;
        QTest::newRow("laptop 1366x768") << QSize(1366, 768) << 56 << false;
    }
    void designEventBatchOfFifty()
    {
        QFETCH(QSize, screen);
        QFETCH(int, minimumPicture);
        QFETCH(bool, belowTheFrame);
        TestEvent event;
        event.writeSettings({{u8("zbt"),
                              {{u8("特等奖"), u8("纪念奖")},
                               {u8("特等奖人数"), u8("100")},
                               {u8("特等奖每次人数"), u8("50")},
                               {u8("一等奖"), u8("一等奖")},
                               {u8("一等奖人数"), u8("1")}}}});
        QStringList guests;
        for (int i = 1; i <= 60; ++i)
            guests.append(u8("张伟(%1部)").arg(i, 2, 10, QChar(u'0')));
        event.addPhotos(guests);
        event.desktop.screen = screen;
        event.desktop.waitOverrideMs = 0;
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        const int frameFoot = s.图片框_照片->geometry().bottom();
        const int announcementUnderFrame = s.透明标签_恭喜->y();
        s.组合框1->setFocus();
        QTest::keyClick(s.组合框1, Qt::Key_Down);
        QCOMPARE(s.chooserText(), u8("纪念奖"));
        shell.drawCycle().startStop();
        shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        QTRY_VERIFY(s.超级按钮->isEnabled());
        if (!qEnvironmentVariableIsEmpty("PRIZEDRAW_LAYOUT_SHOT"))
            s.grab().save(qEnvironmentVariable("PRIZEDRAW_LAYOUT_SHOT"));

        const BatchGrid* grid = s.批量网格;
        QCOMPARE(grid->tileCount(), 50);
        qInfo("pictures %d x %d, names %d px", grid->pictureSize().width(),
              grid->pictureSize().height(), grid->namePixelSize());
        QVERIFY2(grid->pictureSize().height() >= minimumPicture,
                 qPrintable(u8("pictures %1 px tall").arg(grid->pictureSize().height())));
        QCOMPARE(grid->geometry().bottom() > frameFoot, belowTheFrame);
        const QRect announcement = inkOf(s.透明标签_恭喜);
        QVERIFY(!grid->geometry().intersects(announcement));
        QVERIFY(!announcement.intersects(s.超级按钮->geometry()));
        QVERIFY(!grid->geometry().intersects(s.超级按钮->geometry()));
        QVERIFY(!grid->geometry().intersects(inkOf(s.透明标签_副标题)));
        QVERIFY(QRect(QPoint(0, 0), screen).contains(grid->geometry()));

        // A tier drawn one at a time: the announcement stands under the photo frame again.
        s.组合框1->setFocus();
        QTest::keyClick(s.组合框1, Qt::Key_Down);
        QCOMPARE(s.chooserText(), u8("一等奖"));
        shell.drawCycle().startStop();
        shell.drawCycle().pickerTick();
        shell.drawCycle().startStop();
        QTRY_VERIFY(s.超级按钮->isEnabled());
        QVERIFY(!grid->isVisible());
        QCOMPARE(s.透明标签_恭喜->y(), announcementUnderFrame);
    }

    // An event as the design sets it up (a 500 x 400 photo frame, nothing placed by hand) on
    // the screens Windows' scaling makes of common laptops: 1920 x 1080 at 125, 150 and 175 %
    // and 1366 x 768 at 125 % are 1536 x 864, 1280 x 720, 1097 x 617 and 1093 x 614 points.
    // The announcement never covers the Start/Stop button's caption, the photo never the
    // button.
    void designEventAtWindowsScales_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1920x1080 at 125 %") << QSize(1536, 864);
        QTest::newRow("1920x1080 at 150 %") << QSize(1280, 720);
        QTest::newRow("1920x1080 at 175 %") << QSize(1097, 617);
        QTest::newRow("1366x768 at 125 %") << QSize(1093, 614);
        QTest::newRow("1366x768, as designed") << QSize(1366, 768);
    }
    void designEventAtWindowsScales()
    {
        QFETCH(QSize, screen);
        TestEvent event;
        event.writeSettings(
            {{u8("zbt"), {{u8("特等奖"), u8("一等奖")}, {u8("特等奖人数"), u8("3")}}}});
        event.addPhotos({u8("张三"), u8("李四"), u8("王五")});
        event.desktop.screen = screen;
        event.desktop.waitOverrideMs = 0;
        Shell& shell = event.shell();
        shell.start();
        MainScreen& s = shell.screen();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.组合框1->setFocus();
        QTest::keyClick(s.组合框1, Qt::Key_Down);
        shell.drawCycle().startStop();
        shell.drawCycle().startStop();
        QTRY_VERIFY(s.超级按钮->isEnabled());
        if (!qEnvironmentVariableIsEmpty("PRIZEDRAW_LAYOUT_SHOT"))
            s.grab().save(qEnvironmentVariable("PRIZEDRAW_LAYOUT_SHOT"));

        const QRect line = inkOf(s.透明标签_恭喜);
        const QRect button = s.超级按钮->geometry();
        QVERIFY(!line.isEmpty());
        // The line may touch the button's top (as the design has it on 1366 x 768), never
        // its caption.
        QVERIFY2(line.bottom() < button.center().y(), "the announcement covers the button");
        QVERIFY2(!s.图片框_照片->geometry().intersects(button), "the photo stands on the button");
        QVERIFY2(!s.图片框_照片->geometry().intersects(line), "the photo stands on the line");
        const QRect whole(QPoint(0, 0), screen);
        for (QWidget* w : std::initializer_list<QWidget*>{s.图片框_照片, s.超级按钮, s.组合框1})
            QVERIFY2(whole.contains(w->geometry()), qPrintable(w->objectName()));
        QVERIFY(whole.contains(line));
        // The chooser stands beside its caption.
        QVERIFY(qAbs(s.组合框1->geometry().center().y() -
                     s.透明标签_奖项等级->geometry().center().y()) < s.组合框1->height());
    }

    // A tile shows the whole name, whatever its length: the part that tells namesakes apart
    // is often its end. Shrunk or in two lines, every line inside the name's band.
    void namesAreNeverCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines"); // empty: one line or two, whichever is larger
        QTest::newRow("short") << u8("王芳") << QStringList{u8("王芳")};
        QTest::newRow("namesake with department") << u8("张伟(销售部二组)") << QStringList();
        QTest::newRow("long with a dot")
            << u8("迪丽热巴·迪力木拉提") << QStringList{u8("迪丽热巴"), u8("·迪力木拉提")};
        QTest::newRow("latin with blanks")
            << u8("Alexander Hamilton-Smith") << QStringList{u8("Alexander"), u8("Hamilton-Smith")};
        QTest::newRow("long without a place to break")
            << u8("欧阳娜娜娜娜娜娜娜娜娜娜娜") << QStringList();
    }
    void namesAreNeverCut()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        // The tiles of a batch of fifty on a full-HD projector.
        int namePx = 0;
        const QList<QRect> tiles = batchTileLayout(QSize(1824, 400), 50, &namePx);
        QVERIFY(!tiles.isEmpty());
        const QSize band(tiles.first().width() - 2, int(std::ceil(namePx * 1.25)));
        QFont font(QApplication::font().family());
        font.setPixelSize(namePx);
        font.setBold(true);
        const NameLines laid = nameLinesOf(name, font, band);
        if (!lines.isEmpty())
            QCOMPARE(laid.lines, lines);
        QVERIFY(laid.lines.size() <= 2);
        QCOMPARE(QString(laid.lines.join(QString())).remove(u' '), QString(name).remove(u' '));
        font.setPixelSize(laid.pixelSize);
        const QFontMetrics metrics(font);
        for (const QString& line : laid.lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= band.width(), qPrintable(line));
        if (laid.lines.size() > 1)
            QVERIFY(metrics.height() * laid.lines.size() <= band.height());
    }

private:
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
