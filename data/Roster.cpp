#include "data/Roster.h"

#include "data/Text.h"
#include "data/XlsxReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace pd {

namespace {

// Progress is told, and a cancel heard, every so many rows.
constexpr int kRowsBetweenChecks = 4096;

bool isBlank(const TableRow& row)
{
    for (const TableCell& cell : row) {
        if (cell.kind != TableCell::Kind::Text || hasText(cell.text))
            return false;
    }
    return true;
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

bool isTakesPartLabel(const QString& label)
{
    return label == u"参与" || label == u"是否参与" || label == u"参加" || label == u"是否参加";
}

// A 参与 cell that says no.
bool saysNo(QStringView text)
{
    const QString value = labelOf(text);
    return value == u"否" || value == u"不参与" || value == u"不参加" || value == u"no" ||
           value == u"n" || value == u"0" || value == u"false" || value == u"×";
}

bool isNumberLabel(const QString& label)
{
    return label == u"工号" || label == u"员工号" || label == u"员工编号" ||
           label == u"employeeid" || label == u"staffid";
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
                problemOf(Problem::Code::TooManyCells, QString(), m_reading.mostCells, m_rows);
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
            m_roster.problem = problemOf(Problem::Code::NoNames);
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
                else if (m_numberColumn < 0 && isNumberLabel(label))
                    m_numberColumn = cell.column;
                else if (m_takesPartColumn < 0 && isTakesPartLabel(label))
                    m_takesPartColumn = cell.column;
                if (hasText(cell.text)) {
                    if (cell.column == m_nameColumn)
                        m_roster.nameColumn = m_roster.columns.size();
                    m_roster.columns.append(cell.text.trimmed());
                    m_keptColumns.append(cell.column);
                }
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
        const TableCell* number = m_numberColumn >= 0 ? cellAt(row, m_numberColumn) : nullptr;
        QStringList cells;
        for (const int column : std::as_const(m_keptColumns)) {
            const TableCell* cell = cellAt(row, column);
            cells.append(cell ? cell->text.trimmed() : QString());
        }
        const TableCell* takesPart =
            m_takesPartColumn >= 0 ? cellAt(row, m_takesPartColumn) : nullptr;
        m_roster.people.append({name, department ? department->text.trimmed() : QString(),
                                number ? number->text.trimmed() : QString(), std::move(cells),
                                !(takesPart && saysNo(takesPart->text))});
    }

    const RosterReading& m_reading;
    qint64 m_total = 0;
    Roster m_roster;
    // The first non-blank rows, held until the header is found or known to be missing.
    QList<TableRow> m_top;
    bool m_decided = false;
    int m_nameColumn = -1;
    int m_departmentColumn = -1;
    int m_numberColumn = -1;
    int m_takesPartColumn = -1;
    // The header's labelled columns, in order.
    QList<int> m_keptColumns;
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

Roster readWorkbook(QByteArrayView bytes, const RosterReading& reading)
{
    std::optional<RosterBuilder> builder;
    const SheetReadOutcome read = readFirstSheet(
        bytes, {reading.progress, reading.mostCells},
        [&](qint64 sheetSize) { builder.emplace(reading, sheetSize); },
        [&](TableRow&& row, qint64 unpacked) { return builder->add(std::move(row), unpacked); });
    if (!builder) {
        Roster failed;
        failed.problem = read.problem;
        failed.cancelled = read.cancelled;
        return failed;
    }
    Roster roster = builder->finish();
    if (!read.problem.isEmpty()) {
        roster.people.clear();
        roster.problem = read.problem;
    }
    return roster;
}

Roster readText(QByteArrayView bytes, const RosterReading& reading)
{
    bool binary = false;
    const QString text = decodeTable(bytes, &binary);
    if (binary) {
        Roster failed;
        failed.problem = problemOf(Problem::Code::NotText);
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
    roster.problem = problemOf(Problem::Code::OutOfMemory);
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

Roster readRoster(const QString& path, const RosterReading& reading)
{
    Roster roster;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        roster.problem = problemOf(Problem::Code::FileMissing, path);
        return roster;
    }
    if (info.size() > kLargestRosterBytes) {
        roster.problem = problemOf(Problem::Code::FileTooLarge, path, kLargestRosterBytes);
        return roster;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        roster.problem = problemOf(Problem::Code::FileUnreadable, path);
        return roster;
    }
    QByteArray bytes;
    try {
        bytes = file.read(kLargestRosterBytes);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    if (bytes.trimmed().isEmpty()) {
        roster.problem = problemOf(Problem::Code::FileEmpty, path);
        return roster;
    }
    if (startsWith(bytes, "PK\x03\x04"))
        return rosterOfBytes(bytes, RosterFormat::Workbook, reading);
    if (startsWith(bytes, "\xD0\xCF\x11\xE0")) {
        roster.problem = problemOf(Problem::Code::OldWorkbook, path);
        return roster;
    }
    if (info.suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0) {
        roster.problem = problemOf(Problem::Code::NotAWorkbook, path);
        return roster;
    }
    return rosterOfBytes(bytes, RosterFormat::Text, reading);
}

} // namespace pd
