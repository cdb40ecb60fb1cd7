#include "Quorvantis/ui/shell/WindowRegistry.h"

namespace qv {

namespace {
WindowRegistry* sharedWindowRegistry = nullptr;
}

WindowRegistry* WindowRegistry::shared() { return sharedWindowRegistry; }
void WindowRegistry::setShared(WindowRegistry* registry) { sharedWindowRegistry = registry; }

void WindowRegistry::add(const QString& id, Factory factory) { factories_[id] = std::move(factory); }

void WindowRegistry::addExisting(const QString& id, QWidget* window) {
    open_[{id, {}}] = window;
    factories_[id] = [this, id](const QString&) -> QWidget* { return open_[{id, {}}]; };
}

QWidget* WindowRegistry::window(const QString& id, const QString& value) const {
    auto it = open_.find({id, value});
    return it == open_.end() ? nullptr : it->second.data();
}

bool WindowRegistry::open(const QString& id, const QString& value) {
    auto* window = this->window(id, value);
    if (!window) {
        auto factory = factories_.find(id);
        if (factory == factories_.end()) return false;
        window = factory->second(value);
        if (!window) return false;
        if (!window->testAttribute(Qt::WA_DeleteOnClose) && window != open_[{id, {}}].data())
            window->setAttribute(Qt::WA_DeleteOnClose);
        open_[{id, value}] = window;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace qv
