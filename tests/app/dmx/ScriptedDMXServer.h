#pragma once
// A stand-in for the server of a client's universe grid: it notes each request and answers only
// when the test says so, so a test decides what comes back and when.
//
//   ScriptedDMXServer scripted;
//   RemoteDMXLoop loop(key, scripted.server());
//   loop.show(true);
//   scripted.answer(reply);                  // answers the latest request
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorvantis/dmx/DMXRemote.h"
#include "Quorvantis/dmx/RemoteDMXLoop.h"
#include "Quorvantis/network/UniverseRecords.h"

namespace qv {

struct ScriptedDMXServer {
    struct Request {
        std::string key;
        std::optional<std::string> source;
        std::function<void(DMXRemote::Result)> done;
    };
    std::vector<Request> requests;
    bool offers = true;

    RemoteDMXLoop::Server server() {
        return {[this](const UniverseKey& key, const std::optional<std::string>& source,
                       std::function<void(DMXRemote::Result)> done) {
                    requests.push_back({DMXRemote::keyText(key), source, std::move(done)});
                },
                [this] { return offers; }};
    }
    // Answers the latest request (once).
    void answer(DMXRemote::Result result) {
        ASSERT_FALSE(requests.empty());
        auto done = std::move(requests.back().done);
        requests.back().done = nullptr;
        ASSERT_TRUE(done) << "answered twice";
        done(std::move(result));
    }
};

}  // namespace qv
