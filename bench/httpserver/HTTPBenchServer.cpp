// A small program for bench/http-vs-nginx: the web server's listener on 127.0.0.1 answering every
// request with one fixed JSON answer, until SIGTERM or SIGINT.
//
//   qv_bench_http_server 18600          serve on port 18600
//   qv_bench_http_server --body         print the answer's body (the script gives nginx a file
//                                       of the same bytes)
#include "Quorvantis/web/HTTPServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

qv::HTTPResponse answer() {
    return qv::HTTPResponse::json(nlohmann::json{
        {"ok", true},
        {"name", "Quorvantis"},
        {"werte", {230.1, 229.8, 231.0, 49.98, 12.5, 0.93}},
        {"status", "ok"},
        {"zeit", 1767225600.25},
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--body") {
        const auto body = answer().body;
        std::fwrite(body.data(), 1, body.size(), stdout);
        return 0;
    }
    if (argc != 2) {
        std::cerr << "Aufruf: qv_bench_http_server <Port> | --body\n";
        return 2;
    }
    const int port = std::atoi(argv[1]);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before any thread starts, so only sigwait takes them

    const auto fixed = answer();
    qv::HTTPServer server([&fixed](const qv::HTTPRequest&) { return fixed; });
    bool failed = false;
    server.start(static_cast<std::uint16_t>(port), std::vector<std::string>{"127.0.0.1"}, [&failed](const std::string& e) {
        std::cerr << e << "\n";
        failed = true;
    });
    if (failed) return 1;
    std::cout << "bereit" << std::endl;
    int signal = 0;
    sigwait(&stop, &signal);
    server.stop();
    return 0;
}
