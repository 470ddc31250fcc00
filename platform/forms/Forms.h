// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Form.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// The open windows of the program: every window exists at most once. Naming a window that the
// program has not registered is a programming error and ends the program with a message.
class Forms {
public:
    using Factory = std::function<Form*()>;

    void registerForm(FormName name, Factory factory);
    template <typename F>
    void registerForm() {
        registerForm(F::formName, [] { return new F; });
    }

    // Load: creates the window (controls, then its load step) when it is not open. A load step
    // that fails destroys what it made and passes the failure on.
    Form* load(FormName name);
    // Show: loads it when needed, makes it visible and active, and brings it to the front.
    Form* show(FormName name);
    Form* find(FormName name) const;
    bool isOpen(FormName name) const { return find(name) != nullptr; }

    template <typename F>
    F* load() {
        return static_cast<F*>(load(F::formName));
    }
    template <typename F>
    F* show() {
        return static_cast<F*>(show(F::formName));
    }
    template <typename F>
    F* find() const {
        return static_cast<F*>(find(F::formName));
    }
    template <typename F>
    bool isOpen() const {
        return isOpen(F::formName);
    }
    // Unload by name: a window that is not open stays closed.
    template <typename F>
    void unload() {
        if (Form* open = find<F>()) open->unload();
    }

    // Called by Form::unload.
    void forget(Form* form);
    // As on Windows, a closing window hands the activation to the window shown most recently.
    void activateMostRecent();

    // End: every window disappears at once without its close handling, and the event loop
    // stops. The windows are destroyed once control returns to the event loop.
    void end();
    std::vector<QString> openNames() const;

private:
    void requireRegistered(FormName name) const;

    std::map<QString, Factory> factories_;
    std::map<QString, Form*> open_;
    std::vector<Form*> shownOrder_;  // most recently shown last
};

// The registry of this program.
Forms& forms();

}  // namespace platform
