// The event log page: the counter, the lines newest first with their symbols and tints, and what
// "Leeren" does on a standalone system and on a client.
#include "Quorvantis/ui/network/EventsView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

struct SentCommands : RemoteActionSender {
    std::vector<std::string> names;
    void send(const std::string& name, const nlohmann::json&) override { names.push_back(name); }
};

class EventsViewTest : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode{std::in_place, false};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    SentCommands sent;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qv-eventsview-" + std::to_string(::getpid()));

    void SetUp() override {
        std::filesystem::create_directories(folder);
        RemoteActionSender::install(&sent);
    }
    void TearDown() override {
        RemoteActionSender::install(nullptr);
        std::filesystem::remove_all(folder);
    }
    static QString part(QWidget* line, const char* name) { return line->findChild<QLabel*>(QString::fromUtf8(name))->text(); }
};

TEST_F(EventsViewTest, EmptyLogShowsZeroAndAnEnabledButton) {
    NetworkMonitor net("eventsview.test.net", {}, false);
    EventsView view(net);
    EXPECT_EQ(view.counter()->text().toStdString(), "0 Ereignisse");
    EXPECT_TRUE(view.lines().isEmpty());
    EXPECT_TRUE(view.clearButton()->isEnabled());
    EXPECT_EQ(view.clearButton()->text().toStdString(), "Leeren");
}

TEST_F(EventsViewTest, NewestFirstWithLevelSymbolsAndClearingEmptiesListAndFile) {
    NetworkMonitor net("eventsview.test.net", {}, false);
    const auto file = folder / "Netzwerk-Protokoll.jsonl";
    net.enableEventLog(file);
    net.log(NetEvent::Level::warning, "Switch langsam", "Netzwerk");
    net.log(NetEvent::Level::alarm, "Switch offline", "Netzwerk");
    EventsView view(net);
    EXPECT_EQ(view.counter()->text().toStdString(), "2 Ereignisse");
    const auto lines = view.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(part(lines[0], "text").toStdString(), "Switch offline");
    EXPECT_EQ(lines[0]->findChild<QLabel*>("symbol")->property("symbol").toString().toStdString(), "exclamationmark.octagon.fill");
    EXPECT_EQ(lines[0]->findChild<QLabel*>("symbol")->property("tint").toString().toStdString(), "red");
    EXPECT_EQ(lines[1]->findChild<QLabel*>("symbol")->property("symbol").toString().toStdString(), "exclamationmark.triangle.fill");
    EXPECT_EQ(lines[1]->findChild<QLabel*>("symbol")->property("tint").toString().toStdString(), "orange");
    EXPECT_EQ(part(lines[1], "time").size(), 8);
    EXPECT_EQ(lines[0]->property("eventId").toString().toStdString(), net.events()[0].id);

    view.clearButton()->click();
    EXPECT_TRUE(net.events().empty());
    EXPECT_EQ(view.counter()->text().toStdString(), "0 Ereignisse");
    EXPECT_TRUE(view.lines().isEmpty());
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    EXPECT_TRUE(sent.names.empty());

    net.log(NetEvent::Level::info, "neu", "Netzwerk");
    view.refresh();
    ASSERT_EQ(view.lines().size(), 1);
    EXPECT_EQ(view.lines()[0]->findChild<QLabel*>("symbol")->property("tint").toString().toStdString(), "secondary");
}

TEST_F(EventsViewTest, ClientSendsOnlyTheCommand) {
    clientMode->set(true);
    NetworkMonitor net("eventsview.test.net", {}, true);
    net.applyRemoteEvents({NetEvent{"A", clock().now(), NetEvent::Level::info, "vom Server", "Netzwerk", std::nullopt}});
    EventsView view(net);
    view.clearButton()->click();
    EXPECT_EQ(sent.names, std::vector<std::string>{"net.clearEvents"});
    EXPECT_EQ(net.events().size(), 1u);
    EXPECT_EQ(view.lines().size(), 1);
}

}  // namespace
}  // namespace qv
