#include "data/Roster.h"

#include "data/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace pd {

namespace {

// A sheet or the shared strings of a workbook that unpack to more than this are refused: a
// small file that unpacks to gigabytes must not keep the event computer busy. The parts are
// read as they unpack, never held whole.
constexpr qint64 kLargestWorkbookPart = 256LL * 1024 * 1024;
// The workbook's small parts (the list of sheets, the relationships) are read whole.
constexpr qint64 kLargestSmallPart = 16LL * 1024 * 1024;
// Excel's last column is XFD.
constexpr int kWidestRow = 16384;
// Progress is told, and a cancel heard, every so many rows.
constexpr int kRowsBetweenChecks = 4096;

// A cell of a table; a row holds only the cells that hold something, so a row whose one
// cell sits far to the right costs one cell, not a thousand.
struct TableCell
{
    // What a cell holds: text, or something with nothing to read in it.
    enum class Kind : char { Text, FormulaWithoutResult, Error };
    int column = 0;
    QString text;
    Kind kind = Kind::Text;
};
using TableRow = QList<TableCell>;

bool hasText(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

bool isBlank(const TableRow& row)
{
    for (const TableCell& cell : row) {
        if (cell.kind != TableCell::Kind::Text || hasText(cell.text))
            return false;
    }
    return true;
}

const TableCell* cellAt(const TableRow& row, int column)
{
    for (const TableCell& cell : row) {
        if (cell.column == column)
            return &cell;
    }
    return nullptr;
}

// A header's label as compared: blanks dropped ("姓 名"), letter case folded ("NAME").
QString labelOf(QStringView text)
{
    return nameKey(text).toCaseFolded();
}

bool isNameLabel(const QString& label)
{
    return label == u"姓名" || label == u"名字" || label == u"name";
}

bool isDepartmentLabel(const QString& label)
{
    return label == u"部门" || label == u"department";
}

// The people of a table's rows as they are read, one row at a time: only the people are
// kept. The header row is looked for among the first non-blank rows; the rows above it are
// a title and not counted.
class RosterBuilder final
{
public:
    RosterBuilder(const RosterReading& reading, qint64 total) : m_reading(reading), m_total(total)
    {
    }

    // Takes the next row, read up to position of total; false when the reading is to stop
    // (the caller cancelled, or the table is too large).
    bool add(TableRow&& row, qint64 position)
    {
        ++m_rows;
        m_cells += row.size();
        if (m_rows + m_cells > m_reading.mostCells) {
            m_roster.problem =
                QStringLiteral("名单太大，没有导入：读到第 %1 行时已超过 %2 个单元格。\r\n"
                               "请只保留姓名和部门两列，删去多余的行，再导入。")
                    .arg(m_rows)
                    .arg(m_reading.mostCells);
            return false;
        }
        if (m_rows % kRowsBetweenChecks == 0 && m_reading.progress &&
            !m_reading.progress(position, m_total)) {
            m_roster.cancelled = true;
            return false;
        }
        if (isBlank(row))
            return true;
        if (m_decided) {
            take(row);
            return true;
        }
        m_top.append(std::move(row));
        if (isHeader(m_top.last()) || m_top.size() == kHeaderSearchRows)
            decide();
        return true;
    }

    Roster finish()
    {
        if (!m_roster.problem.isEmpty() || m_roster.cancelled) {
            m_roster.people.clear();
            return std::move(m_roster);
        }
        if (!m_decided)
            decide();
        if (m_roster.people.isEmpty())
            m_roster.problem = QStringLiteral(
                "名单中没有找到姓名。\r\n请把姓名写在第一列，或在表头（前 10 行内）写上列名"
                "“姓名”（部门写在“部门”一列）。");
        return std::move(m_roster);
    }

private:
    static bool isHeader(const TableRow& row)
    {
        for (const TableCell& cell : row) {
            if (isNameLabel(labelOf(cell.text)))
                return true;
        }
        return false;
    }

    // Chooses the columns from the rows held so far and takes the people among them.
    void decide()
    {
        m_decided = true;
        qsizetype first = 0;
        if (!m_top.isEmpty() && isHeader(m_top.last())) {
            first = m_top.size();
            for (const TableCell& cell : m_top.last()) {
                const QString label = labelOf(cell.text);
                if (m_nameColumn < 0 && isNameLabel(label))
                    m_nameColumn = cell.column;
                else if (m_departmentColumn < 0 && isDepartmentLabel(label))
                    m_departmentColumn = cell.column;
            }
        } else {
            // No header: every row's first cell is a name.
            m_nameColumn = 0;
        }
        for (qsizetype r = first; r < m_top.size(); ++r)
            take(m_top[r]);
        m_top.clear();
    }

    void take(const TableRow& row)
    {
        const TableCell* nameCell = cellAt(row, m_nameColumn);
        const QString name = nameCell ? nameCell->text.trimmed() : QString();
        if (name.isEmpty()) {
            ++m_roster.skippedRows;
            if (nameCell && nameCell->kind == TableCell::Kind::FormulaWithoutResult)
                ++m_roster.formulaRows;
            return;
        }
        const TableCell* department =
            m_departmentColumn >= 0 ? cellAt(row, m_departmentColumn) : nullptr;
        m_roster.people.append({name, department ? department->text.trimmed() : QString()});
    }

    const RosterReading& m_reading;
    qint64 m_total = 0;
    Roster m_roster;
    // The first non-blank rows, held until the header is found or known to be missing.
    QList<TableRow> m_top;
    bool m_decided = false;
    int m_nameColumn = -1;
    int m_departmentColumn = -1;
    qint64 m_rows = 0;
    qint64 m_cells = 0;
};

// Text bytes as characters; nothing (binary true) for bytes that are not text at all.
QString decodeTable(QByteArrayView bytes, bool* binary)
{
    *binary = false;
    const auto starts = [bytes](const char* mark, qsizetype n) {
        return bytes.size() >= n && bytes.first(n) == QByteArrayView(mark, n);
    };
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
        QStringDecoder utf16(starts("\xFF\xFE", 2) ? QStringDecoder::Utf16LE
                                                   : QStringDecoder::Utf16BE);
        QString text = utf16.decode(bytes.sliced(2));
        // A workbook's "Unicode text" never holds NUL characters.
        *binary = utf16.hasError() || text.contains(QChar(0));
        return text;
    }
    // Text files hold no NUL bytes and few control characters; pictures, programs and
    // compressed files hold many.
    int controls = 0;
    for (const char c : bytes.first(qMin<qsizetype>(bytes.size(), 8192))) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0) {
            *binary = true;
            return {};
        }
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n' && b != '\f')
            ++controls;
    }
    if (controls * 20 > qMin<qsizetype>(bytes.size(), 8192)) {
        *binary = true;
        return {};
    }
    // GBK bytes such as those of 某某 are valid UTF-8 too, of Latin letters only: a roster
    // saved by a Chinese Windows is read as GBK unless only UTF-8 explains it.
    return fromTextFileBytes(bytes);
}

// The delimiter most of the first non-blank lines hold (tab, comma or semicolon); none gives
// one column. A title line above the header holds none.
QChar delimiterOf(QStringView text)
{
    const QChar candidates[] = {u'\t', u',', u';'};
    int lines[std::size(candidates)] = {};
    int seen = 0;
    qsizetype start = 0;
    while (start < text.size() && seen < kHeaderSearchRows) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start).trimmed();
        if (!line.isEmpty()) {
            ++seen;
            for (size_t d = 0; d < std::size(candidates); ++d)
                lines[d] += line.contains(candidates[d]) ? 1 : 0;
        }
        start = end + 1;
    }
    QChar delimiter;
    int most = 0;
    for (size_t d = 0; d < std::size(candidates); ++d) {
        if (lines[d] > most) {
            most = lines[d];
            delimiter = candidates[d];
        }
    }
    return delimiter;
}

void readTextRows(const QString& text, RosterBuilder& builder)
{
    const QChar delimiter = delimiterOf(text);
    TableRow row;
    QString cell;
    int column = 0;
    bool quoted = false;
    bool cellStarted = false;
    const auto endCell = [&] {
        if (hasText(cell))
            row.append({column, cell, TableCell::Kind::Text});
        cell.clear();
        cellStarted = false;
        ++column;
    };
    // False when the builder stops the reading.
    const auto endRow = [&](qsizetype position) {
        endCell();
        column = 0;
        return builder.add(std::exchange(row, {}), position);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (!delimiter.isNull() && c == delimiter) {
            endCell();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (!endRow(i))
                return;
        } else {
            cell += c;
            if (!c.isSpace())
                cellStarted = true;
        }
    }
    if (!cell.isEmpty() || column > 0 || !row.isEmpty())
        endRow(text.size());
}

// One part of a workbook as it unpacks, for a reader that takes a device.
class ZipPartDevice final : public QIODevice
{
public:
    explicit ZipPartDevice(zip_file_t* file) : m_file(file) { open(QIODevice::ReadOnly); }
    ~ZipPartDevice() override
    {
        close();
        zip_fclose(m_file);
    }
    ZipPartDevice(const ZipPartDevice&) = delete;
    ZipPartDevice& operator=(const ZipPartDevice&) = delete;

    bool isSequential() const override { return true; }
    qint64 unpacked() const { return m_unpacked; }
    // The part unpacked to more than kLargestWorkbookPart and was cut off there.
    bool tooLarge() const { return m_tooLarge; }
    // The part's bytes could not be unpacked (a damaged file).
    bool damaged() const { return m_damaged; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_unpacked + maxSize > kLargestWorkbookPart) {
            maxSize = kLargestWorkbookPart - m_unpacked;
            if (maxSize <= 0) {
                m_tooLarge = true;
                return -1;
            }
        }
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            m_damaged = true;
            return -1;
        }
        m_unpacked += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file = nullptr;
    qint64 m_unpacked = 0;
    bool m_tooLarge = false;
    bool m_damaged = false;
};

// Unpacks parts of a workbook held in memory.
class ZipArchive final
{
public:
    explicit ZipArchive(QByteArrayView bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!m_zip)
                zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    ~ZipArchive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    // A part as it unpacks, with its unpacked size as the archive declares it; nothing when
    // it is missing.
    std::unique_ptr<ZipPartDevice> open(const QString& name, qint64* size = nullptr) const
    {
        if (!m_zip)
            return {};
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), 0);
        if (index < 0)
            return {};
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (size)
            *size = zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) == 0 &&
                            (stat.valid & ZIP_STAT_SIZE)
                        ? qint64(qMin<zip_uint64_t>(stat.size, kLargestWorkbookPart))
                        : 0;
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        return file ? std::make_unique<ZipPartDevice>(file) : nullptr;
    }

    // The unpacked bytes of a small part; nothing when it is missing, damaged or too large.
    QByteArray smallPart(const QString& name) const
    {
        const std::unique_ptr<ZipPartDevice> part = open(name);
        if (!part)
            return {};
        QByteArray bytes = part->read(kLargestSmallPart + 1);
        return part->damaged() || bytes.size() > kLargestSmallPart ? QByteArray() : bytes;
    }

private:
    zip_t* m_zip = nullptr;
};

// Where a relationship's target lies in the archive: relative to xl/ unless absolute.
QString partPath(const QString& target)
{
    if (target.startsWith(u'/'))
        return target.sliced(1);
    QString path = QStringLiteral("xl/") + target;
    while (path.contains(QStringLiteral("/../"))) {
        const qsizetype up = path.indexOf(QStringLiteral("/../"));
        const qsizetype parent = path.lastIndexOf(u'/', up - 1);
        path.remove(parent + 1, up + 4 - parent - 1);
    }
    return path;
}

QString firstSheetId(const QByteArray& workbookXml)
{
    QXmlStreamReader xml(workbookXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"sheet")
            continue;
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            if (a.name() == u"id")
                return a.value().toString();
        }
        return {};
    }
    return {};
}

// Relationship targets by id, and the target of the shared strings.
struct Relationships
{
    QHash<QString, QString> targets;
    QString sharedStrings;
};

Relationships relationshipsOf(const QByteArray& relsXml)
{
    Relationships rels;
    QXmlStreamReader xml(relsXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QString target = a.value(QLatin1StringView("Target")).toString();
        rels.targets.insert(a.value(QLatin1StringView("Id")).toString(), target);
        if (a.value(QLatin1StringView("Type")).endsWith(u"/sharedStrings"))
            rels.sharedStrings = target;
    }
    return rels;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A workbook's string with its escapes read: "_xHHHH_" is the character of that code (Excel
// writes a line break in a cell as "_x000D_"), and "_x005F_" an underscore, which is how a
// text that really holds "_x000D_" is written.
QString withEscapesRead(QString text)
{
    qsizetype i = text.indexOf(QStringLiteral("_x"));
    if (i < 0)
        return text;
    QString out = text.first(i);
    while (i < text.size()) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int code = 0;
            int k = 2;
            for (; k < 6; ++k) {
                const int digit = hexDigit(text[i + k]);
                if (digit < 0)
                    break;
                code = code * 16 + digit;
            }
            if (k == 6) {
                out += QChar(char16_t(code));
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// The text of the element the reader stands on, up to its end: every <t> inside it except
// those of phonetic runs (<rPh>), which repeat the text's reading.
QString runText(QXmlStreamReader& xml)
{
    QString text;
    int phonetic = 0;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"t" && phonetic == 0) {
                text +=
                    withEscapesRead(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                continue; // read up to its end element
            }
            ++depth;
            if (xml.name() == u"rPh")
                ++phonetic;
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == u"rPh")
                --phonetic;
        }
    }
    return text;
}

// The column of a cell reference such as "AB12" (0 for A); -1 when it has none.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

const QString kDamagedWorkbook = QStringLiteral("无法读取这个 Excel 名单（文件可能已损坏）。");
const QString kHugeWorkbook =
    QStringLiteral("这个 Excel 名单解压后超过 256 "
                   "MB，不像是一份名单，没有导入。\r\n请只保留姓名和部门两列再导入。");

// The problem of a part that could not be read to its end; empty when it was.
QString partProblem(const QXmlStreamReader& xml, const ZipPartDevice& part)
{
    if (part.tooLarge())
        return kHugeWorkbook;
    if (part.damaged() || xml.hasError())
        return kDamagedWorkbook;
    return {};
}

// The shared strings; nothing, with cancelled set, when the reading is stopped meanwhile.
QStringList sharedStringsOf(ZipPartDevice& part, const RosterReading& reading, QString* problem,
                            bool* cancelled)
{
    const qint64 mostStrings = reading.mostCells;
    QStringList strings;
    QXmlStreamReader xml(&part);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"si")
            continue;
        // The sheet's rows are still to come: the bar stays at its start meanwhile.
        if (strings.size() % kRowsBetweenChecks == kRowsBetweenChecks - 1 && reading.progress &&
            !reading.progress(0, 1)) {
            *cancelled = true;
            return {};
        }
        if (strings.size() >= mostStrings) {
            *problem =
                QStringLiteral("名单太大，没有导入：表格里的文字超过 %1 段。").arg(mostStrings);
            return {};
        }
        strings.append(runText(xml));
    }
    *problem = partProblem(xml, part);
    return strings;
}

// Reads the rows of a sheet into the sink (a RosterBuilder, or anything with its add); the
// problem when the sheet cannot be read.
template <typename Sink>
QString readSheetRows(ZipPartDevice& part, const QStringList& shared, Sink& builder)
{
    QXmlStreamReader xml(&part);
    TableRow row;
    bool inRow = false;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"row") {
            inRow = false;
            if (!builder.add(std::exchange(row, {}), part.unpacked()))
                return {};
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            inRow = true;
            nextColumn = 0;
            continue;
        }
        if (xml.name() != u"c" || !inRow)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const int referenced = columnOf(a.value(QLatin1StringView("r")));
        const int column = referenced >= 0 ? referenced : nextColumn;
        nextColumn = column + 1;
        const QStringView type = a.value(QLatin1StringView("t"));
        QString value;
        bool hasValue = false;
        bool hasFormula = false;
        // Inside the cell: <v> holds the value (or the shared string's index), <is> the
        // inline string, <f> a formula whose result, when the file keeps one, is the <v>.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    value = runText(xml);
                    hasValue = true;
                } else {
                    if (xml.name() == u"f")
                        hasFormula = true;
                    ++depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            value = ok && index >= 0 && index < shared.size() ? shared[index] : QString();
        } else if (type == u"str") {
            value = withEscapesRead(value);
        }
        // An error (#N/A, #REF!) is no one's name.
        const TableCell::Kind kind = hasFormula && !hasValue ? TableCell::Kind::FormulaWithoutResult
                                     : type == u"e"          ? TableCell::Kind::Error
                                                             : TableCell::Kind::Text;
        if (kind != TableCell::Kind::Text)
            value.clear();
        if (column >= kWidestRow || (kind == TableCell::Kind::Text && !hasText(value)))
            continue;
        row.append({column, value, kind});
    }
    return partProblem(xml, part);
}

// The first sheet of a workbook and its shared strings, ready to be read.
struct OpenSheet
{
    std::unique_ptr<ZipPartDevice> sheet;
    qint64 sheetSize = 0;
    QStringList shared;
};

// Opens the first sheet of the workbook zip holds; nothing (with the problem, or cancelled)
// when it cannot be read.
std::optional<OpenSheet> openFirstSheet(const ZipArchive& zip, const RosterReading& reading,
                                        QString* problem, bool* cancelled)
{
    if (!zip.isOpen()) {
        *problem = kDamagedWorkbook;
        return std::nullopt;
    }
    const Relationships rels =
        relationshipsOf(zip.smallPart(QStringLiteral("xl/_rels/workbook.xml.rels")));
    const QString sheetId = firstSheetId(zip.smallPart(QStringLiteral("xl/workbook.xml")));
    QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    if (const auto target = rels.targets.constFind(sheetId); target != rels.targets.cend())
        sheetPath = partPath(*target);
    OpenSheet open;
    open.sheet = zip.open(sheetPath, &open.sheetSize);
    if (!open.sheet) {
        *problem = kDamagedWorkbook;
        return std::nullopt;
    }
    const QString sstPath = rels.sharedStrings.isEmpty() ? QStringLiteral("xl/sharedStrings.xml")
                                                         : partPath(rels.sharedStrings);
    if (const std::unique_ptr<ZipPartDevice> sst = zip.open(sstPath)) {
        open.shared = sharedStringsOf(*sst, reading, problem, cancelled);
        if (!problem->isEmpty() || *cancelled)
            return std::nullopt;
    }
    return open;
}

Roster readWorkbook(QByteArrayView bytes, const RosterReading& reading)
{
    Roster failed;
    const ZipArchive zip(bytes);
    std::optional<OpenSheet> open = openFirstSheet(zip, reading, &failed.problem, &failed.cancelled);
    if (!open)
        return failed;
    RosterBuilder builder(reading, open->sheetSize);
    const QString problem = readSheetRows(*open->sheet, open->shared, builder);
    Roster roster = builder.finish();
    if (!problem.isEmpty()) {
        roster.people.clear();
        roster.problem = problem;
    }
    return roster;
}

// The texts of the column whose first row reads header, row by row below it.
class ColumnReader final
{
public:
    explicit ColumnReader(QStringView header) : m_header(header.toString()) {}

    bool add(TableRow&& row, qint64)
    {
        if (m_column < 0 && !m_headerSeen) {
            m_headerSeen = true;
            for (const TableCell& cell : row) {
                if (cell.text == m_header)
                    m_column = cell.column;
            }
            return m_column >= 0;
        }
        const TableCell* cell = cellAt(row, m_column);
        m_texts.append(cell ? cell->text : QString());
        return true;
    }

    std::optional<QStringList> texts() const
    {
        return m_column >= 0 ? std::optional<QStringList>(m_texts) : std::nullopt;
    }

private:
    QString m_header;
    bool m_headerSeen = false;
    int m_column = -1;
    QStringList m_texts;
};

Roster readText(QByteArrayView bytes, const RosterReading& reading)
{
    bool binary = false;
    const QString text = decodeTable(bytes, &binary);
    if (binary) {
        Roster failed;
        failed.problem =
            QStringLiteral("这不是文本名单，无法读取。\r\n请使用 .xlsx、.csv 或 .txt 格式的名单。");
        return failed;
    }
    RosterBuilder builder(reading, text.size());
    readTextRows(text, builder);
    return builder.finish();
}

bool startsWith(QByteArrayView bytes, QByteArrayView mark)
{
    return bytes.size() >= mark.size() && bytes.first(mark.size()) == mark;
}

Roster outOfMemory()
{
    Roster roster;
    roster.problem = QStringLiteral("内存不足，无法读取这个名单。");
    return roster;
}

} // namespace

Roster rosterOfBytes(QByteArrayView bytes, RosterFormat format, const RosterReading& reading)
{
    try {
        return format == RosterFormat::Workbook ? readWorkbook(bytes, reading)
                                                : readText(bytes, reading);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

std::optional<QStringList> workbookColumn(QByteArrayView bytes, QStringView header)
{
    try {
        const ZipArchive zip(bytes);
        QString problem;
        bool cancelled = false;
        std::optional<OpenSheet> open = openFirstSheet(zip, {}, &problem, &cancelled);
        if (!open)
            return std::nullopt;
        ColumnReader reader(header);
        if (!readSheetRows(*open->sheet, open->shared, reader).isEmpty())
            return std::nullopt;
        return reader.texts();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

Roster readRoster(const QString& path, const RosterReading& reading)
{
    Roster roster;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        roster.problem = QStringLiteral("找不到名单文件：%1").arg(path);
        return roster;
    }
    if (info.size() > kLargestRosterBytes) {
        roster.problem = QStringLiteral("名单文件太大（超过 64 MB）：%1").arg(path);
        return roster;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        roster.problem = QStringLiteral("无法打开名单文件：%1").arg(path);
        return roster;
    }
    QByteArray bytes;
    try {
        bytes = file.read(kLargestRosterBytes);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    if (bytes.trimmed().isEmpty()) {
        roster.problem = QStringLiteral("名单文件是空的：%1").arg(path);
        return roster;
    }
    if (startsWith(bytes, "PK\x03\x04"))
        return rosterOfBytes(bytes, RosterFormat::Workbook, reading);
    if (startsWith(bytes, "\xD0\xCF\x11\xE0")) {
        roster.problem = QStringLiteral(
            "这是旧版 Excel 文件（.xls）。\r\n请在 Excel 中另存为 .xlsx 或 .csv 后再导入。");
        return roster;
    }
    if (info.suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0) {
        roster.problem = QStringLiteral("这不是有效的 Excel 名单（.xlsx）：%1").arg(path);
        return roster;
    }
    return rosterOfBytes(bytes, RosterFormat::Text, reading);
}

} // namespace pd
