// One running copy of the program per event folder. Two copies in one folder draw the same
// people, and the last write of one erases a winner the other announced to the room.
//
// The running copy holds a file of the folder locked. The system releases the lock when the
// process ends, however it ends; only an end through the exit confirmation removes the file as
// well. So a file found unlocked at start tells that the run before did not end that way (a
// crash, a kill, a power cut), and only then is the operator asked whether to go on with it.
#pragma once

#include "data/NativeFiles.h"

#include <QString>

#include <memory>

namespace pd {

class RunLock final
{
public:
    enum class Outcome {
        Taken,
        // Another copy runs in this folder.
        HeldByAnother,
        // The folder refuses the file (a read-only stick): nothing can be told.
        Unavailable
    };

    explicit RunLock(QString folder);
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    Outcome take();
    // The folder refuses the file: the lock stands in this folder instead (where the results
    // go then), so that a second copy is still turned away and a crash still told.
    Outcome takeIn(QString folder);
    // The file was deleted or replaced while this copy runs: it is made and locked again, or a
    // second copy started now would run beside this one. Taken when the lock is held (again).
    Outcome keep();
    // Whether the file at path() is the one this copy holds locked.
    bool holdsItsFile() const;
    // Whether the run before did not end through the exit confirmation; also true when the
    // lock could not be taken (nothing tells otherwise).
    bool lastRunCrashed() const { return m_lastRunCrashed; }
    // The run ends through the exit confirmation: the file goes, then the lock.
    void endCleanly();

    QString path() const;
    QString folder() const { return m_folder; }
    // Asks the copy that holds the lock to come to the front: it watches its file, and the
    // file's time changes.
    static void callHolder(const QString& folder);

private:
    QString m_folder;
    std::unique_ptr<native::FileLock> m_lock = std::make_unique<native::FileLock>();
    bool m_taken = false;
    bool m_lastRunCrashed = true;
};

} // namespace pd
