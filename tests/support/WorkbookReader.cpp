/*
 * Unpacks single parts of an xlsx with libzip and walks the shared strings and the first sheet
 * with QXmlStreamReader into rows of cell texts, and turns Excel date serials into date-times.
 * workbookRows reads the shared strings first because a sheet cell of type "s" holds only an index
 * into that list.
 */
#include "tests/support/WorkbookReader.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

namespace pd::test {

QByteArray unzipPart(const QString& zipPath, const QString& part)
{
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // libzip does not free this buffer (freep is 0): the QByteArray owns it and outlives the
    // archive within this function.
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, nullptr);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, nullptr) : nullptr;
    // On a failed open the source is still this function's to free; once opened, zip_discard
    // releases both.
    if (!archive) {
        zip_source_free(source);
        return {};
    }
    QByteArray content;
    zip_stat_t stat;
    // Only entries whose size is known are read; a short read empties the result instead of giving
    // partial bytes.
    if (zip_stat(archive, part.toUtf8().constData(), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t* entry = zip_fopen_index(archive, stat.index, 0)) {
            content.resize(qsizetype(stat.size));
            if (zip_fread(entry, content.data(), stat.size) != zip_int64_t(stat.size))
                content.clear();
            zip_fclose(entry);
        }
    }
    zip_discard(archive);
    return content;
}

QList<QStringList> workbookRows(const QString& path)
{
    QStringList shared;
    QXmlStreamReader sst(unzipPart(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == u"si") {
            QString text;
            // Every <t> inside one <si> is joined, so rich-text runs become one string; an <si>
            // without any still adds "" so that indices stay aligned.
            while (!(sst.isEndElement() && sst.name() == u"si") && !sst.atEnd()) {
                sst.readNext();
                if (sst.isStartElement() && sst.name() == u"t")
                    text += sst.readElementText();
            }
            shared.append(text);
        }
    }
    QList<QStringList> rows;
    QXmlStreamReader xml(unzipPart(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row") {
            rows.append(QStringList());
        } else if (xml.isStartElement() && xml.name() == u"c" && !rows.isEmpty()) {
            const QString ref = xml.attributes().value(QLatin1StringView("r")).toString();
            // The column comes from the reference's first letter, e.g. "C7" gives 2; a cell
            // without r goes after the row's last.
            const int column = ref.isEmpty() ? int(rows.last().size()) : ref.at(0).unicode() - u'A';
            const bool isShared = xml.attributes().value(QLatin1StringView("t")) == u"s";
            QString value;
            while (!(xml.isEndElement() && xml.name() == u"c") && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t"))
                    value = xml.readElementText();
            }
            if (isShared)
                value = shared.value(value.toInt());
            // Skipped columns are padded with empty strings, e.g. a lone "C1" gives ["", "",
            // value].
            while (rows.last().size() <= column)
                rows.last().append(QString());
            rows.last()[column] = value;
        }
    }
    return rows;
}

QDateTime dateOfSerial(double serial)
{
    // Day 0 is 1899-12-30, so serial 1.5 gives 1899-12-31 12:00; rounding to whole milliseconds
    // keeps float error from cutting a millisecond off.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.addMSecs(qint64(std::llround(serial * 86400.0 * 1000.0)));
}

} // namespace pd::test
