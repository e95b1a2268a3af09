// What one run of the program holds for the draw: the platform services, the files of the
// event folder, the settings panel's fields, the draw state and the name pool text.
#pragma once

#include "data/PhotoCatalogue.h"
#include "data/PrizePictureFinder.h"
#include "data/SettingsFile.h"
#include "draw/DrawAudit.h"
#include "draw/DrawRound.h"
#include "draw/DrawState.h"
#include "draw/ResultsLog.h"
#include "draw/TierStore.h"
#include "draw/WinnerSelection.h"
#include "media/PreviewCache.h"
#include "platform/Platform.h"
#include "platform/Random.h"

namespace pd {

struct Session
{
    Session(Dialogs& d, Desktop& dt, Sound& s, Random& r)
        : dialogs(d), desktop(dt), sound(s), random(r), settings(dt.programFolder()),
          photos(dt.programFolder()), results(dt.programFolder(), dt.workFolder()),
          previews(dt.workFolder() + QStringLiteral("/previews")),
          prizePictures(dt.programFolder()), audit(dt.programFolder(), dt.workFolder())
    {
        round.setAudit(&audit);
    }

    Dialogs& dialogs;
    Desktop& desktop;
    Sound& sound;
    // The design's generator: the password scrambler and the fireworks draw from it.
    Random& random;
    // The winner picks' own, seeded from the system's entropy.
    DrawRandom drawRandom;
    SettingsFile settings;
    PhotoCatalogue photos;
    TierStore store;
    DrawState state;
    // The name pool: one entry per participant, each a name followed by CR LF.
    QString poolText;
    ResultsLog results;
    // Roll previews of the photos of the name pool, prepared off the user-interface thread.
    PreviewCache previews;
    // The rules of a press: the phase, the Stop's decision, abandon.
    DrawRound round{state, store, poolText, results, drawRandom};
    // Where each tier's prize picture is, also in an event folder copied from elsewhere.
    PrizePictureFinder prizePictures;
    // The seed the picks follow, its commitment and the audit file anyone can replay.
    DrawAudit audit;

    // Tells the audit who takes part (everyone the pool text was just built from, before the
    // winners of the run were taken out of it) and the rules.
    void tellAudit()
    {
        audit.setParticipants(splitPool(poolText));
        audit.setRules(auditRulesOf(store));
        audit.setGroups(state.groups);
    }

    // What the imported rosters say of the participants: the results workbook's 工号 and
    // 部门, and the groups that decide who may win which tier (the column the settings name).
    void readPeopleDetails()
    {
        const QHash<QString, PersonDetails> details = readRosterDetails(desktop.programFolder());
        results.setPeopleDetails(details);
        state.groups = groupsOf(details, store.groupColumn());
        audit.setGroups(state.groups);
    }

    // Nobody takes part yet: neither a photo nor an imported roster gave a name, and nobody
    // has won (a pool emptied by the draw is not this).
    bool nobodyTakesPart() const { return poolText.isEmpty() && state.takenOut.isEmpty(); }
};

} // namespace pd
