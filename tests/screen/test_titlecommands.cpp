/*
 * Drives the title and label-font commands against a started shell with scripted dialogs, then
 * checks the label text, the stored settings keys, the company title file and each label's font.
 * Each test runs in a fresh temporary working directory set by init, so files such as cjini.txt
 * and peizhi.a start empty unless a test writes them. TestEvent supplies the shell and queues the
 * dialog answers. When no answer is queued the command behaves as cancelled, and the cancel cases
 * rely on that. Every command is called only after shell.startUp().startUp() has given the labels
 * their start-up text and fonts.
 */
#include "screen/TitleCommands.h"

#include "app/StartUp.h"
#include "data/Text.h"
#include "screen/FontFaces.h"
#include "screen/MainScreen.h"
#include "tests/support/TestEvent.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace pd;
using namespace pd::test;

class TestTitleCommands : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function; assigning a new directory destroys the previous
    // QTemporaryDir, so files left by one test are not seen by the next.
    void init()
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_cwd->path());
    }

    // The same test runs twice, once with an existing title file and once without one.
    void mainTitleGoesToLabelKeyAndCompanyTitleFile_data()
    {
        QTest::addColumn<bool>("titleFileExists");
        QTest::newRow("cjini.txt present") << true;
        QTest::newRow("cjini.txt absent") << false;
    }

    void mainTitleGoesToLabelKeyAndCompanyTitleFile()
    {
        QFETCH(bool, titleFileExists);
        // Resolved against the per-test working directory set in init.
        const QString titleFile = QDir::current().filePath(u8("cjini.txt"));
        if (titleFileExists) {
            QFile file(titleFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The old content is longer than the new title, so a write that overwrote only the
            // start would leave trailing bytes and fail the byte comparison below.
            file.write("Old Company Name that is longer");
        }
        TestEvent event;
        Shell& shell = event.shell();
        shell.startUp().startUp();
        // This is the only reply queued for the input dialog, and it becomes the new title.
        event.dialogs.inputAnswers.push_back(u8("新公司€"));

        changeMainTitle(shell.screen(), shell.session().settings, event.dialogs);

        QCOMPARE(event.dialogs.inputCaptions, QStringList{u8("请输入主标题")});
        // Nothing stored yet: the dialog offers the default title, not the file's.
        QCOMPARE(event.dialogs.inputInitials, QStringList{u8("某某公司现场抽奖仪式")});
        QCOMPARE(shell.screen().透明标签_主标题->text(), u8("新公司€"));
        // The title is stored in section zbt, key zbt, the same pair the cancel test preloads.
        QCOMPARE(shell.session().settings.readKey(u"zbt", u"zbt"), u8("新公司€"));
        // The whole old content is replaced, with no line end; a missing file stays missing.
        QCOMPARE(QFile::exists(titleFile), titleFileExists);
        if (titleFileExists)
            QCOMPARE(fileBytes(titleFile), toLocal8(u8("新公司€")));
    }

    // Both titles are preloaded and no input answer is queued, so both dialogs cancel; labels and
    // the settings file bytes must stay unchanged.
    void cancelledTitlesChangeNothing()
    {
        TestEvent event;
        event.writeSettings({{u8("zbt"), {{u8("zbt"), u8("甲")}, {u8("fbt"), u8("乙")}}}});
        Shell& shell = event.shell();
        shell.startUp().startUp();
        // These are the raw bytes after start-up, so any rewrite, even with the same values, would
        // show up in the final comparison.
        const QByteArray before = event.readFile(u8("peizhi.a"));

        changeMainTitle(shell.screen(), shell.session().settings, event.dialogs);
        changeSubtitle(shell.screen(), shell.session().settings, event.dialogs);

        // Each dialog opens on its stored value, main title first and subtitle second, in call
        // order.
        QCOMPARE(event.dialogs.inputInitials, (QStringList{u8("甲"), u8("乙")}));
        QCOMPARE(shell.screen().透明标签_主标题->text(), u8("甲"));
        QCOMPARE(shell.screen().透明标签_副标题->text(), u8("乙"));
        QCOMPARE(event.readFile(u8("peizhi.a")), before);
    }

    void subtitleAsksForTheSubtitleAndStores()
    {
        TestEvent event;
        Shell& shell = event.shell();
        shell.startUp().startUp();
        // An empty QString is queued as the answer, which differs from queuing nothing and so is
        // not a cancel.
        event.dialogs.inputAnswers.push_back(QString());

        changeSubtitle(shell.screen(), shell.session().settings, event.dialogs);

        QCOMPARE(event.dialogs.inputCaptions, QStringList{u8("请输入副标题")});
        // An empty subtitle is accepted and stored as an empty value.
        QCOMPARE(shell.screen().透明标签_副标题->text(), QString());
        // If the key had not been written, readKeyOr would return its fallback, so an empty result
        // proves an empty value was stored.
        QCOMPARE(shell.session().settings.readKeyOr(u"zbt", u"fbt", u8("absent")), QString());
    }

    // Each row names the target label, whether the font dialog is answered, the settings key
    // prefix, and the expected face, size, colour and label height; in cancelled rows these are
    // the values the label got at start-up.
    void fontKeysAreWrittenAndTitleHeightFollows_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("height"); // -1: the label keeps its height

        const int white = colourNumber(255, 255, 255);
        const int yellow = colourNumber(255, 255, 0);
        const int teal = colourNumber(0, 128, 128);
        // For the two titles the height follows the point size: 20 pt gives 36 and 25 pt gives 45
        // here, and 48 pt gives 86 in a cancel row.
        QTest::newRow("main title 20 pt")
            << int(FontTarget::MainTitle) << true << u8("主标题") << u8("黑体") << 20 << teal << 36;
        QTest::newRow("subtitle 25 pt")
            << int(FontTarget::Subtitle) << true << u8("副标题") << u8("楷体") << 25 << teal << 45;
        QTest::newRow("announcement keeps height") << int(FontTarget::Announcement) << true
                                                   << u8("恭喜") << u8("黑体") << 30 << teal << -1;
        // Cancel still writes the label's unchanged face, size and colour.
        QTest::newRow("main title cancelled") << int(FontTarget::MainTitle) << false << u8("主标题")
                                              << u8("宋体") << 48 << white << 86;
        QTest::newRow("subtitle cancelled") << int(FontTarget::Subtitle) << false << u8("副标题")
                                            << u8("幼圆") << 20 << white << 36;
        QTest::newRow("announcement cancelled") << int(FontTarget::Announcement) << false
                                                << u8("恭喜") << u8("宋体") << 36 << yellow << -1;
    }

    void fontKeysAreWrittenAndTitleHeightFollows()
    {
        QFETCH(int, target);
        QFETCH(bool, confirmed);
        QFETCH(QString, prefix);
        QFETCH(QString, face);
        QFETCH(int, size);
        QFETCH(int, colour);
        QFETCH(int, height);
        TestEvent event;
        Shell& shell = event.shell();
        shell.startUp().startUp();
        MainScreen& s = shell.screen();
        // Any target other than the two titles selects 透明标签_恭喜.
        QLabel* label = target == int(FontTarget::MainTitle)  ? s.透明标签_主标题
                        : target == int(FontTarget::Subtitle) ? s.透明标签_副标题
                                                              : s.透明标签_恭喜;
        // The height must be set by the command, not left from start-up.
        label->resize(label->width(), 3);
        // Only confirmed rows queue a FontChoice. Underline is set on it, so the underline check
        // below tells a confirmed choice from the start-up font.
        if (confirmed) {
            FontChoice choice;
            choice.face = face;
            choice.pointSize = size;
            choice.bold = true;
            choice.underline = true;
            choice.colour = colour;
            event.dialogs.fontAnswers.push_back(choice);
        }

        // These are captured before the command so the dialog's starting values can be compared
        // with what the label showed.
        const int sizeBefore = pointSizeOf(label);
        const QColor colourBefore = label->palette().color(QPalette::WindowText);
        changeLabelFont(s, shell.session().settings, event.dialogs, FontTarget(target));

        // The dialog opened on what the label showed, not on the first installed face at 6.
        QCOMPARE(event.dialogs.fontCurrents.size(), 1);
        QCOMPARE(event.dialogs.fontCurrents[0].pointSize, sizeBefore);
        QCOMPARE(event.dialogs.fontCurrents[0].colour,
                 colourNumber(colourBefore.red(), colourBefore.green(), colourBefore.blue()));
        QVERIFY(!event.dialogs.fontCurrents[0].face.isEmpty());

        const SettingsFile& settings = shell.session().settings;
        QCOMPARE(settings.readKey(u"yanse", prefix + u8("字体")), face);
        QCOMPARE(settings.readKey(u"yanse", prefix + u8("字体大小")), QString::number(size));
        QCOMPARE(settings.readKey(u"yanse", prefix + u8("字体颜色")), QString::number(colour));
        QCOMPARE(faceNameOf(label), face);
        QCOMPARE(pointSizeOf(label), size);
        QCOMPARE(label->font().underline(), confirmed);
        // Rows with -1 expect the 3 pixels set above, which proves the announcement label was not
        // resized.
        QCOMPARE(label->height(), height < 0 ? 3 : height);
        // Face, size and colour, in that order.
        const QString file = fromLocal8(event.readFile(u8("peizhi.a")));
        QVERIFY(file.indexOf(prefix + u8("字体=")) < file.indexOf(prefix + u8("字体大小=")));
        QVERIFY(file.indexOf(prefix + u8("字体大小=")) < file.indexOf(prefix + u8("字体颜色=")));
    }

private:
    // Reset by init before every test function.
    std::unique_ptr<QTemporaryDir> m_cwd;
};

QTEST_MAIN(TestTitleCommands)
#include "test_titlecommands.moc"
