#pragma once
// The static files of the browser web app, delivered beside the program: the folder "web" among
// the application's resources. The resources are the folder of the executable, or
// "../share/quorvantis" beside it in an installed program; QUORVANTIS_RESOURCES names that folder
// for a copy of the program that runs elsewhere (the self-test sandbox sets it).
#include <filesystem>
#include <optional>

namespace qv {

class WebRoot {
public:
    WebRoot() = delete;

    static constexpr const char* resourcesVariable = "QUORVANTIS_RESOURCES";

    // The web folder, present only when it exists.
    static std::optional<std::filesystem::path> path();
};

}  // namespace qv
