// Writes the tables of the program's own GB18030 codec (data/Gb18030Tables.cpp) from the
// system's converter: Qt's, which on Debian is ICU's. Run by hand when the tables are to be
// made again; test_gb18030 checks, on Linux, every code of the codec against the converter.
//   gbtables <output file>
#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kLeads = 126;  // 0x81..0xFE
constexpr int kTrails = 190; // 0x40..0x7E, 0x80..0xFE
// Four-byte codes 0x81308130..0x8431A439 stand for the rest of the Basic Multilingual Plane.
constexpr int kFourByteBmp = 39420;

int trailByte(int i)
{
    return i < 63 ? 0x40 + i : 0x80 + (i - 63);
}

char16_t decodeOne(QByteArrayView bytes, bool* ok)
{
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(bytes);
    *ok = !decoder.hasError() && text.size() == 1;
    return *ok ? text[0].unicode() : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gbtables <output file>\n");
        return 2;
    }
    QString out;
    QTextStream s(&out);
    s << "// The tables of the GB18030 codec, made by tools/gbtables from the system's converter\n"
         "// (ICU's, through Qt). Do not edit: run the tool again.\n"
         "#include \"data/Gb18030.h\"\n\n"
         "namespace pd::gb18030 {\n\n";
    s << "// The character of each two-byte code: lead 0x81..0xFE, then trail 0x40..0x7E and\n"
         "// 0x80..0xFE.\n"
         "const char16_t kTwoByte[126 * 190] = {";
    for (int lead = 0; lead < kLeads; ++lead) {
        for (int t = 0; t < kTrails; ++t) {
            const char bytes[2] = {char(0x81 + lead), char(trailByte(t))};
            bool ok = false;
            const char16_t c = decodeOne(QByteArrayView(bytes, 2), &ok);
            if (!ok) {
                std::fprintf(stderr, "two-byte %02X%02X does not decode\n", 0x81 + lead,
                             trailByte(t));
                return 1;
            }
            if ((lead * kTrails + t) % 12 == 0)
                s << "\n   ";
            s << " 0x" << QString::number(c, 16).toUpper().rightJustified(4, u'0') << ",";
        }
    }
    s << "\n};\n\n";
    // The four-byte codes of the plane run in order of their characters, in stretches.
    s << "// Stretches of four-byte codes (by their index from 0x81308130) whose characters\n"
         "// follow one another.\n"
         "const FourByteRun kFourByteRuns[] = {";
    int runs = 0;
    int previousIndex = -2;
    int previous = -2;
    for (int index = 0; index < kFourByteBmp; ++index) {
        const char bytes[4] = {char(0x81 + index / 12600), char(0x30 + (index / 1260) % 10),
                               char(0x81 + (index / 10) % 126), char(0x30 + index % 10)};
        bool ok = false;
        const char16_t c = decodeOne(QByteArrayView(bytes, 4), &ok);
        if (!ok) {
            std::fprintf(stderr, "four-byte index %d does not decode\n", index);
            return 1;
        }
        if (index != previousIndex + 1 || c != previous + 1) {
            if (runs % 4 == 0)
                s << "\n   ";
            s << " {" << index << ", 0x" << QString::number(c, 16).toUpper().rightJustified(4, u'0')
              << "},";
            ++runs;
        }
        previousIndex = index;
        previous = c;
    }
    s << "\n};\nconst int kFourByteRunCount = " << runs << ";\n\n} // namespace pd::gb18030\n";
    s.flush();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) != out.toUtf8().size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
