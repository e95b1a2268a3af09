// Which name cards an imported roster needs: one photo per person without a photo, named so
// that the photo's name is the person's name (as the draw announces it) and no two people
// share a file.
#pragma once

#include "data/FileIo.h"
#include "data/Roster.h"

#include <QList>
#include <QSet>
#include <QString>

namespace pd {

struct PlannedCard
{
    // The photo's name: the file is "<photoName>.jpg".
    QString photoName;
    // What the card shows.
    QString name;
    QString department;
    bool operator==(const PlannedCard&) const = default;
};

struct NameCardPlan
{
    QList<PlannedCard> cards;
    // People whose photo is already in the folder.
    int withPhoto = 0;
    // Rows without a usable name: the roster's own and those whose name is nothing once
    // cleaned.
    int skippedRows = 0;
};

// A roster text as a photo's name: one line; no NUL or control characters; "/" and "\"
// (folders), "." (where a photo's name ends) and the characters Windows file systems refuse
// replaced by look-alikes that keep the name readable; blanks at the ends trimmed.
QString cleanPhotoName(QStringView text);

// The name (with an ending such as "2" or "(销售部)") cut at a character boundary so that
// "<name><ending>.jpg" takes at most kLongestFileNameBytes bytes of UTF-8.
QString fitPhotoName(const QString& name, const QString& ending = {});

// One card per person without a photo among namesWithPhoto (the names of the photo folder).
// People of the same name become "<name>(<department>)" where their department tells them
// apart, otherwise "<name>", "<name>2", "<name>3", ...
NameCardPlan planNameCards(const Roster& roster, const QSet<QString>& namesWithPhoto);

} // namespace pd
