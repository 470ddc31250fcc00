// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Services.h"

#include <QCoreApplication>

namespace platform {

// Holds the process-wide service table and the help file path in function-local statics, built on
// first use. Installing copies the table's pointers only, so the implementations must outlive
// their use, and the shorthands need their entry set before they are called.
Services& services() {
    static Services current;
    return current;
}

void installServices(const Services& replacement) { services() = replacement; }

QString programTitle() { return QCoreApplication::applicationName(); }

namespace {
QString& programHelpFile() {
    static QString path;
    return path;
}
}  // namespace

QString helpFile() { return programHelpFile(); }

void setHelpFile(const QString& path) { programHelpFile() = path; }

void messageBox(const QString& text) { services().messageBoxes->show(text); }

void beep() { services().beeper->beep(); }

}  // namespace platform
