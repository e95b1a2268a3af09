// The run lock: one copy per event folder, also when the folder refuses the lock file and when
// the file is deleted while the program runs.
#include "data/RunLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRunLock : public QObject
{
    Q_OBJECT
private slots:
    // Someone deletes or replaces the lock file while the program runs: the next check takes
    // it again, and a copy started after that is turned away.
    void lockFileGoneWhileRunning_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced by another file") << true;
    }
    void lockFileGoneWhileRunning()
    {
        QFETCH(bool, replaced);
        QTemporaryDir event;
        pd::RunLock running(event.path());
        QCOMPARE(running.take(), pd::RunLock::Outcome::Taken);
        QVERIFY(running.holdsItsFile());
        QVERIFY(QFile::remove(running.path()));
#ifdef Q_OS_WIN
        // Windows keeps the name of a file deleted while the program holds it open until the
        // program lets it go: nobody can make it anew nor take it in between.
        QVERIFY(running.holdsItsFile());
        pd::RunLock other(event.path());
        QVERIFY(other.take() != pd::RunLock::Outcome::Taken);
        Q_UNUSED(replaced);
        return;
#endif
        if (replaced) {
            QFile file(running.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(!running.holdsItsFile());

        QCOMPARE(running.keep(), pd::RunLock::Outcome::Taken);
        QVERIFY(running.holdsItsFile());
        pd::RunLock second(event.path());
        QCOMPARE(second.take(), pd::RunLock::Outcome::HeldByAnother);
        QVERIFY(running.holdsItsFile());
    }

    // A folder that takes no file (a read-only stick; a path through a file here, which stops
    // root too) holds no lock: the lock stands in the work folder, where a second copy finds it.
    void lockInTheWorkFolder()
    {
        QTemporaryDir root;
        QFile stick(root.filePath(u"stick"_s));
        QVERIFY(stick.open(QIODevice::WriteOnly));
        const QString event = root.filePath(u"stick/event"_s);
        const QString work = root.filePath(u"work/results/event-1"_s);

        {
            pd::RunLock first(event);
            QCOMPARE(first.take(), pd::RunLock::Outcome::Unavailable);
            QCOMPARE(first.takeIn(work), pd::RunLock::Outcome::Taken);
            QCOMPARE(QFileInfo(first.path()).path(), work);
            QVERIFY(!first.lastRunCrashed());

            pd::RunLock second(event);
            QCOMPARE(second.take(), pd::RunLock::Outcome::Unavailable);
            QCOMPARE(second.takeIn(work), pd::RunLock::Outcome::HeldByAnother);
        } // ends without the exit confirmation, as a crash does

        pd::RunLock next(event);
        QCOMPARE(next.take(), pd::RunLock::Outcome::Unavailable);
        QCOMPARE(next.takeIn(work), pd::RunLock::Outcome::Taken);
        QVERIFY(next.lastRunCrashed());
    }
};

QTEST_GUILESS_MAIN(TestRunLock)
#include "test_runlock.moc"
