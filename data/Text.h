// The shared text rules: files hold 8-bit text in GB18030 (a superset of GBK), numbers are
// read from typed texts, truth values are "真"/"假", colours are blue-green-red numbers.
#pragma once

#include <QByteArray>
#include <QString>

namespace pd {

// GB18030 bytes to text. Byte 0x80 reads as "€", as the Windows Chinese code page reads it.
QString fromLocal8(QByteArrayView bytes);
// Text to GB18030 bytes; "€" is written back as 0x80.
QByteArray toLocal8(QStringView text);
// Bytes that are valid UTF-8 (what Linux writes) as UTF-8, any others as GB18030 (what
// Windows writes). GBK text is valid UTF-8 only by rare accident, and ASCII reads the same
// either way.
QString fromUtf8OrLocal8(QByteArrayView bytes);
// How a text file that may come from either system (a title file, a roster saved as text, a
// settings file edited in Notepad) is read: GB18030, as Windows writes it, unless the bytes
// open with a byte-order mark (Notepad's "UTF-8" and "Unicode", which is UTF-16) or are valid
// UTF-8 holding a character of three or more bytes (every Chinese character is one). GBK bytes
// such as C4 B3 C4 B3 (某某) happen to be valid UTF-8 too, but only of two-byte Latin letters;
// no GB18030 text starts with a byte-order mark: FF is part of none of its codes, and EF BB BF
// would be 锘 and a lead byte, which opens no title or settings file anyone writes.
enum class TextFileEncoding { Local8, Utf8, Utf8WithBom, Utf16LittleEndian, Utf16BigEndian };
TextFileEncoding textFileEncodingOf(QByteArrayView bytes);
QString fromTextFileBytes(QByteArrayView bytes);
// Length of a text in bytes of the 8-bit code page (a Chinese character counts 2).
qsizetype local8Length(QStringView text);

// What stands between the winner and the tier in a line of the results file.
inline constexpr QStringView kResultSeparator = u"  ------  ";

// A text as a field of a results line: one line that never holds the separator, so that no
// name can make a line of its own or pass for a tier.
QString resultField(QStringView text);
// A participant's name as the draw holds it: a result field in Unicode's composed form (a Mac
// writes file names decomposed, a spreadsheet composed: "Zoë" is one name either way).
QString entryName(QStringView name);
// Whether two names are one person's: compared in composed form and without blanks, so that
// "王　芳" (with a full-width space) is 王芳.
bool sameName(QStringView a, QStringView b);
// A text without blanks, decomposable characters or combining marks: its own decomposed form,
// so it names the same person as another such text only when the two are the same text.
bool isPlainName(QStringView name);
// The key sameName compares by.
QString nameKey(QStringView name);

// The number of a typed text: full-width digits and signs are folded to ASCII, leading
// blanks skipped, then the longest leading decimal number (sign, digits, point, exponent)
// is read. A text without a leading number gives 0.
double numberOf(QStringView text);
// The number of a text cut toward zero (clamped to the int range).
int wholeNumberOf(QStringView text);
// A double cut toward zero, clamped to the int range.
int truncateToInt(double value);
// Two numbers are equal when they differ by at most 0.0000001.
bool numbersEqual(double a, double b);

// A text as one line: line breaks at its end are dropped and every other run of them becomes
// one blank, so a pasted spreadsheet cell "A" CR LF reads "A" and no text can start a new
// line in a file of lines.
QString singleLine(QStringView text);

// "真" is true; every other text is false.
bool truthOf(QStringView text);
QString truthText(bool value);

// Colour numbers: blue * 65536 + green * 256 + red.
constexpr int colourNumber(int red, int green, int blue)
{
    return (blue & 0xFF) * 65536 + (green & 0xFF) * 256 + (red & 0xFF);
}
constexpr int redOf(int colour)
{
    return colour & 0xFF;
}
constexpr int greenOf(int colour)
{
    return (colour >> 8) & 0xFF;
}
constexpr int blueOf(int colour)
{
    return (colour >> 16) & 0xFF;
}

} // namespace pd
