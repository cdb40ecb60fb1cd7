#pragma once
// What the network area's widget tests share: one QApplication for the program (made here when no
// other part of the suite made one), and the network monitor fixture with empty settings.
#include <QApplication>
#include <QCoreApplication>

#include "app/network/NetworkTestSupport.h"

namespace qv::test {

inline void ensureQtApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_ui_network_tests";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: it must outlive every widget and static the tests leave behind at exit.
    static auto* app = new QApplication(argc, argv);
    (void)app;
}

class NetworkViewFixture : public NetworkFixture {
protected:
    void SetUp() override {
        ensureQtApplication();
        NetworkFixture::SetUp();
    }
};

}  // namespace qv::test
