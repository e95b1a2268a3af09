// bench_roster: what a roster import and the results workbook cost. Prints one line per
// measure: "bench <name> <value> <unit>".
//
// Reading a roster of --rows people (100,000 by default; --rows 1000000 for the largest a
// spreadsheet holds) as a workbook with shared strings and as a GB18030 text table, and
// planning its cards against a photo folder of a thousand names, each measured on its own
// (the import does both on a worker thread); making name cards (cards a second, synced once
// at the end as the import makes them); and writing the results workbook beside the results
// after a Stop, with 20 and with 500 lines.
#include "bench/BenchFigures.h"

#include "data/NameCardPlan.h"
#include "data/Roster.h"
#include "data/Text.h"
#include "draw/ResultsWorkbook.h"
#include "media/NameCard.h"
#include "tools/photogen/PhotoGenerator.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <vector>

using namespace pd;

namespace {

using bench::percentile;
using bench::print;

double secondsOf(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

bool writeRosterWorkbook(const QString& path, const QStringList& names,
                         const QStringList& departments)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "工号", nullptr);
    worksheet_write_string(sheet, 0, 1, "姓名", nullptr);
    worksheet_write_string(sheet, 0, 2, "部门", nullptr);
    for (int i = 0; i < names.size(); ++i) {
        worksheet_write_number(sheet, lxw_row_t(i + 1), 0, 100000 + i, nullptr);
        worksheet_write_string(sheet, lxw_row_t(i + 1), 1, names[i].toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(i + 1), 2, departments[i].toUtf8().constData(),
                               nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

struct ReadAndPlan
{
    double read = 0;
    double plan = 0;
};

// Reads and plans a roster file several times; the median times in seconds.
ReadAndPlan readAndPlan(const QString& path, const QStringList& withPhoto, qsizetype expected)
{
    std::vector<double> reads;
    std::vector<double> plans;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const Roster roster = readRoster(path);
        reads.push_back(secondsOf(timer));
        timer.restart();
        const NameCardPlan plan = planNameCards(roster, withPhoto);
        plans.push_back(secondsOf(timer));
        if (roster.people.size() != expected || plan.cards.isEmpty())
            qFatal("roster %s read %lld people (problem %d)", qPrintable(path),
                   qlonglong(roster.people.size()), int(roster.problem.code));
    }
    return {percentile(reads, 0.5), percentile(plans, 0.5)};
}

double workbookWriteMs(const QString& path, int lines)
{
    QList<ResultRow> rows;
    const QStringList names = pd::chineseNames(lines, 5);
    for (int i = 0; i < lines; ++i)
        rows.append({i + 1, names[i], QStringLiteral("一等奖"), ResultRow::Status::Won,
                     QDateTime::currentDateTime()});
    std::vector<double> times;
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!pd::writeResultsWorkbook(path, rows))
            qFatal("workbook not written");
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return percentile(times, 0.5);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rows"), QStringLiteral("People in the roster."),
                      QStringLiteral("n"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("cards"), QStringLiteral("Name cards to make."),
                      QStringLiteral("n"), QStringLiteral("300")});
    parser.process(app);
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    const int cardCount = parser.value(QStringLiteral("cards")).toInt();

    QTemporaryDir dir;
    const QStringList names = chineseNames(rows, 11);
    QStringList departments;
    for (int i = 0; i < rows; ++i)
        departments.append(QStringLiteral("第%1事业部").arg(i % 37));
    const QStringList withPhoto = names.mid(0, qMin(rows / 2, 1000));

    const QString xlsx = dir.filePath(QStringLiteral("roster.xlsx"));
    if (!writeRosterWorkbook(xlsx, names, departments))
        qFatal("roster workbook not written");
    const ReadAndPlan fromXlsx = readAndPlan(xlsx, withPhoto, rows);
    print("roster_read_xlsx", fromXlsx.read, "s");
    QByteArray text = toLocal8(QStringLiteral("姓名,部门\r\n"));
    for (int i = 0; i < rows; ++i)
        text += toLocal8(names[i] + u',' + departments[i] + QStringLiteral("\r\n"));
    const QString csv = dir.filePath(QStringLiteral("roster.csv"));
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("roster text not written");
    file.close();
    const ReadAndPlan fromCsv = readAndPlan(csv, withPhoto, rows);
    print("roster_read_csv", fromCsv.read, "s");
    print("roster_plan", fromCsv.plan, "s");

    QList<PlannedCard> cards;
    for (int i = 0; i < cardCount; ++i)
        cards.append({names[i], names[i], departments[i], {}});
    const QString folder = dir.filePath(QStringLiteral("photo"));
    QDir().mkpath(folder);
    QElapsedTimer timer;
    timer.start();
    const CardRun run = writeNameCards(cards, folder);
    const double seconds = secondsOf(timer);
    if (run.made != cardCount)
        qFatal("cards not made");
    print("name_cards_per_second", cardCount / seconds, "cards/s", 1);
    print("name_card_file_mean", bench::meanFileKiB(bench::photosIn(folder)), "KiB", 1);

    print("results_workbook_write_20_lines",
          workbookWriteMs(dir.filePath(QStringLiteral("a.xlsx")), 20), "ms");
    print("results_workbook_write_500_lines",
          workbookWriteMs(dir.filePath(QStringLiteral("b.xlsx")), 500), "ms");
    return 0;
}
