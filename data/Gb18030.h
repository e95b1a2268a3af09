// The program's own GB18030 codec, the same on every system: on Windows Qt knows no GB18030
// (it has no ICU) and not every Windows has its code page. It reads and writes bytes exactly
// as the converter the tables were made from (ICU's, through Qt on Debian), invalid and cut
// sequences included; test_gb18030 checks every code against that converter on Linux.
#pragma once

#include <QByteArray>
#include <QString>

namespace pd::gb18030 {

// GB18030 bytes as text. A byte or a sequence that is not GB18030 reads as U+FFFD (a lead
// byte takes the byte after it along only when that one is not ASCII); a sequence cut short
// by the end of the bytes reads as nothing.
QString decode(QByteArrayView bytes);
// Text as GB18030 bytes. Every character has a code; half of a surrogate pair reads as 0x1A,
// or as nothing at the very end.
QByteArray encode(QStringView text);

// The tables (Gb18030Tables.cpp, made by tools/gbtables).
struct FourByteRun
{
    // Index of the run's first four-byte code, counted from 0x81308130.
    int index;
    char16_t first;
};
extern const char16_t kTwoByte[126 * 190];
extern const FourByteRun kFourByteRuns[];
extern const int kFourByteRunCount;

} // namespace pd::gb18030
