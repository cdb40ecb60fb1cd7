#include "core/identity/Ed25519.h"
#include "core/identity/QVUpdate.h"
#include "core/identity/TrustText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::string kSha(64, 'a');
const std::string kDeviceA(32, '1');
const std::string kDeviceB(32, '2');

// A release key of the test's own, trusted while the fixture lives.
class UpdateKeys : public ::testing::Test {
protected:
    void SetUp() override { QVUpdate::useUpdatePublicKeys(std::vector<std::string>{hexText(*Ed25519::publicKey(releaseKey))}); }
    void TearDown() override { QVUpdate::useUpdatePublicKeys(std::nullopt); }

    std::string signText(const std::string& text, const TrustBytes& key) const {
        return base64URLText(*Ed25519::sign(key, textBytes(text)));
    }
    QVUpdate::Signed v1(const TrustBytes& key) const {
        return {"server", "arm64", "1.4.2", 1234, kSha, signText(QVUpdate::message("server", "arm64", "1.4.2", 1234, kSha), key)};
    }
    QVUpdate::Signed v2(std::string channel, std::optional<std::vector<std::string>> devices) const {
        const auto text = QVUpdate::message("server", "arm64", "1.4.2", 1234, kSha, channel, devices.value_or(std::vector<std::string>{}));
        return {"server", "arm64", "1.4.2", 1234, kSha, signText(text, releaseKey), 2, channel, devices};
    }

    TrustBytes releaseKey = Ed25519::newPrivateKey();
};

TEST_F(UpdateKeys, SignedTextsOfBothVersions) {
    EXPECT_EQ(QVUpdate::message("server", "arm64", "1.4.2", 1234, std::string(64, 'A')), "QVU1|server|arm64|1.4.2|1234|" + kSha);
    EXPECT_EQ(QVUpdate::message("server", "arm64", "1.4.2", 1234, kSha, "stable", {}),
              "QVU2|server|arm64|1.4.2|1234|" + kSha + "|stable|");
    EXPECT_EQ(QVUpdate::message("s", "a", "v", 1, kSha, "beta", {kDeviceB, kDeviceA}),
              QVUpdate::message("s", "a", "v", 1, kSha, "beta", {kDeviceA, kDeviceB}));
    EXPECT_NE(QVUpdate::message("s", "a", "v", 1, kSha, "beta", {kDeviceA, kDeviceB}).find(kDeviceA + "," + kDeviceB), std::string::npos);
}

TEST_F(UpdateKeys, PackageSignedWithAnotherKeyIsRefused) {
    EXPECT_EQ(QVUpdate::signatureProblem(v1(releaseKey)), std::nullopt);
    EXPECT_TRUE(QVUpdate::verifySignature("server", "arm64", "1.4.2", 1234, std::string(64, 'A'), v1(releaseKey).signature))
        << "the digest is compared in lower case";
    EXPECT_EQ(QVUpdate::signatureProblem(v1(Ed25519::newPrivateKey())), "Update-Signatur ungültig");
    auto garbled = v1(releaseKey);
    garbled.signature = "kein base64!";
    EXPECT_EQ(QVUpdate::signatureProblem(garbled), "Update-Signatur ungültig");
    auto otherArch = v1(releaseKey);
    otherArch.arch = "amd64";
    EXPECT_EQ(QVUpdate::signatureProblem(otherArch), "Update-Signatur ungültig");
}

TEST_F(UpdateKeys, SignatureVersionAndBindingChecks) {
    auto v1WithDevices = v1(releaseKey);
    v1WithDevices.devices = std::vector<std::string>{};
    EXPECT_EQ(QVUpdate::signatureProblem(v1WithDevices), "Geräte-Bindung ohne Kanal");
    auto v1WithChannel = v1(releaseKey);
    v1WithChannel.channel = "beta";
    EXPECT_EQ(QVUpdate::signatureProblem(v1WithChannel), std::nullopt);
    EXPECT_EQ(QVUpdate::signatureProblem(v2("stable", std::nullopt)), std::nullopt);
    EXPECT_EQ(QVUpdate::signatureProblem(v2("nightly", std::nullopt)), "Kanal unbekannt");
    std::vector<std::string> tooMany;
    for (int i = 0; i < 33; ++i) tooMany.push_back(hexText(secureRandomBytes(16)));
    const std::vector<std::string> badLists[] = {
        {std::string(32, 'A')}, {std::string(31, '1')}, tooMany, {kDeviceA, kDeviceA}};
    for (const auto& list : badLists) EXPECT_EQ(QVUpdate::signatureProblem(v2("beta", list)), "Geräteliste ungültig");
    auto v3 = v1(releaseKey);
    v3.signatureVersion = 3;
    EXPECT_EQ(QVUpdate::signatureProblem(v3), "Signaturversion unbekannt");
}

TEST_F(UpdateKeys, DeviceBinding) {
    const QVUpdate::DeviceIDSource isA = [] { return kDeviceA; };
    const QVUpdate::DeviceIDSource unknown = [] { return std::nullopt; };
    struct Case {
        std::string channel;
        std::optional<std::vector<std::string>> devices;
        QVUpdate::DeviceIDSource deviceID;
        QVUpdate::Problem expected;
    };
    const Case cases[] = {
        {"test", std::nullopt, isA, "Testpaket ohne Geräte-Bindung"},
        {"beta", std::vector<std::string>{}, unknown, std::nullopt},
        {"beta", std::vector<std::string>{kDeviceA}, unknown, "Geräte-ID unbekannt"},
        {"beta", std::vector<std::string>{kDeviceB, kDeviceA}, isA, std::nullopt},
        {"test", std::vector<std::string>{kDeviceB}, isA, "Testpaket nicht für dieses Gerät"},
        {"stable", std::vector<std::string>{kDeviceB}, isA, "Paket nicht für dieses Gerät"},
    };
    for (const auto& c : cases) EXPECT_EQ(QVUpdate::problem(v2(c.channel, c.devices), c.deviceID), c.expected) << c.channel;
}

TEST_F(UpdateKeys, ReleaseRecordsAreCheckedForTheirPlatformAndArchitecture) {
    const auto values = v1(releaseKey);
    QVUpdate::Release release;
    release.available = true;
    release.version = values.version;
    release.build = values.build;
    release.sha256 = values.sha256;
    release.updateSignature = values.signature;
    EXPECT_TRUE(QVUpdate::verified(release, "server", "arm64")) << "no platform and arch fields: any";
    auto back = QVUpdate::Release::fromJSON(release.json());
    EXPECT_EQ(back, release);
    release.arch = "amd64";
    EXPECT_EQ(QVUpdate::signatureProblem(release, "server", "arm64"), "Paket für eine andere Plattform");
    release.arch = "arm64";
    release.platform = "mac";
    EXPECT_EQ(QVUpdate::problem(release, "server", "arm64", {}), "Paket für eine andere Plattform");
    release.platform.reset();
    release.build.reset();
    EXPECT_EQ(QVUpdate::signatureProblem(release, "server", "arm64"), "Signaturdatei unvollständig");
    EXPECT_FALSE(QVUpdate::Release::fromJSON(nlohmann::json{{"version", "1"}}));
}

class JobFiles : public UpdateKeys {
protected:
    void SetUp() override {
        UpdateKeys::SetUp();
        folder = fs::temp_directory_path() / ("qv-updatejob-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(package(), std::ios::binary) << "paket";
    }
    void TearDown() override {
        fs::remove_all(folder);
        UpdateKeys::TearDown();
    }
    fs::path package() const { return folder / "paket.tar.gz"; }
    fs::path writeJob(const std::string& arch, std::int64_t build) {
        const std::string sha = QVUpdate::sha256Hex("paket");
        const auto signature = signText(QVUpdate::message("server", arch, "2.0", build, sha), releaseKey);
        const QVUpdate::Job job{"server", arch, "2.0", build, sha, signature, std::nullopt, std::nullopt, std::nullopt};
        std::ofstream(folder / "job.json") << job.json().dump();
        return folder / "job.json";
    }
    fs::path folder;
};

TEST_F(JobFiles, JobIsCheckedForPlatformArchitectureBuildAndPackage) {
    EXPECT_EQ(QVUpdate::verifyJob(writeJob("arm64", 1300), package(), "server", "arm64", 1234, {}), std::nullopt);
    // Genuinely signed, but for another architecture.
    EXPECT_EQ(QVUpdate::verifyJob(writeJob("amd64", 1300), package(), "server", "arm64", 1234, {}),
              "Auftrag für eine andere Plattform");
    EXPECT_EQ(QVUpdate::verifyJob(writeJob("arm64", 1300), package(), "mac", "arm64", 1234, {}),
              "Auftrag für eine andere Plattform");
    EXPECT_EQ(QVUpdate::verifyJob(writeJob("arm64", 1200), package(), "server", "arm64", 1234, {}),
              "Version 1200 ist nicht neuer als 1234");
    EXPECT_EQ(QVUpdate::verifyJob(writeJob("arm64", 1234), package(), "server", "arm64", 1234, {}),
              "Version 1234 ist nicht neuer als 1234");
    EXPECT_EQ(QVUpdate::verifyJob(writeJob("arm64", 1300), folder / "fehlt", "server", "arm64", 1234, {}), "Paket fehlt");
    std::ofstream(package(), std::ios::binary) << "verändert";
    EXPECT_EQ(QVUpdate::verifyJob(writeJob("arm64", 1300), package(), "server", "arm64", 1234, {}), "Prüfsumme stimmt nicht");
    std::ofstream(folder / "job.json") << "{";
    EXPECT_EQ(QVUpdate::verifyJob(folder / "job.json", package(), "server", "arm64", 1234, {}), "Auftrag unlesbar");
}

TEST_F(JobFiles, BuildDayFromTheInfoFileOfThePackage) {
    const auto packageWith = [&](const std::vector<std::pair<std::string, std::string>>& members) {
        fs::remove_all(folder / "tree");
        for (const auto& [name, content] : members) {
            fs::create_directories((folder / "tree" / name).parent_path());
            std::ofstream(folder / "tree" / name) << content;
        }
        const auto archive = folder / "p.tar.gz";
        const std::string command = "tar -czf '" + archive.string() + "' -C '" + (folder / "tree").string() + "' .";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return QVUpdate::buildDay(archive);
    };
    EXPECT_EQ(packageWith({{"q/info.json", R"({"buildDay":"+42"})"}}), 42);
    EXPECT_EQ(packageWith({{"q/info.json", R"({"buildDay":20500,"QuorvantisBuildDay":20600})"}}), 20600);
    EXPECT_EQ(packageWith({{"q/info.json", R"({"buildDay":"4 2"})"}}), std::nullopt);
    EXPECT_EQ(packageWith({{"q/info.json", R"({"buildDay":"4.2"})"}}), std::nullopt);
    EXPECT_EQ(packageWith({{"a/info.json", R"({"buildDay":1})"}, {"b/info.json", R"({"buildDay":2})"}}), std::nullopt);
    EXPECT_EQ(packageWith({{"q/readme", "x"}}), std::nullopt);
    EXPECT_EQ(QVUpdate::buildDay(package()), std::nullopt) << "not an archive";
}

}  // namespace
}  // namespace qv
