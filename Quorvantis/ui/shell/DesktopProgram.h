#pragma once
// The program with a display: the Qt application, the main window and the application's services,
// ended by the window system or by SIGTERM, SIGINT or SIGHUP, then the quit steps.
namespace qv {

class DesktopProgram {
public:
    DesktopProgram() = delete;

    // Returns the process's exit status.
    static int run(int argc, char** argv);
};

}  // namespace qv
