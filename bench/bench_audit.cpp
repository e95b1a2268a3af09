// The verifiable draw at the size of a large event: 10,000 participants, eight tiers, 300
// winners (one at a time and in batches of 50). Prints the Stop's time (the round's decision
// with its records: pick file, results, workbook and the audit's press record) with the audit
// and without it, the audit file's size, and the time to replay the whole file.
#include "bench/BenchFigures.h"
#include "data/FileIo.h"
#include "draw/AuditReplay.h"
#include "draw/DrawAudit.h"
#include "draw/DrawRound.h"
#include "draw/PrizeTier.h"
#include "draw/ResultsLog.h"
#include "draw/TierStore.h"
#include "draw/WinnerSelection.h"
#include "platform/Random.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <vector>

using namespace pd;
using bench::percentile;
using bench::print;

namespace {

// What one drawn event yields: the time of each Stop in milliseconds, the winners counted, and,
// for an audited run only, the audit file's bytes and the results files it is replayed against.
struct Figures
{
    std::vector<double> stopMs;
    QByteArray audit;
    QList<ResultsFile> results;
    int winners = 0;
};

// Draws every tier in a temporary folder; the audit always records the participants and rules, but
// the round writes to it only when audited.
Figures drawTheEvent(int people, bool audited)
{
    Figures figures;
    QTemporaryDir dir;
    TierStore tiers;
    // One row per tier: its name, its winner count and its winners per press. The counts sum to
    // 300, and a batch of 1 leaves the per-press field empty.
    const struct
    {
        const char* name;
        int count;
        int batch;
    } plan[kTierCount] = {{"特等奖", 1, 1},    {"一等奖", 3, 1},   {"二等奖", 6, 1},
                          {"三等奖", 10, 1},   {"四等奖", 30, 1},  {"五等奖", 50, 50},
                          {"六等奖", 100, 50}, {"七等奖", 100, 50}};
    for (int n = 1; n <= kTierCount; ++n) {
        tiers.setName(n, QString::fromUtf8(plan[n - 1].name));
        tiers.setWinnerCount(n, QString::number(plan[n - 1].count));
        tiers.setPerPress(n,
                          plan[n - 1].batch > 1 ? QString::number(plan[n - 1].batch) : QString());
    }
    QString poolText;
    for (int i = 1; i <= people; ++i)
        poolText += QStringLiteral("员工%1\r\n").arg(i, 5, 10, QChar(u'0'));
    DrawState state;
    DrawRandom random;
    ResultsLog results(dir.path(), dir.filePath(QStringLiteral("work")));
    DrawAudit audit(dir.path(), dir.filePath(QStringLiteral("work")));
    audit.setParticipants(splitPool(poolText));
    audit.setRules(auditRulesOf(tiers));
    DrawRound round(state, tiers, poolText, results, random);
    if (audited)
        round.setAudit(&audit);
    for (int n = 1; n <= kTierCount; ++n) {
        const QString tier = tiers.name(n);
        state.restartOrdinals();
        chooseTierLimit(state, tiers, tier);
        // Keeps pressing a tier while both check and start accept; the first refusal moves the
        // loop on to the next tier.
        while (round.check(tier) == DrawRound::Refusal::None &&
               round.start(tier) == DrawRound::Refusal::None) {
            round.tickPick();
            // The timer covers only stop(), so the tick and the cool-down are left out;
            // nanoseconds / 1e6 gives milliseconds.
            QElapsedTimer timer;
            timer.start();
            figures.winners += int(round.stop(tier).winners.size());
            figures.stopMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The cool-down is ended at once, so presses follow each other with no waiting.
            round.endCoolDown();
        }
    }
    if (audited) {
        // The audit is revealed before its file is read, and the results files are collected from
        // the same folder for the replay.
        audit.reveal();
        figures.audit = readWholeFile(audit.auditPath());
        figures.results = resultsFilesIn(dir.path());
    }
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption peopleOption(QStringLiteral("people"),
                                          QStringLiteral("Participants of the event."),
                                          QStringLiteral("n"), QStringLiteral("10000"));
    parser.addOption(peopleOption);
    parser.process(app);
    // At least 100 participants; text that is not a number reads as 0 and so becomes 100.
    const int people = qMax(100, parser.value(peopleOption).toInt());

    // The plain run comes first, and its figures are only timed; only the audited run is replayed.
    const Figures plain = drawTheEvent(people, false);
    const Figures audited = drawTheEvent(people, true);
    print("audit_stop_median", percentile(audited.stopMs, 0.5), "ms");
    // The 1.0 percentile is the slowest Stop.
    print("audit_stop_max", percentile(audited.stopMs, 1.0), "ms");
    print("plain_stop_median", percentile(plain.stopMs, 0.5), "ms");
    print("plain_stop_max", percentile(plain.stopMs, 1.0), "ms");
    print("audit_winners", audited.winners, "winners", 0);
    print("audit_file", double(audited.audit.size()) / 1024.0, "KiB", 0);
    QElapsedTimer timer;
    timer.start();
    const AuditReplay replay = replayAudit(audited.audit, audited.results);
    print("audit_replay", double(timer.nsecsElapsed()) / 1e6, "ms");
    // The replay must pass and account for every counted winner, as drawn by the seed or
    // designated; otherwise the last line, the verdict, is printed and the exit status is 1.
    if (!replay.ok || replay.drawnBySeed + replay.designated != audited.winners) {
        bench::note(QStringLiteral("the audit did not replay: ") + replay.lines.last());
        return 1;
    }
    return 0;
}
