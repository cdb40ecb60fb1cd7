// Emptying the event log replaces the file as a whole: a reader that opened the log before sees
// the old lines in full, a reader afterwards an empty file, and no temporary file stays behind.
#include "app/network/NetworkTestSupport.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace qv::test {
namespace {

class EventLogClearTest : public NetworkFixture {
protected:
    std::filesystem::path file() const { return data / NetworkMonitor::eventLogFileName; }
    static std::string content(std::istream& in) { return {std::istreambuf_iterator<char>(in), {}}; }
};

TEST_F(EventLogClearTest, ClearingSwapsInAnEmptyFileAndLeavesTheOldOneWhole) {
    NetworkMonitor monitor(key, freePorts());
    monitor.enableEventLog(file());
    for (const char* text : {"eins", "zwei", "drei"}) monitor.log(NetEvent::Level::warning, text, "Netzwerk");
    std::ifstream before(file());  // holds the file as it is now
    ASSERT_TRUE(before);
    struct stat old{};
    ASSERT_EQ(::stat(file().c_str(), &old), 0);
    ASSERT_GT(old.st_size, 0);

    monitor.clearEvents();

    EXPECT_TRUE(monitor.events().empty());
    EXPECT_EQ(std::filesystem::file_size(file()), 0u);
    const std::string held = content(before);
    EXPECT_EQ(static_cast<off_t>(held.size()), old.st_size) << "the old file was replaced, never cut in place";
    EXPECT_NE(held.find("\"drei\""), std::string::npos);
    struct stat now{};
    ASSERT_EQ(::stat(file().c_str(), &now), 0);
    EXPECT_NE(now.st_ino, old.st_ino) << "a new file was renamed into place";
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_EQ(entry.path().extension(), ".jsonl") << entry.path();

    monitor.log(NetEvent::Level::info, "danach", "Netzwerk");
    std::ifstream after(file());
    const std::string fresh = content(after);
    EXPECT_NE(fresh.find("\"danach\""), std::string::npos);
    EXPECT_EQ(fresh.find("\"drei\""), std::string::npos) << "the next event starts a new log";
}

TEST_F(EventLogClearTest, ClientSendsTheActionAndKeepsItsList) {
    clientMode->set(true);
    NetworkMonitor client(key, freePorts());
    client.applyRemoteEvents({NetEvent{"A", fake.now(), NetEvent::Level::info, "vom Server", "Netzwerk", std::nullopt}});
    client.clearEvents();
    EXPECT_EQ(actions.names, std::vector<std::string>{"net.clearEvents"});
    EXPECT_EQ(client.events().size(), 1u);
}

}  // namespace
}  // namespace qv::test
