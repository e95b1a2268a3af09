// Name cards: the photo of a person who has none, made by the program. A festive portrait
// card (3:4) with the name large and the department small, stored as a JPEG with an embedded
// preview like a camera photo's, so the roll shows it at once from the first start.
#pragma once

#include "data/ImportRecord.h"
#include "data/NameCardPlan.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace pd {

inline constexpr QSize kNameCardSize{600, 800};

class NameCardMaker final
{
public:
    explicit NameCardMaker(QSize size = kNameCardSize);

    QImage image(const QString& name, const QString& department);
    // The card as JPEG bytes with its embedded preview, starting with nameCardHead(); empty
    // when it cannot be encoded.
    QByteArray jpeg(const QString& name, const QString& department);

private:
    const QImage& background();

    QSize m_size;
    QImage m_background;
    QString m_family;
};

struct CardRun
{
    int made = 0;
    // What was made, for the record of the import.
    QList<RecordedCard> cards;
    // Cards whose file appeared in the folder meanwhile: the photo there is kept.
    int existed = 0;
    bool cancelled = false;
    // A card could not be written (full disk, a folder that refuses files): the run stopped.
    bool failed = false;
};

// Writes the planned cards into folder, never replacing a file other than one that holds no
// photo yet (an empty file, a card cut short), and syncs them to the disk once at the end.
// progress(done, total) is called before each card and once at the end; returning false
// cancels the rest.
CardRun writeNameCards(const QList<PlannedCard>& cards, const QString& folder,
                       const std::function<bool(int done, int total)>& progress = {});

} // namespace pd
