#include "data/Text.h"

#include "data/Gb18030.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace pd {

namespace {
// The Windows Chinese code page reads 0x80 as the euro sign and leaves A2 E3 to a
// private-use character, where GB18030 puts the euro sign at A2 E3. Reading and writing
// both the Windows way keeps every byte of a file made there.
constexpr char16_t kEuro = u'\u20AC';
constexpr char16_t kA2E3 = u'\uE76C';
} // namespace

QString fromLocal8(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    qsizetype start = 0;
    qsizetype i = 0;
    // Walk the byte sequences so that only a 0x80 standing where a character starts is
    // taken for the euro sign: inside a two-byte code it is an ordinary trail byte.
    while (i <= bytes.size()) {
        const bool atEnd = i == bytes.size();
        const unsigned char b = atEnd ? 0 : static_cast<unsigned char>(bytes[i]);
        const bool a2e3 = !atEnd && b == 0xA2 && i + 1 < bytes.size() &&
                          static_cast<unsigned char>(bytes[i + 1]) == 0xE3;
        if (atEnd || b == 0x80 || a2e3) {
            if (i > start)
                out += gb18030::decode(bytes.sliced(start, i - start));
            if (atEnd)
                break;
            out += QChar(a2e3 ? kA2E3 : kEuro);
            i += a2e3 ? 2 : 1;
            start = i;
        } else if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
            const unsigned char t = static_cast<unsigned char>(bytes[i + 1]);
            i += (t >= 0x30 && t <= 0x39) ? 4 : 2;
            i = qMin(i, bytes.size());
        } else {
            ++i;
        }
    }
    return out;
}

QString fromUtf8OrLocal8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromLocal8(bytes) : text;
}

TextFileEncoding textFileEncodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextFileEncoding::Utf8WithBom;
    if (bytes.startsWith("\xFF\xFE"))
        return TextFileEncoding::Utf16LittleEndian;
    if (bytes.startsWith("\xFE\xFF"))
        return TextFileEncoding::Utf16BigEndian;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result is taken, and only then knows about errors.
    const QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        return TextFileEncoding::Local8;
    // A lead byte of a sequence of three or more bytes.
    for (const char c : bytes) {
        if ((static_cast<unsigned char>(c) & 0xF0) >= 0xE0)
            return TextFileEncoding::Utf8;
    }
    return TextFileEncoding::Local8;
}

QString fromTextFileBytes(QByteArrayView bytes)
{
    switch (textFileEncodingOf(bytes)) {
    case TextFileEncoding::Local8:
        return fromLocal8(bytes);
    case TextFileEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case TextFileEncoding::Utf8WithBom:
        return QString::fromUtf8(bytes.sliced(3));
    case TextFileEncoding::Utf16LittleEndian:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.sliced(2));
    case TextFileEncoding::Utf16BigEndian:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.sliced(2));
    }
    return fromLocal8(bytes);
}

QByteArray toLocal8(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QChar(kEuro) || text[i] == QChar(kA2E3)) {
            if (i > start)
                out += gb18030::encode(text.sliced(start, i - start));
            if (i < text.size())
                out += text[i] == QChar(kEuro) ? QByteArray("\x80") : QByteArray("\xA2\xE3");
            start = i + 1;
        }
    }
    return out;
}

qsizetype local8Length(QStringView text)
{
    return toLocal8(text).size();
}

double numberOf(QStringView text)
{
    // Fold full-width forms (U+FF01..U+FF5E) and the ideographic space to ASCII.
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            ascii += char(u - 0xFF01 + 0x21);
        else if (u == 0x3000)
            ascii += ' ';
        else if (u < 0x80)
            ascii += char(u);
        else
            ascii += '\x01'; // any other character ends a number
    }
    const char* p = ascii.constData();
    const char* end = p + ascii.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    const char* begin = p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const char* digitsStart = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    bool anyDigit = p > digitsStart;
    if (p < end && *p == '.') {
        const char* frac = ++p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        anyDigit = anyDigit || p > frac;
    }
    if (!anyDigit)
        return 0.0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char* expDigits = q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
        if (q > expDigits)
            p = q;
    }
    const std::string number(begin, p);
    const double value = std::strtod(number.c_str(), nullptr);
    return std::isfinite(value) ? value
                                : (value > 0 ? std::numeric_limits<double>::max()
                                             : std::numeric_limits<double>::lowest());
}

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

int wholeNumberOf(QStringView text)
{
    return truncateToInt(numberOf(text));
}

bool numbersEqual(double a, double b)
{
    return std::fabs(a - b) <= 0.0000001;
}

bool truthOf(QStringView text)
{
    return text == u"真";
}

QString singleLine(QStringView text)
{
    const auto isBreak = [](QChar c) {
        return c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == QChar(0x85) ||
               c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    qsizetype end = text.size();
    while (end > 0 && isBreak(text[end - 1]))
        --end;
    QString out;
    out.reserve(end);
    bool inBreak = false;
    for (qsizetype i = 0; i < end; ++i) {
        if (isBreak(text[i])) {
            if (!inBreak)
                out += u' ';
            inBreak = true;
        } else {
            out += text[i];
            inBreak = false;
        }
    }
    return out;
}

QString resultField(QStringView text)
{
    QString field = singleLine(text);
    // Each replacement shortens the text, and the loop ends; a blank beside a replaced
    // separator could make a new one ("   ------   "), which the next turn replaces too.
    for (qsizetype at = field.indexOf(kResultSeparator); at >= 0;
         at = field.indexOf(kResultSeparator))
        field.replace(at, kResultSeparator.size(), QStringLiteral(" ------ "));
    return field;
}

QString entryName(QStringView name)
{
    return resultField(name.toString().normalized(QString::NormalizationForm_C));
}

QString nameKey(QStringView name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        if (!c.isSpace())
            key += c;
    }
    return key.normalized(QString::NormalizationForm_C);
}

bool isPlainName(QStringView name)
{
    for (const QChar c : name) {
        if (c.isSpace() || c.decompositionTag() != QChar::NoDecomposition ||
            c.combiningClass() != 0)
            return false;
    }
    return true;
}

bool sameName(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Most comparisons (Chinese names) end here without a normalisation.
    if (isPlainName(a) && isPlainName(b))
        return false;
    return nameKey(a) == nameKey(b);
}

QString truthText(bool value)
{
    return value ? QStringLiteral("真") : QStringLiteral("假");
}

} // namespace pd
