#include "data/NameCardPlan.h"

#include "data/Text.h"

#include <QHash>
#include <QTextBoundaryFinder>

namespace pd {

namespace {

const QString kJpg = QStringLiteral(".jpg");

qsizetype utf8Bytes(QStringView text)
{
    return text.toUtf8().size();
}

// A look-alike for each character that a file name cannot hold as it is.
QChar replacementOf(QChar c)
{
    switch (c.unicode()) {
    case u'/':
        return QChar(0xFF0F); // ／
    case u'\\':
        return QChar(0xFF3C); // ＼
    case u'.':
        return QChar(0x00B7); // · as in 阿卜杜拉·买买提
    case u':':
        return QChar(0xFF1A);
    case u'*':
        return QChar(0xFF0A);
    case u'?':
        return QChar(0xFF1F);
    case u'"':
        return QChar(0xFF02);
    case u'<':
        return QChar(0xFF1C);
    case u'>':
        return QChar(0xFF1E);
    case u'|':
        return QChar(0xFF5C);
    default:
        return c;
    }
}

// The text cut at a character boundary to at most room bytes of UTF-8: never inside a
// surrogate pair or between a letter and its accent.
QString cutToBytes(const QString& text, qsizetype room)
{
    if (utf8Bytes(text) <= room)
        return text;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next > 0;
         next = boundaries.toNextBoundary()) {
        bytes += utf8Bytes(QStringView(text).sliced(cut, next - cut));
        if (bytes > room)
            break;
        cut = next;
    }
    // A single character that does not fit (a letter under hundreds of accents) is cut
    // between its code points rather than lost.
    if (cut == 0) {
        bytes = 0;
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            bytes += utf8Bytes(QStringView(text).sliced(i, width));
            if (bytes > room)
                break;
            i += width;
            cut = i;
        }
    }
    return QStringView(text).first(cut).trimmed().toString();
}

// The department as a name's ending, short enough to leave most of the room to the name.
QString departmentEnding(const QString& department)
{
    return QStringLiteral("(") + cutToBytes(department, 90) + QStringLiteral(")");
}

} // namespace

QString cleanPhotoName(QStringView text)
{
    const QString line = singleLine(text);
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        if (c == u'\t') {
            out += u' ';
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F ||
                   c.category() == QChar::Other_Format || c.isNonCharacter()) {
            continue;
        } else {
            out += replacementOf(c);
        }
    }
    // A lone half of a surrogate pair (a damaged cell) cannot be written in a file name.
    QString whole;
    whole.reserve(out.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            whole += c;
            whole += out[++i];
        } else if (!c.isSurrogate()) {
            whole += c;
        }
    }
    return whole.trimmed();
}

QString fitPhotoName(const QString& name, const QString& ending)
{
    const qsizetype room = kLongestFileNameBytes - utf8Bytes(ending) - utf8Bytes(kJpg);
    return cutToBytes(name, qMax<qsizetype>(room, 0)) + ending;
}

NameCardPlan planNameCards(const Roster& roster, const QSet<QString>& namesWithPhoto)
{
    NameCardPlan plan;
    plan.skippedRows = roster.skippedRows;

    // People grouped by the name their photo would carry, in roster order; names cut to the
    // same length are one group, so that they are told apart like namesakes.
    struct Person
    {
        QString name;
        QString department;
    };
    QList<QString> order;
    QHash<QString, QList<Person>> groups;
    for (const RosterPerson& person : roster.people) {
        const QString name = cleanPhotoName(person.name);
        if (name.isEmpty()) {
            ++plan.skippedRows;
            continue;
        }
        const QString key = fitPhotoName(name);
        auto found = groups.find(key);
        if (found == groups.end()) {
            order.append(key);
            found = groups.insert(key, {});
        }
        found->append({name, cleanPhotoName(person.department)});
    }

    QSet<QString> planned;
    const auto place = [&](const QString& photoName, const QString& base, const Person& person) {
        QString target = photoName;
        // A name this import already gave to someone else (a person really called
        // "张三2", say) is not given twice.
        for (int n = 2; planned.contains(target); ++n)
            target = fitPhotoName(base, QString::number(n));
        if (namesWithPhoto.contains(target)) {
            ++plan.withPhoto;
            return;
        }
        planned.insert(target);
        plan.cards.append({target, person.name, person.department});
    };

    for (const QString& key : std::as_const(order)) {
        const QList<Person>& people = groups[key];
        if (people.size() == 1) {
            place(key, key, people.first());
            continue;
        }
        QHash<QString, int> departments;
        for (const Person& person : people)
            departments[person.department] += 1;
        bool plainTaken = false;
        int number = 1;
        for (const Person& person : people) {
            if (!person.department.isEmpty() && departments[person.department] == 1) {
                place(fitPhotoName(key, departmentEnding(person.department)), key, person);
                continue;
            }
            // The first namesake without a department of their own keeps the plain name; the
            // others are numbered, passing over numbers that are someone's own name.
            QString target = key;
            if (plainTaken) {
                do
                    target = fitPhotoName(key, QString::number(++number));
                while (groups.contains(target) || planned.contains(target));
            }
            plainTaken = true;
            place(target, key, person);
        }
    }
    return plan;
}

} // namespace pd
