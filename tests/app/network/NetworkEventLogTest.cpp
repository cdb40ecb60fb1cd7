#include "NetworkTestSupport.h"
#include "platform/AtomicFile.h"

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

TEST_F(NetworkEventLogTest, EnablingMergesTheFileAndKeepsTheOneWithBrokenLinesAside) {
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
    const auto original = readFile(file());
    NetworkMonitor monitor(key, freePorts());
    monitor.log(NetEvent::Level::info, "neu 1", "Netzwerk");
    monitor.log(NetEvent::Level::info, "neu 2", "Netzwerk");
    monitor.enableEventLog(file());
    EXPECT_EQ(readFile(data / "Netzwerk-Protokoll.jsonl.defekt"), original) << "the damaged file as it was";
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

TEST_F(NetworkEventLogTest, UnreadableContentIsKeptAsideBeforeTheReadableEventsAreWrittenBack) {
    const NetEvent kept{UUIDText::random(), fake.now() - std::chrono::minutes(5), NetEvent::Level::warning, "bleibt",
                        "Netzwerk", std::nullopt};
    const std::string good = kept.toJSON().dump() + "\n";
    const struct {
        const char* name;
        std::string content;
        bool damaged;
        std::size_t readable;
    } cases[] = {
        {"readable lines and an empty one", good + "\n", false, 1},
        {"garbage only", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), true, 0},
        {"a torn last line", good + good.substr(0, 20), true, 1},
        {"JSON that is no event", good + "[1,2,3]\n", true, 1},
        {"not UTF-8", good + "{\"text\":\"\xff\"}\n", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        {
            std::ofstream(file(), std::ios::binary) << c.content;
        }
        NetworkMonitor monitor(key, freePorts());
        monitor.enableEventLog(file());
        const auto aside = data / "Netzwerk-Protokoll.jsonl.defekt";
        EXPECT_EQ(std::filesystem::exists(aside), c.damaged);
        if (c.damaged) {
            EXPECT_EQ(readFile(aside), c.content);
            EXPECT_EQ(std::filesystem::status(aside).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        ASSERT_EQ(monitor.events().size(), c.readable);
        EXPECT_EQ(lines(file()).size(), c.readable) << "the readable events are in the log again";
        if (c.readable) EXPECT_EQ(monitor.events()[0].text, "bleibt");
        monitor.log(NetEvent::Level::info, "danach", "Netzwerk");
        EXPECT_EQ(lines(file()).size(), c.readable + 1);
    }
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
