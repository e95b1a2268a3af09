// Which name cards an imported roster needs: one photo per person without a photo, named so
// that the photo's name is the person's name (as the draw announces it) and no two people
// share a file. A person has a photo when a photo's name is theirs in composed form with
// blanks ignored: "王　芳" of the roster is the person of 王芳.jpg, and a Mac's decomposed
// "Zoë.jpg" is the roster's composed Zoë.
#pragma once

#include "data/FileIo.h"
#include "data/ImportRecord.h"
#include "data/Roster.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pd {

struct PlannedCard
{
    // The photo's name: the file is "<photoName>.jpg".
    QString photoName;
    // What the card shows.
    QString name;
    QString department;
    // The file in the folder that the card stands in for (an empty file, or a card cut short
    // by a power cut), when there is one; it may be the card's own file name.
    QString replaces;
    bool operator==(const PlannedCard&) const = default;
};

// Namesakes who get no card because a photo of their plain name is in the folder and nobody
// can tell whose it is.
struct HeldNamesakes
{
    QString name;
    int people = 0;
    // What the plain photo could be renamed to for one of them, "<name>(<department>).jpg".
    QString example;
};

struct NameCardPlan
{
    QList<PlannedCard> cards;
    // People whose photo is already in the folder.
    int withPhoto = 0;
    // Rows without a usable name: the roster's own and those whose name is nothing once
    // cleaned.
    int skippedRows = 0;
    QList<HeldNamesakes> heldNamesakes;
    // Each person placed (a card made or a photo found) with the staff number and department
    // the roster gives, by the name the draw will announce.
    QList<std::pair<QString, PersonDetails>> details;
};

// A roster text as a photo's name: one line in composed form; no NUL or control characters;
// "/" and "\" (folders), "." (where a photo's name ends), the characters Windows file
// systems refuse and the results' separator replaced by look-alikes that keep the name
// readable; blanks at the ends trimmed.
QString cleanPhotoName(QStringView text);

// The name (with an ending such as "2" or "(销售部)") cut at a character boundary so that
// "<name><ending>.jpg" takes at most kLongestFileNameBytes bytes of UTF-8. A name Windows
// keeps for a device (CON, NUL, COM1, ...) is written in full-width letters ("ＣＯＮ"), so that
// the folder can be copied there.
QString fitPhotoName(const QString& name, const QString& ending = {});

// One card per person without a photo among photoNames (the names of the photo folder).
// People of the same name become "<name>(<department>)" where their department tells them
// apart, otherwise "<name>", "<name>2", "<name>3", ... unfinished maps the key (nameKey) of a
// name to the file of that name that holds no photo yet, which its card replaces. progress
// is told of the steps done out of the total now and then; returning false stops the plan
// (what it gives then is of no use).
NameCardPlan planNameCards(const Roster& roster, const QStringList& photoNames,
                           const QHash<QString, QString>& unfinished = {},
                           const std::function<bool(qint64 done, qint64 total)>& progress = {});

} // namespace pd
