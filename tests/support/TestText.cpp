/*
 * Turns UTF-8 literals into QStrings and reads whole files, empty when unopenable.
 */
#include "tests/support/TestText.h"

#include <QFile>

namespace pd::test {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace pd::test
