// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/mklogo/CommandLine.h"

#include "vantrel/mklogo/FileArguments.h"

#include <QHash>

#include <optional>

namespace mklogo {

namespace logo = vantrel::logo;

namespace {

// Declares mklogo's options to Qt's parser and turns the parsed command line into a Request,
// throwing UsageError at the first thing that does not fit. describe() has to run before the
// parser parses, because requestFrom() looks the options up by the names declared there.
// requestFrom() settles the conversion options first, then fills the inputs and outputs so that
// the same index in both lists means one conversion.
QRgb colourOption(const QString& text, const QString& option) {
    const std::optional<QRgb> colour = logo::colourNamed(text);
    if (!colour)
        throw UsageError{
            QStringLiteral("%1 takes %2, not '%3'").arg(option, logo::colourFormsTaken(), text)};
    return *colour;
}

// Both bounds are allowed values. The option is named without its dashes, since value() needs it
// so and the message adds them; colourOption() is given its option with the dashes.
int numberOption(const QCommandLineParser& parser, const QString& option, int lowest, int highest,
                 const QString& meaning) {
    bool ok = false;
    const QString text = parser.value(option);
    const int value = text.toInt(&ok);
    // toInt() returns 0 and clears ok for "12x", for an empty value and for a number too large for
    // int, so the range alone would not be enough. The typed text enters the message last, so that
    // a "%1" inside it is not filled in by a later arg().
    if (!ok || value < lowest || value > highest)
        throw UsageError{QStringLiteral("--%1 takes %2 from %3 to %4, not '%5'")
                             .arg(option, meaning)
                             .arg(lowest)
                             .arg(highest)
                             .arg(text)};
    return value;
}

// Call it only when --animate is set: an unset option has an empty value, which numberOption()
// refuses.
logo::CycledBand bandOption(const QCommandLineParser& parser) {
    logo::CycledBand band;
    // The range fits std::uint8_t, so the cast loses nothing. A start of 248 leaves 256 - 248 = 8
    // entries for the band, and 255 leaves one.
    band.startingEntry = static_cast<std::uint8_t>(
        numberOption(parser, QStringLiteral("animate"), 1, 255, QStringLiteral("a starting entry")));
    if (parser.isSet(QStringLiteral("band-colors"))) {
        const QStringList colours = parser.value(QStringLiteral("band-colors")).split(u',');
        // split() keeps empty parts: "red" gives one part and is refused here, while "red," gives
        // two and passes, leaving the empty second one to colourOption().
        if (colours.size() != 2)
            throw UsageError{QStringLiteral("--band-colors takes two colours: FIRST,SECOND")};
        band.first = colourOption(colours[0], QStringLiteral("--band-colors"));
        band.second = colourOption(colours[1], QStringLiteral("--band-colors"));
    }
    return band;
}

// The comparison is exact, so "Top" is refused. A new name has to be added to the table, to the
// message below and to the help text in describe().
logo::Gravity gravityOption(const QString& name) {
    struct Named {
        const char16_t* name;
        logo::Gravity gravity;
    };
    static constexpr Named names[] = {{u"center", logo::Gravity::Center},
                                      {u"top", logo::Gravity::Top},
                                      {u"bottom", logo::Gravity::Bottom},
                                      {u"left", logo::Gravity::Left},
                                      {u"right", logo::Gravity::Right}};
    for (const Named& named : names)
        if (name == QStringView(named.name)) return named.gravity;
    throw UsageError{
        QStringLiteral("--gravity is center, top, bottom, left or right, not '%1'").arg(name)};
}

// Begins with the defaults of ConversionOptions and replaces what the command line sets, so an
// absent option leaves its default in place; dither is the exception.
logo::ConversionOptions optionsFrom(const QCommandLineParser& parser) {
    logo::ConversionOptions options;
    if (parser.isSet(QStringLiteral("fit"))) {
        const QString name = parser.value(QStringLiteral("fit"));
        const std::optional<logo::Fit> fit = logo::fitNamed(name);
        if (!fit)
            throw UsageError{QStringLiteral("--fit is contain, cover or stretch, not '%1'").arg(name)};
        options.fit = *fit;
    }
    if (parser.isSet(QStringLiteral("gravity"))) {
        // Reads the fit settled just above, so the --fit block has to come first. The order on the
        // command line does not matter, because the parser has already read all of it.
        if (options.fit != logo::Fit::Cover)
            throw UsageError{QStringLiteral("--gravity places the crop of --fit cover")};
        options.gravity = gravityOption(parser.value(QStringLiteral("gravity")));
    }
    if (parser.isSet(QStringLiteral("background")))
        options.background =
            colourOption(parser.value(QStringLiteral("background")), QStringLiteral("--background"));
    // Written on every run, so a default given to dither in ConversionOptions has no effect here.
    options.dither = !parser.isSet(QStringLiteral("no-dither"));
    if (parser.isSet(QStringLiteral("speed")))
        options.speed = numberOption(parser, QStringLiteral("speed"), logo::slowestSpeed,
                                     logo::fastestSpeed, QStringLiteral("a speed"));
    // bandOption() is what reads --band-colors, so without --animate the colours would be dropped
    // in silence; they are refused instead.
    if (parser.isSet(QStringLiteral("animate")))
        options.band = bandOption(parser);
    else if (parser.isSet(QStringLiteral("band-colors")))
        throw UsageError{QStringLiteral("--band-colors needs --animate")};
    return options;
}

// Two inputs of one name would leave one logo: refused before anything is written. A folder of a
// drive matches names without regard to case, and so may the host's (a FAT stick).
void refuseSharedOutputs(const Request& request) {
    // Maps each case-folded output to the index of the input that took it first, so that the
    // message can name both inputs.
    QHash<QString, qsizetype> firstInput;
    for (qsizetype i = 0; i < request.outputs.size(); ++i) {
        // With the folder "out", "a/Sky.png" and "b/sky.jpg" become "out/Sky.sys" and
        // "out/sky.sys"; both fold to "out/sky.sys" and the second is refused. An input given
        // twice is refused in the same way.
        const QString output = request.outputs[i].toCaseFolded();
        if (const auto first = firstInput.constFind(output); first != firstInput.cend())
            throw UsageError{QStringLiteral("%1 and %2 would both become %3; convert them into "
                                            "different folders")
                                 .arg(request.inputs[*first], request.inputs[i], request.outputs[i])};
        firstInput.insert(output, i);
    }
}

}  // namespace

// An option whose list ends with a value name takes a value; no-dither and quiet have none and are
// plain switches. The defaults are only told in the help text, not registered with the parser, so
// an unset option reads as an empty string and isSet() has to be asked where that matters.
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
    parser.addOption({QStringLiteral("gravity"),
                      QStringLiteral("The part of a covering picture kept: center (the default), top, "
                                     "bottom, left or right."),
                      QStringLiteral("side")});
    parser.addOption({QStringLiteral("background"),
                      QStringLiteral("The colour around a contained picture and under transparency "
                                     "(default black): %1.")
                          .arg(logo::colourFormsTaken()),
                      QStringLiteral("colour")});
    parser.addOption({QStringLiteral("animate"),
                      QStringLiteral("Adds a band across the bottom that Windows 95 animates by cycling "
                                     "the palette from entry S (1 to 255); the picture keeps entries "
                                     "below S."),
                      QStringLiteral("S")});
    parser.addOption(
        {QStringLiteral("band-colors"),
         QStringLiteral("The band's two colours (default %1,%2).")
             .arg(logo::nameOf(logo::defaultBandFirst), logo::nameOf(logo::defaultBandSecond)),
         QStringLiteral("first,second")});
    parser.addOption(
        {QStringLiteral("no-dither"), QStringLiteral("Maps each pixel to its nearest colour.")});
    parser.addOption(
        {QStringLiteral("speed"),
         QStringLiteral("1 (the best palette) to 10 (the fastest); default %1.").arg(logo::defaultSpeed),
         QStringLiteral("N")});
    parser.addOption({QStringLiteral("output-dir"),
                      QStringLiteral("Converts every INPUT to DIR/<its name>.sys instead of one OUTPUT."),
                      QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("preview"),
         QStringLiteral("Also writes the logo as the 4:3 screen shows it (640 x 480) to FILE.png."),
         QStringLiteral("FILE.png")});
    parser.addOption({QStringLiteral("quiet"), QStringLiteral("Says nothing but failures.")});
    parser.addPositionalArgument(
        QStringLiteral("INPUT"),
        QStringLiteral("A picture: PNG, JPEG, GIF, BMP, WebP, TIFF, SVG... (- for standard input)."));
    parser.addPositionalArgument(QStringLiteral("OUTPUT"),
                                 QStringLiteral("The logo bitmap to write, e.g. logo.sys or c:\\logo.sys "
                                                "(- for standard output)."));
}

// The options are checked before the file arguments, so when both are wrong the option is the one
// reported.
Request requestFrom(const QCommandLineParser& parser) {
    Request request;
    request.options = optionsFrom(parser);
    request.quiet = parser.isSet(QStringLiteral("quiet"));
    // Empty when --preview is absent, and an empty preview means that none is written.
    request.preview = parser.value(QStringLiteral("preview"));
    const QStringList arguments = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("output-dir"))) {
        const QString folder = parser.value(QStringLiteral("output-dir"));
        request.inputs = arguments;
        if (request.inputs.isEmpty())
            throw UsageError{QStringLiteral("--output-dir needs one INPUT or more")};
        // outputIn() builds each output's name from its input's name, and standard input has none
        // to offer.
        if (request.inputs.contains(standardStream))
            throw UsageError{QStringLiteral("--output-dir takes files, not standard input")};
        // There is one preview file for the whole request, so each further input would replace the
        // preview of the one before.
        if (!request.preview.isEmpty() && request.inputs.size() > 1)
            throw UsageError{QStringLiteral("--preview takes one INPUT")};
        // Appended in the order of the inputs; refuseSharedOutputs() uses one index for both
        // lists.
        for (const QString& input : request.inputs) request.outputs.append(outputIn(folder, input));
        refuseSharedOutputs(request);
        return request;
    }
    // Without --output-dir exactly two arguments are taken, and either may be "-", which is passed
    // on unchanged.
    if (arguments.size() != 2) throw UsageError{QStringLiteral("give one INPUT and one OUTPUT file")};
    request.inputs = {arguments[0]};
    request.outputs = {arguments[1]};
    return request;
}

}  // namespace mklogo
