// Rosters as operators bring them: workbooks written by a spreadsheet library and by hand
// (shared and inline strings, a first sheet that is not sheet1.xml), text tables in UTF-8,
// UTF-16 and GB18030, with a header row or none; and files that are no roster at all.
#include "data/Roster.h"

#include "data/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>
#include <zip.h>

using namespace Qt::StringLiterals;
using namespace pd;

namespace {

using Parts = QList<std::pair<const char*, QByteArray>>;

// A zip file of the given parts, as a workbook is one.
QByteArray zipOf(const QString& path, const Parts& parts)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return {};
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source =
            zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return {};
        }
    }
    if (zip_close(zip) != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A workbook by hand: its first sheet is "xl/worksheets/名单.xml" (found through the
// relationships), with an inline string, a rich shared string with a phonetic run, rows and
// columns skipped, a formula's cached text and a number.
QByteArray handmadeWorkbook(const QString& path)
{
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="人员" sheetId="3" r:id="rId7"/><sheet name="其他" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/名单.xml"/><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/></Relationships>)";
    const QByteArray strings =
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>部门</t></si><si><r><t>欧阳</t></r><r><rPr><b/></rPr><t xml:space="preserve">娜娜 </t></r><rPh sb="0" eb="2"><t>おうよう</t></rPh></si><si><t>研发部</t></si></sst>)";
    const QByteArray sheet = QByteArray(
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="2"><c r="B2" t="inlineStr"><is><t>序号</t></is></c><c r="C2" t="inlineStr"><is><t>Name</t></is></c><c r="E2" t="s"><v>0</v></c></row>)"
        R"(<row r="3"><c r="B3"><v>1</v></c><c r="C3" t="s"><v>1</v></c><c r="E3" t="s"><v>2</v></c></row>)"
        R"(<row r="5"><c r="B5"><v>2</v></c><c r="C5" t="str"><f>CONCAT("张","三")</f><v>张三</v></c></row>)"
        R"(<row r="6"><c r="B6"><v>3</v></c><c r="E6" t="s"><v>2</v></c></row>)"
        R"(<row r="7"><c r="C7"><v>10086</v></c></row>)"
        R"(</sheetData></worksheet>)");
    const QByteArray other =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>不是这一页</t></is></c></row></sheetData></worksheet>)";
    return zipOf(path, {{"xl/workbook.xml", workbook},
                        {"xl/_rels/workbook.xml.rels", rels},
                        {"xl/strings.xml", strings},
                        {"xl/worksheets/名单.xml", sheet},
                        {"xl/worksheets/sheet1.xml", other}});
}

// A workbook as a spreadsheet library writes it: shared strings, a header row.
QByteArray libraryWorkbook(const QString& path, const QList<QStringList>& rows)
{
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(name.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       rows[r][c].toUtf8().constData(), nullptr);
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray utf16le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

QStringList peopleOf(const Roster& roster)
{
    QStringList people;
    for (const RosterPerson& p : roster.people)
        people << (p.department.isEmpty() ? p.name : p.name + u'|' + p.department);
    return people;
}

QString writeFixture(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

class TestRoster : public QObject
{
    Q_OBJECT
private slots:
    void readsRosters_data()
    {
        QTest::addColumn<QString>("fileName");
        // Bytes of the file; "workbook:" followed by a kind for workbooks made here.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("people"); // name|department
        QTest::addColumn<int>("skipped");

        QTest::newRow("csv, UTF-8 with BOM, header 姓名 and 部门")
            << u"名单.csv"_s
            << QByteArray("\xEF\xBB\xBF") +
                   u"姓名,部门\r\n张三,销售部\r\n李四,研发部\r\n"_s.toUtf8()
            << QStringList{u"张三|销售部"_s, u"李四|研发部"_s} << 0;
        QTest::newRow("csv, GB18030, no header, blank lines")
            << u"list.csv"_s << toLocal8(u"张三\r\n李四\r\n\r\n  \r\n王五"_s)
            << QStringList{u"张三"_s, u"李四"_s, u"王五"_s} << 0;
        QTest::newRow("csv, quoted cells, English header, columns in another order")
            << u"people.CSV"_s
            << QByteArray("No.,Department,NAME\n1,\"R&D, \"\"Lab\"\"\",\"Smith, "
                          "John\"\n2,Sales,\n3,,Li Lei\n")
            << QStringList{u"Smith, John|R&D, \"Lab\""_s, u"Li Lei"_s} << 1;
        QTest::newRow("csv, a line break inside a quoted name")
            << u"a.csv"_s << QByteArray("name\n\"Ann\nMarie\"\nBob\n")
            << QStringList{u"Ann\nMarie"_s, u"Bob"_s} << 0;
        QTest::newRow("txt, UTF-16 tab-separated (a spreadsheet's Unicode text)")
            << u"名单.txt"_s << utf16le(u"姓名\t部门\r\n张三\t销售部\r\n李四\t\r\n"_s)
            << QStringList{u"张三|销售部"_s, u"李四"_s} << 0;
        QTest::newRow("txt, one name a line, GB18030 without header")
            << u"names.txt"_s << toLocal8(u"欧阳娜娜\n司马光\n"_s)
            << QStringList{u"欧阳娜娜"_s, u"司马光"_s} << 0;
        QTest::newRow("xlsx written by a library: shared strings, namesakes")
            << u"名单.xlsx"_s << QByteArray("workbook:library")
            << QStringList{u"张三|销售部"_s, u"张三|研发部"_s, u"张三"_s, u"李四"_s} << 1;
        QTest::newRow("xlsx by hand: first sheet elsewhere, inline and rich strings, gaps")
            << u"hand.xlsx"_s << QByteArray("workbook:handmade")
            << QStringList{u"欧阳娜娜|研发部"_s, u"张三"_s, u"10086"_s} << 1;
        QTest::newRow("a workbook with another extension is still read")
            << u"saved-as.txt"_s << QByteArray("workbook:handmade")
            << QStringList{u"欧阳娜娜|研发部"_s, u"张三"_s, u"10086"_s} << 1;
    }
    void readsRosters()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, people);
        QFETCH(int, skipped);
        QTemporaryDir dir;
        QString path = dir.filePath(fileName);
        if (bytes == "workbook:library") {
            QVERIFY(!libraryWorkbook(path, {{u"姓名"_s, u"部门"_s},
                                            {u"张三"_s, u"销售部"_s},
                                            {u"张三"_s, u"研发部"_s},
                                            {QString(), u"后勤部"_s},
                                            {u"张三"_s},
                                            {u" 李四 "_s}})
                         .isEmpty());
        } else if (bytes == "workbook:handmade") {
            QVERIFY(!handmadeWorkbook(path).isEmpty());
        } else {
            path = writeFixture(dir, fileName, bytes);
        }
        const Roster roster = readRoster(path);
        QCOMPARE(roster.problem, QString());
        QCOMPARE(peopleOf(roster), people);
        QCOMPARE(roster.skippedRows, skipped);
    }

    // Files that are no roster: a clear reason, no people.
    void refusesWhatIsNoRoster_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // a part of the message

        QTest::newRow("empty file") << u"a.csv"_s << QByteArray() << u"空的"_s;
        QTest::newRow("only blanks") << u"a.txt"_s << QByteArray(" \r\n\t\r\n") << u"空的"_s;
        QTest::newRow("a picture named .csv")
            << u"photo.csv"_s << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20)
            << u"不是文本名单"_s;
        QTest::newRow("an old binary workbook")
            << u"old.xls"_s << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12)
            << u".xls"_s;
        QTest::newRow("text named .xlsx")
            << u"a.xlsx"_s << QByteArray("张三\n李四\n") << u"Excel"_s;
        QTest::newRow("a zip that is no workbook")
            << u"b.xlsx"_s << QByteArray("zip:other") << u"Excel"_s;
        QTest::newRow("a damaged zip")
            << u"c.xlsx"_s << QByteArray("PK\x03\x04garbage", 11) << u"Excel"_s;
        QTest::newRow("a header and no names")
            << u"h.csv"_s << u"姓名,部门\r\n,销售部\r\n"_s.toUtf8() << u"没有找到姓名"_s;
        QTest::newRow("a sheet without names")
            << u"e.xlsx"_s << QByteArray("zip:header-only") << u"没有找到姓名"_s;
        QTest::newRow("no such file") << u"missing.csv"_s << QByteArray("missing") << u"找不到"_s;
    }
    void refusesWhatIsNoRoster()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        if (bytes == "zip:other") {
            QVERIFY(!zipOf(path, {{"readme.txt", "hello"}}).isEmpty());
        } else if (bytes == "zip:header-only") {
            QVERIFY(!libraryWorkbook(path, {{u"姓名"_s}}).isEmpty());
        } else if (bytes != "missing") {
            writeFixture(dir, fileName, bytes);
        }
        const Roster roster = readRoster(path);
        QVERIFY2(roster.problem.contains(reason), qPrintable(roster.problem));
        QVERIFY(roster.people.isEmpty());
    }

    // A workbook part that unpacks to far more than any roster is refused, not held in
    // memory.
    void refusesAWorkbookThatUnpacksToGigabytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bomb.xlsx"_s);
        QByteArray huge(100 * 1024 * 1024, ' ');
        QVERIFY(!zipOf(path, {{"xl/worksheets/sheet1.xml", huge}}).isEmpty());
        huge.clear();
        QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
        const Roster roster = readRoster(path);
        QVERIFY(!roster.problem.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRoster)
#include "test_roster.moc"
