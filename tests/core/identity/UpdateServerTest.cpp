#include "core/identity/QVUpdate.h"
#include "core/meterweb/HttpStub.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

std::string fetchFailure(const std::string& server) {
    try {
        QVUpdate::fetch(server, "server", "arm64", 1234, "beta");
    } catch (const QVUpdate::Failure& failure) {
        return failure.text();
    }
    return "";
}

std::string downloadFailure(const QVUpdate::Release& release) {
    try {
        QVUpdate::download(release);
    } catch (const QVUpdate::Failure& failure) {
        return failure.text();
    }
    return "";
}

TEST(UpdateServerTest, FetchAsksWithItsQueryAndReadsTheReleaseWhateverTheStatus) {
    test::HttpStub server([](const test::StubRequest& request) {
        if (request.target.find("channel=kaputt") != std::string::npos) return test::answer(500, "<html>Fehler</html>");
        return test::answer(404, R"({"available":true,"version":"1.5 beta","build":1300})");
    });
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    const auto release = QVUpdate::fetch(address, "server", "arm64", 1234, "beta");
    EXPECT_TRUE(release.available);
    EXPECT_EQ(release.version, "1.5 beta");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/api/v1/update?platform=server&arch=arm64&build=1234&channel=beta");
    try {
        QVUpdate::fetch(address, "server", "arm64", 1234, "kaputt");
        ADD_FAILURE() << "an error page was read as a release";
    } catch (const QVUpdate::Failure& failure) {
        EXPECT_EQ(failure.text(), "Antwort des Update-Servers unlesbar");
    }
    EXPECT_EQ(fetchFailure("kein server"), "Adresse des Update-Servers ungültig");
    EXPECT_EQ(fetchFailure("http://127.0.0.1:1").rfind("Update-Server nicht erreichbar (", 0), 0u);
}

TEST(UpdateServerTest, DownloadNeedsStatus200AndTheAnnouncedDigest) {
    test::HttpStub server([](const test::StubRequest& request) {
        if (request.target == "/fehlt") return test::answer(404, "nicht da");
        return test::answer(200, "paket");
    });
    QVUpdate::Release release;
    release.available = true;
    release.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/paket.tar.gz";
    release.sha256 = QVUpdate::sha256Hex("paket");
    for (char& c : *release.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(QVUpdate::download(release), "paket");
    auto missing = release;
    missing.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/fehlt";
    EXPECT_EQ(downloadFailure(missing), "Download abgelehnt (404)");
    auto other = release;
    other.sha256 = QVUpdate::sha256Hex("anderes");
    EXPECT_EQ(downloadFailure(other), "Prüfsumme stimmt nicht – Download beschädigt");
    auto noOffer = release;
    noOffer.url.reset();
    EXPECT_EQ(downloadFailure(noOffer), "Kein Download im Angebot");
}

}  // namespace
}  // namespace qv
