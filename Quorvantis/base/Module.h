#pragma once
// One feature's share of a running program. A module owns the feature's stores and engines,
// registers the feature's client/server parts (mirrors, settings appliers, actions) once, and starts
// and stops with the program. The start-up table in Quorvantis/shell/Modules.cpp lists every module
// in order and says where it runs; a feature adds a row there instead of a singleton.
//
//   class LampsModule final : public qv::Module {
//   public:
//       explicit LampsModule(const qv::ProcessSetup& setup) : setup_(setup) {}
//       void registerRemote() override { LampsRemote::registerMirrors(setup_.isClient()); }
//       void start() override { store_.load(); }
//       void stop() override { store_.save(); }
//   };
//
// Main queue only.

namespace qv {

// The kind of process a row of the start-up table runs in.
enum class ProcessKind {
    desktop,     // the Qt program with windows
    headless,    // the same services without a display: the server on site
    testServer,  // "--test-server": the web app and the client/server routes on loopback only
};

// Whether this process serves its own devices or mirrors a server's (client mode). Decided once
// when the program starts its services; modules ask this instead of the client-mode setting.
enum class ProcessRole { server, client };

struct ProcessSetup {
    ProcessKind kind = ProcessKind::headless;
    ProcessRole role = ProcessRole::server;

    bool isClient() const { return role == ProcessRole::client; }
    bool isServer() const { return role == ProcessRole::server; }
};

class Module {
public:
    Module() = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    virtual ~Module() = default;

    // Registers the feature's mirrored parts, settings appliers and actions; called once per
    // process, at the table's registration step.
    virtual void registerRemote() {}
    // Runs each time the program starts its services (the desktop program: each time the main
    // window's content is shown); a module guards itself where a second start must do nothing.
    virtual void start() {}
    // A quit step; the program runs them once, in the table's reverse order.
    virtual void stop() {}
};

}  // namespace qv
