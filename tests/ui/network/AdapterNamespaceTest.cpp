// The adapter button and panel over real adapters: a network namespace of its own gets two
// adapters in one subnet (and, where the kernel can make one, a VLAN without address), and this
// test program runs again inside it to build the views over the host's real adapter lists.
#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Quorvantis/base/ToolMode.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/network/AdapterPanel.h"
#include "Quorvantis/ui/network/InterfaceMenu.h"
#include "Quorvantis/ui/shell/QtMainQueue.h"
#include "platform/MainQueue.h"
#include "support/ClientModeGuard.h"
#include "support/NetNamespace.h"
#include "support/WaitFor.h"

namespace qv {
namespace {

constexpr const char* insideVariable = "QV_ADAPTER_NAMESPACE";

// Two adapters in 10.77.0.0/24: dummy adapters, or tap adapters where the kernel has no dummy driver.
std::string makeAdapters(const qvtest::NetNamespace& ns) {
    if (!ns.made()) return "kein eigener Netz-Namensraum (ip netns add geht nicht, root nötig)";
    if (!ns.sh("ip link set lo up")) return "lo ließ sich im Namensraum nicht starten";
    const bool dummies = ns.sh("ip link add qv0 type dummy && ip link add qv1 type dummy");
    if (!dummies && !ns.sh("ip tuntap add mode tap name qv0 && ip tuntap add mode tap name qv1"))
        return "der Kernel legt weder dummy- noch tap-Adapter an";
    if (!ns.sh("ip addr add 10.77.0.1/24 dev qv0 && ip addr add 10.77.0.2/24 dev qv1 && ip link set qv0 up && "
               "ip link set qv1 up"))
        return "die Adressen der Test-Adapter ließen sich nicht setzen";
    return {};
}

// Runs the inside test in the namespace, bounded in time.
void runInside(const qvtest::NetNamespace& ns, const std::string& vlan) {
    const auto inner = ns.runThisProgram(insideVariable, "AdapterNamespaceInside.*", 90, vlan.empty() ? "-" : vlan);
    EXPECT_EQ(inner.status, 0) << inner.output;
    EXPECT_NE(inner.output.find("[  PASSED  ] 1 test"), std::string::npos) << inner.output;
}

TEST(AdapterNamespace, ButtonCountsTheTickedAdaptersAndWarnsAboutTheSharedSubnet) {
    if (std::getenv(insideVariable)) GTEST_SKIP() << "läuft im Namensraum nur als innerer Teil";
    qvtest::NetNamespace ns("qvadapt");
    if (const auto reason = makeAdapters(ns); !reason.empty()) GTEST_SKIP() << reason;
    runInside(ns, "");
}

TEST(AdapterNamespace, AVLANWithoutAddressIsListedWithItsReason) {
    if (std::getenv(insideVariable)) GTEST_SKIP() << "läuft im Namensraum nur als innerer Teil";
    qvtest::NetNamespace ns("qvadapt");
    if (const auto reason = makeAdapters(ns); !reason.empty()) GTEST_SKIP() << reason;
    if (!ns.sh("ip link add link qv0 name qv0.10 type vlan id 10 && ip link set qv0.10 up"))
        GTEST_SKIP() << "der Kernel dieser Maschine legt keine VLAN-Adapter an (kein 8021q)";
    runInside(ns, "qv0.10");
}

// The part that runs inside the namespace: the views over the real adapter lists.
TEST(AdapterNamespaceInside, RealAdapters) {
    const char* inside = std::getenv(insideVariable);
    if (!inside) GTEST_SKIP() << "läuft nur in dem Netz-Namensraum, den die AdapterNamespace-Tests anlegen";
    const std::string vlan = std::string(inside) == "-" ? "" : inside;
    QtMainQueue queue;
    ScopedMainQueue useQueue(queue);
    qvtest::ClientModeGuard client(false);
    ToolMode::setActive(false);
    {
        NetworkMonitor monitor("test.namespace.network.v1", NetworkMonitor::Ports{}, false);
        monitor.checkInterfaceChanges();  // the host's real adapters
        DeviceStore store(false);
        InterfaceMenu menu(monitor, store);
        auto* button = menu.button();
        EXPECT_EQ(button->property("title").toString(), QStringLiteral("2 Adapter"));
        EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("exclamationmark.triangle.fill"));
        EXPECT_TRUE(button->toolTip().contains(QStringLiteral("10.77.0.1 (10.77.0.0/24)"))) << button->toolTip().toStdString();
        EXPECT_TRUE(button->toolTip().contains(QStringLiteral("10.77.0.2 (10.77.0.0/24)"))) << button->toolTip().toStdString();

        button->click();
        auto* panel = menu.panel();
        ASSERT_NE(panel, nullptr);
        const auto warning = panel->findChild<QLabel*>(QStringLiteral("overlapWarning"))->property("message").toString();
        EXPECT_TRUE(warning.startsWith(QStringLiteral("Gleiches Subnetz: "))) << warning.toStdString();
        EXPECT_TRUE(warning.contains(QStringLiteral(" im selben Subnetz (10.77.0.0/24)"))) << warning.toStdString();
        if (!vlan.empty()) {
            const QString rowName = QString::fromStdString("unaddressed:" + vlan);
            const bool listed = qvtest::waitRunning(
                [&] { return panel->findChild<QWidget*>(rowName) != nullptr; }, std::chrono::milliseconds(10000),
                [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
            ASSERT_TRUE(listed) << "VLAN fehlt unter den Adaptern ohne Adresse";
            EXPECT_EQ(panel->findChild<QWidget*>(rowName)->findChild<QLabel*>(QStringLiteral("state"))->text(),
                      QString::fromStdString(vlan + " · VLAN ohne IP-Adresse – feste IP im VLAN-Netz vergeben"));
        }
        menu.button()->setFocus();
    }
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace qv
