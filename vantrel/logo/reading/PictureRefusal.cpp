// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/logo/reading/PictureRefusal.h"

namespace vantrel::logo {

// Keeps the reason for a refusal apart from the full description, so that unreadablePictureMessage
// can set it under its own heading without saying twice that the file cannot be read. The base is
// built before reason_, so the text is joined before it is moved.
UnreadablePicture::UnreadablePicture(platform::FailureCode code, const std::string& path,
                                     std::string reason)
    : Failure(code, path, "cannot be read as a picture: " + reason), reason_(std::move(reason)) {}

namespace {

// "It is 9000 x 8000 pixels, ... within 1024 MiB."
QString asSentence(const std::string& text) {
    QString sentence = QString::fromStdString(text);
    if (sentence.isEmpty()) return sentence;
    sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith(u'.')) sentence += u'.';
    return sentence;
}

}  // namespace

QString unreadablePictureMessage(const QString& path, const platform::Failure& failure) {
    const auto* unreadable = dynamic_cast<const UnreadablePicture*>(&failure);
    const QString why = asSentence(unreadable ? unreadable->reason() : failure.description());
    // Both places are filled in one call, so a %2 inside the path stays as it is.
    return QStringLiteral("The file %1 cannot be read as a picture.\n\n%2").arg(path, why);
}

}  // namespace vantrel::logo
