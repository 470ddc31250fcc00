// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace platform {

// While it lives, the user's keys, clicks and wheel turns reach no window of the program: they
// are dropped, not kept for later, as a busy program never saw them. Input that the window
// system delivered meanwhile is dropped when the hold ends.
class InputHold final : public QObject {
public:
    InputHold();
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;
};

}  // namespace platform
