// The roster readers and the card plan on any bytes. The first byte chooses a text table
// (even) or a workbook (odd); the rest is the file. Whatever the file, every planned card
// has a file name a photo can carry: not empty, no folder or end of name in it, composed and
// never the results' separator, at most 255 bytes with its extension, and no two alike; and
// every person is counted once.
#include "data/NameCardPlan.h"
#include "data/Roster.h"
#include "data/Text.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QSet>

using namespace pd;
using pd::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArrayView input = fuzz::bytesOf(data, size);
    if (input.isEmpty())
        return 0;
    const bool workbook = (static_cast<unsigned char>(input[0]) & 1) != 0;
    input = input.sliced(1);
    const Roster roster =
        rosterOfBytes(input, workbook ? RosterFormat::Workbook : RosterFormat::Text);
    expect(roster.people.isEmpty() != roster.problem.isEmpty(), "a roster or a reason");

    // Half of the names count as having a photo already.
    QStringList withPhoto;
    QSet<QString> photoKeys;
    for (qsizetype i = 0; i < roster.people.size(); i += 2) {
        withPhoto.append(cleanPhotoName(roster.people[i].name));
        photoKeys.insert(nameKey(withPhoto.last()));
    }
    const NameCardPlan plan = planNameCards(roster, withPhoto);
    QSet<QString> names;
    for (const PlannedCard& card : plan.cards) {
        const QString& name = card.photoName;
        expect(!name.isEmpty(), "a card has a name");
        expect(!name.contains(u'/') && !name.contains(u'\\') && !name.contains(u'.') &&
                   !name.contains(QChar(0)) && !name.contains(u'\r') && !name.contains(u'\n'),
               "a card's file name holds no folder, no end of name and no line break");
        expect((name + QStringLiteral(".jpg")).toUtf8().size() <= kLongestFileNameBytes,
               "a card's file name fits the file system");
        expect(entryName(name) == name, "a card's name is one the draw holds as it is");
        expect(!photoKeys.contains(nameKey(name)), "nobody with a photo gets a card");
        expect(!names.contains(nameKey(name)), "no two cards are one name to the draw");
        names.insert(nameKey(name));
    }
    qsizetype held = 0;
    for (const HeldNamesakes& namesakes : plan.heldNamesakes)
        held += namesakes.people;
    expect(plan.cards.size() + plan.withPhoto + held + (plan.skippedRows - roster.skippedRows) ==
               roster.people.size(),
           "every person is counted once");
    return 0;
}
