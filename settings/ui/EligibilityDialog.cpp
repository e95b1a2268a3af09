/*
 * Builds the tier eligibility dialog from the store's current rules and the roster details, and
 * writes the edited rules into the TierStore only on OK. The column box picks the roster column
 * that defines the groups. Each change of that text recounts the groups from the held details and
 * lists them above the grid. Each tier row has an "only" box and an "except" box filled from the
 * store, and rows of tiers without a name are disabled.
 */
#include "settings/ui/EligibilityDialog.h"

#include "data/ImportRecord.h"
#include "draw/Eligibility.h"
#include "draw/TierStore.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace pd {

EligibilityDialog::EligibilityDialog(TierStore& store, QHash<QString, PersonDetails> details,
                                     QWidget* parent)
    : QDialog(parent), m_store(store), m_details(std::move(details))
{
    setObjectName(QStringLiteral("抽奖范围"));
    setWindowTitle(QStringLiteral("抽奖范围"));
    auto* layout = new QVBoxLayout(this);

    // The columns the rosters have, 部门 first when there is one.
    QStringList columns{QStringLiteral("部门")};
    // Further columns follow 部门, each listed once, in the order the hash and each person's columns
    // yield them.
    for (const PersonDetails& person : std::as_const(m_details)) {
        for (const auto& [label, value] : person.columns) {
            if (!columns.contains(label))
                columns.append(label);
        }
    }
    auto* columnRow = new QHBoxLayout;
    columnRow->addWidget(new QLabel(QStringLiteral("分组依据（名单中的列）："), this));
    columnBox = new QComboBox(this);
    columnBox->setObjectName(QStringLiteral("分组依据"));
    columnBox->setEditable(true);
    columnBox->addItems(columns);
    // The box is editable, so a stored column that no roster has still shows as typed.
    columnBox->setCurrentText(store.groupColumn());
    columnRow->addWidget(columnBox, 1);
    layout->addLayout(columnRow);
    groupsLabel = new QLabel(this);
    groupsLabel->setWordWrap(true);
    layout->addWidget(groupsLabel);
    // The first listing comes from the call to showGroups() at the end of the constructor, since
    // setting the initial text happened before this connection.
    connect(columnBox, &QComboBox::currentTextChanged, this, &EligibilityDialog::showGroups);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("奖项"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("只在这些分组中抽取"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("不抽取这些分组"), this), 0, 2);
    for (int n = 1; n <= kTierCount; ++n) {
        const size_t i = size_t(n - 1);
        const QString name = store.name(n);
        auto* tier = new QLabel(name.isEmpty() ? tierDesignName(n) : name, this);
        onlyBoxes[i] = new QLineEdit(store.only(n), this);
        onlyBoxes[i]->setObjectName(QStringLiteral("编辑框_限定%1").arg(n));
        exceptBoxes[i] = new QLineEdit(store.except(n), this);
        exceptBoxes[i]->setObjectName(QStringLiteral("编辑框_排除%1").arg(n));
        // A tier with no name in the store is disabled. Its boxes still hold the store's texts, so
        // apply() writes them back unchanged.
        for (QWidget* w : {static_cast<QWidget*>(tier), static_cast<QWidget*>(onlyBoxes[i]),
                           static_cast<QWidget*>(exceptBoxes[i])})
            w->setEnabled(!name.isEmpty());
        grid->addWidget(tier, n, 0);
        grid->addWidget(onlyBoxes[i], n, 1);
        grid->addWidget(exceptBoxes[i], n, 2);
    }
    layout->addLayout(grid);
    layout->addWidget(new QLabel(
        QStringLiteral(
            "分组之间用“、”或逗号隔开；空着就是不限。名单中“参与”为“否”的人不参加任何奖项；"
            "没有名单的照片不属于任何分组。点“确定”后再点“保存”写入设置。"),
        this));
    // The hint is the last item added to the layout, so it is reached by index to turn word wrap
    // on.
    layout->itemAt(layout->count() - 1)->widget()->setProperty("wordWrap", true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // OK writes into the store before closing; Cancel closes without touching it.
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    showGroups();
}

void EligibilityDialog::showGroups()
{
    // Each group with how many people are in it, in the order of the groups' names.
    const GroupsByName groups = groupsOf(m_details, columnBox->currentText());
    // The std::map keeps groups sorted by name. People who do not take part are counted apart and
    // never in a group, and an empty group value is left out.
    std::map<QString, int> counts;
    int saidNo = 0;
    for (const PersonGroup& person : groups) {
        if (!person.takesPart)
            ++saidNo;
        else if (!person.group.isEmpty())
            counts[person.group] += 1;
    }
    QStringList listed;
    for (const auto& [group, people] : counts)
        listed.append(QStringLiteral("%1（%2人）").arg(group).arg(people));
    QString text = listed.isEmpty()
                       ? QStringLiteral("名单中这一列没有分组。")
                       : QStringLiteral("分组：") + listed.mid(0, 60).join(QStringLiteral("、"));
    // Only the first 60 groups are named; with 75, the text ends with the total, 共75个.
    if (listed.size() > 60)
        text += QStringLiteral("……（共%1个）").arg(listed.size());
    if (saidNo > 0)
        text += QStringLiteral("\n不参与：%1人").arg(saidNo);
    groupsLabel->setText(text);
}

void EligibilityDialog::apply()
{
    m_store.setGroupColumn(columnBox->currentText());
    for (int n = 1; n <= kTierCount; ++n) {
        m_store.setOnly(n, onlyBoxes[size_t(n - 1)]->text());
        m_store.setExcept(n, exceptBoxes[size_t(n - 1)]->text());
    }
}

} // namespace pd
