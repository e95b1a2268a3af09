// The two small helpers nearly every test wants. They need Qt Core only, so that the tests of
// the libraries without widgets can use them too (prizedraw_add_test links them to every test).
#pragma once

#include <QByteArray>
#include <QString>

namespace pd::test {

// A UTF-8 literal as a QString: the test sources hold Chinese texts as they are.
QString u8(const char* text);
// A file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

} // namespace pd::test
