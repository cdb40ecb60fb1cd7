// The test server's start, seen from outside: the printed pairing code is real (its digest in the
// code file, readable by the server's user only), the simulated meter answers Modbus TCP on its
// port, and a backup requested before the start is restored first.
#include "TestServerProgram.h"

#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

namespace qvtest {
namespace {

using namespace std::chrono_literals;

// One Modbus TCP read of two holding registers at 19000 (the demo meter's main block); the bytes
// of the answer, or "" when none came within the limit.
std::string startReadMeter(std::uint16_t port) {
    const int fd = connectFrom("127.0.0.1", port);
    if (fd < 0) return {};
    const unsigned char request[] = {0x00, 0x07, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x4A, 0x38, 0x00, 0x02};
    ::send(fd, request, sizeof request, MSG_NOSIGNAL);
    std::string answer;
    const auto until = std::chrono::steady_clock::now() + 10s;
    char buffer[256];
    while (answer.size() < 13 && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

TEST(TestServerStart, PrintsARealPairingCodeAndServesTheSimulatedMeter) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    std::smatch found;
    // The code line follows the start of the listener: it may come a moment after the first answer.
    const std::regex codeLine("\nKopplungscode: ([0-9]{6})\n");
    waitFor([&] { return std::regex_search(server.output(), codeLine); }, std::chrono::seconds(10));
    const std::string output = server.output();
    ASSERT_TRUE(std::regex_search(output, found, codeLine)) << output;
    const auto file = std::filesystem::path(server.dataFolder()) / "kopplung.json";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto record = nlohmann::json::parse(qv::readFile(file).value_or(""), nullptr, false);
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["hash"], qv::RemoteServer::hash(found[1]));

    const std::string answer = startReadMeter(server.meterPort());
    ASSERT_EQ(answer.size(), 13u) << "Modbus-Antwort fehlt";
    EXPECT_EQ(answer.substr(0, 2), std::string("\x00\x07", 2));  // the request's transaction id
    EXPECT_EQ(static_cast<unsigned char>(answer[7]), 0x03);       // no exception
    EXPECT_EQ(static_cast<unsigned char>(answer[8]), 4);          // two registers
}

TEST(TestServerStart, RestoresARequestedBackupBeforeServing) {
    const std::string name = "2026-03-01 20-00-00 – Probe";
    TestServerProgram server(nlohmann::json{{"probe.wert", "vorher"}}, [&](const std::filesystem::path& data) {
        const nlohmann::json bundle = {{"format", "quorvantis-config-1"}, {"defaults", {{"probe.wert", "aus Sicherung"}}}};
        qv::writeFileAtomically(data / "Sicherungen" / name / "Einstellungen.qvconfig", *qv::PropertyListJSON::binary(bundle));
        qv::writeFileAtomically(data / ".wiederherstellen", name);
    });
    ASSERT_TRUE(server.started()) << server.output();
    EXPECT_NE(server.output().find("Wiederhergestellt: " + name + "\n"), std::string::npos) << server.output();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(server.dataFolder()) / ".wiederherstellen"));
    const auto settings = server.settings();
    ASSERT_TRUE(settings);
    EXPECT_EQ((*settings)["probe.wert"], "aus Sicherung");
    int backups = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(server.dataFolder()) / "Sicherungen"))
        backups += entry.path().filename().string().find("vor Wiederherstellung") != std::string::npos ? 1 : 0;
    EXPECT_EQ(backups, 1);
}

}  // namespace
}  // namespace qvtest
