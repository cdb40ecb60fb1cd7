#pragma once
// The per-user folders of the freedesktop base-directory convention, and this program's name.
// Read from the environment on every call, so tests can point them at a temporary folder.
#include <filesystem>
#include <string>

namespace qv {

// $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config.
std::filesystem::path xdgConfigHome();
// $XDG_DATA_HOME when set to an absolute path, else $HOME/.local/share.
std::filesystem::path xdgDataHome();
// $HOME, else the home folder of the user's account entry, else the current folder.
std::filesystem::path homeFolder();
// The file name of the running executable (from /proc/self/exe), e.g. "quorvantis";
// "quorvantis" when it cannot be found out.
std::string executableName();

}  // namespace qv
