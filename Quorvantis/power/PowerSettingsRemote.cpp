#include "Quorvantis/power/PowerSettingsRemote.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/notify/ShowMode.h"
#include "Quorvantis/patch/PowerMemory.h"
#include "Quorvantis/profiles/ShowProfileFiles.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/base/RemoteRecordReader.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

namespace {

// The file name of a profile request {"file": name}.
std::string profileRequestFile(const std::string& bytes) {
    const auto json = RemoteStateJSON::decode(bytes);
    return RemoteRecordReader(json, "Showprofil").text("file");
}

}  // namespace

void registerPowerSettingsRemote() {
    auto& appliers = RemoteConfig::appliers();
    appliers.emplace_back(PowerMemory::defaultsKey, [](const std::string&) {});
    appliers.emplace_back(PushConfig::defaultsKey, [](const std::string&) { PushService::shared().reload(); });

    auto& table = RemoteActions::handlers();
    table["push.testAlarm"] = [](const std::string&, RemoteActions::Answer answer) {
        PushService::shared().sendTestAlarm();
        answer(RemoteOK{}.encode(), nullptr);
    };
    table["show.start"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        const auto json = RemoteStateJSON::decode(bytes);
        ShowMode::shared().start(RemoteRecordReader(json, "Showmodus").number("hours"));
        answer(RemoteOK{}.encode(), nullptr);
    };
    table["show.stop"] = [](const std::string&, RemoteActions::Answer answer) {
        ShowMode::shared().stop();
        answer(RemoteOK{}.encode(), nullptr);
    };
    table["profiles.delete"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        ShowProfileFiles::remove(profileRequestFile(bytes));
        answer(RemoteOK{}.encode(), nullptr);
    };
    table["profiles.get"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        answer(ShowProfileFiles::read(profileRequestFile(bytes)), nullptr);
    };
}

}  // namespace qv
