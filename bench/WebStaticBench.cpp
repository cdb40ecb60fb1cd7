// The request entry of the web server on its static path: every page load of the web app passes
// the Host check and reads a file of the web folder (no cache in the server).
#include "Quorvantis/base/WebAccess.h"
#include "Quorvantis/web/WebServer.h"
#include "core/http/HTTPRequest.h"
#include "core/http/HTTPResponse.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A web folder with a start page of typical size, made once for the process.
std::filesystem::path benchWebFolder() {
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("qv-bench-web-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::ofstream(path / "index.html") << std::string(4096, 'x');
        std::ofstream(path / "app.js") << std::string(32768, 'y');
        return path;
    }();
    return folder;
}

void BM_WebStaticFile(benchmark::State& state, const char* path) {
    qv::WebServer::setWebRoot(benchWebFolder());
    qv::HTTPRequest request;
    request.method = "GET";
    request.path = request.target = path;
    request.remoteIP = "192.168.1.50";
    request.headers["host"] = "192.168.1.10:8470";
    for (auto _ : state) {
        const auto answer = qv::WebServer::handle(request);
        benchmark::DoNotOptimize(answer.body.data());
    }
}
BENCHMARK_CAPTURE(BM_WebStaticFile, startPage, "/");
BENCHMARK_CAPTURE(BM_WebStaticFile, script, "/app.js");
BENCHMARK_CAPTURE(BM_WebStaticFile, refusedPath, "/../etc/passwd");

void BM_WebHostCheck(benchmark::State& state) {
    const std::string hosts[] = {"localhost", "pi.tail1234.ts.net", "192.168.1.10", "show.example.org"};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(qv::WebAccess::hostAllowed(hosts[i++ % 4], "show.example.org"));
}
BENCHMARK(BM_WebHostCheck);

}  // namespace
