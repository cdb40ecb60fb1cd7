// The operating-mode menu and the manual window, offscreen.
#include "Quorvantis/ui/shell/ModeMenu.h"

#include <QTextBrowser>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/ui/shell/ManualWindow.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

TEST(ModeMenuTest, StandaloneEntriesAndTheTwoWaysOfChoosingTheClient) {
    std::optional<qvtest::ClientModeGuard> clientMode(std::in_place, false);
    UserDefaults::standard().remove("client.active");
    ClientMode::setOverrideURL(std::nullopt);
    UserDefaults::standard().remove("server.address");
    ModeMenu menu;
    QStringList titles;
    for (auto* action : menu.actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"✓ Eigenständig – dieser Rechner überwacht selbst",
                                   "Client – nur den Server fernsteuern …", "", "Server-Einstellungen …"}));

    std::vector<std::string> asked;
    int restarts = 0;
    int answer = 1;
    menu.ask = [&](const std::string& message, const std::string&, const QStringList&) {
        asked.push_back(message);
        return answer;
    };
    menu.restart = [&] { ++restarts; };
    menu.choose(false);  // the running mode: nothing
    EXPECT_TRUE(asked.empty());
    menu.choose(true);  // no server address
    EXPECT_EQ(asked, (std::vector<std::string>{"Noch kein Server gekoppelt"}));

    ClientMode::setOverrideURL("http://10.0.0.5:8470");
    menu.choose(true);  // cancelled
    EXPECT_EQ(asked.back(), "Diesen Rechner als Client nutzen?");
    EXPECT_FALSE(UserDefaults::standard().boolValue("client.active"));
    EXPECT_EQ(restarts, 0);
    answer = 0;
    menu.choose(true);
    EXPECT_TRUE(UserDefaults::standard().boolValue("client.active"));
    EXPECT_EQ(restarts, 1);
    ClientMode::setOverrideURL(std::nullopt);
    clientMode.reset();
    UserDefaults::standard().remove("client.active");
}

TEST(ManualWindowTest, WithoutTheManualShowsTheFallbackAndStillWritesAPDF) {
    ManualWindow window;
    EXPECT_EQ(window.windowTitle().toStdString(), "Quorvantis Handbuch");
    EXPECT_TRUE(window.page()->toPlainText().startsWith("Das Handbuch liegt diesem Programm nicht bei"));
    const auto file = std::filesystem::temp_directory_path() / ("qv-handbuch-" + std::to_string(::getpid()) + ".pdf");
    EXPECT_TRUE(window.writePDF(QString::fromStdString(file.string())));
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace qv
