// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnnouncedControls.h"

#include <QWidget>

#include <algorithm>

namespace {

// Lists a window's controls by a depth-first walk of its accessibility tree. announcedControls
// starts at the window's own node, and collect puts two separate role tests to each visible child:
// one decides whether it is recorded, the other whether its children are visited. Grouping passes
// both.
constexpr QAccessible::Role kControls[] = {
    QAccessible::PushButton,  QAccessible::EditableText, QAccessible::ScrollBar, QAccessible::CheckBox,
    QAccessible::RadioButton, QAccessible::SpinBox,      QAccessible::Graphic,   QAccessible::Grouping,
};

bool isControl(QAccessible::Role role) {
    return std::find(std::begin(kControls), std::end(kControls), role) != std::end(kControls);
}

// A frame holds controls; the window and its client area too.
bool holdsControls(QAccessible::Role role) {
    return role == QAccessible::Grouping || role == QAccessible::Client || role == QAccessible::Window;
}

void collect(QAccessibleInterface* node, QWidget& window, std::vector<AnnouncedControl>& controls) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child) continue;
        auto* widget = qobject_cast<QWidget*>(child->object());
        // A node without a widget is dropped together with its subtree. isVisibleTo also holds in
        // a window not shown yet, unless the widget or a parent below the window is hidden.
        if (!widget || !widget->isVisibleTo(&window)) continue;
        if (isControl(child->role()))
            controls.push_back(
                {child->role(), child->text(QAccessible::Name), widget->metaObject()->className()});
        // A frame is recorded before this descent, so it precedes its contents in the result.
        if (holdsControls(child->role())) collect(child, window, controls);
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const AnnouncedControl& control) {
    return out << control.widgetClass << " (role " << int(control.role) << ") \""
               << control.name.toStdString() << "\"";
}

std::vector<AnnouncedControl> announcedControls(QWidget& window) {
    std::vector<AnnouncedControl> controls;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window))
        collect(root, window, controls);
    return controls;
}
