// The server's state route under the poll of 50 paired clients: each request names 15 parts with
// the hashes the client already holds, so every answer is a frame of "unchanged" lines. One
// iteration is one client's request: token check, 15 snapshots and hashes, the frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/api/WebAPI.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"
#include "core/identity/Ed25519.h"
#include "core/identity/TrustText.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace {

struct BenchStateMirror : qv::RemoteMirror {
    std::string name, payload;
    BenchStateMirror(std::string n, std::string p) : name(std::move(n)), payload(std::move(p)) {}
    std::string remoteName() const override { return name; }
    double remoteInterval() const override { return 2; }
    std::string remoteSnapshot() override { return payload; }
    void applyRemote(const std::string&) override {}
};

void BM_RemoteStateUnchangedFor50Clients(benchmark::State& state) {
    // The settings of this run stay in a folder of its own.
    const auto folder = std::filesystem::temp_directory_path() / "qv-bench-remote-state";
    std::filesystem::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);

    qv::RemoteRegistry::mirrors().clear();
    std::string parts;
    for (int i = 0; i < 15; ++i) {
        nlohmann::json payload;
        for (int j = 0; j < 40; ++j) payload["geraet" + std::to_string(j)] = {{"ok", true}, {"ms", 0.5 * j}};
        auto mirror = std::make_shared<BenchStateMirror>("teil" + std::to_string(i), payload.dump());
        parts += (parts.empty() ? "" : ",") + mirror->name + ":" +
                 qv::sha256HexOf(qv::textBytes(mirror->payload)).substr(0, 16);
        qv::RemoteRegistry::registerMirror(mirror);
    }
    qv::RemoteServer::Tokens table;
    std::vector<qv::HTTPRequest> requests;
    const double now = qv::toReferenceSeconds(qv::clock().now());
    for (int client = 0; client < 50; ++client) {
        const std::string token = qv::hexText(qv::secureRandomBytes(32));
        table[qv::RemoteServer::hash(token)] = {"Client " + std::to_string(client), now, now, std::nullopt};
        qv::HTTPRequest request;
        request.method = "GET";
        request.path = "/api/v2/state";
        request.target = "/api/v2/state?parts=" + parts;
        request.query["parts"] = parts;
        request.headers["authorization"] = "Bearer " + token;
        request.remoteIP = "127.0.0.1";
        requests.push_back(std::move(request));
    }
    qv::RemoteServer::save(table);
    const auto pathParts = qv::WebAPI::pathParts("/api/v2/state");

    std::size_t next = 0;
    for (auto _ : state) {
        const auto answer = qv::RemoteServer::route(requests[next], pathParts);
        benchmark::DoNotOptimize(answer.body.data());
        next = (next + 1) % requests.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    qv::RemoteRegistry::mirrors().clear();
    qv::UserDefaults::standard().remove(qv::RemoteServer::tokensKey);
}
BENCHMARK(BM_RemoteStateUnchangedFor50Clients);

}  // namespace
