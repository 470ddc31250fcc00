// SPDX-License-Identifier: GPL-3.0-or-later
// mklogo: makes a Windows 95 logo bitmap from any picture, from a terminal.
#include "platform/base/Failure.h"
#include "platform/base/LineEscapes.h"
#include "platform/base/Posix.h"
#include "platform/image/ExportRegistry.h"
#include "vantrel/logo/LogoSource.h"
#include "vantrel/logo/reading/PictureReading.h"
#include "vantrel/mklogo/CommandLine.h"
#include "vantrel/mklogo/FileArguments.h"
#include "vantrel/resources/Version.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

namespace logo = vantrel::logo;
using mklogo::Request;
using mklogo::standardStream;
using mklogo::UsageError;

// Converts pictures to logo bitmaps from the command line. main parses the arguments, answers help
// and version itself and hands a checked Request to run, which takes the inputs one by one. Each
// is read and converted with standard error silenced, encoded in memory, then written to a file or
// standard output. A failure is reported where it concerns one input and does not stop the others.
// The exit status is 0 when all succeeded, 1 when an input failed and 2 for a usage error.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
// Fewer entries than this cycle round too fast to be seen moving.
constexpr int shortestVisibleBand = 8;

void say(std::FILE* stream, const QString& text) {
    // Written as plain text, not as a format, so a '%' in a file name prints as it is.
    std::fputs(qPrintable(text), stream);
    std::fputc('\n', stream);
}

// Names from files, disk images and the command line reach the terminal with their control
// characters written out: none moves its cursor or makes a line of its own.
void tell(const QString& text) {
    std::string line;
    platform::appendControlsEscaped(line, text.toStdString());
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

void reportFailure(const QString& message) { tell(QStringLiteral("mklogo: ") + message); }

// Read to its end, as a pipe gives it: a piece at a time.
QByteArray standardInput() {
    QByteArray bytes;
    char piece[1 << 16];
    for (;;) {
        const ssize_t got =
            platform::retryInterrupted([&] { return ::read(STDIN_FILENO, piece, sizeof piece); });
        if (got < 0) throw platform::Failure::fromErrno(errno, "standard input");
        if (got == 0) return bytes;
        if (bytes.size() + got > logo::readingBudgetBytes)
            throw platform::Failure(platform::FailureCode::PathFileAccess, "standard input",
                                    "more than can be read within 1024 MiB");
        bytes.append(piece, got);
    }
}

// The image libraries write their own complaints ("libpng error: Read Error") to the standard
// error stream; the failure is reported once, in our line, so they are dropped while reading.
// Every failure leaves the silenced stretch as an exception, which is reported after it.
class StandardErrorSilenced {
public:
    // The duplicate keeps the real standard error reachable while descriptor 2 points elsewhere.
    StandardErrorSilenced() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If /dev/null cannot be opened, reading goes on with the libraries' messages showing.
        // Once duplicated, the extra descriptor is no longer needed.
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
    // A copy would restore and close the same saved descriptor a second time.
    StandardErrorSilenced(const StandardErrorSilenced&) = delete;
    StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

private:
    // Owned by this object; negative when duplicating failed.
    int saved_;
};

logo::LogoPicture converted(const QString& input, const logo::ConversionOptions& options) {
    const StandardErrorSilenced silenced;
    logo::LogoSource source =
        input == standardStream ? logo::LogoSource::fromBytes(
                                      standardInput(), QStringLiteral("standard input"), nullptr, options)
                                : mklogo::readPicture(input, options);
    return source.convert(options);
}

void writeStandardOutput(const std::vector<std::uint8_t>& bytes) {
    // fwrite may only fill the buffer, so a full disk or a closed pipe can first show at the
    // flush; both have to succeed.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw platform::Failure::fromErrno(errno, "standard output");
}

// The logo as the 4:3 screen shows it.
void writePreview(const logo::LogoPicture& picture, const QString& output) {
    const QImage shown =
        logo::toImage(picture).scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shown.save(&buffer, "PNG");
    mklogo::writeFile(output,
                      {reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size())});
}

void convertOne(std::future<logo::LogoPicture>& conversion, const QString& output,
                const Request& request) {
    const logo::LogoPicture picture = conversion.get();
    const std::vector<std::uint8_t> bytes = logo::encodeLogo(picture);
    if (output == standardStream)
        writeStandardOutput(bytes);
    else
        mklogo::writeFile(output, bytes);
    if (!request.preview.isEmpty()) writePreview(picture, request.preview);
}

// A picture that is no file of a drive is converted on a thread of its own while the drive to be
// written is made ready (a disk image's export takes as long as a conversion); one on a drive is
// read on this thread, through the export that the write opened, as is any picture when no thread
// can be had.
std::future<logo::LogoPicture> conversionOf(const QString& input, const QString& output,
                                            const Request& request) {
    const auto conversion = [input, &request] { return converted(input, request.options); };
    if (!mklogo::isDosPath(input) && mklogo::isDosPath(output)) {
        try {
            return std::async(std::launch::async, conversion);
        } catch (const std::system_error&) {
            // Converted below, on this thread.
        }
    }
    return std::async(std::launch::deferred, conversion);
}

// Whatever fails is one line that names what it concerns. A disk image is exported once for the
// conversion, writable when the conversion writes into it.
bool convertedWithoutFailure(const QString& input, const QString& output, const Request& request) {
    platform::disk::ExportSession exports;
    std::future<logo::LogoPicture> conversion = conversionOf(input, output, request);
    mklogo::willWrite(output);
    if (!request.preview.isEmpty()) mklogo::willWrite(request.preview);
    if (input != standardStream && output != standardStream && mklogo::sameFile(input, output)) {
        conversion = {};  // ends a conversion under way, which silences the standard error stream
        reportFailure(QStringLiteral("%1: is the input file; choose another output").arg(output));
        return false;
    }
    try {
        convertOne(conversion, output, request);
        exports.close();
        return true;
    } catch (const platform::Failure& failure) {
        const QString description = QString::fromStdString(failure.description());
        reportFailure(failure.path().empty() ? input + QStringLiteral(": ") + description : description);
    } catch (const std::bad_alloc&) {
        reportFailure(QString::fromStdString(
                          platform::Failure::classicDescription(platform::FailureCode::OutOfMemory)) +
                      QStringLiteral(": ") + input);
    } catch (const std::exception& error) {
        reportFailure(QStringLiteral("%1: %2").arg(input, QString::fromLocal8Bit(error.what())));
    }
    return false;
}

void warnOfShortBand(const Request& request) {
    if (request.quiet || !request.options.band) return;
    const int entries = 256 - request.options.band->startingEntry;
    if (entries < shortestVisibleBand)
        tell(QStringLiteral("mklogo: warning: a band of %1 entries is too short to be seen moving; "
                            "--animate %2 or lower gives it %3")
                 .arg(entries)
                 .arg(256 - shortestVisibleBand)
                 .arg(shortestVisibleBand));
}

int run(const Request& request) {
    warnOfShortBand(request);
    bool allConverted = true;
    for (qsizetype i = 0; i < request.inputs.size(); ++i)
        allConverted =
            convertedWithoutFailure(request.inputs[i], request.outputs[i], request) && allConverted;
    return allConverted ? 0 : exitFailure;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mklogo"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(vantrel::version::kPackage));
    QCommandLineParser parser;
    mklogo::describe(parser);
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
        const Request request = mklogo::requestFrom(parser);
        return run(request);
    } catch (const UsageError& error) {
        tell(QStringLiteral("mklogo: ") + error.message);
        tell(QStringLiteral("Try 'mklogo --help' for more information."));
        return exitUsage;
    }
}
