#pragma once
// Recording stand-ins for everything the alarm engine and the notifier hand their work to, and a
// fixture that installs them with a fake clock and resets the shared notice feed and show mode.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include <optional>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/base/EventNoteSink.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/notify/AlarmSound.h"
#include "Quorvantis/notify/NoticeFeed.h"
#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/notify/ShowMode.h"
#include "Quorvantis/notify/SystemNotifications.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/shell/AlarmOutputs.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv::testing {

// One journal that every stand-in writes into, so the order across them is visible.
struct Journal {
    std::vector<std::string> lines;
    std::vector<std::string> starting(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

struct RecordingPush : PushChannels {
    Journal& journal;
    explicit RecordingPush(Journal& j) : journal(j) {}
    void post(const std::string& title, const std::string& body, NoticeLevel level) override {
        journal.lines.push_back("push " + title + " | " + body + " | " + std::string(rawValue(level)));
    }
};

struct RecordingSystem : SystemNotifications {
    Journal& journal;
    int authorizationRequests = 0;
    explicit RecordingSystem(Journal& j) : journal(j) {}
    void show(const std::string& title, const std::string& body, const std::string& id) override {
        journal.lines.push_back("system " + title + " | " + body + " | " + id);
    }
    void requestAuthorization() override { ++authorizationRequests; }
};

struct RecordingSound : AlarmSoundPlayer {
    Journal& journal;
    explicit RecordingSound(Journal& j) : journal(j) {}
    void play(std::string_view name) override { journal.lines.push_back("sound " + std::string(name)); }
};

struct RecordingNotes : EventNoteSink {
    Journal& journal;
    explicit RecordingNotes(Journal& j) : journal(j) {}
    void note(const std::string& source, const std::string& level, const std::string& text) override {
        journal.lines.push_back("note " + source + " | " + level + " | " + text);
    }
};

struct RecordingActions : RemoteActionSender {
    Journal& journal;
    explicit RecordingActions(Journal& j) : journal(j) {}
    void send(const std::string& name, const nlohmann::json& payload) override {
        journal.lines.push_back("action " + name + " " + payload.dump());
    }
};

class AlarmFixture : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    FakeClock fake;
    ScopedClock useFake{fake};
    Journal journal;
    RecordingPush push{journal};
    RecordingSystem system{journal};
    RecordingSound sound{journal};
    RecordingNotes notes{journal};
    RecordingActions actions{journal};
    const std::string meterID = UUIDText::random();

    void SetUp() override {
        clientMode.emplace(false);
        AlarmEngine::silent = false;
        wireAlarmOutputs();  // the engines announce through the notifier and the sound, as in the program
        UserDefaults::standard().remove("sound.enabled");
        auto& feed = NoticeFeed::shared();
        feed.onChange = nullptr;
        feed.setList({});
        feed.onChange = [this] { journal.lines.push_back("feed " + std::to_string(NoticeFeed::shared().list().size())); };
        auto& show = ShowMode::shared();
        show.onChange = nullptr;
        show.setPeriod(std::nullopt, std::nullopt);
        show.clearHeld();
        show.onChange = [this] { journal.lines.push_back("held " + std::to_string(ShowMode::shared().held().size())); };
        PushService::shared().setChannels(&push);
        SystemNotifications::install(&system);
        AlarmSound::setPlayer(&sound);
        EventNoteSink::install(&notes);
        RemoteActionSender::install(&actions);
    }

    void TearDown() override {
        NoticeFeed::shared().onChange = nullptr;
        ShowMode::shared().onChange = nullptr;
        ShowMode::shared().setPeriod(std::nullopt, std::nullopt);
        PushService::shared().setChannels(nullptr);
        SystemNotifications::install(nullptr);
        AlarmSound::setPlayer(nullptr);
        EventNoteSink::install(nullptr);
        RemoteActionSender::install(nullptr);
        clientMode.reset();
        AlarmEngine::silent = false;
        AlarmEngine::outputs = {};
    }

    // A time `seconds` after the fake clock's start.
    Clock::WallTime at(double seconds) const { return start + fromSeconds(seconds); }
    void runShow(double hours) { ShowMode::shared().setPeriod(fake.now() + fromSeconds(hours * 3600), fake.now()); }

    const Clock::WallTime start = fake.now();
};

}  // namespace qv::testing
