#include "platform/forms/Forms.h"

#include <QCoreApplication>
#include <QThread>

namespace platform {

Forms& forms() {
    static Forms registry;
    return registry;
}

void Forms::registerForm(const QString& name, Factory factory) {
    factories_[name] = std::move(factory);
}

Form* Forms::find(const QString& name) const {
    const auto it = open_.find(name);
    return it == open_.end() ? nullptr : it->second;
}

Form* Forms::load(const QString& name) {
    if (Form* open = find(name)) return open;
    const auto factory = factories_.find(name);
    if (factory == factories_.end()) return nullptr;
    std::unique_ptr<Form> form(factory->second());
    open_[name] = form.get();
    form->setObjectName(name);
    form->Form_Load();  // a failure here destroys the half-made window on the way out
    return form.release();
}

Form* Forms::show(const QString& name) {
    Form* form = load(name);
    if (!form) return nullptr;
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
    for (auto it = shownOrder_.rbegin(); it != shownOrder_.rend(); ++it) {
        if ((*it)->isVisible()) {
            (*it)->raise();
            (*it)->activateWindow();
            return;
        }
    }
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
