// bench_settings: what the event folder's files cost the user-interface thread. Prints one
// line per measure: "bench <name> <value> <unit>".
//
// Start-up and the settings panel's Save with a settings file of a megabyte (the program's
// own start-up over the scripted platform, on the event folder's disk), and beside them the
// same reads done the old way, each key parsing the whole file. Then a rewrite of the results
// file after a Stop, synced to the disk and not, so that the sync's cost stands apart; the
// disk is that of the folder given with --folder (the temporary folder by default).
#include "bench/BenchFigures.h"
#include "bench/BenchShell.h"

#include "app/StartUp.h"
#include "data/FileIo.h"
#include "data/ProfileFile.h"
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "settings/ui/SettingsPanel.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/vfs.h>

#include <vector>

namespace {

using bench::note;
using bench::percentile;
using bench::print;

double msOf(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// A settings file of about `bytes`: the tiers of an event, then a section of notes that
// somebody kept in it.
QByteArray bigSettings(qsizetype bytes)
{
    QByteArray text = "[zbt]\r\n";
    for (int n = 1; n <= pd::kTierCount; ++n) {
        text += pd::toLocal8(pd::tierDesignName(n)) + "=" +
                pd::toLocal8(QStringLiteral("奖%1").arg(n)) + "\r\n";
        text += pd::toLocal8(pd::tierDesignName(n) + QStringLiteral("人数")) + "=3\r\n";
    }
    text += pd::toLocal8(QStringLiteral("界面大小=窗口\r\n"));
    text += "[notes]\r\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "note" + QByteArray::number(i) + "=" +
                pd::toLocal8(QStringLiteral("第%1条备注，与抽奖无关的文字").arg(i)) + "\r\n";
    return text;
}

QString fileSystemOf(const QString& folder)
{
    struct statfs fs
    {
    };
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return QStringLiteral("unknown");
    switch (fs.f_type) {
    case 0xEF53:
        return QStringLiteral("ext4");
    case 0x01021994:
        return QStringLiteral("tmpfs");
    case 0x9123683E:
        return QStringLiteral("btrfs");
    case 0x58465342:
        return QStringLiteral("xfs");
    default:
        return QStringLiteral("type 0x%1").arg(qulonglong(fs.f_type), 0, 16);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("folder"),
                                          QStringLiteral("Where the event folder is made."),
                                          QStringLiteral("dir"), QDir::tempPath());
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Start-ups and Saves measured."),
                                          QStringLiteral("n"), QStringLiteral("15"));
    parser.addOptions({folderOption, roundsOption});
    parser.process(app);
    const int rounds = qMax(1, parser.value(roundsOption).toInt());

    QTemporaryDir event(parser.value(folderOption) + QStringLiteral("/bench-settings-XXXXXX"));
    QTemporaryDir cwd;
    QDir::setCurrent(cwd.path());
    note(QStringLiteral("event folder on %1").arg(fileSystemOf(event.path())));
    QDir().mkpath(event.filePath(QStringLiteral("photo")));
    pd::PhotoOptions options;
    options.size = QSize(120, 150);
    for (int i = 0; i < 20; ++i)
        pd::writeWholeFile(event.filePath(QStringLiteral("photo/人%1.jpg").arg(i)),
                           pd::makePhoto(QStringLiteral("人%1").arg(i), quint32(i), options));
    const QByteArray settings = bigSettings(1024 * 1024);
    pd::writeWholeFile(event.filePath(QStringLiteral("peizhi.a")), settings);
    print("settings_file_size", double(settings.size()) / 1024.0, "KiB", 0);

    bench::BenchShell program(event.path());
    pd::Shell& shell = *program.shell;

    std::vector<double> startUps;
    std::vector<double> saves;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        shell.startUp().startUp();
        startUps.push_back(msOf(timer));
        timer.start();
        shell.settingsPanel().save();
        saves.push_back(msOf(timer));
    }
    print("startup_1mb_settings_median", percentile(startUps, 0.5), "ms");
    print("startup_1mb_settings_max", percentile(startUps, 1), "ms");
    print("save_1mb_settings_median", percentile(saves, 0.5), "ms");
    print("save_1mb_settings_max", percentile(saves, 1), "ms");

    {
        const QString path = event.filePath(QStringLiteral("peizhi.a"));
        const QByteArray content = pd::readWholeFile(path);
        QElapsedTimer timer;
        timer.start();
        const pd::ProfileIndex index(content);
        print("parse_1mb_settings", msOf(timer), "ms");
        timer.start();
        const QByteArray changed = pd::withProfileValue(content, "zbt", "k", "v");
        print("store_key_in_memory_1mb_settings", msOf(timer), "ms");
        std::vector<double> times;
        for (int i = 0; i < 10; ++i) {
            timer.start();
            pd::writeWholeFile(path, i % 2 ? content : changed);
            times.push_back(msOf(timer));
        }
        print("write_1mb_settings_synced_median", percentile(times, 0.5), "ms");
    }

    // The old way: every key read parses the whole file again (start-up reads about 80).
    {
        const QString path = event.filePath(QStringLiteral("peizhi.a"));
        QElapsedTimer timer;
        timer.start();
        constexpr int keys = 80;
        for (int i = 0; i < keys; ++i)
            pd::readProfileValue(path, "zbt", pd::toLocal8(pd::tierDesignName(1 + i % 8)));
        print("reads_80_keys_parsing_each_time", msOf(timer), "ms");
    }

    // A results file after the 60th Stop of the night, rewritten synced and not.
    QString results;
    for (int i = 1; i <= 60; ++i)
        results += QStringLiteral("参加者%1  ------  一等奖\r\n").arg(i);
    const QByteArray bytes = pd::toLocal8(results);
    const QString path = event.filePath(QStringLiteral("抽奖结果.txt"));
    for (const pd::Durability durability : {pd::Durability::Synced, pd::Durability::Cached}) {
        std::vector<double> times;
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer timer;
            timer.start();
            pd::writeWholeFile(path, bytes, durability);
            times.push_back(msOf(timer));
        }
        const QByteArray kind = durability == pd::Durability::Synced ? "synced" : "unsynced";
        print("results_rewrite_" + kind + "_median", percentile(times, 0.5), "ms");
        print("results_rewrite_" + kind + "_max", percentile(times, 1), "ms");
    }
    return 0;
}
