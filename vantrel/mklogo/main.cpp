// mklogo: makes a Windows 95 logo bitmap from any picture, from a terminal.
#include "platform/core/Failure.h"
#include "vantrel/logo/LogoConversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <optional>

namespace {

namespace logo = vantrel::logo;

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

struct UsageError {
    QString message;
};

void say(std::FILE* stream, const QString& text) {
    std::fputs(qPrintable(text), stream);
    std::fputc('\n', stream);
}

int failed(const QString& message) {
    say(stderr, QStringLiteral("mklogo: ") + message);
    return exitFailure;
}

QRgb colourOption(const QString& text, const QString& option) {
    const std::optional<QRgb> colour = logo::colourNamed(text);
    if (!colour)
        throw UsageError{QStringLiteral("%1 takes a colour as #RRGGBB, not '%2'").arg(option, text)};
    return *colour;
}

logo::CycledBand bandOption(const QCommandLineParser& parser) {
    bool ok = false;
    const QString text = parser.value(QStringLiteral("animate"));
    const int entry = text.toInt(&ok);
    if (!ok || entry < 1 || entry > 255)
        throw UsageError{
            QStringLiteral("--animate takes a starting entry from 1 to 255, not '%1'").arg(text)};
    logo::CycledBand band;
    band.startingEntry = static_cast<std::uint8_t>(entry);
    if (parser.isSet(QStringLiteral("band-colors"))) {
        const QStringList colours = parser.value(QStringLiteral("band-colors")).split(u',');
        if (colours.size() != 2)
            throw UsageError{QStringLiteral("--band-colors takes two colours: #RRGGBB,#RRGGBB")};
        band.first = colourOption(colours[0], QStringLiteral("--band-colors"));
        band.second = colourOption(colours[1], QStringLiteral("--band-colors"));
    }
    return band;
}

logo::ConversionOptions optionsFrom(const QCommandLineParser& parser) {
    logo::ConversionOptions options;
    if (parser.isSet(QStringLiteral("fit"))) {
        const QString name = parser.value(QStringLiteral("fit"));
        const std::optional<logo::Fit> fit = logo::fitNamed(name);
        if (!fit)
            throw UsageError{QStringLiteral("--fit is contain, cover or stretch, not '%1'").arg(name)};
        options.fit = *fit;
    }
    if (parser.isSet(QStringLiteral("background")))
        options.background =
            colourOption(parser.value(QStringLiteral("background")), QStringLiteral("--background"));
    options.dither = !parser.isSet(QStringLiteral("no-dither"));
    if (parser.isSet(QStringLiteral("animate")))
        options.band = bandOption(parser);
    else if (parser.isSet(QStringLiteral("band-colors")))
        throw UsageError{QStringLiteral("--band-colors needs --animate")};
    if (parser.positionalArguments().size() != 2)
        throw UsageError{QStringLiteral("give one INPUT and one OUTPUT file")};
    return options;
}

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Makes a Windows 95 startup or shutdown screen (a 320 x 400, 256-colour logo bitmap of "
        "129078 bytes) from any picture, keeping its proportions as the 4:3 screen shows them."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("fit"),
                      QStringLiteral("contain (the whole picture, the default), cover (fill the screen, "
                                     "cropped) or stretch (fill it, proportions ignored)."),
                      QStringLiteral("fit")});
    parser.addOption({QStringLiteral("background"),
                      QStringLiteral("The colour around a contained picture (default #000000)."),
                      QStringLiteral("#RRGGBB")});
    parser.addOption({QStringLiteral("animate"),
                      QStringLiteral("Adds a band across the bottom that Windows 95 animates by cycling "
                                     "the palette from entry S (1 to 255); the picture keeps entries "
                                     "below S."),
                      QStringLiteral("S")});
    parser.addOption(
        {QStringLiteral("band-colors"),
         QStringLiteral("The band's two colours (default %1,%2).")
             .arg(logo::nameOf(logo::defaultBandFirst), logo::nameOf(logo::defaultBandSecond)),
         QStringLiteral("#RRGGBB,#RRGGBB")});
    parser.addOption(
        {QStringLiteral("no-dither"), QStringLiteral("Maps each pixel to its nearest colour.")});
    parser.addPositionalArgument(QStringLiteral("INPUT"),
                                 QStringLiteral("A picture: PNG, JPEG, GIF, BMP, WebP, TIFF..."));
    parser.addPositionalArgument(QStringLiteral("OUTPUT"),
                                 QStringLiteral("The logo bitmap to write, e.g. logo.sys."));
}

bool sameFile(const QString& input, const QString& output) {
    std::error_code ignored;
    return std::filesystem::equivalent(input.toStdString(), output.toStdString(), ignored);
}

// As typed, unless it would read as a DOS drive ("c:photo.jpg").
QString hostPath(const QString& argument) {
    const bool looksLikeDrive = argument.size() >= 2 && argument[1] == u':' && argument[0].isLetter();
    return looksLikeDrive ? QStringLiteral("./") + argument : argument;
}

// The image libraries write their own complaints ("libpng error: Read Error") to the standard
// error stream; the failure is reported once, in our line, so they are dropped while reading.
class StandardErrorSilenced {
public:
    StandardErrorSilenced() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~StandardErrorSilenced() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StandardErrorSilenced(const StandardErrorSilenced&) = delete;
    StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

private:
    int saved_;
};

logo::LogoPicture converted(const QString& input, const logo::ConversionOptions& options) {
    const StandardErrorSilenced silenced;
    return logo::convertPicture(hostPath(input), options);
}

int run(const QCommandLineParser& parser) {
    const logo::ConversionOptions options = optionsFrom(parser);
    const QString input = parser.positionalArguments()[0];
    const QString output = parser.positionalArguments()[1];
    if (sameFile(input, output))
        return failed(QStringLiteral("%1: is the input file; choose another output").arg(output));
    try {
        const logo::LogoPicture picture = converted(input, options);
        logo::writeLogoFile(picture, hostPath(output).toStdString());
    } catch (const platform::Failure& failure) {
        return failed(QString::fromStdString(failure.description()));
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mklogo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    QCommandLineParser parser;
    describe(parser);
    try {
        if (!parser.parse(QCoreApplication::arguments())) throw UsageError{parser.errorText()};
        if (parser.isSet(QStringLiteral("help"))) {
            say(stdout, parser.helpText());
            return 0;
        }
        if (parser.isSet(QStringLiteral("version"))) {
            say(stdout, QStringLiteral("mklogo ") + QCoreApplication::applicationVersion());
            return 0;
        }
        return run(parser);
    } catch (const UsageError& error) {
        say(stderr, QStringLiteral("mklogo: ") + error.message);
        say(stderr, QStringLiteral("Try 'mklogo --help' for more information."));
        return exitUsage;
    }
}
