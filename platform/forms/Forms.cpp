// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Forms.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace platform {

Forms& forms() {
    static Forms registry;
    return registry;
}

void Forms::registerForm(FormName name, Factory factory) {
    factories_[name.toString()] = std::move(factory);
}

// A name that the program never registered is a fault in the program, not in what the user did.
void Forms::requireRegistered(FormName name) const {
    if (!factories_.contains(name.toString())) qFatal("No window named %s is registered", name.text);
}

Form* Forms::find(FormName name) const {
    requireRegistered(name);
    const auto it = open_.find(name.toString());
    return it == open_.end() ? nullptr : it->second;
}

Form* Forms::load(FormName name) {
    if (Form* open = find(name)) return open;
    std::unique_ptr<Form> form(factories_.at(name.toString())());
    open_[name.toString()] = form.get();
    form->setObjectName(name.toString());
    form->Form_Load();  // a failure here destroys the half-made window on the way out
    return form.release();
}

Form* Forms::show(FormName name) {
    Form* form = load(name);
    form->show();
    form->raise();
    form->activateWindow();
    std::erase(shownOrder_, form);
    shownOrder_.push_back(form);
    return form;
}

void Forms::forget(Form* form) {
    std::erase(shownOrder_, form);
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->second == form) {
            open_.erase(it);
            return;
        }
    }
}

void Forms::activateMostRecent() {
    const auto latest = std::find_if(shownOrder_.rbegin(), shownOrder_.rend(),
                                     [](const Form* form) { return form->isVisible(); });
    if (latest == shownOrder_.rend()) return;
    (*latest)->raise();
    (*latest)->activateWindow();
}

void Forms::end() {
    const auto closing = std::move(open_);
    open_.clear();
    shownOrder_.clear();
    for (const auto& [name, form] : closing) {
        form->hide();
        form->deleteLater();
    }
    // Outside the event loop (before it runs, or in tests) there is nothing to stop.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

std::vector<QString> Forms::openNames() const {
    std::vector<QString> names;
    for (const auto& entry : open_) names.push_back(entry.first);
    return names;
}

}  // namespace platform
