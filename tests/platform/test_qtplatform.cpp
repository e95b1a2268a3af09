// The real boxes and dialogs as the operator meets them: which button Enter presses, Esc in
// the font dialog, the open-file dialog's filter, and Chinese texts on the standard buttons.
#include "platform/qt/QtPlatform.h"

#include "tests/support/TestText.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pd;
using pd::test::u8;

namespace {
// Runs the action on the next modal window once it is shown; gives up after 5 s.
void onModal(std::function<void(QWidget*)> action)
{
    auto* poll = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            poll->deleteLater();
            action(modal);
        } else if (++*tries > 500) {
            poll->deleteLater();
        }
    });
    poll->start(10);
}
} // namespace

class TestQtPlatform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(installChineseTranslations()); }

    // Enter presses the default button: Cancel only where the caller asks for it (the exit
    // confirmation), OK everywhere else.
    void enterPressesTheDefaultButton_data()
    {
        QTest::addColumn<MessageStyle>("style");
        QTest::addColumn<DefaultButton>("defaultButton");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("ok/cancel, OK default")
            << MessageStyle::OkCancel << DefaultButton::Ok << MessageAnswer::Ok;
        QTest::newRow("ok/cancel, Cancel default")
            << MessageStyle::OkCancel << DefaultButton::Cancel << MessageAnswer::Cancel;
        QTest::newRow("ok only") << MessageStyle::Ok << DefaultButton::Ok << MessageAnswer::Ok;
    }
    void enterPressesTheDefaultButton()
    {
        QFETCH(MessageStyle, style);
        QFETCH(DefaultButton, defaultButton);
        QFETCH(MessageAnswer, answer);
        QtDialogs dialogs;
        QStringList captions;
        onModal([&captions](QWidget* box) {
            for (QPushButton* b : box->findChildren<QPushButton*>())
                captions << b->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(dialogs.message(u8("确定退出程序吗？"), u8("确定退出吗？"), style, defaultButton),
                 answer);
        // Qt's own Chinese texts on the buttons.
        QVERIFY2(captions.contains(u8("确定")) || captions.contains(u8("&确定")),
                 qPrintable(captions.join(u8(","))));
        if (style == MessageStyle::OkCancel)
            QVERIFY2(captions.join(u8(",")).contains(u8("取消")), qPrintable(captions.join(",")));
    }

    // A short message still makes a box wide enough for its caption beside the title bar's
    // buttons.
    void boxIsWideEnoughForItsCaption()
    {
        QtDialogs dialogs;
        int width = 0;
        int captionWidth = 0;
        onModal([&width, &captionWidth](QWidget* box) {
            width = box->width();
            captionWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            QTest::keyClick(box, Qt::Key_Return);
        });
        static_cast<Dialogs&>(dialogs).message(u8("请写入公司名称"), QString());
        QVERIFY(captionWidth > 0);
        QVERIFY2(width >= captionWidth + 150,
                 qPrintable(u8("%1 vs %2").arg(width).arg(captionWidth)));
    }

    // Esc anywhere in the font dialog cancels the whole dialog, the embedded font chooser
    // included: no empty "字体" window stays behind, nothing is applied.
    void escapeCancelsTheFontDialog()
    {
        QtDialogs dialogs;
        bool wasOpen = false;
        bool leftOpen = false;
        onModal([&wasOpen, &leftOpen](QWidget* dialog) {
            wasOpen = true;
            auto* fonts = dialog->findChild<QFontDialog*>();
            QWidget* inside = fonts ? fonts->findChild<QLineEdit*>() : nullptr;
            if (inside) {
                inside->setFocus();
                QTest::keyClick(inside, Qt::Key_Escape);
            }
            // Whatever Esc left open is noted, then closed so that the test goes on.
            QTimer::singleShot(300, dialog, [dialog, &leftOpen] {
                leftOpen = dialog->isVisible();
                static_cast<QDialog*>(dialog)->reject();
            });
        });
        QCOMPARE(dialogs.chooseFont(FontChoice{}), std::nullopt);
        QVERIFY(wasOpen);
        QVERIFY(!leftOpen);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // The first time the font dialog opens on the label's own look; after a confirmed choice,
    // on that choice.
    void fontDialogOpensOnTheLabelThenOnTheLastChoice()
    {
        QtDialogs dialogs;
        FontChoice label;
        label.face = QFont().family();
        label.pointSize = 36;
        label.bold = true;
        label.colour = 0x00FFFF; // yellow
        int shownSize = 0;
        onModal([&shownSize](QWidget* dialog) {
            if (auto* fonts = dialog->findChild<QFontDialog*>())
                shownSize = fonts->currentFont().pointSize();
            static_cast<QDialog*>(dialog)->accept();
        });
        const std::optional<FontChoice> first = dialogs.chooseFont(label);
        QCOMPARE(shownSize, 36);
        QVERIFY(first);
        QCOMPARE(first->pointSize, 36);
        QCOMPARE(first->colour, 0x00FFFF);

        FontChoice other = label;
        other.pointSize = 12;
        onModal([&shownSize](QWidget* dialog) {
            if (auto* fonts = dialog->findChild<QFontDialog*>())
                shownSize = fonts->currentFont().pointSize();
            static_cast<QDialog*>(dialog)->reject();
        });
        QCOMPARE(dialogs.chooseFont(other), std::nullopt);
        QCOMPARE(shownSize, 36);
    }

    // The celebration's wait never ends early (a coarse timer may end a 1 s wait after 950 ms
    // and the 4 s celebration after 3.8 s), and events run inside it.
    void waitEndsOnTime()
    {
        QtDesktop desktop;
        bool ranInside = false;
        QTimer::singleShot(100, [&ranInside] { ranInside = true; });
        QElapsedTimer clock;
        clock.start();
        desktop.waitProcessingEvents(1000);
        const qint64 took = clock.elapsed();
        QVERIFY(ranInside);
        QVERIFY2(took >= 999, qPrintable(QString::number(took)));
    }

    // The filter shows its pattern once and still lists pictures whose extension is written
    // in any letter case.
    void openDialogFilterMatchesAnyLetterCase()
    {
        QCOMPARE(QtDialogs::qtFilterOf(u8("图形文件(*.jpg)|*.jpg")), u8("图形文件(*.jpg)"));
        QCOMPARE(QtDialogs::qtFilterOf(u8("音乐|*.mp3")), u8("音乐 (*.mp3)"));

        QTemporaryDir folder;
        for (const char* name : {"a.jpg", "B.JPG", "c.Jpg", "d.png"}) {
            QFile f(folder.filePath(u8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog;
        QtDialogs::prepareOpenDialog(dialog, u8("图形文件(*.jpg)|*.jpg"));
        dialog.setDirectory(folder.path());
        QCOMPARE(dialog.nameFilters(), QStringList{u8("图形文件(*.jpg)")});
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QModelIndex root = model->index(folder.path());
        QTRY_COMPARE(model->rowCount(root), 3);
        QStringList listed;
        for (int row = 0; row < model->rowCount(root); ++row)
            listed << model->index(row, 0, root).data().toString();
        listed.sort();
        QCOMPARE(listed, (QStringList{u8("B.JPG"), u8("a.jpg"), u8("c.Jpg")}));
    }

    // The line edit's own menu (the tier chooser's) reads Chinese.
    void lineEditMenuReadsChinese()
    {
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        QVERIFY2(texts.join(u8(",")).contains(u8("全选")), qPrintable(texts.join(u8(","))));
    }
};

QTEST_MAIN(TestQtPlatform)
#include "test_qtplatform.moc"
