// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QString>
#include <QStringView>

#include <optional>

// Colours as a user types them, in the logo maker's fields and mklogo's options alike: the way
// web pages and image tools name them.
namespace vantrel::logo {

// One of CSS's named colours ("navy", "RebeccaPurple": its letters in either case), or "#" and
// three or six hex digits in either case ("#F80" is "#FF8800"). Nothing else is a colour here:
// "transparent" is not, since a logo has no transparency.
std::optional<QRgb> colourNamed(QStringView text);
// What colourNamed takes, in words for a message.
QString colourFormsTaken();
// "#RRGGBB", in capitals.
QString nameOf(QRgb colour);

}  // namespace vantrel::logo
