/*
 * Exercises the password dialog that guards the settings panel: its layout, login checks, password
 * changes and how it is reached from the context menu. The Gate helper bundles a temporary
 * settings folder, fake dialogs and desktop, a Random and a plain QWidget that the gate shows as
 * the panel. Each call to open() builds a fresh PasswordGate over that shared state, so several
 * gates see one stored password. Passwords are kept scrambled in section zbt, key password. A gate
 * shows the panel and accepts only when the typed text matches exactly, and it reports failures
 * through the fake dialogs' message list.
 */
#include "settings/ui/PasswordGate.h"

#include "data/SettingsFile.h"
#include "data/Text.h"
#include "platform/Random.h"
#include "platform/fake/FakePlatform.h"
#include "screen/ContextMenu.h"
#include "settings/TextScrambler.h"
#include "settings/ui/SettingsPanel.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace pd;
using pd::test::u8;

namespace {
// A settings folder, the scripted dialogs and a panel for the gate to show.
struct Gate
{
    // settings is rooted in the temporary folder, so dir must be constructed first; declaring dir
    // before settings makes member order guarantee that.
    Gate() : settings(dir.path())
    {
        desktop.runDir = dir.path();
        // This is a fixed starting clock; newPasswordIsStoredScrambledAndOpensNextTime moves it on
        // to get a different scramble.
        desktop.clock = 1000;
    }

    // Stores a password in a form the gate reads back: its local 8-bit bytes are scrambled with a
    // separate Random and a source that always returns 77, then kept as a Latin-1 string.
    void storePassword(const QString& plain)
    {
        Random other;
        settings.writeKey(u"zbt", u"password",
                          QString::fromLatin1(scramble(toLocal8(plain), other, [] { return 77; })));
    }

    std::unique_ptr<PasswordGate> open()
    {
        // Each call builds a new gate over the same settings, so a value stored through one gate
        // is what the next one checks.
        return std::make_unique<PasswordGate>(settings, dialogs, desktop, random, &panel);
    }

    // Returns only the message texts, in the order they were shown.
    QStringList messages() const
    {
        QStringList texts;
        for (const ShownMessage& m : dialogs.messages)
            texts << m.text;
        return texts;
    }

    QTemporaryDir dir;
    SettingsFile settings;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    Random random;
    QWidget panel;
};
} // namespace

class TestPasswordGate : public QObject
{
    Q_OBJECT
private slots:
    void windowHasItsControls()
    {
        Gate g;
        const auto gate = g.open();
        QCOMPARE(gate->size(), QSize(380, 180));
        // No caption is designed: a blank one, since X would show the program file's name.
        QCOMPARE(gate->windowTitle(), QStringLiteral(" "));
        QCOMPARE(gate->promptLabel->text(), u8("请输入密码"));
        QCOMPARE(gate->promptLabel->geometry(), QRect(8, 24, 64, 32));
        QCOMPARE(gate->编辑框1->geometry(), QRect(96, 24, 200, 32));
        QCOMPARE(gate->编辑框1->echoMode(), QLineEdit::Password);
        QVERIFY(gate->编辑框1->text().isEmpty());
        QCOMPARE(gate->按钮_登陆->text(), u8("进入设置"));
        QCOMPARE(gate->按钮_登陆->geometry(), QRect(80, 80, 72, 32));
        QCOMPARE(gate->按钮_修改密码->text(), u8("修改密码"));
        QCOMPARE(gate->按钮_修改密码->geometry(), QRect(184, 80, 72, 32));
    }

    // With nothing stored, only an empty entry opens, the same as with a stored empty value. The
    // comparison is exact, so a different letter case or a trailing space fails.
    void enterSettings_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("none stored, empty entry") << false << QString() << QString() << true;
        QTest::newRow("none stored, any entry") << false << QString() << u8("x") << false;
        QTest::newRow("stored empty value, empty entry") << true << QString() << QString() << true;
        QTest::newRow("right") << true << u8("Abc抽奖") << u8("Abc抽奖") << true;
        QTest::newRow("letter case differs") << true << u8("Abc抽奖") << u8("abc抽奖") << false;
        QTest::newRow("spaces count") << true << u8("Abc") << u8("Abc ") << false;
        QTest::newRow("empty entry") << true << u8("Abc") << QString() << false;
    }

    void enterSettings()
    {
        QFETCH(bool, stored);
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        Gate g;
        if (stored)
            g.storePassword(password);
        const auto gate = g.open();
        // accepted fires when the dialog closes successfully; a wrong entry must leave the dialog
        // open.
        QSignalSpy accepted(gate.get(), &QDialog::accepted);
        gate->编辑框1->setText(typed);

        QTest::mouseClick(gate->按钮_登陆, Qt::LeftButton);

        QCOMPARE(g.panel.isVisible(), opens);
        QCOMPARE(accepted.size(), opens ? 1 : 0);
        QCOMPARE(g.messages(), opens ? QStringList() : QStringList{u8("密码不正确！请重新输入。")});
        if (!opens) // retried any number of times, with the text kept
            QCOMPARE(gate->编辑框1->text(), typed);
    }

    // A wrong entry is refused before any input dialog appears. A right entry with nothing queued
    // shows one input dialog, which then cancels. In both cases the stored value stays the same
    // and the dialog stays open.
    void changeRefusedOrCancelledWritesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("inputsShown");
        QTest::newRow("wrong entry")
            << u8("nope") << QStringList{u8("请在密码框输入原始密码后再修改！")} << 0;
        QTest::newRow("right entry, input cancelled") << u8("old") << QStringList() << 1;
    }

    void changeRefusedOrCancelledWritesNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(int, inputsShown);
        Gate g;
        g.storePassword(u8("old"));
        // This is the scrambled string itself, so even a re-scramble of the same password would
        // fail the check below.
        const QString before = g.settings.readKey(u"zbt", u"password");
        const auto gate = g.open();
        QSignalSpy finished(gate.get(), &QDialog::finished);
        gate->编辑框1->setText(typed);

        QTest::mouseClick(gate->按钮_修改密码, Qt::LeftButton);

        QCOMPARE(g.messages(), messages);
        QCOMPARE(g.dialogs.inputCaptions.size(), inputsShown);
        QCOMPARE(g.settings.readKey(u"zbt", u"password"), before);
        QCOMPARE(finished.size(), 0);
    }

    void emptyNewPasswordRemovesItAndKeepsTheWindow()
    {
        Gate g;
        g.storePassword(u8("old"));
        const auto gate = g.open();
        QSignalSpy finished(gate.get(), &QDialog::finished);
        gate->编辑框1->setText(u8("old"));
        // An empty answer is queued, not a cancel, so the change goes through with an empty new
        // password.
        g.dialogs.inputAnswers.push_back(QString());

        QTest::mouseClick(gate->按钮_修改密码, Qt::LeftButton);

        QCOMPARE(g.dialogs.inputCaptions, QStringList{u8("请输入密码")});
        QCOMPARE(g.dialogs.inputInitials, QStringList{QString()});
        // The fallback is not returned, so the key is kept with an empty value; after that an
        // empty entry opens the panel, as the end of this test shows.
        QCOMPARE(g.settings.readKeyOr(u"zbt", u"password", u8("<none>")), QString());
        QCOMPARE(g.messages(), QStringList{u8("您没有设置任何密码！")});
        QCOMPARE(finished.size(), 0);
        // The box still holds the old password, which no longer opens the panel.
        QTest::mouseClick(gate->按钮_登陆, Qt::LeftButton);
        QCOMPARE(g.messages().last(), u8("密码不正确！请重新输入。"));
        gate->编辑框1->clear();
        QTest::mouseClick(gate->按钮_登陆, Qt::LeftButton);
        QVERIFY(g.panel.isVisible());
    }

    // With nothing stored, the empty box matches the current password, so the change goes straight
    // to the input dialog; success accepts the dialog without showing the panel.
    void newPasswordIsStoredScrambledAndOpensNextTime()
    {
        Gate g;
        const auto gate = g.open();
        QSignalSpy accepted(gate.get(), &QDialog::accepted);
        g.dialogs.inputAnswers.push_back(u8("新密码9"));

        QTest::mouseClick(gate->按钮_修改密码, Qt::LeftButton);

        QCOMPARE(g.messages(), QStringList{u8("设置成功！请牢记您的密码！")});
        QCOMPARE(accepted.size(), 1);
        QVERIFY(!g.panel.isVisible());
        const QString stored = g.settings.readKey(u"zbt", u"password");
        // The stored text is twice the byte length of the local 8-bit password and uses only ASCII
        // letters and digits.
        QCOMPARE(stored.size(), 2 * local8Length(u8("新密码9")));
        for (const QChar c : stored)
            QVERIFY(c.isLetterOrNumber() && c.unicode() < 128);
        QCOMPARE(fromLocal8(descramble(stored.toLatin1())), u8("新密码9"));

        // Scrambled again with another clock: a different value that opens all the same.
        const auto again = g.open();
        // currentPassword gives back the descrambled local bytes, so it is compared with toLocal8
        // of the plain text.
        QCOMPARE(again->currentPassword(), toLocal8(u8("新密码9")));
        again->编辑框1->setText(u8("新密码9"));
        // A clock reading that draws another r than the first one did.
        const auto rOf = [](qint64 clock) {
            Random probe;
            probe.seed(std::uint32_t(clock));
            return probe.next() % 6;
        };
        // Advances the fake clock until a Random seeded with it gives a different next() % 6 than
        // seed 1000 does; the inequality check below relies on that.
        while (rOf(g.desktop.clock) == rOf(1000))
            ++g.desktop.clock;
        g.dialogs.inputAnswers.push_back(u8("新密码9"));
        QTest::mouseClick(again->按钮_修改密码, Qt::LeftButton);
        const QString restored = g.settings.readKey(u"zbt", u"password");
        QVERIFY(restored != stored);
        const auto third = g.open();
        third->编辑框1->setText(u8("新密码9"));
        // The re-scrambled value still opens the panel for the same typed text.
        QTest::mouseClick(third->按钮_登陆, Qt::LeftButton);
        QVERIFY(g.panel.isVisible());
    }

    // Uses the full shell in its own working directory. Because the gate runs a modal loop, the
    // check runs from a zero-delay timer that fires inside that loop.
    void menuItemOpensTheGateModally()
    {
        QTemporaryDir cwd;
        QDir::setCurrent(cwd.path());
        test::TestEvent event;
        Shell& shell = event.shell();
        shell.start();
        bool wasModal = false;
        QTimer::singleShot(0, [&wasModal] {
            // If the active modal widget is not a PasswordGate, wasModal stays false and the check
            // below fails.
            auto* gate = qobject_cast<PasswordGate*>(QApplication::activeModalWidget());
            if (!gate)
                return;
            wasModal = true;
            // A fresh folder has no stored password, so login with an empty box opens the panel
            // and ends the modal loop.
            gate->按钮_登陆->click();
        });

        const std::unique_ptr<QMenu> menu = shell.contextMenu().buildMenu();
        // The third menu action opens the gate; the checks after it assume trigger has returned
        // only once the modal gate closed.
        menu->actions().at(2)->trigger();

        QVERIFY(wasModal);
        QVERIFY(shell.settingsPanel().isVisible());
    }
};

QTEST_MAIN(TestPasswordGate)
#include "test_passwordgate.moc"
