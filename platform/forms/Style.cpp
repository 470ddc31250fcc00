// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Style.h"

#include "platform/forms/ClassicStyle.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace platform {

namespace {

// Gives the application its Windows 95 look by setting a style, a grey palette and a default font
// on the QApplication, and builds the other fonts that windows ask for by point size. The fonts
// all come from one helper, so they differ in family, size and weight alone.
QPalette windows95Palette() {
    const QColor face(0xC0, 0xC0, 0xC0);
    QPalette palette;
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, face);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    // From here to Shadow the roles run from lightest to darkest, the tones that bevels are drawn
    // with. The button face, C0, lies between Midlight at DF and Mid at A0.
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
    palette.setColor(QPalette::Mid, QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // The calls above name no colour group and so write the disabled group too; these must come
    // after them, or the grey would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Light, Qt::white);
    return palette;
}

QFont family(const char* name, double pointSize, bool bold) {
    QFont font(QString::fromLatin1(name));
    // The floating-point setter keeps a fraction such as the 7.5 of the dialog font.
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace

void applyClassicLook(QApplication& app) {
    // The application takes ownership of the style, so nothing here deletes it.
    app.setStyle(new ClassicStyle);
    app.setPalette(windows95Palette());
    // Liberation Sans is wider than MS Sans Serif; at 7.5 pt its captions fit the designs'
    // boxes as MS Sans Serif 8.25 pt did.
    app.setFont(family("Liberation Sans", 7.5, false));
}

QFont arialFont(double pointSize, bool bold) { return family("Liberation Sans", pointSize, bold); }

QFont timesFont(double pointSize) { return family("Liberation Serif", pointSize, false); }

// The "System" font of Windows 95 is a bold sans face.
QFont systemFont(double pointSize, bool bold) { return family("Liberation Sans", pointSize, bold); }

}  // namespace platform
