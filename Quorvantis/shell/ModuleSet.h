#pragma once
// The modules of one process, built from the start-up table (Quorvantis/shell/Modules.cpp) for the
// kind of process and its role: start runs them in the table's order, stop runs them backwards.
//
//   qv::ModuleSet modules({qv::ProcessKind::headless, qv::ProcessRole::server});
//   modules.start();   // each time the services start (the desktop program: each showing of the main window)
//   ...
//   modules.stop();    // once, before the process ends
//
// Main queue only.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "Quorvantis/base/Module.h"

namespace qv {

class ModuleSet {
public:
    explicit ModuleSet(const ProcessSetup& setup);
    ~ModuleSet();
    ModuleSet(const ModuleSet&) = delete;
    ModuleSet& operator=(const ModuleSet&) = delete;

    const ProcessSetup& setup() const { return setup_; }

    // The module of type T built by an earlier row, or null when no row of this process built one.
    template <class T>
    T* find() {
        for (auto& entry : modules_)
            if (auto* module = dynamic_cast<T*>(entry.module.get())) return module;
        return nullptr;
    }
    // As find, for a module the caller's row cannot run without.
    template <class T>
    T& get() {
        if (auto* module = find<T>()) return *module;
        throw std::logic_error(std::string("Modul fehlt in der Start-Tabelle: ") + typeid(T).name());
    }

    // Every row's start, in order; a module guards itself against a second start.
    void start();
    // Every module's client/server parts, in the table's order; only the first call has an effect.
    void registerRemote();
    // Every row's quit step, backwards; only the first call has an effect.
    void stop();

    // The names of the rows built for this process, in order.
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::string name;
        std::unique_ptr<Module> module;
    };
    ProcessSetup setup_;
    std::vector<Entry> modules_;
    bool registered_ = false;
    bool stopped_ = false;
};

}  // namespace qv
