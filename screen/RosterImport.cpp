#include "screen/RosterImport.h"

#include "app/Session.h"
#include "data/NameCardPlan.h"
#include "data/Roster.h"
#include "draw/WinnerSelection.h"
#include "media/NameCard.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSet>

#include <memory>

namespace pd {

namespace {

const QString kCaption = QStringLiteral("导入名单");
// The draw's random numbers reach pool entries 1 to 32768 only.
constexpr int kReachablePool = 32768;

QString summary(int made, int withPhoto, int skipped)
{
    return QStringLiteral("已生成 %1 张名片，已有照片 %2 人，跳过 %3 行")
        .arg(made)
        .arg(withPhoto)
        .arg(skipped);
}

} // namespace

QString RosterImport::fileFilter()
{
    return QStringLiteral("名单文件|*.xlsx;*.csv;*.txt");
}

void RosterImport::chooseAndImport()
{
    if (const std::optional<QString> path = m_session.dialogs.openFile(fileFilter()))
        import(QDir::fromNativeSeparators(*path));
}

void RosterImport::import(const QString& path)
{
    Dialogs& dialogs = m_session.dialogs;
    const Roster roster = readRoster(path);
    if (!roster.problem.isEmpty()) {
        dialogs.message(roster.problem + QStringLiteral("\r\n照片文件夹没有改动。"), kCaption,
                        MessageStyle::OkError);
        return;
    }
    PhotoCatalogue& photos = m_session.photos;
    const QStringList existing = photos.namesInFolder();
    const NameCardPlan plan = planNameCards(roster, existing);

    const qsizetype poolAfter = existing.size() + plan.cards.size();
    if (poolAfter > kReachablePool) {
        const QString warning =
            QStringLiteral("导入后共有 %1 张抽奖照片，超过 %2 张。\r\n抽奖只能抽到前 %2 "
                           "人，其余的人不会被抽中。\r\n仍要导入吗？")
                .arg(poolAfter)
                .arg(kReachablePool);
        if (dialogs.message(warning, kCaption, MessageStyle::OkCancel, DefaultButton::Cancel) !=
            MessageAnswer::Ok)
            return;
    }
    if (plan.cards.isEmpty()) {
        dialogs.message(summary(0, plan.withPhoto, plan.skippedRows), kCaption);
        return;
    }
    const QString folder = photos.photoFolder();
    if (!QDir().mkpath(folder)) {
        dialogs.message(
            QStringLiteral("无法创建照片文件夹：%1").arg(QDir::toNativeSeparators(folder)),
            kCaption, MessageStyle::OkError);
        return;
    }

    std::unique_ptr<QProgressDialog> dialog;
    std::function<bool(int, int)> report = progress;
    if (!report) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在生成名片…"),
                                                   QStringLiteral("取消"), 0,
                                                   int(plan.cards.size()), m_window);
        dialog->setWindowTitle(kCaption);
        dialog->setWindowModality(Qt::WindowModal);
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
    dialog.reset();

    // The cards are photos like any other: the pool is built from the folder again.
    if (run.made > 0)
        rebuildPool();

    const QString line = summary(run.made, plan.withPhoto + run.existed, plan.skippedRows);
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

void RosterImport::rebuildPool()
{
    Session& s = m_session;
    s.poolText.clear();
    s.photos.buildPool(s.poolText);
    s.previews.prepare(s.photos, s.poolText);
    // Whoever this run took out of the pool stays out, as after a Save.
    keepTakenOutOfPool(s.state, s.poolText, s.store);
}

} // namespace pd
