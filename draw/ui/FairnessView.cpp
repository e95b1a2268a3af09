/*
 * Builds the two fairness windows of a round from the session's audit. showCommitment asks the
 * audit for the round's commitment and shows its seed hash as a grouped code and as a QR text, the
 * participant and rule fingerprints, and a field for the room's number. revealSeed asks the
 * operator to confirm, has the audit reveal the seed and shows it the same way. Both windows are
 * modeless and free themselves when closed. Any refusal from the audit is reported through the
 * session's message boxes, and then no window opens.
 */
#include "draw/ui/FairnessView.h"

#include "draw/Fairness.h"
#include "draw/Session.h"
#include "media/QrCode.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace pd {

namespace {

// The same caption titles the commitment window and every message box about it.
const QString kCaption = QStringLiteral("公平性验证");

// A code to read out or compare by eye: eight groups of four hex digits.
QLabel* codeLabel(const QString& code, QWidget* parent)
{
    // Mouse selection lets the code be copied; the monospace style hint picks a fixed-width
    // fallback when no family named "monospace" exists, so the groups line up.
    auto* label = new QLabel(code, parent);
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(28);
    font.setBold(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Shows text as a QR code a guest can photograph; both callers pass ASCII built from a keyword and
// hex digests.
QLabel* qrLabel(const QByteArray& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(qrImage(text, 5)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QDialog* newWindow(QWidget* parent, const QString& title)
{
    auto* dialog = new QDialog(parent);
    // Closing the window deletes it with all its child labels and fields, so repeated presses
    // leave no hidden dialogs behind.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setObjectName(QStringLiteral("fairness"));
    return dialog;
}

} // namespace

void showCommitment(QWidget* parent, Session& session)
{
    // An empty optional means no commitment could be made; the window is then never built.
    const std::optional<DrawAudit::Commitment> c = session.audit.commit();
    if (!c) {
        session.dialogs.message(
            QStringLiteral("无法生成本轮抽奖的承诺：系统没有给出随机种子，或者活动文件夹不能写入 "
                           "%1。\r\n在此之前抽出的中奖人照常记录，但不能由他人验证。")
                .arg(QString::fromUtf16(kAuditFileName)),
            kCaption, MessageStyle::OkError);
        return;
    }
    QDialog* dialog = newWindow(parent, kCaption);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(
        new QLabel(QStringLiteral("第 %1 轮抽奖的承诺：在第一位中奖人之前公布，抽奖结束后公布种子，"
                                  "任何人都能用抽奖审计文件重算每一次抽取。")
                       .arg(c->round),
                   dialog));
    layout->addWidget(codeLabel(groupedCode(c->seedHash, 8), dialog));
    // The payload is plain ASCII of the form "PRIZEDRAW COMMIT 3 SEED <hex> PEOPLE <hex> RULES
    // <hex>" for round 3, so a photo of it can be compared field by field with the audit file.
    const QByteArray qr = "PRIZEDRAW COMMIT " + QByteArray::number(c->round) + " SEED " +
                          c->seedHash.toHex() + " PEOPLE " + c->participantsHash.toHex() +
                          " RULES " + c->rulesHash.toHex();
    layout->addWidget(qrLabel(qr, dialog));
    // Each arg call fills the lowest remaining marker: the first fills %1, the two-argument call
    // fills %2 and %3 at once, and the last fills %4.
    auto* details =
        new QLabel(QStringLiteral("参加者 %1 人，名单指纹 %2\r\n规则指纹 %3\r\n指定中奖名额 %4 个")
                       .arg(c->participants)
                       .arg(groupedCode(c->participantsHash, 4), groupedCode(c->rulesHash, 4))
                       .arg(c->designated),
                   dialog);
    details->setObjectName(QStringLiteral("details"));
    layout->addWidget(details);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("现场数字："), dialog));
    auto* room = new QLineEdit(c->roomNumber, dialog);
    room->setObjectName(QStringLiteral("roomNumber"));
    room->setPlaceholderText(QStringLiteral("例如现场掷出的骰子点数"));
    auto* keep = new QPushButton(QStringLiteral("记下现场数字"), dialog);
    keep->setObjectName(QStringLiteral("keepRoomNumber"));
    // With auto-default off, Enter in the field does not press this button as a dialog default;
    // the returnPressed link below is the only path from Enter.
    keep->setAutoDefault(false);
    row->addWidget(room);
    row->addWidget(keep);
    layout->addLayout(row);
    auto* note = new QLabel(dialog);
    note->setObjectName(QStringLiteral("roomNote"));
    layout->addWidget(note);
    // The room's number counts only before the round's first press: after it, it is shown
    // and kept as it was.
    if (c->drawing) {
        room->setReadOnly(true);
        keep->setEnabled(false);
        // The note tells apart a round that began with no room number from one whose number is now
        // fixed.
        note->setText(c->roomNumber.isEmpty()
                          ? QStringLiteral("本轮已经开始抽奖，没有现场数字。")
                          : QStringLiteral("本轮已经开始抽奖，现场数字不能再改。"));
    }
    // Enter in the field records the number; it never closes the window.
    QObject::connect(room, &QLineEdit::returnPressed, keep, &QPushButton::click);
    // The handler uses room and note, both children of dialog, and the connection is tied to
    // dialog, so it ends when the window is deleted. A refused number leaves the typed text in the
    // field and shows the failure note.
    QObject::connect(keep, &QPushButton::clicked, dialog, [&session, room, note] {
        // Surrounding spaces are dropped, so "  6 " is recorded and reported as "6".
        const QString number = room->text().trimmed();
        if (session.audit.setRoomNumber(number))
            note->setText(
                QStringLiteral("已记下现场数字“%1”：本轮的每一次抽取都用到它。").arg(number));
        else
            note->setText(QStringLiteral("没有记下：本轮已经开始抽奖，或者审计文件不能写入。"));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // Close is not auto-default either, so Enter in the room field, forwarded to the keep button,
    // never closes the window.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    // Close emits rejected; close() then deletes the window through WA_DeleteOnClose.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->show();
    room->setFocus();
}

void revealSeed(QWidget* parent, Session& session)
{
    // With no commitment this round there is nothing to reveal, and the audit is left untouched.
    if (!session.audit.current()) {
        session.dialogs.message(QStringLiteral("本轮还没有承诺，没有可以公布的种子。"), kCaption);
        return;
    }
    // Any answer but OK, including closing the box, leaves the seed unrevealed and the round open.
    if (session.dialogs.message(
            QStringLiteral("公布种子后本轮抽奖结束：之后再抽奖，将开始新的一轮（新的种子和承诺）。"
                           "\r\n确定公布种子吗？"),
            kCaption, MessageStyle::OkCancel) != MessageAnswer::Ok)
        return;
    // An empty optional means the seed could not be written to the audit file, so nothing is
    // shown.
    const std::optional<QByteArray> seed = session.audit.reveal();
    if (!seed) {
        session.dialogs.message(QStringLiteral("种子没有写入审计文件 %1：活动文件夹不能写入。")
                                    .arg(QString::fromUtf16(kAuditFileName)),
                                kCaption, MessageStyle::OkError);
        return;
    }
    QDialog* dialog = newWindow(parent, QStringLiteral("公布种子"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(
        QStringLiteral("本轮的种子（它的 SHA-256 就是抽奖前公布的承诺）：\r\n"
                       "用活动文件夹里的 %1 和 tools/verify-draw.py 可以重算每一位中奖人。")
            .arg(QString::fromUtf16(kAuditFileName)),
        dialog));
    auto* code = codeLabel(groupedCode(*seed, 16), dialog);
    code->setObjectName(QStringLiteral("seed"));
    // Word wrap lets the long seed code break across lines instead of widening the window.
    code->setWordWrap(true);
    layout->addWidget(code);
    layout->addWidget(qrLabel("PRIZEDRAW SEED " + seed->toHex(), dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->show();
}

} // namespace pd
