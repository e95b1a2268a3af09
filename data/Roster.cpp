#include "data/Roster.h"

#include "data/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace pd {

namespace {

// A sheet's part of a workbook larger than this (unpacked) is refused: a small file that
// unpacks to gigabytes must not take the event computer's memory.
constexpr qint64 kLargestWorkbookPart = 64LL * 1024 * 1024;
// Cells further right than this are not part of a roster.
constexpr int kWidestRow = 1024;

bool isBlank(const QStringList& row)
{
    for (const QString& cell : row) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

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
    if (starts("\xEF\xBB\xBF", 3))
        bytes = bytes.sliced(3);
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
    return fromUtf8OrLocal8(bytes);
}

QChar delimiterOf(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).sliced(start, end - start).trimmed();
        if (!line.isEmpty()) {
            for (const QChar d : {u'\t', u',', u';'}) {
                if (line.contains(d))
                    return d;
            }
            return {};
        }
        start = end + 1;
    }
    return {};
}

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

    // The unpacked bytes of a part; nothing (found false) when it is missing, damaged or
    // too large.
    QByteArray part(const QString& name, bool* found = nullptr) const
    {
        if (found)
            *found = false;
        if (!m_zip)
            return {};
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), 0);
        if (index < 0)
            return {};
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return {};
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, &zip_fclose);
        QByteArray bytes;
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0)
                return {};
            if (n == 0)
                break;
            if (bytes.size() + n > kLargestWorkbookPart)
                return {};
            bytes.append(buffer, qsizetype(n));
        }
        if (found)
            *found = true;
        return bytes;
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
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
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

QStringList sharedStringsOf(const QByteArray& sstXml)
{
    QStringList strings;
    QXmlStreamReader xml(sstXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings.append(runText(xml));
    }
    return strings;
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

QList<QStringList> sheetRows(const QByteArray& sheetXml, const QStringList& shared)
{
    QList<QStringList> rows;
    QXmlStreamReader xml(sheetXml);
    QStringList* row = nullptr;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            rows.append(QStringList());
            row = &rows.last();
            nextColumn = 0;
            continue;
        }
        if (xml.name() != u"c" || !row)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const int referenced = columnOf(a.value(QLatin1StringView("r")));
        const int column = referenced >= 0 ? referenced : nextColumn;
        nextColumn = column + 1;
        const QString type = a.value(QLatin1StringView("t")).toString();
        QString value;
        // Inside the cell: <v> holds the value (or the shared string's index), <is> the
        // inline string; formulas (<f>) are skipped.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    value = runText(xml);
                } else {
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
        }
        if (column >= kWidestRow)
            continue;
        while (row->size() <= column)
            row->append(QString());
        (*row)[column] = value;
    }
    return rows;
}

bool startsWith(QByteArrayView bytes, QByteArrayView mark)
{
    return bytes.size() >= mark.size() && bytes.first(mark.size()) == mark;
}

} // namespace

QList<QStringList> readTextTable(QByteArrayView bytes)
{
    bool binary = false;
    const QString text = decodeTable(bytes, &binary);
    QList<QStringList> rows;
    if (binary)
        return rows;
    const QChar delimiter = delimiterOf(text);
    QStringList row;
    QString cell;
    bool quoted = false;
    bool cellStarted = false;
    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
        cellStarted = false;
    };
    const auto endRow = [&] {
        endCell();
        rows.append(row);
        row.clear();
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
            endRow();
        } else {
            cell += c;
            if (!c.isSpace())
                cellStarted = true;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

QList<QStringList> readWorkbookTable(QByteArrayView bytes, bool* ok)
{
    if (ok)
        *ok = false;
    const ZipArchive zip(bytes);
    if (!zip.isOpen())
        return {};
    const Relationships rels =
        relationshipsOf(zip.part(QStringLiteral("xl/_rels/workbook.xml.rels")));
    const QString sheetId = firstSheetId(zip.part(QStringLiteral("xl/workbook.xml")));
    QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    if (const auto target = rels.targets.constFind(sheetId); target != rels.targets.cend())
        sheetPath = partPath(*target);
    bool found = false;
    const QByteArray sheet = zip.part(sheetPath, &found);
    if (!found)
        return {};
    const QString sstPath = rels.sharedStrings.isEmpty() ? QStringLiteral("xl/sharedStrings.xml")
                                                         : partPath(rels.sharedStrings);
    const QStringList shared = sharedStringsOf(zip.part(sstPath));
    if (ok)
        *ok = true;
    return sheetRows(sheet, shared);
}

Roster rosterOfTable(const QList<QStringList>& rows)
{
    Roster roster;
    qsizetype first = 0;
    while (first < rows.size() && isBlank(rows[first]))
        ++first;
    int nameColumn = -1;
    int departmentColumn = -1;
    if (first < rows.size()) {
        const QStringList& header = rows[first];
        for (int i = 0; i < header.size(); ++i) {
            const QString label = header[i].trimmed().toCaseFolded();
            if (nameColumn < 0 && (label == u"姓名" || label == u"名字" || label == u"name"))
                nameColumn = i;
            else if (departmentColumn < 0 && (label == u"部门" || label == u"department"))
                departmentColumn = i;
        }
    }
    qsizetype start = first;
    if (nameColumn >= 0) {
        start = first + 1;
    } else {
        nameColumn = 0;
        departmentColumn = -1;
    }
    for (qsizetype r = start; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        if (isBlank(row))
            continue;
        const QString name = row.value(nameColumn).trimmed();
        if (name.isEmpty()) {
            ++roster.skippedRows;
            continue;
        }
        roster.people.append(
            {name, departmentColumn >= 0 ? row.value(departmentColumn).trimmed() : QString()});
    }
    if (roster.people.isEmpty())
        roster.problem = QStringLiteral("名单中没有找到姓名。\r\n请把姓名写在第一列，或在第一行写上"
                                        "列名“姓名”（部门写在“部门”一列）。");
    return roster;
}

Roster readRoster(const QString& path)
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
    const QByteArray bytes = file.read(kLargestRosterBytes);
    if (bytes.trimmed().isEmpty()) {
        roster.problem = QStringLiteral("名单文件是空的：%1").arg(path);
        return roster;
    }
    QList<QStringList> rows;
    if (startsWith(bytes, "PK\x03\x04")) {
        bool ok = false;
        rows = readWorkbookTable(bytes, &ok);
        if (!ok) {
            roster.problem =
                QStringLiteral("无法读取这个 Excel 名单（文件可能已损坏）：%1").arg(path);
            return roster;
        }
    } else if (startsWith(bytes, "\xD0\xCF\x11\xE0")) {
        roster.problem = QStringLiteral(
            "这是旧版 Excel 文件（.xls）。\r\n请在 Excel 中另存为 .xlsx 或 .csv 后再导入。");
        return roster;
    } else if (info.suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0) {
        roster.problem = QStringLiteral("这不是有效的 Excel 名单（.xlsx）：%1").arg(path);
        return roster;
    } else {
        bool binary = false;
        decodeTable(bytes.first(qMin<qsizetype>(bytes.size(), 8192)), &binary);
        if (binary) {
            roster.problem =
                QStringLiteral(
                    "这不是文本名单，无法读取：%1\r\n请使用 .xlsx、.csv 或 .txt 格式的名单。")
                    .arg(path);
            return roster;
        }
        rows = readTextTable(bytes);
    }
    return rosterOfTable(rows);
}

} // namespace pd
