// The DMX monitor page offscreen: the empty state, the first universe on a first start, a stored
// universe that disappears and returns, picking a universe (stored, sender choice cleared) and the
// stand-in for the server's levels on a client.
#include "Quorvantis/ui/network/DMXMonitorView.h"

#include "app/network/DMXTestSupport.h"
#include "Quorvantis/ui/network/DMXGrid.h"
#include "Quorvantis/ui/network/RemoteDMXGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv::dmx_monitor_view_test {
namespace {

UniverseState universe(NetProtocol proto, int number) {
    UniverseState u;
    u.key = {proto, number};
    return u;
}

class DMXMonitorViewTest : public test::DMXMonitorFixture {
protected:
    static QStringList entries(const DMXMonitorView& view) {
        QStringList list;
        for (int i = 0; i < view.picker()->count(); ++i) list << view.picker()->itemText(i);
        return list;
    }
};

TEST_F(DMXMonitorViewTest, NoUniverses) {
    DMXMonitorView view(*monitor);
    EXPECT_EQ(view.picker()->count(), 0);
    EXPECT_EQ(view.grid(), nullptr);
    ASSERT_NE(view.content(), nullptr);
    auto* title = view.content()->findChild<QLabel*>("emptyTitle");
    auto* text = view.content()->findChild<QLabel*>("emptyText");
    ASSERT_TRUE(title && text);
    EXPECT_EQ(title->text(), QString::fromUtf8("Noch keine Universen"));
    EXPECT_EQ(text->text(), QString::fromUtf8("Sobald DMX empfangen wird, erscheinen die Kanäle hier."));
}

TEST_F(DMXMonitorViewTest, StoredUniverseFallsBackWithoutBeingRewritten) {
    auto& defaults = UserDefaults::standard();
    monitor->setUniversesForTests({universe(NetProtocol::artnet, 17), universe(NetProtocol::sacn, 1)}, {});
    DMXMonitorView view(*monitor);
    EXPECT_EQ(entries(view), (QStringList{"Art-Net 17 (0:1:1)", "sACN 1"}));
    EXPECT_EQ(view.shownUniverse(), (UniverseKey{NetProtocol::artnet, 17}));
    EXPECT_EQ(defaults.string("dmx.universe"), "");  // nothing stored until the user picks
    ASSERT_NE(view.grid(), nullptr);

    defaults.set("dmx.universe", "Art-Net:5");
    view.refresh();
    EXPECT_EQ(view.shownUniverse(), (UniverseKey{NetProtocol::artnet, 17}));
    EXPECT_EQ(view.picker()->currentIndex(), 0);
    monitor->setUniversesForTests({universe(NetProtocol::artnet, 5), universe(NetProtocol::sacn, 1)}, {});
    view.refresh();
    EXPECT_EQ(view.shownUniverse(), (UniverseKey{NetProtocol::artnet, 5}));
    EXPECT_EQ(defaults.string("dmx.universe"), "Art-Net:5");

    defaults.set("dmx.universe", "sACN::1");
    view.refresh();
    EXPECT_EQ(view.shownUniverse(), (UniverseKey{NetProtocol::sacn, 1}));
    EXPECT_EQ(view.picker()->currentText(), QString("sACN 1"));
}

TEST_F(DMXMonitorViewTest, PickingStoresAndClearsTheSender) {
    monitor->setUniversesForTests({universe(NetProtocol::artnet, 1), universe(NetProtocol::sacn, 2)}, {});
    DMXMonitorView view(*monitor);
    ASSERT_NE(view.grid(), nullptr);
    view.grid()->onSourceChosen("cid-1");
    EXPECT_EQ(view.sourceID(), std::string("cid-1"));
    view.picker()->setCurrentIndex(1);
    emit view.picker()->activated(1);
    EXPECT_EQ(UserDefaults::standard().string("dmx.universe"), "sACN:2");
    EXPECT_EQ(view.sourceID(), std::nullopt);
    EXPECT_EQ(view.shownUniverse(), (UniverseKey{NetProtocol::sacn, 2}));
    ASSERT_NE(view.grid(), nullptr);
    EXPECT_EQ(view.grid()->sourceID(), std::nullopt);
}

TEST_F(DMXMonitorViewTest, ClientShowsTheServerLevelsInstead) {
    clientMode->set(true);
    monitor->setUniversesForTests({universe(NetProtocol::sacn, 1)}, {});
    DMXMonitorView view(*monitor);
    EXPECT_EQ(view.picker()->count(), 1);
    EXPECT_EQ(view.grid(), nullptr);
    auto* remote = qobject_cast<RemoteDMXGrid*>(view.content());
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->key(), (UniverseKey{NetProtocol::sacn, 1}));
}

}  // namespace
}  // namespace qv::dmx_monitor_view_test
