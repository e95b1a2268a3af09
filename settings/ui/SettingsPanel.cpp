/*
 * Builds the floating settings frame, whose boxes mirror the TierStore in both directions. Each
 * box's textEdited signal writes straight into the store, and the store's changed signal runs
 * showStore, which copies every value back into the boxes. Save writes the store to the settings
 * file and runs the refresh and start-up callbacks only if that write succeeds. The frame can be
 * dragged by the area outside its group and stays clamped to its parent, and a left click on 标签8
 * hides it. It starts hidden.
 */
#include "settings/ui/SettingsPanel.h"

#include "data/ImportRecord.h"
#include "data/SettingsFile.h"
#include "data/Text.h"
#include "draw/PrizeTier.h"
#include "draw/TierStore.h"
#include "media/Celebration.h"
#include "platform/Platform.h"
#include "settings/ui/EligibilityDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace pd {

namespace {
// Top y of each tier's row in the group, with index 0 for tier 1. The gaps are uneven (28, 26, 26,
// 27, 26, 24, 26), so rows are read from this table rather than computed.
constexpr std::array<int, kPanelTiers> kRowTops = {34, 62, 88, 114, 141, 167, 191, 217};
// The design's panel, 30 pixels wider for the landing's column: the boxes to its right moved
// with it, and the designated winners' boxes stay beyond the group's right edge.
constexpr int kWider = 30;
// Left x of slots 1 to 3 in group coordinates: 284, 350 and 414. All of them lie past the group's
// width of 276.
constexpr std::array<int, 3> kDesignatedLefts = {254 + kWider, 320 + kWider, 384 + kWider};

// `编辑框_中奖人1`, `编辑框_中奖人11`, `编辑框_中奖人111` for tier 1 in slots 1 to 3.
QString designatedBoxName(int tier, int slot)
{
    // Tier 3, slot 2 gives "编辑框_中奖人33". Tiers stay single-digit because kPanelTiers is 8, so each
    // name is unambiguous.
    return QStringLiteral("编辑框_中奖人") + QString(QString::number(tier)).repeated(slot);
}

// Shared by the landing heading and every landing box.
const QString kLandingTip =
    QStringLiteral("停止后减速的秒数（0～10，空或0为立即停止）：中奖人在按下停止时已经确定");

void setTextKeepingCursor(QLineEdit* box, const QString& text)
{
    // setText moves the cursor to the end and clears undo. showStore runs on every store change,
    // including the one caused by the keystroke just typed, so an unconditional setText would make
    // the cursor jump in the box being edited.
    if (box->text() != text)
        box->setText(text);
}
} // namespace

SettingsPanel::SettingsPanel(TierStore& store, const SettingsFile& settings, Dialogs& dialogs,
                             QWidget* parent)
    : QFrame(parent), m_store(store), m_settings(settings), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("外形框1"));
    // The width is 280, the design's 250 plus kWider.
    setGeometry(328, 176, 250 + kWider, 376);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);

    // Sits in the strip above the group, which starts at y 22, at the panel's right end.
    标签8 = makeLabel(this, QStringLiteral("メ"), {222 + kWider, 2, 24, 18});
    标签8->setObjectName(QStringLiteral("标签8"));
    标签8->setAlignment(Qt::AlignCenter);
    标签8->setCursor(Qt::PointingHandCursor);
    // Left presses on the label are handled by eventFilter below.
    标签8->installEventFilter(this);

    分组框1 = new QGroupBox(QStringLiteral("设置"), this);
    分组框1->setObjectName(QStringLiteral("分组框1"));
    // The group covers the panel except a 22-pixel top strip and a thin border. Only presses in
    // that remainder start a drag.
    分组框1->setGeometry(2, 22, 246 + kWider, 353);

    makeLabel(分组框1, QStringLiteral("奖项"), {35, 8, 40, 16});
    makeLabel(分组框1, QStringLiteral("人数"), {80, 8, 30, 16});
    QLabel* perPressHeading = makeLabel(分组框1, QStringLiteral("每次"), {112, 8, 30, 16});
    perPressHeading->setToolTip(QStringLiteral("每次抽取人数（1～100，空为1）"));
    QLabel* landingHeading = makeLabel(分组框1, QStringLiteral("减速"), {143, 8, 30, 16});
    landingHeading->setToolTip(kLandingTip);
    makeLabel(分组框1, QStringLiteral("奖品图片"), {142 + kWider, 8, 60, 16});
    // Beyond the group's right edge, like the boxes it heads: never seen.
    makeLabel(分组框1, QStringLiteral("指定中奖人(可指定3人)"), {288 + kWider, 8, 140, 16});

    for (int n = 1; n <= kPanelTiers; ++n) {
        const int i = n - 1;
        const int y = kRowTops[size_t(i)];
        const QString number = QString::number(n);
        tierNameBoxes[size_t(i)] =
            makeBox(QStringLiteral("编辑框_奖项") + number, {10, y, 60, 20}, true);
        winnerCountBoxes[size_t(i)] =
            makeBox(QStringLiteral("编辑框_奖项人数") + number, {79, y, 31, 20}, true);
        perPressBoxes[size_t(i)] =
            makeBox(QStringLiteral("编辑框_每次人数") + number, {111, y, 30, 20}, true);
        perPressBoxes[size_t(i)]->setToolTip(QStringLiteral("每次抽取人数（1～100，空为1）"));
        // Limits typing to whole numbers from 0 to kMaxBatch. An empty box is still accepted and
        // reaches the store.
        perPressBoxes[size_t(i)]->setValidator(
            new QIntValidator(0, kMaxBatch, perPressBoxes[size_t(i)]));
        landingBoxes[size_t(i)] =
            makeBox(QStringLiteral("编辑框_减速秒数") + number, {143, y, 27, 20}, true);
        landingBoxes[size_t(i)]->setToolTip(kLandingTip);
        landingBoxes[size_t(i)]->setValidator(
            new QIntValidator(0, kMaxLanding, landingBoxes[size_t(i)]));
        pictureBoxes[size_t(i)] =
            makeBox(QStringLiteral("编辑框_奖项%1图片").arg(n), {147 + kWider, y, 60, 20}, false);

        auto* button = new QPushButton(QStringLiteral("《"), 分组框1);
        button->setObjectName(QStringLiteral("按钮_奖项%1浏览").arg(n));
        // Tier 7's button sits one pixel left of the others: 240 against 241.
        button->setGeometry((n == 7 ? 211 : 210) + kWider, y, 25, 20);
        // Keeps the button out of the Tab order.
        button->setFocusPolicy(Qt::ClickFocus);
        browseButtons[size_t(i)] = button;
        // n is captured by value, so each button passes its own tier to browse.
        connect(button, &QPushButton::clicked, this, [this, n] { browse(n); });

        // These boxes are not tab stops, so Tab never moves focus into them.
        for (int slot = 1; slot <= 3; ++slot)
            designatedBoxes[size_t(slot - 1)][size_t(i)] = makeBox(
                designatedBoxName(n, slot), {kDesignatedLefts[size_t(slot - 1)], y, 60, 20}, false);

        // textEdited fires only on user edits, not on showStore's setText, so refreshing the boxes
        // never writes back into the store. Using the store as the context object drops the
        // connection if the store goes away.
        connect(tierNameBoxes[size_t(i)], &QLineEdit::textEdited, &m_store,
                [this, n](const QString& text) { m_store.setName(n, text); });
        connect(winnerCountBoxes[size_t(i)], &QLineEdit::textEdited, &m_store,
                [this, n](const QString& text) { m_store.setWinnerCount(n, text); });
        connect(perPressBoxes[size_t(i)], &QLineEdit::textEdited, &m_store,
                [this, n](const QString& text) { m_store.setPerPress(n, text); });
        connect(landingBoxes[size_t(i)], &QLineEdit::textEdited, &m_store,
                [this, n](const QString& text) { m_store.setLanding(n, text); });
        connect(pictureBoxes[size_t(i)], &QLineEdit::textEdited, &m_store,
                [this, n](const QString& text) { m_store.setPicturePath(n, text); });
        for (int slot = 1; slot <= 3; ++slot)
            connect(designatedBoxes[size_t(slot - 1)][size_t(i)], &QLineEdit::textEdited, &m_store,
                    [this, n, slot](const QString& text) { m_store.setDesignated(n, slot, text); });
    }

    makeLabel(分组框1, QStringLiteral("照片框大小(像素：宽x高)："), {7, 240, 148, 20});
    编辑框_照片图片宽 = makeBox(QStringLiteral("编辑框_照片图片宽"), {155, 240, 27, 20}, true);
    makeLabel(分组框1, QStringLiteral("×"), {181, 240, 16, 20})->setAlignment(Qt::AlignCenter);
    编辑框_照片图片高 = makeBox(QStringLiteral("编辑框_照片图片高"), {197, 240, 27, 20}, true);
    makeLabel(分组框1, QStringLiteral("设置抽奖滚动速度(默认30毫秒):"), {5, 260, 181, 23});
    编辑框_滚动速度 = makeBox(QStringLiteral("编辑框_滚动速度"), {186, 260, 47, 23}, true);
    connect(编辑框_照片图片宽, &QLineEdit::textEdited, &m_store, &TierStore::setPhotoWidth);
    connect(编辑框_照片图片高, &QLineEdit::textEdited, &m_store, &TierStore::setPhotoHeight);
    connect(编辑框_滚动速度, &QLineEdit::textEdited, &m_store, &TierStore::setRollSpeed);

    选择框_是否允许重复抽奖 =
        new QCheckBox(QStringLiteral("允许重复抽奖(勾选为允许重复抽奖)"), 分组框1);
    选择框_是否允许重复抽奖->setObjectName(QStringLiteral("选择框_是否允许重复抽奖"));
    选择框_是否允许重复抽奖->setGeometry(9, 284, 227, 21);
    选择框_是否允许重复抽奖->setFocusPolicy(Qt::ClickFocus);
    // clicked, unlike toggled, does not fire for showStore's setChecked.
    connect(选择框_是否允许重复抽奖, &QCheckBox::clicked, &m_store, &TierStore::setAllowRepeats);

    选择框_禁用特效 = new QCheckBox(QStringLiteral("禁用特效(中奖后有烟花效果随机播放)"), 分组框1);
    选择框_禁用特效->setObjectName(QStringLiteral("选择框_禁用特效"));
    选择框_禁用特效->setGeometry(9, 305, 254, 16);
    // Goes through the panel because it also writes the file and closes the overlay.
    connect(选择框_禁用特效, &QCheckBox::clicked, this, &SettingsPanel::disableEffectsClicked);

    按钮_保存 = new QPushButton(QStringLiteral("保存"), 分组框1);
    按钮_保存->setObjectName(QStringLiteral("按钮_保存"));
    按钮_保存->setGeometry(73, 326, 107, 24);
    connect(按钮_保存, &QPushButton::clicked, this, &SettingsPanel::save);
    按钮_抽奖范围 = new QPushButton(QStringLiteral("抽奖范围…"), 分组框1);
    按钮_抽奖范围->setObjectName(QStringLiteral("按钮_抽奖范围"));
    按钮_抽奖范围->setGeometry(185, 326, 84, 24);
    按钮_抽奖范围->setToolTip(QStringLiteral("按名单中的部门等分组，限定或排除每个奖项的抽奖范围"));
    connect(按钮_抽奖范围, &QPushButton::clicked, this, &SettingsPanel::editEligibility);

    connect(&m_store, &TierStore::changed, this, &SettingsPanel::showStore);
    // Fills the boxes once. Later fills come only from the changed signal connected above.
    showStore();
    hide();
}

QLineEdit* SettingsPanel::makeBox(const QString& name, QRect place, bool tabStop)
{
    auto* box = new QLineEdit(分组框1);
    box->setObjectName(name);
    box->setGeometry(place);
    // Only StrongFocus boxes take part in Tab navigation.
    box->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    return box;
}

QLabel* SettingsPanel::makeLabel(QWidget* parent, const QString& text, QRect place)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    return label;
}

void SettingsPanel::showStore()
{
    for (int n = 1; n <= kPanelTiers; ++n) {
        const size_t i = size_t(n - 1);
        setTextKeepingCursor(tierNameBoxes[i], m_store.name(n));
        setTextKeepingCursor(winnerCountBoxes[i], m_store.winnerCount(n));
        setTextKeepingCursor(perPressBoxes[i], m_store.perPress(n));
        setTextKeepingCursor(landingBoxes[i], m_store.landing(n));
        setTextKeepingCursor(pictureBoxes[i], m_store.picturePath(n));
        for (int slot = 1; slot <= 3; ++slot)
            setTextKeepingCursor(designatedBoxes[size_t(slot - 1)][i], m_store.designated(n, slot));
    }
    setTextKeepingCursor(编辑框_照片图片宽, m_store.photoWidth());
    setTextKeepingCursor(编辑框_照片图片高, m_store.photoHeight());
    setTextKeepingCursor(编辑框_滚动速度, m_store.rollSpeed());
    选择框_是否允许重复抽奖->setChecked(m_store.allowRepeats());
    选择框_禁用特效->setChecked(m_store.disableEffects());
}

void SettingsPanel::browse(int tier)
{
    // An empty optional, for example after a cancel, leaves the store untouched.
    if (const std::optional<QString> chosen =
            m_dialogs.openFile(QStringLiteral("图形文件(*.jpg)|*.jpg")))
        m_store.setPicturePath(tier, *chosen);
}

void SettingsPanel::editEligibility()
{
    // Kept so that a dialog accepted without a column change does not trigger a re-read.
    const QString before = m_store.groupColumn();
    // QFileInfo::path gives the folder holding the settings file, and the roster details are read
    // from there.
    EligibilityDialog dialog(m_store, readRosterDetails(QFileInfo(m_settings.path()).path()), this);
    if (dialog.exec() == QDialog::Accepted && m_store.groupColumn() != before && groupsChanged)
        groupsChanged();
}

void SettingsPanel::disableEffectsClicked(bool ticked)
{
    // The store and the file are both updated at once, without waiting for Save.
    m_store.setDisableEffects(ticked);
    m_store.writeDisableEffects(m_settings);
    if (m_celebration && m_celebration->IsOverlayOpen())
        m_celebration->CloseOverlay();
}

void SettingsPanel::save()
{
    // On failure the panel stays open with its values, and neither callback runs.
    if (!m_store.writeTo(m_settings)) {
        // The settings were not stored: a start-up now would read the old values back over
        // what the operator typed, and "设置完毕" would say the opposite of what happened.
        m_dialogs.message(
            QStringLiteral("设置无法保存到 %1\r\n（磁盘已满，或文件、文件夹是只读的）。"
                           "\r\n面板中填写的内容仍在，请处理后再点“保存”。")
                .arg(QDir::toNativeSeparators(m_settings.path())),
            QStringLiteral("提示"), MessageStyle::OkError);
        return;
    }

    // Each callback is optional and skipped when unset. The panel hides before the start-up
    // sequence, and the final message follows it.
    if (refreshTierChooser)
        refreshTierChooser();
    hide();
    if (runStartUp)
        runStartUp();
    m_dialogs.message(QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！"), QString());
}

void SettingsPanel::mousePressEvent(QMouseEvent* event)
{
    // Taken here whatever the button, so that no press on the panel reaches the main window
    // and opens its context menu. Only the panel's own surface moves it: presses in the
    // group belong to its controls.
    event->accept();
    // Both the group's geometry and the press position are in the panel's coordinates.
    if (event->button() == Qt::LeftButton &&
        !分组框1->geometry().contains(event->position().toPoint())) {
        m_dragging = true;
        // The move is computed from the global pointer delta, which stays valid while the panel
        // itself moves under the pointer.
        m_pressGlobal = event->globalPosition().toPoint();
        m_origin = pos();
    }
}

void SettingsPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    // For example, origin (328,176), press at (600,200) and pointer at (650,180) give (378,156).
    QPoint place = m_origin + event->globalPosition().toPoint() - m_pressGlobal;
    // The panel stays inside the main window, where the operator can always reach it again.
    if (const QWidget* host = parentWidget()) {
        // qMax keeps the upper bound at least 0, so qBound still works when the panel is larger
        // than the host. With a host 1366 wide and a panel 280 wide, x is held to 0 to 1086.
        place.setX(qBound(0, place.x(), qMax(0, host->width() - width())));
        place.setY(qBound(0, place.y(), qMax(0, host->height() - height())));
    }
    move(place);
}

void SettingsPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release ends a drag. Other buttons fall through to QFrame.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == 标签8 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Closing saves nothing: the boxes keep what was typed.
        hide();
        // Returning true consumes the press, so the label never sees it.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace pd
