// The patch file of a server: loaded at start, written 0.5 s after the last change (in virtual
// time), written at once at the end, and never written over when it did not read. And the client:
// no file, each change sent as "patch.replace", never the server's own state sent back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "PatchDataFolder.h"
#include "Quorvantis/patch/PatchRemoteState.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qv::patch_store_save_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

PatchFixture fixture(std::string fid) {
    PatchFixture f;
    f.fixtureID = std::move(fid);
    return f;
}

class PatchStoreSave : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    qvtest::PatchDataFolder data;
};

class PatchServerSave : public PatchStoreSave {
protected:
    qvtest::ClientModeGuard server{false};
    std::unique_ptr<PatchStore> store = PatchStore::makeForTests(false);
};

TEST_F(PatchServerSave, ABurstOfChangesIsWrittenOnceAfterTheLast) {
    store->setFixtures({fixture("1")});
    loop.advance(200ms);
    store->setFixtures({fixture("1"), fixture("2")});
    loop.advance(400ms);
    EXPECT_FALSE(std::filesystem::exists(data.patchFile())) << "0.4 s after the second change";
    loop.advance(100ms);
    ASSERT_TRUE(std::filesystem::exists(data.patchFile()));
    EXPECT_EQ(json::parse(data.readPatch())["fixtures"].size(), 2u) << "the state after the last change";
    EXPECT_FALSE(store->savePending());
    std::filesystem::remove(data.patchFile());
    loop.advance(2s);
    EXPECT_FALSE(std::filesystem::exists(data.patchFile())) << "one write only";
}

TEST_F(PatchServerSave, AFileWithoutOptionalMembersIsWrittenBackWithThem) {
    data.writePatch(R"({"fixtures":[{"fixtureID":"101","universe":"2","address":5}],"settings":{}})");
    store->loadFile(data.patchFile());
    ASSERT_EQ(store->fixtures().size(), 1u);
    EXPECT_EQ(store->fixtures()[0].universe, 1);
    loop.advance(500ms);
    const auto written = json::parse(data.readPatch());
    EXPECT_EQ(written["sourceName"], "");
    EXPECT_EQ(written["distros"], json::array());
    EXPECT_EQ(written["fixtures"][0]["universe"], 1);
}

// An unreadable file used to empty the patch silently, and the next save destroyed it.
TEST_F(PatchServerSave, AnUnreadableFileIsKeptAsideAndNotWrittenOver) {
    for (const char* text : {"kein JSON", R"({"fixtures":[]})", R"({"settings":{}})"}) {
        SCOPED_TRACE(text);
        data.writePatch(text);
        const auto aside = data.patchFile().string() + ".defekt";
        std::filesystem::remove(aside);
        auto fresh = PatchStore::makeForTests(false);
        fresh->loadFile(data.patchFile());
        EXPECT_TRUE(fresh->fixtures().empty());
        ASSERT_TRUE(std::filesystem::exists(aside));
        fresh->setFixtures({fixture("1")});
        loop.advance(500ms);
        EXPECT_EQ(qvtest::PatchDataFolder::readFile(aside), text) << "the broken file stays as it was";
        EXPECT_EQ(json::parse(data.readPatch())["fixtures"].size(), 1u);
    }
}

TEST_F(PatchServerSave, TheEndWritesAPendingChangeAtOnce) {
    store->setFixtures({fixture("1")});
    ASSERT_TRUE(store->savePending());
    store->flushSave();
    EXPECT_FALSE(store->savePending());
    EXPECT_EQ(json::parse(data.readPatch())["fixtures"][0]["fixtureID"], "1");
    std::filesystem::remove(data.patchFile());
    store->flushSave();
    loop.advance(1s);
    EXPECT_FALSE(std::filesystem::exists(data.patchFile())) << "nothing pending, nothing written";
}

TEST_F(PatchServerSave, AClientsReplaceTakesEverythingButPowersAndRatingsThatCannotBe) {
    auto f = fixture("1");
    f.powerW = std::numeric_limits<double>::infinity();
    PatchSettings settings;
    settings.voltage = -1;
    settings.breakerAmps = 0;
    settings.artNetOffset = 1;
    store->replaceFromClient({{f}, settings, std::nullopt, std::nullopt});
    ASSERT_EQ(store->fixtures().size(), 1u);
    EXPECT_FALSE(store->fixtures()[0].powerW);
    EXPECT_EQ(store->settings().voltage, 230);
    EXPECT_EQ(store->settings().breakerAmps, 16);
    EXPECT_EQ(store->settings().artNetOffset, 1);
    loop.advance(500ms);
    EXPECT_EQ(json::parse(data.readPatch())["fixtures"].size(), 1u) << "saved, not spoiled by an infinity";
}

class PatchClientSave : public PatchStoreSave {
protected:
    qvtest::ClientModeGuard client{true};
    std::vector<json> sent;
    std::unique_ptr<PatchStore> store = PatchStore::makeForTests(true, [this](const json& p) { sent.push_back(p); });

    void receive(std::vector<PatchFixture> fixtures) {
        ScopedRemoteApplying applying;
        store->applyRemote({std::move(fixtures), {}, "server.xml", {}});
    }
};

TEST_F(PatchClientSave, AChangeIsSentOnceAfterTheDelayAndNoFileIsWritten) {
    receive({fixture("1")});
    loop.advance(1s);
    EXPECT_TRUE(sent.empty()) << "the server's state is not sent back";
    store->setFixtures({fixture("1"), fixture("2")});
    loop.advance(200ms);
    store->setSourceName("lokal");
    store->setSettings({});
    loop.advance(500ms);
    ASSERT_EQ(sent.size(), 1u);
    const auto saved = PatchStore::Saved::fromJSON(sent[0]);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fixtures.size(), 2u);
    EXPECT_EQ(saved->sourceName, "lokal");
    EXPECT_FALSE(std::filesystem::exists(data.patchFile()));
}

// Before the server's patch has arrived, a whole-patch replace would wipe the server's patch.
TEST_F(PatchClientSave, NothingIsSentBeforeTheServersPatchHasArrived) {
    store->setFixtures({fixture("lokal")});
    loop.advance(1s);
    EXPECT_TRUE(sent.empty());
}

// A local change still waiting when the server's state arrives: the store now holds the server's
// state, and sending it would return it as this client's edit.
TEST_F(PatchClientSave, ServerStateAppliedWhileAChangeWaitsIsNotSentBack) {
    receive({fixture("1")});
    store->setFixtures({fixture("1"), fixture("lokal")});
    loop.advance(300ms);
    receive({fixture("1"), fixture("2"), fixture("3")});
    loop.advance(1s);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(store->fixtures().size(), 3u);
    const auto before = store->fixtures();
    receive(before);
    EXPECT_EQ(store->fixtures(), before) << "an identical state assigns nothing";
}

}  // namespace
}  // namespace qv::patch_store_save_test
