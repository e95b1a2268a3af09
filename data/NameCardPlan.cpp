#include "data/NameCardPlan.h"

#include "data/Text.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

namespace pd {

namespace {

const QString kJpg = QStringLiteral(".jpg");
constexpr qint64 kStepsBetweenReports = 4096;

// A name's key (nameKey) in the plan's tables, which hold everyone of a roster of up to a
// million people. It is hashed without the process's random seed, which guards servers
// against keys made to collide and here made every lookup four times as slow.
struct Key
{
    QString text;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t) noexcept
{
    return qHash(key.text, 0);
}

// The length of a text in UTF-8, counted without encoding it: a roster of a million people
// is cut and measured many times over.
qsizetype utf8Bytes(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3; // a lone surrogate is written as the replacement character
        }
    }
    return bytes;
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

// A name Windows keeps for a device, in any letter case: such a file cannot be made there.
bool isDeviceName(QStringView name)
{
    const auto startsAs = [name](const char* word) {
        return name.first(3).compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
    };
    if (name.size() == 3)
        return startsAs("CON") || startsAs("PRN") || startsAs("AUX") || startsAs("NUL");
    if (name.size() == 4 && name[3] >= u'1' && name[3] <= u'9')
        return startsAs("COM") || startsAs("LPT");
    return false;
}

// The name in full-width letters and digits when Windows keeps it for a device.
QString deviceSafe(QString name)
{
    if (!isDeviceName(name))
        return name;
    for (QChar& c : name) {
        if (c.unicode() > 0x20 && c.unicode() < 0x7F)
            c = QChar(char16_t(c.unicode() - 0x21 + 0xFF01));
    }
    return name;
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
    // Composed, as the draw holds names, and never the results' separator.
    return entryName(whole).trimmed();
}

QString fitPhotoName(const QString& name, const QString& ending)
{
    const qsizetype room = kLongestFileNameBytes - utf8Bytes(ending) - utf8Bytes(kJpg);
    return deviceSafe(cutToBytes(name, qMax<qsizetype>(room, 0)) + ending);
}

NameCardPlan planNameCards(const Roster& roster, const QStringList& photoNames,
                           const QHash<QString, QString>& unfinished,
                           const std::function<bool(qint64 done, qint64 total)>& progress)
{
    // A million people take seconds: the steps are each person grouped, then each placed.
    const qint64 steps = 2 * roster.people.size();
    qint64 step = 0;
    const auto goOn = [&](qint64 done) {
        const qint64 before = step;
        step += done;
        return !progress || before / kStepsBetweenReports == step / kStepsBetweenReports ||
               progress(step, steps);
    };
    NameCardPlan plan;
    plan.skippedRows = roster.skippedRows;
    QSet<Key> photoKeys;
    photoKeys.reserve(photoNames.size());
    for (const QString& name : photoNames)
        photoKeys.insert({nameKey(name)});

    // People grouped by the name their photo would carry, in roster order: names that are
    // one name to the draw (composed, blanks ignored) and names cut to the same length are
    // one group, so that they are told apart like namesakes.
    struct Person
    {
        QString name; // cleaned, not cut
        QString department;
        // As the roster has them, for the results workbook.
        QString rosterDepartment;
        QString number;
        // The roster's other columns, and whether the person takes part.
        QList<std::pair<QString, QString>> columns;
        bool takesPart = true;
    };
    struct Group
    {
        QString plain; // the photo's name without an ending
        QList<Person> people;
    };
    QList<Group> groups;
    QHash<Key, qsizetype> groupOf;
    groupOf.reserve(roster.people.size());
    for (const RosterPerson& person : roster.people) {
        if (!goOn(1))
            return {};
        QString name = cleanPhotoName(person.name);
        if (name.isEmpty()) {
            ++plan.skippedRows;
            continue;
        }
        QString plain = fitPhotoName(name);
        // The group's place in groups, plus one: 0 is a group not seen yet.
        qsizetype& place = groupOf[{nameKey(plain)}];
        if (place == 0) {
            groups.append({std::move(plain), {}});
            place = groups.size();
        }
        QList<std::pair<QString, QString>> columns;
        for (qsizetype c = 0; c < roster.columns.size() && c < person.cells.size(); ++c) {
            if (c != roster.nameColumn)
                columns.append({roster.columns.at(c), person.cells.at(c)});
        }
        groups[place - 1].people.append(
            {std::move(name),
             person.department.isEmpty() ? QString() : cleanPhotoName(person.department),
             person.department, person.number, std::move(columns), person.takesPart});
    }

    // The names given so far, to cards and to people found with a photo.
    QSet<Key> taken;
    taken.reserve(roster.people.size());
    const auto place = [&](QString target, const QString& base, const Person& person) {
        Key key{nameKey(target)};
        // A name this import already gave to someone else (a person really called
        // "张三2", say) is not given twice.
        for (int n = 2;; ++n) {
            const qsizetype before = taken.size();
            taken.insert(key);
            if (taken.size() > before)
                break;
            target = fitPhotoName(base, QString::number(n));
            key = {nameKey(target)};
        }
        if (photoKeys.contains(key))
            ++plan.withPhoto;
        else
            plan.cards.append({target, person.name, person.department, unfinished.value(key.text)});
        if (!person.number.isEmpty() || !person.rosterDepartment.isEmpty() ||
            !person.columns.isEmpty() || !person.takesPart)
            plan.details.append(
                {target,
                 {person.number, person.rosterDepartment, person.columns, person.takesPart}});
    };

    for (const Group& group : std::as_const(groups)) {
        const QList<Person>& people = group.people;
        if (!goOn(people.size()))
            return {};
        const QString& base = people.first().name;
        if (people.size() == 1) {
            place(group.plain, base, people.first());
            continue;
        }
        QHash<QString, int> departments;
        for (const Person& person : people)
            departments[person.department] += 1;
        // A photo of the plain name beside namesakes told apart by department is one of
        // them, or someone else: a card for each would give one person two chances.
        const bool plainHasPhoto = photoKeys.contains({nameKey(group.plain)});
        HeldNamesakes held{group.plain, 0, {}};
        bool plainTaken = false;
        int number = 1;
        for (const Person& person : people) {
            if (!person.department.isEmpty() && departments[person.department] == 1) {
                const QString target = fitPhotoName(base, departmentEnding(person.department));
                if (plainHasPhoto && !photoKeys.contains({nameKey(target)})) {
                    if (held.people++ == 0)
                        held.example = target + kJpg;
                    continue;
                }
                place(target, base, person);
                continue;
            }
            // The first namesake without a department of their own keeps the plain name; the
            // others are numbered, passing over numbers that are someone's own name.
            QString target = group.plain;
            if (plainTaken) {
                do
                    target = fitPhotoName(base, QString::number(++number));
                while (groupOf.contains({nameKey(target)}) || taken.contains({nameKey(target)}));
            }
            plainTaken = true;
            place(target, base, person);
        }
        if (held.people > 0)
            plan.heldNamesakes.append(held);
    }
    return plan;
}

} // namespace pd
