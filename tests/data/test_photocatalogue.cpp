/*
 * Tests how the catalogue builds its pool and finds photos. It reads the "photo" folder inside a
 * run folder, takes each .jpg or .jpeg file in any letter case and turns its file name into a
 * participant name for the pool. It writes the finished pool to title.txt in that run folder, and
 * it later finds a participant's photo file by name and reads its bytes. Before each test, init
 * gives a fresh temporary run folder. The test then makes files under exact byte names with
 * createRaw, so that non-UTF-8, decomposed and line-break names reach the disk, and builds a
 * PhotoCatalogue on that folder. Pool entries each end in CR LF, and sortedEntries sorts them so
 * the check does not depend on their order.
 */
#include "data/PhotoCatalogue.h"

#include "data/Text.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using pd::test::fileBytes;

namespace {

// These are name bytes for the gbk rows. Elsewhere createRaw writes them to disk unchanged; on
// Windows it first turns them into a name with pd::fromUtf8OrLocal8.
const QByteArray kZhangSanGbk("\xd5\xc5\xc8\xfd");
const QByteArray kLiSiGbk("\xc0\xee\xcb\xc4");

// Creates a file (or, for a name ending in "/", a folder) under its raw byte name, as an
// archive unpacked from Windows leaves it.
bool createRaw(const QString& folder, QByteArray rawName, const QByteArray& content = {})
{
#ifdef Q_OS_WIN
    // A Windows folder holds names, not bytes: the file that a GBK name stands for is the
    // name itself, and a name with a line break cannot be made at all.
    if (rawName.contains('\n') || rawName.contains('\r'))
        return true;
    const QString path = folder + '/' + pd::fromUtf8OrLocal8(rawName);
    // A trailing '/' asks for a folder, so it is chopped off before mkdir.
    if (path.endsWith('/'))
        return QDir().mkdir(path.chopped(1));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
#else
    // QFile::encodeName encodes only the folder part. The raw name is appended byte for byte, so
    // names that are not valid in the local encoding still reach the disk exactly.
    const QByteArray base = QFile::encodeName(folder) + '/';
    if (rawName.endsWith('/'))
        return ::mkdir((base + rawName.chopped(1)).constData(), 0755) == 0;
    // O_TRUNC empties a file that already exists, so the content argument is always the whole
    // file.
    const int fd = ::open((base + rawName).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure. The descriptor is still closed, and both the write and the
    // close must succeed.
    const bool written =
        ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size());
    return ::close(fd) == 0 && written;
#endif
}

// Entries come back in whatever order the catalogue wrote them, so they are sorted first. For
// example, "b\r\na\r\n" splits into b, a and an empty string; the empty string is dropped and the
// list is sorted to a, b. An empty pool splits into one empty string, which leaves an empty list.
QStringList sortedEntries(const QString& pool)
{
    QStringList entries = pool.split(QStringLiteral("\r\n"));
    entries.removeLast(); // the text after the last CR LF, empty when the pool is well formed
    entries.sort();
    return entries;
}

} // namespace

class TestPhotoCatalogue : public QObject
{
    Q_OBJECT
private:
    // Qt calls init before each test function and each data row. Replacing this pointer deletes
    // the previous QTemporaryDir, which removes its folder, so no row sees another row's files.
    std::unique_ptr<QTemporaryDir> m_runDir;
    QString m_photo;

private slots:
    void init()
    {
        m_runDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runDir->isValid());
        // Only the path is set here, because noPhotoFolder needs the photo folder to be missing or
        // to be a plain file. The other tests create it themselves.
        m_photo = m_runDir->filePath("photo");
    }

    void buildPool_data()
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QStringList>("entries");
        // Only the extensions .jpg and .jpeg count, in any letter case. "王五.JPG/" is a folder, and
        // "y.jpg.bak", "jpg", "z.png" and "notes.txt" are other files, so none of these are
        // entries. The blanks around and inside " 钱 七 " are kept.
        QTest::newRow("jpg and jpeg in any case, folders and other files skipped")
            << QByteArrayList{"张三.JPG",    "李四.jpg",  "王五.JPG/", "赵六.JpG",
                              " 钱 七 .jpg", "notes.txt", "陈静.jpeg", "周.JPEG",
                              "y.jpg.bak",   "jpg",       "z.png"}
            << QStringList{" 钱 七 ", "周", "张三", "李四", "赵六", "陈静"};
        // A Mac writes names decomposed: the pool holds them composed, as a roster does.
        QTest::newRow("decomposed names composed")
            << QByteArrayList{"Zoe\xCC\x88.jpg", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB.jpg"}
            << QStringList{QStringLiteral("Zo\u00EB"), QStringLiteral("\uD55C")};
        // Each run of two blanks comes out as one blank, so the entry never holds the "  ------  "
        // sequence.
        QTest::newRow("a name never holds the results' separator")
            << QByteArrayList{"甲  ------  特等奖.jpg"} << QStringList{"甲 ------ 特等奖"};
        // The name is cut at the first dot, so x.JPG and x.y.JPG both give "x". The pool keeps
        // both entries rather than dropping the duplicate.
        QTest::newRow("name ends at the first dot")
            << QByteArrayList{"a.b.JPG", "x.JPG", "x.y.JPG"} << QStringList{"a", "x", "x"};
        // A name before the first dot that is empty names nobody: "._张三.jpg" is the
        // resource file some systems leave beside 张三.jpg on a stick.
        QTest::newRow("empty names are nobody")
            << QByteArrayList{".jpg", ".JPG", ".secret.JPG", "._张三.jpg", "张三.jpg"}
            << QStringList{"张三"};
        // Raw non-UTF-8 names and a UTF-8 name ("王五.jpg") share one folder, and every one of them
        // must come out as its expected name.
        QTest::newRow("gbk file names")
            << QByteArrayList{kZhangSanGbk + ".JPG", kLiSiGbk + ".jpg", "王五.jpg"}
            << QStringList{"张三", "李四", "王五"};
        // A CR or LF anywhere in a name drops that file. On Windows createRaw does not make such
        // files at all, so the expected entries are the same.
        QTest::newRow("line break in a name skipped")
            << QByteArrayList{"bad\nname.jpg", "bad\r.jpg", "ok.jpg"} << QStringList{"ok"};
        // An empty photo folder gives an empty pool with no CR LF, which the check on the pool's
        // ending allows.
        QTest::newRow("empty folder") << QByteArrayList{} << QStringList{};
    }
    void buildPool()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QStringList, entries);
        // The rows fill the photo folder, so it is created before any file.
        QVERIFY(QDir().mkpath(m_photo));
        // Zero-byte files and files that are no JPEG at all count the same.
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY(createRaw(m_photo, files[i], i % 2 ? QByteArray() : QByteArray("not a jpeg")));

        // The catalogue is given the run folder, not the photo folder. It looks for "photo" inside
        // it and writes title.txt beside it.
        pd::PhotoCatalogue catalogue(m_runDir->path());
        QString pool;
        catalogue.buildPool(pool);
        // Every entry, the last one included, ends in CR LF, so only an empty pool may lack that
        // ending.
        QVERIFY(pool.isEmpty() || pool.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(sortedEntries(pool), entries);
        // title.txt holds exactly the pool text, in the bytes that pd::toLocal8 gives for it.
        QCOMPARE(fileBytes(m_runDir->filePath("title.txt")), pd::toLocal8(pool));
    }

    // buildPool appends its entries to the text it is handed instead of replacing it. title.txt
    // then receives the whole resulting text, including the older entries.
    void buildAppendsAndListsTheWholePool()
    {
        QVERIFY(QDir().mkpath(m_photo));
        QVERIFY(createRaw(m_photo, "张三.jpg"));
        pd::PhotoCatalogue catalogue(m_runDir->path());
        QString pool = QStringLiteral("旧\r\n");
        catalogue.buildPool(pool);
        QCOMPARE(pool, QStringLiteral("旧\r\n张三\r\n"));
        QCOMPARE(fileBytes(m_runDir->filePath("title.txt")), pd::toLocal8(u"旧\r\n张三\r\n"));
    }

    void noPhotoFolder_data()
    {
        QTest::addColumn<bool>("fileInItsPlace");
        QTest::newRow("missing") << false;
        QTest::newRow("a file in its place") << true;
    }
    // A missing photo folder, or a plain file named "photo", gives an empty pool. title.txt is not
    // removed or left as it was; it is emptied to zero bytes.
    void noPhotoFolder()
    {
        QFETCH(bool, fileInItsPlace);
        if (fileInItsPlace)
            QVERIFY(createRaw(m_runDir->path(), "photo", "x.jpg"));
        QVERIFY(createRaw(m_runDir->path(), "title.txt", "old list"));
        pd::PhotoCatalogue catalogue(m_runDir->path());
        QString pool;
        catalogue.buildPool(pool);
        QVERIFY(pool.isEmpty());
        QVERIFY(QFile::exists(m_runDir->filePath("title.txt")));
        QCOMPARE(fileBytes(m_runDir->filePath("title.txt")), QByteArray());
    }

    void readOnlyListIsLeftSilently()
    {
        QVERIFY(QDir().mkpath(m_photo));
        QVERIFY(createRaw(m_photo, "a.jpg"));
        const QString list = m_runDir->filePath("title.txt");
        QVERIFY(createRaw(m_runDir->path(), "title.txt", "old"));
        // Only the owner may read the file, so opening it for writing fails.
        QVERIFY(QFile::setPermissions(list, QFileDevice::ReadOwner));
        pd::PhotoCatalogue catalogue(m_runDir->path());
        QString pool;
        catalogue.buildPool(pool);
        // buildPool returns nothing to check. The pool is still filled in memory, while the list
        // file keeps its old bytes.
        QCOMPARE(pool, QStringLiteral("a\r\n"));
        QCOMPARE(fileBytes(list), QByteArray("old"));
    }

    // nameOfPhotoFile is static and works on the path text alone. It drops the folder part,
    // whether it uses '\\' or '/', and cuts at the first dot. With no dot it keeps the whole name;
    // ".jpg" gives an empty name, which buildPool leaves out of the pool.
    void nameOfPhotoFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "张三.JPG"
                               << "张三";
        QTest::newRow("two dots") << "a.b.JPG"
                                  << "a";
        QTest::newRow("extension only") << ".jpg"
                                        << "";
        QTest::newRow("blanks kept") << " 钱 七 .jpg"
                                     << " 钱 七 ";
        QTest::newRow("windows folder part") << "C:\\photo\\李四.jpg"
                                             << "李四";
        QTest::newRow("folder part") << "/run/photo/王五.jpg"
                                     << "王五";
        QTest::newRow("no dot") << "赵六"
                                << "赵六";
    }
    void nameOfPhotoFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QCOMPARE(pd::PhotoCatalogue::nameOfPhotoFile(fileName), name);
    }

    // The columns work as follows. A maxBytes of -1 means no limit: a limit of 1 cuts "up" to "u",
    // and 0 gives no bytes. pathInPhotoFolder is what photoPathOf must return even when no photo
    // is found: for "nobody" and "../secret" that is simply the name followed by ".jpg".
    void findPhotos_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("pathInPhotoFolder");
        // "a" finds a.b.JPG because a file's name ends at its first dot.
        QTest::newRow("two dots") << "a" << qint64(-1) << QByteArray("ab") << "a.b.JPG";
        // The photo of "q" is q.JPG itself; q.z.JPG stands in only where no q.jpg exists,
        // whichever the folder lists first.
        QTest::newRow("own file before a longer one")
            << "q" << qint64(-1) << QByteArray("blue") << "q.JPG";
        // r.jpg wins over both r.a.jpg and r.zz.jpg, which are also photos of "r" by the first-dot
        // rule.
        QTest::newRow("own file before a longer one, other order")
            << "r" << qint64(-1) << QByteArray("blue") << "r.jpg";
        QTest::newRow("capital extension, limited")
            << "Up" << qint64(1) << QByteArray("u") << "Up.JPG";
        QTest::newRow("limit of nothing") << "Up" << qint64(0) << QByteArray() << "Up.JPG";
        QTest::newRow("gbk file name") << "张三" << qint64(-1) << QByteArray("zhang") << "张三.jpg";
        // Lookups see files that were created after buildPool, so a photo added during the event
        // is still found.
        QTest::newRow("added after the build")
            << "新" << qint64(-1) << QByteArray("xin") << "新.JpG";
        QTest::newRow("gbk name added after the build")
            << "李四" << qint64(-1) << QByteArray("li") << "李四.jpg";
        QTest::newRow("jpeg") << "陈静" << qint64(-1) << QByteArray("chen") << "陈静.jpeg";
        QTest::newRow("decomposed file name")
            << QStringLiteral("Zo\u00EB") << qint64(-1) << QByteArray("zoe")
            << QStringLiteral("Zoe\u0308.jpg");
        // A folder named d.jpg yields no bytes, but its path is still the answer.
        QTest::newRow("folder") << "d" << qint64(-1) << QByteArray() << "d.jpg";
        // readPhoto must return empty rather than wait on a named pipe. On Windows no pipe is
        // made, and the missing file gives the same result.
        QTest::newRow("pipe does not block") << "p" << qint64(-1) << QByteArray() << "p.jpg";
        QTest::newRow("no photo") << "nobody" << qint64(-1) << QByteArray() << "nobody.jpg";
        // "../secret" reads nothing even though secret.jpg exists in the run folder. The path is
        // the name joined to the photo folder without any change.
        QTest::newRow("outside the folder")
            << "../secret" << qint64(-1) << QByteArray() << "../secret.jpg";
    }
    void findPhotos()
    {
        QFETCH(QString, name);
        QFETCH(qint64, maxBytes);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, pathInPhotoFolder);
        // Each row gets the same set of files. Only the row's own name is looked up.
        QVERIFY(QDir().mkpath(m_photo));
        QVERIFY(createRaw(m_photo, "a.b.JPG", "ab"));
        QVERIFY(createRaw(m_photo, "q.z.JPG", "green"));
        QVERIFY(createRaw(m_photo, "q.JPG", "blue"));
        QVERIFY(createRaw(m_photo, "r.jpg", "blue"));
        QVERIFY(createRaw(m_photo, "r.a.jpg", "green"));
        QVERIFY(createRaw(m_photo, "r.zz.jpg", "green"));
        QVERIFY(createRaw(m_photo, "Up.JPG", "up"));
        QVERIFY(createRaw(m_photo, kZhangSanGbk + ".JPG", "zhang"));
        QVERIFY(createRaw(m_photo, "陈静.jpeg", "chen"));
        QVERIFY(createRaw(m_photo, "Zoe\xCC\x88.jpg", "zoe"));
        QVERIFY(createRaw(m_photo, "d.jpg/"));
#ifndef Q_OS_WIN
        // Named pipes exist only outside Windows.
        QVERIFY(::mkfifo(QFile::encodeName(m_photo + "/p.jpg").constData(), 0644) == 0);
#endif
        QVERIFY(createRaw(m_runDir->path(), "secret.jpg", "secret"));
        pd::PhotoCatalogue catalogue(m_runDir->path());
        QString pool;
        catalogue.buildPool(pool);
        // These two files are made after the build, for the "added after the build" rows.
        QVERIFY(createRaw(m_photo, "新.JpG", "xin"));
        QVERIFY(createRaw(m_photo, kLiSiGbk + ".jpg", "li"));

        QCOMPARE(catalogue.readPhoto(name, maxBytes), bytes);
#ifdef Q_OS_WIN
        // Windows matches names in any case: the path may keep the case it was asked in.
        QCOMPARE(catalogue.photoPathOf(name).toLower(),
                 (m_photo + '/' + pathInPhotoFolder).toLower());
#else
        QCOMPARE(catalogue.photoPathOf(name), m_photo + '/' + pathInPhotoFolder);
#endif
    }
};

QTEST_GUILESS_MAIN(TestPhotoCatalogue)
#include "test_photocatalogue.moc"
