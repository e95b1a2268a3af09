// "抽奖范围…" in the settings panel: who may win each tier. The groups are the values of one
// column of the imported rosters (部门 unless another is chosen); each tier may be limited to
// some groups and may leave some out. The groups found are listed, so that the operator types
// them as the roster writes them. OK puts the rules into the panel's fields (Save stores
// them with the rest); Cancel changes nothing.
#pragma once

#include "data/ImportRecord.h"
#include "draw/PrizeTier.h"

#include <QDialog>
#include <QHash>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace pd {

class TierStore;

class EligibilityDialog final : public QDialog
{
    Q_OBJECT
public:
    // details: the imported rosters' details of the participants, by name key.
    EligibilityDialog(TierStore& store, QHash<QString, PersonDetails> details,
                      QWidget* parent = nullptr);

    // Writes the dialog's rules into the store.
    void apply();

    QComboBox* columnBox = nullptr;
    QLabel* groupsLabel = nullptr;
    std::array<QLineEdit*, kTierCount> onlyBoxes{};
    std::array<QLineEdit*, kTierCount> exceptBoxes{};

private:
    // The groups the chosen column holds, listed under it.
    void showGroups();

    TierStore& m_store;
    QHash<QString, PersonDetails> m_details;
};

} // namespace pd
