// photogen: writes demo participant photos, big test photos or a whole demo event folder.
#include "tools/photogen/PhotoGenerator.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

// Parses the command line and runs one of two modes. With --demo it checks the --screen size, lays
// out a whole demo event folder through makeDemoEvent and stops. Otherwise it builds PhotoOptions
// and writes the photos through writePhotos. The photo size comes from --phone first, then --big,
// then --size. Exit status 2 means a rejected argument, 1 a failed write, and 0 success, reported
// with one line on standard output.
int main(int argc, char* argv[])
{
    // Drawing names needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("photogen"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes portrait-like JPEG photos named after participants."));
    parser.addHelpOption();
    const QCommandLineOption out({QStringLiteral("o"), QStringLiteral("out")},
                                 QStringLiteral("Output folder."), QStringLiteral("dir"),
                                 QStringLiteral("."));
    const QCommandLineOption count({QStringLiteral("n"), QStringLiteral("count")},
                                   QStringLiteral("Number of photos."), QStringLiteral("n"),
                                   QStringLiteral("10"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Photo size WxH."),
                                  QStringLiteral("WxH"), QStringLiteral("400x500"));
    const QCommandLineOption big(QStringLiteral("big"),
                                 QStringLiteral("12-megapixel photos (4000x3000)."));
    const QCommandLineOption noPreview(QStringLiteral("no-preview"),
                                       QStringLiteral("Write no embedded preview."));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of names and looks."), QStringLiteral("n"),
                                  QStringLiteral("1"));
    const QCommandLineOption grain(QStringLiteral("grain"), QStringLiteral("Film grain 0..40."),
                                   QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Prepare a whole demo event folder."),
                                  QStringLiteral("dir"));
    const QCommandLineOption screen(QStringLiteral("screen"),
                                    QStringLiteral("Screen size the demo event is laid out for."),
                                    QStringLiteral("WxH"), QStringLiteral("1366x768"));
    const QCommandLineOption phone(
        QStringLiteral("phone"),
        QStringLiteral("Photos as a phone writes them: 12 megapixels, sensor noise (4 to 5 MB), "
                       "Exif without an embedded preview."));
    parser.addOptions({out, count, size, big, noPreview, seed, grain, demo, screen, phone});
    parser.process(app);

    QTextStream err(stderr);
    bool seedOk = false;
    // toUInt fails on negative or non-numeric text, so "--seed -1" exits with 2; the seed is
    // checked before either mode because both use it.
    const quint32 seedValue = parser.value(seed).toUInt(&seedOk);
    if (!seedOk) {
        err << "photogen: --seed needs a whole number\n";
        return 2;
    }

    // In demo mode the photo options (count, size, big, phone, grain, no-preview, out) are not
    // read.
    if (parser.isSet(demo)) {
        const QString folder = parser.value(demo);
        const QStringList wh = parser.value(screen).split(QLatin1Char('x'));
        // "1366x768" splits into two parts; text without exactly one 'x' gives an invalid QSize,
        // and non-numeric parts become 0, so both fail the 800x600 check below.
        const QSize screenSize = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
        if (screenSize.width() < 800 || screenSize.height() < 600) {
            err << "photogen: --screen must be WxH, at least 800x600\n";
            return 2;
        }
        if (!pd::makeDemoEvent(folder, seedValue, screenSize)) {
            err << "photogen: could not write the demo event into " << folder << "\n";
            return 1;
        }
        QTextStream(stdout) << "demo event written to " << QDir(folder).absolutePath() << "\n";
        return 0;
    }

    pd::PhotoOptions options;
    // --phone replaces every option, --big changes only the size, and --size is parsed only when
    // neither is set.
    if (parser.isSet(phone)) {
        options = pd::phonePhotoOptions();
    } else if (parser.isSet(big)) {
        options.size = QSize(4000, 3000);
    } else {
        const QStringList parts = parser.value(size).split(QLatin1Char('x'));
        // "400x500" gives w = 400 and h = 500; "400" has a single part, so w = h = 0 and the check
        // rejects it.
        const int w = parts.size() == 2 ? parts[0].toInt() : 0;
        const int h = parts.size() == 2 ? parts[1].toInt() : 0;
        if (w < 16 || h < 16 || w > 20000 || h > 20000) {
            err << "photogen: --size must be WxH, each from 16 to 20000\n";
            return 2;
        }
        options.size = QSize(w, h);
    }
    // Phone options keep their own preview and grain, so --no-preview and --grain do nothing with
    // --phone; an out-of-range grain is clamped rather than rejected, e.g. 99 becomes 40 and
    // non-numeric text 0.
    if (!parser.isSet(phone)) {
        options.preview = !parser.isSet(noPreview);
        options.grain = qBound(0, parser.value(grain).toInt(), 40);
    }
    // Non-numeric text gives 0 and is rejected; the count is checked only after the size, so a bad
    // size is reported first.
    const int n = parser.value(count).toInt();
    if (n < 1 || n > 10000) {
        err << "photogen: --count must be from 1 to 10000\n";
        return 2;
    }
    const QStringList written = pd::writePhotos(parser.value(out), n, seedValue, options);
    // writePhotos returns an empty list when any file fails, so a partly written folder is still
    // reported as a failure with status 1.
    if (written.isEmpty()) {
        err << "photogen: could not write into " << parser.value(out) << "\n";
        return 1;
    }
    QTextStream(stdout) << written.size() << " photos written to "
                        << QDir(parser.value(out)).absolutePath() << "\n";
    return 0;
}
