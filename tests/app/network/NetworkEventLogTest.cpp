#include "NetworkTestSupport.h"

#include <fstream>
#include <sstream>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

class NetworkEventLogTest : public NetworkFixture {
protected:
    std::filesystem::path file() const { return data / NetworkMonitor::eventLogFileName; }
};

TEST_F(NetworkEventLogTest, MemoryKeepsTheNewest500AndLinesHaveTheirForm) {
    NetworkMonitor monitor(key, freePorts());
    monitor.enableEventLog(file());
    for (int i = 0; i < 501; ++i) monitor.log(NetEvent::Level::info, "E" + std::to_string(i), "Netzwerk");
    ASSERT_EQ(monitor.events().size(), 500u);
    EXPECT_EQ(monitor.events().front().text, "E500");
    EXPECT_EQ(monitor.events().back().text, "E1");

    monitor.log(NetEvent::Level::warning, "zurück", "Netzwerk", true);
    const auto last = nlohmann::json::parse(lines(file()).back());
    EXPECT_EQ(last["cleared"], true);
    EXPECT_EQ(last["level"], "warning");
    const auto before = nlohmann::json::parse(lines(file())[lines(file()).size() - 2]);
    EXPECT_FALSE(before.contains("cleared"));
    std::vector<std::string> keys;
    for (auto it = last.begin(); it != last.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(lines(file()).back().rfind("{\"id\":\"", 0), 0u);
    EXPECT_NE(lines(file()).back().find("\",\"date\":"), std::string::npos);
    EXPECT_NE(lines(file()).back().find(",\"level\":\"warning\",\"text\":\"zurück\",\"source\":\"Netzwerk\",\"cleared\":true}"),
              std::string::npos);
}

TEST_F(NetworkEventLogTest, FileIsCutBackAfter2000Lines) {
    NetworkMonitor monitor(key, freePorts());
    monitor.enableEventLog(file());
    for (int i = 0; i < 2001; ++i) monitor.log(NetEvent::Level::info, "E" + std::to_string(i), "Netzwerk");
    const auto written = lines(file());
    ASSERT_EQ(written.size(), 500u);
    EXPECT_EQ(monitor.eventLogLines(), 500);
    EXPECT_EQ(nlohmann::json::parse(written.front())["text"], "E1501");
    EXPECT_EQ(nlohmann::json::parse(written.back())["text"], "E2000");
}

TEST_F(NetworkEventLogTest, EnablingMergesTheFileAndDropsBrokenLines) {
    {
        std::ofstream out(file());
        for (int i = 0; i < 800; ++i) {
            NetEvent e{UUIDText::random(), fake.now() - std::chrono::hours(1) + std::chrono::seconds(i),
                       NetEvent::Level::info, "alt " + std::to_string(i), "Netzwerk", std::nullopt};
            out << e.toJSON().dump() << "\n";
            if (i % 300 == 0) out << "{kaputt\n";
        }
        out << "\n";
    }
    NetworkMonitor monitor(key, freePorts());
    monitor.log(NetEvent::Level::info, "neu 1", "Netzwerk");
    monitor.log(NetEvent::Level::info, "neu 2", "Netzwerk");
    monitor.enableEventLog(file());
    ASSERT_EQ(monitor.events().size(), 500u);
    EXPECT_EQ(monitor.events()[0].text, "neu 2");
    EXPECT_EQ(monitor.events()[2].text, "alt 799");
    EXPECT_EQ(monitor.events().back().text, "alt 302");
    const auto written = lines(file());
    EXPECT_EQ(written.size(), 500u);
    for (const auto& l : written) EXPECT_TRUE(NetEvent::fromJSON(nlohmann::json::parse(l, nullptr, false))) << l;

    monitor.enableEventLog(data / "anders.jsonl");  // a second enabling changes nothing
    EXPECT_EQ(monitor.eventLog(), file());
    EXPECT_FALSE(std::filesystem::exists(data / "anders.jsonl"));
}

TEST_F(NetworkEventLogTest, DeletedFileIsRecreatedButAnUnopenableOneIsNeverReplaced) {
    NetworkMonitor monitor(key, freePorts());
    monitor.enableEventLog(file());
    monitor.log(NetEvent::Level::info, "eins", "Netzwerk");
    std::filesystem::remove(file());
    monitor.log(NetEvent::Level::info, "zwei", "Netzwerk");
    ASSERT_EQ(lines(file()).size(), 1u);
    EXPECT_EQ(monitor.eventLogLines(), 1);

    // Something that exists under the name but cannot be opened as the log stays as it is.
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());
    std::ofstream(file() / "inhalt") << "wichtig";
    monitor.log(NetEvent::Level::info, "drei", "Netzwerk");
    monitor.clearEvents();
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    EXPECT_TRUE(std::filesystem::exists(file() / "inhalt"));
}

TEST_F(NetworkEventLogTest, ClearingLeavesAnEmptyFileAndClientsKeepNone) {
    NetworkMonitor monitor(key, freePorts());
    monitor.enableEventLog(file());
    monitor.log(NetEvent::Level::alarm, "Alarm", "Netzwerk");
    monitor.clearNetworkData();
    EXPECT_TRUE(monitor.events().empty());
    EXPECT_EQ(std::filesystem::file_size(file()), 0u);

    clientMode->set(true);
    NetworkMonitor client(key, freePorts());
    client.enableEventLog(data / "client.jsonl");
    client.log(NetEvent::Level::info, "lokal", "Netzwerk");
    EXPECT_FALSE(client.eventLog());
    EXPECT_FALSE(std::filesystem::exists(data / "client.jsonl"));
    EXPECT_EQ(client.events().size(), 1u);
}

}  // namespace
}  // namespace qv::test
