#include "data/Gb18030.h"

#include <algorithm>
#include <array>
#include <memory>

namespace pd::gb18030 {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Four-byte codes 0x81308130..0x8431A439 hold the rest of the Basic Multilingual Plane;
// 0x90308130..0xE3329A35 the planes above it, in order.
constexpr int kFourByteBmp = 39420;
constexpr int kSupplementaryStart = (0x90 - 0x81) * 12600;
constexpr int kSupplementaryCount = 0x100000;

bool isLead(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool isDigit(unsigned char b)
{
    return b >= 0x30 && b <= 0x39;
}

int trailIndex(unsigned char b)
{
    if (b >= 0x40 && b <= 0x7E)
        return b - 0x40;
    if (b >= 0x80 && b <= 0xFE)
        return b - 0x80 + 63;
    return -1;
}

// The character of a four-byte code in the plane, by its index; 0 when it has none.
char16_t fourByteChar(int index)
{
    const FourByteRun* end = kFourByteRuns + kFourByteRunCount;
    const FourByteRun* run = std::upper_bound(
        kFourByteRuns, end, index, [](int i, const FourByteRun& r) { return i < r.index; });
    if (run == kFourByteRuns)
        return 0;
    --run;
    return char16_t(run->first + (index - run->index));
}

// For each character of the plane, its code: a two-byte code as 0xLLTT, a four-byte one as
// 0x10000 + its index, 0 for none (ASCII and the surrogates). Made once from the tables.
const std::array<quint32, 0x10000>& codes()
{
    static const std::unique_ptr<std::array<quint32, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<quint32, 0x10000>>();
        t->fill(0);
        for (int i = 0; i < 126 * 190; ++i) {
            const int trail = i % 190;
            (*t)[kTwoByte[i]] =
                quint32((0x81 + i / 190) << 8 | (trail < 63 ? 0x40 + trail : 0x80 + trail - 63));
        }
        for (int r = 0; r < kFourByteRunCount; ++r) {
            const int next = r + 1 < kFourByteRunCount ? kFourByteRuns[r + 1].index : kFourByteBmp;
            for (int index = kFourByteRuns[r].index; index < next; ++index)
                (*t)[char16_t(kFourByteRuns[r].first + (index - kFourByteRuns[r].index))] =
                    quint32(0x10000 + index);
        }
        return t;
    }();
    return *table;
}

void appendFourByte(QByteArray& out, int index)
{
    out += char(0x81 + index / 12600);
    out += char(0x30 + (index / 1260) % 10);
    out += char(0x81 + (index / 10) % 126);
    out += char(0x30 + index % 10);
}

} // namespace

QString decode(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    const auto at = [bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b1 = at(i);
        if (b1 < 0x80) {
            out += QChar(b1);
            ++i;
            continue;
        }
        if (!isLead(b1)) { // 0x80, 0xFF
            out += QChar(kReplacement);
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break; // cut short
        const unsigned char b2 = at(i + 1);
        if (const int trail = trailIndex(b2); trail >= 0) {
            out += QChar(kTwoByte[(b1 - 0x81) * 190 + trail]);
            i += 2;
            continue;
        }
        if (!isDigit(b2)) {
            out += QChar(kReplacement);
            // A non-ASCII byte after a lead goes with it; an ASCII one is read again.
            i += b2 >= 0x80 ? 2 : 1;
            continue;
        }
        if (i + 2 >= n)
            break;
        const unsigned char b3 = at(i + 2);
        if (!isLead(b3)) {
            out += QChar(kReplacement);
            ++i;
            continue;
        }
        if (i + 3 >= n)
            break;
        const unsigned char b4 = at(i + 3);
        if (!isDigit(b4)) {
            out += QChar(kReplacement);
            ++i;
            continue;
        }
        const int index = (b1 - 0x81) * 12600 + (b2 - 0x30) * 1260 + (b3 - 0x81) * 10 + (b4 - 0x30);
        if (index < kFourByteBmp) {
            out += QChar(fourByteChar(index));
        } else if (index >= kSupplementaryStart &&
                   index - kSupplementaryStart < kSupplementaryCount) {
            const char32_t code = char32_t(0x10000 + index - kSupplementaryStart);
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(kReplacement);
        }
        i += 4;
    }
    return out;
}

QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    const std::array<quint32, 0x10000>& table = codes();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out += char(c);
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size())
                break; // the rest of the pair may follow in a text that is not there
            const char16_t low = text[i + 1].unicode();
            if (!QChar::isLowSurrogate(low)) {
                out += '\x1A';
                continue;
            }
            appendFourByte(out,
                           kSupplementaryStart + int(QChar::surrogateToUcs4(c, low) - 0x10000));
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            out += '\x1A';
        } else if (const quint32 code = table[c]; code >= 0x10000) {
            appendFourByte(out, int(code - 0x10000));
        } else {
            out += char(code >> 8);
            out += char(code & 0xFF);
        }
    }
    return out;
}

} // namespace pd::gb18030
