#include "tests/support/WorkbookReader.h"

#include <QDateTime>
#include <QProcess>
#include <QXmlStreamReader>

#include <cmath>

namespace pd::test {

QByteArray unzipPart(const QString& zipPath, const QString& part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zipPath, part});
    if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

QList<QStringList> workbookRows(const QString& path)
{
    QStringList shared;
    QXmlStreamReader sst(unzipPart(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == u"si") {
            QString text;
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
            while (rows.last().size() <= column)
                rows.last().append(QString());
            rows.last()[column] = value;
        }
    }
    return rows;
}

QDateTime dateOfSerial(double serial)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch.addMSecs(qint64(std::llround(serial * 86400.0 * 1000.0)));
}

} // namespace pd::test
