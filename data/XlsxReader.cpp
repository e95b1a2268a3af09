#include "data/XlsxReader.h"

#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <new>
#include <utility>

namespace pd {

bool hasText(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

const TableCell* cellAt(const TableRow& row, int column)
{
    for (const TableCell& cell : row) {
        if (cell.column == column)
            return &cell;
    }
    return nullptr;
}

namespace {

// A sheet or the shared strings of a workbook that unpack to more than this are refused: a
// small file that unpacks to gigabytes must not keep the event computer busy. The parts are
// read as they unpack, never held whole.
constexpr qint64 kLargestWorkbookPart = 256LL * 1024 * 1024;
// The workbook's small parts (the list of sheets, the relationships) are read whole.
constexpr qint64 kLargestSmallPart = 16LL * 1024 * 1024;
// Excel's last column is XFD.
constexpr int kWidestRow = 16384;
// A cancel is heard every so many shared strings.
constexpr int kRowsBetweenChecks = 4096;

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

const Problem kDamagedWorkbook = problemOf(Problem::Code::DamagedWorkbook);

// The problem of a part that could not be read to its end; empty when it was.
Problem partProblem(const QXmlStreamReader& xml, const ZipPartDevice& part)
{
    if (part.tooLarge())
        return problemOf(Problem::Code::WorkbookUnpacksTooLarge);
    if (part.damaged() || xml.hasError())
        return kDamagedWorkbook;
    return {};
}

// The shared strings; nothing, with cancelled set, when the reading is stopped meanwhile.
QStringList sharedStringsOf(ZipPartDevice& part, const WorkbookReading& reading, Problem* problem,
                            bool* cancelled)
{
    const qint64 mostStrings = reading.mostStrings;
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
            *problem = problemOf(Problem::Code::TooManyStrings, QString(), mostStrings);
            return {};
        }
        strings.append(runText(xml));
    }
    *problem = partProblem(xml, part);
    return strings;
}

// Reads the rows of a sheet into add; the problem when the sheet cannot be read.
Problem readSheetRows(ZipPartDevice& part, const QStringList& shared,
                      const std::function<bool(TableRow&& row, qint64 unpacked)>& add)
{
    QXmlStreamReader xml(&part);
    TableRow row;
    bool inRow = false;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"row") {
            inRow = false;
            if (!add(std::exchange(row, {}), part.unpacked()))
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
std::optional<OpenSheet> openFirstSheet(const ZipArchive& zip, const WorkbookReading& reading,
                                        Problem* problem, bool* cancelled)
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

} // namespace

SheetReadOutcome readFirstSheet(QByteArrayView bytes, const WorkbookReading& reading,
                                const std::function<void(qint64 sheetSize)>& opened,
                                const std::function<bool(TableRow&& row, qint64 unpacked)>& addRow)
{
    SheetReadOutcome outcome;
    const ZipArchive zip(bytes);
    std::optional<OpenSheet> open =
        openFirstSheet(zip, reading, &outcome.problem, &outcome.cancelled);
    if (!open)
        return outcome;
    opened(open->sheetSize);
    outcome.problem = readSheetRows(*open->sheet, open->shared, addRow);
    return outcome;
}

std::optional<QStringList> workbookColumn(QByteArrayView bytes, QStringView header)
{
    try {
        ColumnReader reader(header);
        bool opened = false;
        const SheetReadOutcome read = readFirstSheet(
            bytes, {}, [&opened](qint64) { opened = true; },
            [&reader](TableRow&& row, qint64 unpacked) {
                return reader.add(std::move(row), unpacked);
            });
        if (!opened || !read.problem.isEmpty())
            return std::nullopt;
        return reader.texts();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace pd
