// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/LogoConversion.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// mklogo's options, as image tools take them.
namespace mklogo {

struct UsageError {
    QString message;
};

// "-" for standard input or output.
inline const QString standardStream = QStringLiteral("-");

struct Request {
    vantrel::logo::ConversionOptions options;
    QStringList inputs;
    QStringList outputs;  // the logo that each input becomes, or "-"
    QString preview;      // also the screen as shown, as a PNG
    bool quiet = false;
};

void describe(QCommandLineParser& parser);
// Throws UsageError for anything the options do not allow.
Request requestFrom(const QCommandLineParser& parser);

}  // namespace mklogo
