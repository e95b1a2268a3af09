/*
 * Carries a roster import from file to name cards. prepare reads and plans on a worker thread
 * behind a progress dialog. import then tells what the plan would make, asks, writes the cards
 * with progress and Cancel, records the roster's details and rebuilds the name pool. Undo removes
 * the recorded cards and rebuilds the pool when any went. m_busy keeps a second import from
 * starting while one runs, since the local event loop and the modal dialogs still deliver events
 * such as another drop.
 */
#include "screen/RosterImport.h"

#include "data/FileIo.h"
#include "data/ImportRecord.h"
#include "data/NameCardPlan.h"
#include "data/PhotoFolderScan.h"
#include "data/Roster.h"
#include "draw/Session.h"
#include "draw/WinnerSelection.h"
#include "media/NameCard.h"
#include "screen/MainScreen.h"

#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

namespace pd {

namespace {

const QString kCaption = QStringLiteral("导入名单");
const QString kUndoCaption = QStringLiteral("撤销上次导入");
// Names and files a box lists before "……".
constexpr int kNamesShown = 3;

QString summary(int made, int withPhoto, int skipped)
{
    return QStringLiteral("已生成 %1 张名片，已有照片 %2 人，跳过 %3 行")
        .arg(made)
        .arg(withPhoto)
        .arg(skipped);
}

// The first texts joined by "、", with "……" when there are more than shown.
QString firstOf(const QStringList& texts, qsizetype count)
{
    // count is the full total and can exceed texts.size() when the caller passes only the first
    // few. For example, three names out of 50 cards give the three names followed by "……".
    return texts.first(qMin<qsizetype>(texts.size(), kNamesShown)).join(u'、') +
           (count > kNamesShown ? QStringLiteral("……") : QString());
}

} // namespace

QString RosterImport::problemText(const Problem& problem)
{
    const QString path = QDir::toNativeSeparators(problem.path);
    switch (problem.code) {
    case Problem::Code::None:
        return {};
    case Problem::Code::FileMissing:
        return QStringLiteral("找不到名单文件：%1").arg(path);
    case Problem::Code::FileTooLarge:
        // limit is divided by 1048576 and rounded down, so the message gives whole megabytes.
        return QStringLiteral("名单文件太大（超过 %1 MB）：%2")
            .arg(problem.limit / (1024 * 1024))
            .arg(path);
    case Problem::Code::FileUnreadable:
        return QStringLiteral("无法打开名单文件：%1").arg(path);
    case Problem::Code::FileEmpty:
        return QStringLiteral("名单文件是空的：%1").arg(path);
    case Problem::Code::OldWorkbook:
        return QStringLiteral(
            "这是旧版 Excel 文件（.xls）。\r\n请在 Excel 中另存为 .xlsx 或 .csv 后再导入。");
    case Problem::Code::NotAWorkbook:
        return QStringLiteral("这不是有效的 Excel 名单（.xlsx）：%1").arg(path);
    case Problem::Code::DamagedWorkbook:
        return QStringLiteral("无法读取这个 Excel 名单（文件可能已损坏）。");
    case Problem::Code::WorkbookUnpacksTooLarge:
        return QStringLiteral("这个 Excel 名单解压后超过 256 MB，不像是一份名单，没有导入。\r\n"
                              "请只保留姓名和部门两列再导入。");
    case Problem::Code::TooManyStrings:
        return QStringLiteral("名单太大，没有导入：表格里的文字超过 %1 段。").arg(problem.limit);
    case Problem::Code::TooManyCells:
        return QStringLiteral("名单太大，没有导入：读到第 %1 行时已超过 %2 个单元格。\r\n"
                              "请只保留姓名和部门两列，删去多余的行，再导入。")
            .arg(problem.at)
            .arg(problem.limit);
    case Problem::Code::NotText:
        return QStringLiteral(
            "这不是文本名单，无法读取。\r\n请使用 .xlsx、.csv 或 .txt 格式的名单。");
    case Problem::Code::NoNames:
        return QStringLiteral(
            "名单中没有找到姓名。\r\n请把姓名写在第一列，或在表头（前 10 行内）写上列名"
            "“姓名”（部门写在“部门”一列）。");
    case Problem::Code::OutOfMemory:
        return QStringLiteral("内存不足，无法读取这个名单。");
    }
    // Reached only for a code value outside the enumeration's named ones.
    return {};
}

// Everything prepare's worker produces. It is filled on the worker thread and read on the
// user-interface thread only after the worker has been waited for.
struct RosterImport::Prepared
{
    Roster roster;
    PhotoFolderScan folder;
    NameCardPlan plan;
    // The roster was read, but planning its cards found no memory.
    bool planOutOfMemory = false;

    // What the operator should know before cards are made: namesakes left without a card,
    // names that are formulas without a result, pictures the draw does not use.
    QStringList notes() const
    {
        QStringList notes;
        // At most kNamesShown namesake groups are spelled out; any further groups are counted in
        // the one line below.
        for (qsizetype i = 0; i < plan.heldNamesakes.size() && i < kNamesShown; ++i) {
            const HeldNamesakes& held = plan.heldNamesakes[i];
            notes << QStringLiteral("同名的“%1”有 %2 人，照片文件夹里只有一张 %1.jpg，没有为他们"
                                    "生成名片：请把这张照片改名以区分，例如 %3，再导入一次。")
                         .arg(held.name)
                         .arg(held.people)
                         .arg(held.example);
        }
        if (plan.heldNamesakes.size() > kNamesShown)
            notes << QStringLiteral("另有 %1 组同名的人也是这样。")
                         .arg(plan.heldNamesakes.size() - kNamesShown);
        if (roster.formulaRows > 0)
            notes << QStringLiteral("其中 %1 行的姓名是公式，文件里没有保存公式的结果：请在 Excel "
                                    "中打开名单、保存一次，再导入。")
                         .arg(roster.formulaRows);
        if (!folder.unusedPictures.isEmpty())
            notes << QStringLiteral("photo 文件夹里有 %1 张图片不参加抽奖（只用 .jpg 和 .jpeg "
                                    "照片）：%2")
                         .arg(folder.unusedPictures.size())
                         .arg(firstOf(folder.unusedPictures, folder.unusedPictures.size()));
        return notes;
    }
};

QString RosterImport::fileFilter()
{
    return QStringLiteral("名单文件|*.xlsx;*.csv;*.txt");
}

void RosterImport::chooseAndImport()
{
    if (const std::optional<QString> path = m_session.dialogs.openFile(fileFilter()))
        import(QDir::fromNativeSeparators(*path));
}

bool RosterImport::prepare(const QString& path, Prepared& prepared)
{
    // Thousandths of the bar.
    std::atomic<qint64> done{0};
    std::atomic_bool cancelled{false};
    const QString folder = m_session.photos.photoFolder();
    // A roster of a million people takes seconds to read and plan: the window keeps
    // drawing meanwhile and Cancel is heard.
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        // Reading is the first half of the bar, planning the second.
        const auto halfOfTheBar = [&](int half) {
            return [&, half](qint64 position, qint64 size) {
                // Half 0 maps reading onto 0..500 and half 1 maps planning onto 500..1000. For
                // example, planning at 30 of 120 gives 500 + 125 = 625. A size of 0 counts as the
                // half's start, and returning false asks the reader or planner to stop.
                done = half * 500 + (size > 0 ? position * 500 / size : 0);
                return !cancelled;
            };
        };
        RosterReading reading;
        reading.progress = halfOfTheBar(0);
        prepared.roster = readRoster(path, reading);
        // After a problem or a cancel, the folder and plan stay empty; import checks the problem
        // before it uses them.
        if (!prepared.roster.problem.isEmpty() || prepared.roster.cancelled)
            return;
        // Whatever the roster, the program goes on: a plan that finds no memory is a message.
        try {
            prepared.folder = scanPhotoFolder(folder);
            prepared.plan = planNameCards(prepared.roster, prepared.folder.photoNames,
                                          prepared.folder.unfinished, halfOfTheBar(1));
        } catch (const std::bad_alloc&) {
            // Emptying the roster frees what it held, and the flag alone tells import why nothing
            // follows.
            prepared.roster = {};
            prepared.planOutOfMemory = true;
        }
    }));

    QProgressDialog dialog(QStringLiteral("正在读取名单…"), QStringLiteral("取消"), 0, 1000,
                           m_window);
    dialog.setWindowTitle(QStringLiteral("读取名单"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // The local loop keeps the window drawing until the worker's finished signal quits it. That
    // signal comes from the worker's thread, so it is queued and still reaches the loop if the
    // worker ends before exec runs.
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Cancel only sets the flag. The worker sees it at its next progress call and ends, and the
    // loop still waits for finished.
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] { cancelled = true; });
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        // After Cancel the bar is left where it stood. While running, it is capped at 999 of 1000.
        if (!cancelled)
            dialog.setValue(int(std::clamp<qint64>(done, 0, 999)));
    });
    worker->start();
    dialog.show();
    tick.start();
    loop.exec();
    // The thread must have ended before the captured locals and prepared are used or go out of
    // scope.
    worker->wait();
    // False if the operator pressed Cancel, whether or not the reader had noticed it.
    return !cancelled && !prepared.roster.cancelled;
}

void RosterImport::import(const QString& path)
{
    // A call during an import returns at once. The scope guard clears the flag on every return
    // path below.
    if (m_busy)
        return;
    m_busy = true;
    const auto notBusy = qScopeGuard([this] { m_busy = false; });
    Dialogs& dialogs = m_session.dialogs;
    const QString folder = m_session.photos.photoFolder();
    // New files that a crash or a power cut during an earlier import left unfinished.
    removeUnfinishedWrites(folder);
    Prepared prepared;
    if (!prepare(path, prepared))
        return;
    const Roster& roster = prepared.roster;
    // Either failure returns before anything is written, which the message tells the operator.
    if (!roster.problem.isEmpty() || prepared.planOutOfMemory) {
        const QString why = prepared.planOutOfMemory
                                ? QStringLiteral("内存不足，无法为这个名单生成名片。")
                                : problemText(roster.problem);
        dialogs.message(why + QStringLiteral("\r\n照片文件夹没有改动。"), kCaption,
                        MessageStyle::OkError);
        return;
    }
    const NameCardPlan& plan = prepared.plan;
    const QStringList notes = prepared.notes();
    const QString lineBreak = QStringLiteral("\r\n");
    // With no cards to make, the roster's details are still recorded and the summary shows zero
    // made, without asking.
    if (plan.cards.isEmpty()) {
        recordDetails(plan);
        dialogs.message(
            (QStringList{summary(0, plan.withPhoto, plan.skippedRows)} + notes).join(lineBreak),
            kCaption);
        return;
    }
    QStringList names;
    // The first kNamesShown photo names stand for all the cards in the question.
    for (qsizetype i = 0; i < plan.cards.size() && i < kNamesShown; ++i)
        names << plan.cards[i].photoName;
    QStringList lines{
        QStringLiteral("将生成 %1 张名片：%2")
            .arg(plan.cards.size())
            .arg(firstOf(names, plan.cards.size())),
        QStringLiteral("已有照片 %1 人，跳过 %2 行。").arg(plan.withPhoto).arg(plan.skippedRows)};
    lines << notes << QStringLiteral("确定生成吗？");
    const QString question = lines.join(lineBreak);
    if (dialogs.message(question, kCaption, MessageStyle::OkCancel) != MessageAnswer::Ok)
        return;
    // The folder is created only after the operator has agreed.
    if (!QDir().mkpath(folder)) {
        dialogs.message(
            QStringLiteral("无法创建照片文件夹：%1").arg(QDir::toNativeSeparators(folder)),
            kCaption, MessageStyle::OkError);
        return;
    }

    std::unique_ptr<QProgressDialog> dialog;
    // A progress callback set by the caller replaces the dialog. Otherwise the dialog is made with
    // the card count as its maximum.
    std::function<bool(int, int)> report = progress;
    if (!report) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在生成名片…"),
                                                   QStringLiteral("取消"), 0,
                                                   int(plan.cards.size()), m_window);
        dialog->setWindowTitle(kCaption);
        dialog->setWindowModality(Qt::WindowModal);
        // The dialog appears only if writing takes longer than 300 ms.
        dialog->setMinimumDuration(300);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        QProgressDialog* shown = dialog.get();
        // A modal progress dialog handles the window's events at every step, so the
        // screen keeps drawing and Cancel is heard.
        report = [shown](int done, int total) {
            shown->setLabelText(QStringLiteral("正在生成名片… %1 / %2").arg(done).arg(total));
            shown->setValue(done);
            return !shown->wasCanceled();
        };
    }
    const CardRun run = writeNameCards(plan.cards, folder, report);
    // Closed before the result messages appear.
    dialog.reset();
    recordDetails(plan);

    // Cards counted in run.existed are added to the people who already had a photo.
    QString line = summary(run.made, plan.withPhoto + run.existed, plan.skippedRows);
    // The pool is rebuilt and the import recorded only when some card was written. If the record
    // cannot be written, the summary gains a line saying this import cannot be undone.
    if (run.made > 0) {
        // The cards are photos like any other: the pool is built from the folder again.
        rebuildPool();
        if (!writeImportRecord(m_session.desktop.programFolder(), run.cards))
            line += QStringLiteral("\r\n这次导入无法记录，以后不能撤销。");
    }
    // A write failure is reported before a cancel, and a cancel before plain success.
    if (run.failed) {
        dialogs.message(QStringLiteral("名片无法写入照片文件夹：%1\r\n%2")
                            .arg(QDir::toNativeSeparators(folder), line),
                        kCaption, MessageStyle::OkError);
    } else if (run.cancelled) {
        dialogs.message(QStringLiteral("已取消，其余名片没有生成。\r\n") + line, kCaption);
    } else {
        dialogs.message(line, kCaption);
    }
}

void RosterImport::recordDetails(const NameCardPlan& plan)
{
    // The results workbook names each winner's staff number and department from now on
    // (written again at the next winner); without them it is as before.
    const QString eventFolder = m_session.desktop.programFolder();
    // The details are written into the program folder and then read back into the session, so the
    // next winner's entry carries them.
    addRosterDetails(eventFolder, plan.details);
    m_session.readPeopleDetails();
}

void RosterImport::openPhotoFolder()
{
    m_session.dialogs.message(QStringLiteral("若增加新的抽奖照片，请将程序退出并重新运行！"),
                              QStringLiteral("请注意"), MessageStyle::Ok);
    m_session.desktop.openPath(m_session.photos.photoFolder());
}

void RosterImport::undoLastImport()
{
    // The pd:: prefix reaches the free function, which this member's own name would otherwise
    // hide.
    const UndoneImport undone =
        pd::undoLastImport(m_session.desktop.programFolder(), m_session.photos.photoFolder());
    if (!undone.recorded) {
        m_session.dialogs.message(QStringLiteral("没有可以撤销的导入。"), kUndoCaption);
        return;
    }
    // The pool is rebuilt only when some card was removed. The kept and gone counts add a line
    // only when they are non-zero.
    if (undone.removed > 0)
        rebuildPool();
    QString text = QStringLiteral("已撤销上次导入：删除了 %1 张名片。").arg(undone.removed);
    if (undone.kept > 0)
        text += QStringLiteral("\r\n%1 张名片在导入后被改动或替换，没有删除。").arg(undone.kept);
    if (undone.gone > 0)
        text += QStringLiteral("\r\n%1 张名片已经不在照片文件夹里。").arg(undone.gone);
    m_session.dialogs.message(text, kUndoCaption);
}

void RosterImport::rebuildPool()
{
    Session& s = m_session;
    // The pool text is emptied and built again from the folder; the people taken out this run are
    // removed only after that build.
    s.poolText.clear();
    s.photos.buildPool(s.poolText);
    s.tellAudit();
    s.previews.prepare(s.photos, s.poolText);
    // Whoever this run took out of the pool stays out, as after a Save.
    keepTakenOutOfPool(s.state, s.poolText, s.store);
    // m_window may be null, and then no hint is shown or hidden.
    if (m_window)
        m_window->showPeopleHint(s.nobodyTakesPart());
}

} // namespace pd
