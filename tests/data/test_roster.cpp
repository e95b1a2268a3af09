// Rosters as operators bring them: workbooks written by a spreadsheet library and by hand
// (shared and inline strings, a first sheet that is not sheet1.xml, Excel's escapes, formulas
// without a stored result), text tables in UTF-8, UTF-16 and GB18030, with a header row below
// a title or none; files that are no roster at all; and small files that would take
// gigabytes if every cell of their rows were held.
#include "data/Roster.h"

#include "data/Text.h"
#include "tests/support/TestText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>
#include <zip.h>

#ifdef Q_OS_WIN
#include <windows.h>
// psapi.h needs the declarations of windows.h before it.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <algorithm>

// Linux grows a large buffer by remapping its pages; the Windows heap moves it, so for a
// moment the old and the new copy are both held.
#ifdef Q_OS_WIN
constexpr qint64 kHeapMovesMiB = 100;
#else
constexpr qint64 kHeapMovesMiB = 0;
#endif

#ifdef PRIZEDRAW_SANITIZED
constexpr qint64 kSanitizerQuarantineMiB = 400;
#else
constexpr qint64 kSanitizerQuarantineMiB = 0;
#endif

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
    return pd::test::fileBytes(path);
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

// A workbook of one sheet with these rows (the XML inside <sheetData>) and these shared
// strings.
QByteArray sheetWorkbook(const QString& path, const QByteArray& rows,
                         const QByteArray& strings = {})
{
    Parts parts = {
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
             rows + "</sheetData></worksheet>"}};
    if (!strings.isEmpty())
        parts.append(
            {"xl/sharedStrings.xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                 strings + "</sst>"});
    return zipOf(path, parts);
}

// The most memory this process has held so far, in MiB.
qint64 peakMemoryMiB()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return qint64(counters.PeakWorkingSetSize / (1024 * 1024));
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
#endif
}

// A workbook as a spreadsheet library writes it: shared strings, a header row.
QByteArray libraryWorkbook(const QString& path, const QList<QStringList>& rows)
{
    // The library opens files by narrow names (in the system's code page on Windows): it
    // writes an ASCII name, which then takes the roster's own.
    const QString made = QFileInfo(path).dir().filePath(u"library.xlsx"_s);
    lxw_workbook* book = workbook_new(QFile::encodeName(made).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       rows[r][c].toUtf8().constData(), nullptr);
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR || !QFile::rename(made, path))
        return {};
    return pd::test::fileBytes(path);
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
        people << (p.department.isEmpty() ? p.name : p.name + u'|' + p.department) +
                      (p.number.isEmpty() ? QString() : u'#' + p.number);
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
        QTest::addColumn<int>("formulas"); // of the skipped rows, names that are formulas

        QTest::newRow("csv, UTF-8 with BOM, header 姓名 and 部门")
            << u"名单.csv"_s
            << QByteArray("\xEF\xBB\xBF") +
                   u"姓名,部门\r\n张三,销售部\r\n李四,研发部\r\n"_s.toUtf8()
            << QStringList{u"张三|销售部"_s, u"李四|研发部"_s} << 0 << 0;
        QTest::newRow("csv, GB18030, no header, blank lines")
            << u"list.csv"_s << toLocal8(u"张三\r\n李四\r\n\r\n  \r\n王五"_s)
            << QStringList{u"张三"_s, u"李四"_s, u"王五"_s} << 0 << 0;
        QTest::newRow("csv, quoted cells, English header, columns in another order")
            << u"people.CSV"_s
            << QByteArray("No.,Department,NAME\n1,\"R&D, \"\"Lab\"\"\",\"Smith, "
                          "John\"\n2,Sales,\n3,,Li Lei\n")
            << QStringList{u"Smith, John|R&D, \"Lab\""_s, u"Li Lei"_s} << 1 << 0;
        QTest::newRow("csv, a line break inside a quoted name")
            << u"a.csv"_s << QByteArray("name\n\"Ann\nMarie\"\nBob\n")
            << QStringList{u"Ann\nMarie"_s, u"Bob"_s} << 0 << 0;
        QTest::newRow("txt, UTF-16 tab-separated (a spreadsheet's Unicode text)")
            << u"名单.txt"_s << utf16le(u"姓名\t部门\r\n张三\t销售部\r\n李四\t\r\n"_s)
            << QStringList{u"张三|销售部"_s, u"李四"_s} << 0 << 0;
        QTest::newRow("txt, one name a line, GB18030 without header")
            << u"names.txt"_s << toLocal8(u"欧阳娜娜\n司马光\n"_s)
            << QStringList{u"欧阳娜娜"_s, u"司马光"_s} << 0 << 0;
        QTest::newRow("xlsx written by a library: shared strings, namesakes")
            << u"名单.xlsx"_s << QByteArray("workbook:library")
            << QStringList{u"张三|销售部"_s, u"张三|研发部"_s, u"张三"_s, u"李四"_s} << 1 << 0;
        QTest::newRow("xlsx by hand: first sheet elsewhere, inline and rich strings, gaps")
            << u"hand.xlsx"_s << QByteArray("workbook:handmade")
            << QStringList{u"欧阳娜娜|研发部"_s, u"张三"_s, u"10086"_s} << 1 << 0;
        QTest::newRow("a workbook with another extension is still read")
            << u"saved-as.txt"_s << QByteArray("workbook:handmade")
            << QStringList{u"欧阳娜娜|研发部"_s, u"张三"_s, u"10086"_s} << 1 << 0;
        // A Chinese Windows saves GBK; 某某 (C4 B3 C4 B3) happens to be valid UTF-8 as well.
        QTest::newRow("txt, GBK whose bytes are also valid UTF-8")
            << u"gbk.txt"_s << toLocal8(u"某某\r\n欧阳娜娜\r\n"_s)
            << QStringList{u"某某"_s, u"欧阳娜娜"_s} << 0 << 0;
        QTest::newRow("csv, an HR export: a title, a blank line, then the header in row 3")
            << u"hr.csv"_s
            << toLocal8(u"2026年度年会参会人员名单\r\n\r\n序号,工号,姓名,部门\r\n"
                        u"1,A0203,张三,销售部\r\n2,A0417,李四,研发部\r\n3,A0999,,后勤部\r\n"_s)
            << QStringList{u"张三|销售部#A0203"_s, u"李四|研发部#A0417"_s} << 1 << 0;
        QTest::newRow("csv, header labels with blanks and capitals")
            << u"labels.csv"_s << u"No,姓 名,DEPARTMENT,Employee ID\n1,王五,后勤部,007\n"_s.toUtf8()
            << QStringList{u"王五|后勤部#007"_s} << 0 << 0;
        // A label in the eleventh non-blank row is a cell like any other.
        QStringList tenNames;
        for (int i = 1; i <= 10; ++i)
            tenNames << u"P%1"_s.arg(i);
        QTest::newRow("csv, no header in the first ten rows: the first column")
            << u"plain.csv"_s << (tenNames.join(u",x\n\n"_s) + u",x\n王五,姓名\n"_s).toUtf8()
            << tenNames + QStringList{u"王五"_s} << 0 << 0;
        QTest::newRow("xlsx, a title row above the header, staff numbers left of the names")
            << u"title.xlsx"_s << QByteArray("workbook:title")
            << QStringList{u"张三|销售部#203"_s, u"李四|研发部#204"_s} << 0 << 0;
        QTest::newRow("xlsx, Excel's escapes in shared, inline and formula strings")
            << u"escapes.xlsx"_s << QByteArray("workbook:escapes")
            << QStringList{u"张三"_s, u"李_x0041_四"_s, u"王\u00A0五"_s, u"赵六"_s} << 0 << 0;
        QTest::newRow("xlsx, formulas without a stored result and errors are skipped rows")
            << u"formulas.xlsx"_s << QByteArray("workbook:formulas")
            << QStringList{u"张三|销售部"_s, u"钱七"_s} << 3 << 2;
    }
    void readsRosters()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, people);
        QFETCH(int, skipped);
        QFETCH(int, formulas);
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
        } else if (bytes == "workbook:title") {
            QVERIFY(!libraryWorkbook(path, {{u"2026年度年会参会人员名单"_s},
                                            {},
                                            {u"序号"_s, u"工号"_s, u"姓名"_s, u"部门"_s},
                                            {u"1"_s, u"203"_s, u"张三"_s, u"销售部"_s},
                                            {u"2"_s, u"204"_s, u"李四"_s, u"研发部"_s}})
                         .isEmpty());
        } else if (bytes == "workbook:escapes") {
            QVERIFY(
                !sheetWorkbook(
                     path,
                     R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
                     R"(<row r="2"><c r="A2" t="inlineStr"><is><t>李_x005F_x0041_四</t></is></c></row>)"
                     R"(<row r="3"><c r="A3" t="s"><v>1</v></c></row>)"
                     R"(<row r="4"><c r="A4" t="str"><f>A9</f><v>赵六_x000A_</v></c></row>)",
                     R"(<si><t>张三_x000D_</t></si><si><t>王_x00a0_五</t></si>)")
                     .isEmpty());
        } else if (bytes == "workbook:formulas") {
            QVERIFY(
                !sheetWorkbook(
                     path,
                     R"(<row r="1"><c r="A1" t="inlineStr"><is><t>姓名</t></is></c><c r="B1" t="inlineStr"><is><t>部门</t></is></c></row>)"
                     R"(<row r="2"><c r="A2" t="inlineStr"><is><t>张三</t></is></c><c r="B2" t="inlineStr"><is><t>销售部</t></is></c></row>)"
                     R"(<row r="3"><c r="A3" t="str"><f>VLOOKUP(C3,名单!A:B,2,0)</f></c><c r="B3" t="inlineStr"><is><t>研发部</t></is></c></row>)"
                     R"(<row r="4"><c r="A4"><f>CONCAT("王","五")</f></c></row>)"
                     R"(<row r="5"><c r="A5" t="e"><v>#N/A</v></c></row>)"
                     R"(<row r="6"><c r="A6" t="inlineStr"><is><t>钱七</t></is></c></row>)")
                     .isEmpty());
        } else {
            path = writeFixture(dir, fileName, bytes);
        }
        const Roster roster = readRoster(path);
        QCOMPARE(roster.problem.code, Problem::Code::None);
        QCOMPARE(peopleOf(roster), people);
        QCOMPARE(roster.skippedRows, skipped);
        QCOMPARE(roster.formulaRows, formulas);
    }

    // Every labelled column is kept with its cells; a 参与 column's 否 says the person takes
    // no part.
    void keepsEveryColumnAndWhoSaysNo()
    {
        const Roster roster = rosterOfBytes(u"序号,工号,姓名,部门,职级,是否参与\r\n1,A1,张三,"
                                            u"销售部,P5,是\r\n2,A2,李四,研发部,,否\r\n"
                                            u"3,A3,王五,,P7,\r\n"_s.toUtf8(),
                                            RosterFormat::Text);
        QCOMPARE(roster.columns, (QStringList{u"序号"_s, u"工号"_s, u"姓名"_s, u"部门"_s, u"职级"_s,
                                              u"是否参与"_s}));
        QCOMPARE(roster.nameColumn, 2);
        QCOMPARE(roster.people.size(), 3);
        QCOMPARE(roster.people[1].cells,
                 (QStringList{u"2"_s, u"A2"_s, u"李四"_s, u"研发部"_s, QString(), u"否"_s}));
        QCOMPARE(roster.people[0].takesPart, true);
        QCOMPARE(roster.people[1].takesPart, false);
        QCOMPARE(roster.people[2].takesPart, true);
    }

    // Files that are no roster: a clear reason, no people.
    void refusesWhatIsNoRoster_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Problem::Code>("reason");
        using Code = Problem::Code;

        QTest::newRow("empty file") << u"a.csv"_s << QByteArray() << Code::FileEmpty;
        QTest::newRow("only blanks") << u"a.txt"_s << QByteArray(" \r\n\t\r\n") << Code::FileEmpty;
        QTest::newRow("a picture named .csv")
            << u"photo.csv"_s << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20)
            << Code::NotText;
        QTest::newRow("an old binary workbook")
            << u"old.xls"_s << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12)
            << Code::OldWorkbook;
        QTest::newRow("text named .xlsx")
            << u"a.xlsx"_s << QByteArray("张三\n李四\n") << Code::NotAWorkbook;
        QTest::newRow("a zip that is no workbook")
            << u"b.xlsx"_s << QByteArray("zip:other") << Code::DamagedWorkbook;
        QTest::newRow("a damaged zip")
            << u"c.xlsx"_s << QByteArray("PK\x03\x04garbage", 11) << Code::DamagedWorkbook;
        QTest::newRow("a header and no names")
            << u"h.csv"_s << u"姓名,部门\r\n,销售部\r\n"_s.toUtf8() << Code::NoNames;
        QTest::newRow("a sheet without names")
            << u"e.xlsx"_s << QByteArray("zip:header-only") << Code::NoNames;
        QTest::newRow("no such file")
            << u"missing.csv"_s << QByteArray("missing") << Code::FileMissing;
    }
    void refusesWhatIsNoRoster()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(Problem::Code, reason);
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
        QCOMPARE(roster.problem.code, reason);
        // The sentence names the file wherever the file is the trouble.
        if (reason == Problem::Code::FileEmpty || reason == Problem::Code::FileMissing ||
            reason == Problem::Code::NotAWorkbook)
            QCOMPARE(roster.problem.path, path);
        QVERIFY(roster.people.isEmpty());
    }

    // Small files whose rows would be huge if every cell up to the last were held, or that
    // unpack to far more than any roster: read or refused without taking the memory.
    void smallFilesDoNotTakeTheMemory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Problem::Code>("problem");
        QTest::addColumn<int>("people");
        QTest::newRow("200,000 rows whose one cell sits in column AMJ")
            << u"amj"_s << Problem::Code::NoNames << 0;
        QTest::newRow("a sheet of 100 MB of blanks")
            << u"blanks"_s << Problem::Code::DamagedWorkbook << 0;
        QTest::newRow("a line of a million commas between two names")
            << u"commas"_s << Problem::Code::None << 2;
    }
    void smallFilesDoNotTakeTheMemory()
    {
        QFETCH(QString, kind);
        QFETCH(Problem::Code, problem);
        QFETCH(int, people);
        QTemporaryDir dir;
        const QString path = dir.filePath(kind + (kind == u"commas" ? u".csv"_s : u".xlsx"_s));
        if (kind == u"amj") {
            QByteArray rows;
            for (int r = 1; r <= 200'000; ++r)
                rows += R"(<row><c r="AMJ1"><v>1</v></c></row>)";
            QVERIFY(sheetWorkbook(path, rows).size() < 64 * 1024);
        } else if (kind == u"blanks") {
            QVERIFY(
                !zipOf(path, {{"xl/worksheets/sheet1.xml", QByteArray(100 << 20, ' ')}}).isEmpty());
            QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
        } else {
            writeFixture(dir, kind + u".csv"_s, "张三" + QByteArray(1'000'000, ',') + "\n李四\n");
        }
        const qint64 before = peakMemoryMiB();
        const Roster roster = readRoster(path);
        QCOMPARE(roster.problem.code, problem);
        QCOMPARE(roster.people.size(), people);
        // Every cell held would be hundreds of megabytes (gigabytes for the 200,000 rows); the
        // sheet is never held whole. AddressSanitizer keeps up to 256 MB of freed memory in
        // quarantine on top, and its shadow memory.
        QVERIFY2(peakMemoryMiB() - before < 150 + kSanitizerQuarantineMiB + kHeapMovesMiB,
                 qPrintable(QString::number(peakMemoryMiB() - before)));
    }

    // Rows and cells past the bound stop the reading with a reason, in a workbook and in text;
    // empty cells are not counted, so a wide but sparse roster is read.
    void stopsAtTheBoundOfCells_data()
    {
        QTest::addColumn<RosterFormat>("format");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("read");
        QTest::newRow("text within the bound") << RosterFormat::Text << 240 << true;
        QTest::newRow("text past the bound") << RosterFormat::Text << 400 << false;
        QTest::newRow("workbook within the bound") << RosterFormat::Workbook << 240 << true;
        QTest::newRow("workbook past the bound") << RosterFormat::Workbook << 400 << false;
    }
    void stopsAtTheBoundOfCells()
    {
        QFETCH(RosterFormat, format);
        QFETCH(int, rows);
        QFETCH(bool, read);
        QTemporaryDir dir;
        // Rows of two cells far apart: three to the bound a row (the row and its two cells;
        // the blanks between them are no cells).
        QByteArray bytes;
        if (format == RosterFormat::Text) {
            for (int r = 0; r < rows; ++r)
                bytes += "P" + QByteArray::number(r) + QByteArray(50, ',') + "x\n";
        } else {
            QByteArray xml;
            for (int r = 1; r <= rows; ++r)
                xml += "<row><c t=\"inlineStr\"><is><t>P" + QByteArray::number(r) +
                       "</t></is></c><c r=\"Z" + QByteArray::number(r) + "\"><v>1</v></c></row>";
            bytes = sheetWorkbook(dir.filePath(u"a.xlsx"_s), xml);
        }
        RosterReading reading;
        reading.mostCells = 1000;
        const Roster roster = rosterOfBytes(bytes, format, reading);
        QCOMPARE(roster.people.size(), read ? rows : 0);
        QCOMPARE(roster.problem.code, read ? Problem::Code::None : Problem::Code::TooManyCells);
        // Three to the bound a row: the thousand is passed at row 334, which the operator reads.
        QCOMPARE(roster.problem.at, read ? 0 : 334);
    }

    // The reader tells its progress through the file and stops when told to, in a workbook
    // already while it reads the shared strings.
    void tellsProgressAndStopsWhenCancelled_data()
    {
        QTest::addColumn<RosterFormat>("format");
        QTest::newRow("text") << RosterFormat::Text;
        QTest::newRow("workbook") << RosterFormat::Workbook;
    }
    void tellsProgressAndStopsWhenCancelled()
    {
        QFETCH(RosterFormat, format);
        QTemporaryDir dir;
        QList<QStringList> rows = {{u"name"_s}};
        QByteArray bytes = "name\n";
        for (int r = 0; r < 20'000; ++r) {
            rows.append({u"P%1"_s.arg(r)});
            bytes += "P" + QByteArray::number(r) + "\n";
        }
        if (format == RosterFormat::Workbook)
            bytes = libraryWorkbook(dir.filePath(u"a.xlsx"_s), rows);
        QList<qint64> seen;
        RosterReading reading;
        reading.progress = [&seen](qint64 done, qint64 total) {
            seen << done;
            return done <= total && seen.size() < 3;
        };
        const Roster roster = rosterOfBytes(bytes, format, reading);
        QVERIFY(roster.cancelled);
        QVERIFY(roster.people.isEmpty());
        QCOMPARE(seen.size(), 3);
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        if (format == RosterFormat::Text)
            QVERIFY(seen[0] > 0 && seen[2] > seen[0]);
    }
};

QTEST_GUILESS_MAIN(TestRoster)
#include "test_roster.moc"
