// The server's "patch.replace": a payload that does not read fails the action and leaves the patch
// as it was; one that reads replaces it.
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "PatchDataFolder.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qv::patch_replace_action_test {
namespace {

using namespace std::chrono_literals;

struct Outcome {
    std::optional<std::string> bytes;
    std::exception_ptr error;
};

Outcome replace(const std::string& payload) {
    Outcome outcome;
    RemoteActions::handle(PatchStore::replaceAction, payload, [&](std::optional<std::string> bytes, std::exception_ptr error) {
        outcome = {std::move(bytes), error};
    });
    return outcome;
}

TEST(PatchReplaceAction, APayloadThatDoesNotReadLeavesThePatch) {
    FakeClock fake;
    ScopedClock useFake(fake);
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop(loop);
    qvtest::PatchDataFolder data;
    qvtest::ClientModeGuard server(false);
    PatchStore::registerReplaceAction();

    const auto good = replace(R"({"fixtures":[{"fixtureID":"1","powerW":"inf"}],"settings":{"voltage":120,"breakerAmps":-16},"sourceName":"a.xml"})");
    ASSERT_FALSE(good.error);
    const auto ok = RemoteOK::decode(good.bytes.value_or(""));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->ok);
    auto& store = PatchStore::shared();
    ASSERT_EQ(store.fixtures().size(), 1u);
    EXPECT_FALSE(store.fixtures()[0].powerW);
    EXPECT_EQ(store.settings().voltage, 120);
    EXPECT_EQ(store.settings().breakerAmps, 16) << "a rating of 0 or less stays refused";
    const auto held = store.saved();

    for (const char* payload : {"", "kein JSON", R"({"fixtures":[]})", R"({"settings":{}})", R"([1,2])",
                                R"({"fixtures":"alle","settings":{}})"}) {
        SCOPED_TRACE(payload);
        const auto outcome = replace(payload);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(RemoteActions::refusal(PatchStore::replaceAction, outcome.error).status, 400);
        EXPECT_EQ(store.saved(), held);
    }
    loop.advance(500ms);
    EXPECT_EQ(nlohmann::json::parse(data.readPatch())["sourceName"], "a.xml");
}

}  // namespace
}  // namespace qv::patch_replace_action_test
