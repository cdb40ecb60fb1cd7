#pragma once
// The process-wide tool mode: while a self-test or command-line tool builds models, the meter store
// must not start polling the configured meters. False at process start. Main queue only.
namespace qv {

class ToolMode {
public:
    ToolMode() = delete;
    static bool active();
    static void setActive(bool active);
};

}  // namespace qv
