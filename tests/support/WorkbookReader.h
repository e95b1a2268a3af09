// Reads a workbook the way another program would: its parts unpacked by a zip library other
// than the one that wrote them, the first sheet's cells with their shared strings resolved.
// For tests of what the program writes.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace pd::test {

// One part of a zip file, unpacked; empty when the file is no zip or the part is missing.
QByteArray unzipPart(const QString& zipPath, const QString& part);

// The rows of xl/worksheets/sheet1.xml, each cell's text (a shared string resolved, a number
// as written); columns keep their places.
QList<QStringList> workbookRows(const QString& path);

// An Excel date serial number (days since 1899-12-30) as a local date and time.
QDateTime dateOfSerial(double serial);

} // namespace pd::test
