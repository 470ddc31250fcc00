// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>

#include <ostream>
#include <vector>

class QWidget;

// What a screen reader says of a control: its role and its name, as Qt's accessibility
// interface hands them to AT-SPI.
struct AnnouncedControl {
    QAccessible::Role role;
    QString name;
    const char* widgetClass = "";

    bool operator==(const AnnouncedControl& other) const {
        return role == other.role && name == other.name;
    }
};

std::ostream& operator<<(std::ostream& out, const AnnouncedControl& control);

// The controls of a window that the user can see, in the window's accessibility tree: buttons,
// fields, scroll bars, check boxes, option buttons, spin boxes, pictures and frames. The parts
// inside a control (a text box's own scroll bars) are the control's.
std::vector<AnnouncedControl> announcedControls(QWidget& window);
