#include "core/identity/Ed25519.h"
#include "core/identity/QVUpdateUpload.h"
#include "core/identity/TrustText.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A real package (tar.gz with an info.json), its signed release for server/arm64, and an upload
// folder, with the release key trusted and the clock in the test's hands.
class UploadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qv-upload-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "tree" / "quorvantis");
        QVUpdate::useUpdatePublicKeys(std::vector<std::string>{hexText(*Ed25519::publicKey(releaseKey))});
        package = makePackage(true);
    }
    void TearDown() override {
        QVUpdate::useUpdatePublicKeys(std::nullopt);
        fs::remove_all(folder);
    }

    std::string makePackage(bool withInfo) {
        fs::remove_all(folder / "tree");
        fs::create_directories(folder / "tree" / "quorvantis");
        std::ofstream(folder / "tree" / "quorvantis" / "programm") << std::string(5000, 'p');
        if (withInfo) std::ofstream(folder / "tree" / "quorvantis" / "info.json") << R"({"QuorvantisBuildDay":20600})";
        const std::string command = "tar -czf '" + (folder / "p.tar.gz").string() + "' -C '" + (folder / "tree").string() + "' .";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return *readFile(folder / "p.tar.gz");
    }

    QVUpdate::Release releaseFor(const std::string& bytes, const TrustBytes& key) const {
        QVUpdate::Release release;
        release.available = true;
        release.version = "1.5.0";
        release.build = 1300;
        release.sha256 = QVUpdate::sha256Hex(bytes);
        release.size = static_cast<std::int64_t>(bytes.size());
        release.updateSignature =
            base64URLText(*Ed25519::sign(key, textBytes(QVUpdate::message("server", "arm64", "1.5.0", 1300, *release.sha256))));
        return release;
    }

    std::string failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const QVUpdate::Failure& failure) {
            return failure.text();
        }
        return "";
    }

    FakeClock fake;
    ScopedClock useFake{fake};
    TrustBytes releaseKey = Ed25519::newPrivateKey();
    fs::path folder;
    std::string package;
};

std::span<const std::uint8_t> piece(const std::string& bytes, std::size_t from, std::size_t count) {
    return textBytes(std::string_view(bytes).substr(from, count));
}

TEST_F(UploadFixture, PackageInTwoChunksBecomesThePackageFileAndItsJob) {
    QVUpdateUpload upload(folder / "update", "server", "arm64", 200'000'000);
    const auto id = upload.begin(releaseFor(package, releaseKey), 1234, {});
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(fs::status(upload.partFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(upload.chunk(id, 0, piece(package, 0, 100)), 100);
    EXPECT_EQ(upload.chunk(id, 100, {}), 100);
    EXPECT_EQ(upload.chunk(id, 100, piece(package, 100, package.size())), static_cast<std::int64_t>(package.size()));
    const auto job = upload.finish(id);
    EXPECT_EQ(job.platform, "server");
    EXPECT_EQ(job.arch, "arm64");
    EXPECT_EQ(job.build, 1300);
    EXPECT_EQ(job.sha256, QVUpdate::sha256Hex(package));
    EXPECT_EQ(readFile(upload.packageFile()), package);
    EXPECT_FALSE(fs::exists(upload.partFile()));
    EXPECT_EQ(failureOf([&] { upload.finish(id); }), "Hochladen nicht begonnen oder abgelaufen");
}

TEST_F(UploadFixture, BeginRefusesWhatCanBeSeenBeforeAnyByte) {
    QVUpdateUpload upload(folder / "update", "server", "arm64", 200'000'000);
    const auto good = releaseFor(package, releaseKey);
    std::vector<std::pair<std::string, QVUpdate::Release>> cases;
    auto noSize = good;
    noSize.size.reset();
    cases.push_back({"Signaturdatei unvollständig (Version, Build, SHA-256, Größe, Signatur)", noSize});
    auto mac = good;
    mac.platform = "mac";
    mac.arch = "universal";
    cases.push_back({"Paket für mac/universal – hier wird server/arm64 gebraucht", mac});
    cases.push_back({"Update-Signatur ungültig", releaseFor(package, Ed25519::newPrivateKey())});
    auto tooLarge = good;
    tooLarge.size = 200'000'001;
    cases.push_back({"Paket zu groß (höchstens 200 MB)", tooLarge});
    auto empty = good;
    empty.size = 0;
    cases.push_back({"Paket zu groß (höchstens 200 MB)", empty});
    for (const auto& [text, release] : cases) EXPECT_EQ(failureOf([&] { upload.begin(release, 1234, {}); }), text);
    EXPECT_EQ(failureOf([&] { upload.begin(good, 1300, {}); }), "Version 1.5.0 (1300) ist nicht neuer als die installierte (1300)");

    auto shortSha = good;
    shortSha.sha256 = std::string(63, 'a');
    shortSha.updateSignature = base64URLText(
        *Ed25519::sign(releaseKey, textBytes(QVUpdate::message("server", "arm64", "1.5.0", 1300, *shortSha.sha256))));
    EXPECT_EQ(failureOf([&] { upload.begin(shortSha, 1234, {}); }), "SHA-256 ungültig");
}

TEST_F(UploadFixture, ChunksInOrderWithinTheAnnouncedSizeAndTheSessionsLifetime) {
    QVUpdateUpload upload(folder / "update", "server", "arm64", 200'000'000);
    const auto id = upload.begin(releaseFor(package, releaseKey), 1234, {});
    EXPECT_EQ(failureOf([&] { upload.chunk(id, 1'048'576, piece(package, 0, 10)); }), "Stück an falscher Stelle (1048576 statt 0)");
    EXPECT_EQ(failureOf([&] { upload.chunk(id, 0, textBytes(package + "x")); }), "Mehr Daten als angekündigt");
    EXPECT_EQ(failureOf([&] { upload.chunk("0000000000000000", 0, piece(package, 0, 10)); }),
              "Hochladen nicht begonnen oder abgelaufen");
    EXPECT_EQ(failureOf([&] { upload.finish("0000000000000000"); }), "Hochladen nicht begonnen oder abgelaufen");
    EXPECT_EQ(upload.chunk(id, 0, piece(package, 0, 10)), 10) << "the session survives refused chunks and a wrong id";
    fake.advance(3600s);
    EXPECT_EQ(failureOf([&] { upload.chunk(id, 10, piece(package, 10, 10)); }), "Hochladen abgelaufen");
    EXPECT_EQ(failureOf([&] { upload.chunk(id, 10, piece(package, 10, 10)); }), "Hochladen nicht begonnen oder abgelaufen");
}

TEST_F(UploadFixture, CompletePackageFinishedAfterTheSessionAgedOutIsNotInstalled) {
    QVUpdateUpload upload(folder / "update", "server", "arm64", 200'000'000);
    const auto id = upload.begin(releaseFor(package, releaseKey), 1234, {});
    upload.chunk(id, 0, piece(package, 0, package.size()));
    fake.advance(3600s);
    EXPECT_EQ(failureOf([&] { upload.finish(id); }), "Hochladen abgelaufen");
    EXPECT_FALSE(fs::exists(upload.packageFile()));
    EXPECT_FALSE(fs::exists(upload.partFile()));
}

TEST_F(UploadFixture, FinishProvesSizeDigestAndBuildDayAndAlwaysRemovesThePart) {
    QVUpdateUpload upload(folder / "update", "server", "arm64", 200'000'000);
    auto id = upload.begin(releaseFor(package, releaseKey), 1234, {});
    upload.chunk(id, 0, piece(package, 0, package.size() - 1));
    EXPECT_EQ(failureOf([&] { upload.finish(id); }),
              "Paket unvollständig (" + std::to_string(package.size() - 1) + " von " + std::to_string(package.size()) + " Byte)");
    EXPECT_FALSE(fs::exists(upload.partFile()));

    std::ofstream(upload.packageFile()) << "alt";
    const std::string bare = makePackage(false);
    id = upload.begin(releaseFor(bare, releaseKey), 1234, {});
    upload.chunk(id, 0, textBytes(bare));
    EXPECT_EQ(failureOf([&] { upload.finish(id); }), "Paket ohne info.json (Build-Datum)");
    EXPECT_FALSE(fs::exists(upload.partFile()));
    EXPECT_EQ(readFile(upload.packageFile()), "alt");

    const auto first = upload.begin(releaseFor(package, releaseKey), 1234, {});
    upload.chunk(first, 0, piece(package, 0, 10));
    const auto second = upload.begin(releaseFor(package, releaseKey), 1234, {});
    EXPECT_EQ(fs::file_size(upload.partFile()), 0u);
    EXPECT_EQ(failureOf([&] { upload.chunk(first, 0, piece(package, 0, 10)); }), "Hochladen nicht begonnen oder abgelaufen");
    EXPECT_EQ(upload.chunk(second, 0, piece(package, 0, 10)), 10);
}

}  // namespace
}  // namespace qv
