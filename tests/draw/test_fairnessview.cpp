// The verifiable draw as the operator runs it: 公平性验证 shows the round's commitment before
// the first winner (its code is the SHA-256 of the seed revealed later), the room's number
// typed there counts until the first press, 公布种子 reveals the seed, and "prizedraw --verify"
// on the event folder finds every winner drawn by the seed.
#include "draw/DrawAudit.h"
#include "draw/Fairness.h"
#include "draw/ui/DrawCycle.h"
#include "draw/ui/TierChooser.h"
#include "screen/ContextMenu.h"
#include "screen/MainScreen.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace pd;
using namespace pd::test;

namespace {

void chooseMenuItem(Shell& shell, const QString& text)
{
    const std::unique_ptr<QMenu> menu = shell.contextMenu().buildMenu();
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            action->trigger();
    }
}

QDialog* openWindow(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w);
            dialog && dialog->isVisible() && dialog->windowTitle() == title)
            return dialog;
    }
    return nullptr;
}

void drawOnce(Shell& shell)
{
    shell.drawCycle().startStop();
    shell.drawCycle().pickerTick();
    shell.drawCycle().startStop();
    shell.drawCycle().reenableTick();
}

} // namespace

class TestFairnessView : public QObject
{
    Q_OBJECT
private slots:
    void commitmentRoomNumberRevealAndVerify()
    {
        TestEvent event;
        event.writeSettings({{u8("zbt"),
                              {{u8("特等奖"), u8("一等奖")},
                               {u8("特等奖人数"), u8("2")},
                               {u8("一等奖"), u8("纪念奖")},
                               {u8("一等奖人数"), u8("6")},
                               {u8("一等奖每次人数"), u8("3")}}}});
        QStringList people;
        for (int i = 1; i <= 12; ++i)
            people.append(u8("同事%1").arg(i));
        event.addPhotos(people);
        Shell& shell = event.shell();
        shell.start();

        // Before the first draw: the commitment, and the room's number.
        chooseMenuItem(shell, u8("公平性验证"));
        QDialog* window = openWindow(u8("公平性验证"));
        QVERIFY(window);
        const QByteArray audit = event.readFile(u8("抽奖审计.txt"));
        QVERIFY(audit.contains("\"commitment\""));
        QVERIFY(!event.readFile(u8("抽奖结果.txt")).size());
        auto* room = window->findChild<QLineEdit*>(u8("roomNumber"));
        QVERIFY(room && !room->isReadOnly());
        room->setText(u8("36"));
        QTest::mouseClick(window->findChild<QPushButton*>(u8("keepRoomNumber")), Qt::LeftButton);
        QVERIFY(event.readFile(u8("抽奖审计.txt")).contains("\"number\":\"36\""));
        QString shownCode;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text().count(u'-') == 7)
                shownCode = label->text();
        }
        window->close();

        shell.screen().组合框1->setEditText(u8("一等奖"));
        shell.tierChooser().chooseTier(true);
        drawOnce(shell);
        shell.screen().组合框1->setEditText(u8("纪念奖"));
        shell.tierChooser().chooseTier(true);
        drawOnce(shell);
        drawOnce(shell);

        // After a press the number is kept as it was.
        chooseMenuItem(shell, u8("公平性验证"));
        window = openWindow(u8("公平性验证"));
        QVERIFY(window);
        QVERIFY(window->findChild<QLineEdit*>(u8("roomNumber"))->isReadOnly());
        QCOMPARE(window->findChild<QLineEdit*>(u8("roomNumber"))->text(), u8("36"));
        window->close();

        event.dialogs.messageAnswers.push_back(MessageAnswer::Ok);
        chooseMenuItem(shell, u8("公布种子"));
        QDialog* revealed = openWindow(u8("公布种子"));
        QVERIFY(revealed);
        const QString seedCode = revealed->findChild<QLabel*>(u8("seed"))->text();
        const QByteArray seed = QByteArray::fromHex(seedCode.toLatin1().replace('-', ""));
        QCOMPARE(seed.size(), kDrawSeedSize);
        // The code shown before the first draw was the seed's hash.
        QCOMPARE(shownCode, groupedCode(sha256(seed), 8));
        revealed->close();

        QProcess verifier;
        verifier.start(QStringLiteral(PRIZEDRAW_EXE), {u8("--verify"), event.dir()});
        QVERIFY(verifier.waitForFinished(60000));
        const QString report = QString::fromUtf8(verifier.readAllStandardOutput());
        QVERIFY2(verifier.exitCode() == 0, qPrintable(report));
        QVERIFY2(
            report.contains(u8("7 drawn by the seed, 0 designated by the operator, all match")),
            qPrintable(report));

        // One changed winner in the audit file and the verdict turns.
        QByteArray changed = event.readFile(u8("抽奖审计.txt"));
        const qsizetype at = changed.indexOf("\"pick\":\"") + 8;
        changed[at + 2] = char(changed[at + 2] ^ 1);
        event.writeFile(u8("抽奖审计.txt"), changed);
        verifier.start(QStringLiteral(PRIZEDRAW_EXE), {u8("--verify"), event.dir()});
        QVERIFY(verifier.waitForFinished(60000));
        QCOMPARE(verifier.exitCode(), 1);
        QVERIFY(QString::fromUtf8(verifier.readAllStandardOutput()).contains(u8("MISMATCH")));
    }
};

QTEST_MAIN(TestFairnessView)
#include "test_fairnessview.moc"
