#pragma once
// What makes a software update trustworthy: the release record that travels beside a package, its
// Ed25519-signed text ("QVU1|…" or, with channel and device binding, "QVU2|…"), the checks that
// decide whether a package may be installed here, the check of an installation order (job) right
// before installing, fetching release information, downloading a package, and its build day.
//
//   auto release = QVUpdate::Release::fromJSON(json);
//   if (auto why = QVUpdate::problem(*release, "server", "arm64", [] { return deviceID; }))
//       show(*why);                                    // one German sentence
//
// Every check answers nothing (no objection) or one German text. Stateless apart from the list
// of trusted update keys; any thread. fetch, download and buildDay block: run them off the main
// queue.
#include "platform/Clock.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class QVUpdate {
public:
    QVUpdate() = delete;

    struct Failure : std::runtime_error {
        explicit Failure(const std::string& text) : std::runtime_error(text) {}
        std::string text() const { return what(); }
    };

    struct Release {
        bool available = false;
        std::optional<std::string> version;
        std::optional<std::int64_t> build;
        std::optional<std::string> date;
        std::optional<std::string> notes;
        std::optional<std::string> sha256;
        std::optional<std::int64_t> size;
        std::optional<std::string> url;
        std::optional<std::string> signature;
        std::optional<std::string> updateSignature;
        std::optional<std::string> platform;
        std::optional<std::string> arch;
        std::optional<std::string> error;
        std::optional<std::string> channel;
        std::optional<std::int64_t> signatureVersion;
        std::optional<std::vector<std::string>> devices;

        bool isV2() const { return signatureVersion == 2; }
        bool operator==(const Release&) const = default;
        nlohmann::json json() const;
        // None unless a JSON object with a boolean "available"; a member of the wrong type is absent.
        static std::optional<Release> fromJSON(const nlohmann::json& value);
    };

    struct Job {
        std::string platform;
        std::string arch;
        std::string version;
        std::int64_t build = 0;
        std::string sha256;
        std::string signature;
        std::optional<std::int64_t> signatureVersion;
        std::optional<std::string> channel;
        std::optional<std::vector<std::string>> devices;

        // The six required fields given; the version-2 binding taken from the release.
        static Job from(const Release& release, std::string platform, std::string arch, std::string version,
                        std::int64_t build, std::string sha256, std::string signature);
        bool operator==(const Job&) const = default;
        nlohmann::json json() const;
        static std::optional<Job> fromJSON(const nlohmann::json& value);
    };

    // The values a signature binds.
    struct Signed {
        std::string platform;
        std::string arch;
        std::string version;
        std::int64_t build = 0;
        std::string sha256;
        std::string signature;  // base64url
        std::optional<std::int64_t> signatureVersion;
        std::optional<std::string> channel;
        std::optional<std::vector<std::string>> devices;
    };

    using DeviceIDSource = std::function<std::optional<std::string>()>;
    using Problem = std::optional<std::string>;

    static const std::set<std::string>& channels();
    static constexpr std::size_t maxDevices = 32;
    // The built-in trusted update keys (Ed25519 public keys as 64 hex digits).
    static const std::vector<std::string>& updatePublicKeys();
    // Replaces the trusted keys (tests and self-tests); nothing: back to the built-in list.
    static void useUpdatePublicKeys(std::optional<std::vector<std::string>> keys);

    static std::string message(std::string_view platform, std::string_view arch, std::string_view version,
                               std::int64_t build, std::string_view sha256);
    static std::string message(std::string_view platform, std::string_view arch, std::string_view version,
                               std::int64_t build, std::string_view sha256, std::string_view channel,
                               std::vector<std::string> devices);

    // The version-1 text under one of the trusted keys.
    static bool verifySignature(std::string_view platform, std::string_view arch, std::string_view version,
                                std::int64_t build, std::string_view sha256, std::string_view signature);
    static Problem signatureProblem(const Signed& values);
    static Problem problem(const Signed& values, const DeviceIDSource& deviceID);
    static Problem signatureProblem(const Release& release, std::string_view platform, std::string_view arch);
    static Problem problem(const Release& release, std::string_view platform, std::string_view arch,
                           const DeviceIDSource& deviceID);
    static bool verified(const Release& release, std::string_view platform, std::string_view arch);

    // The job file and its package right before installing. The job's architecture must be this
    // device's too: a genuine package for another architecture is no package for this one.
    static Problem verifyJob(const std::filesystem::path& jobPath, const std::filesystem::path& packagePath,
                             std::string_view platform, std::string_view arch, std::int64_t installedBuild,
                             const DeviceIDSource& deviceID);

    // Throw Failure.
    static Release fetch(const std::string& server, std::string_view platform, std::string_view arch,
                         std::int64_t build, std::string_view channel);
    static std::string download(const Release& release);

    // SHA-256 of the bytes as 64 lower-case hexadecimal characters. Never fails.
    static std::string sha256Hex(std::string_view data);

    // "QuorvantisBuildDay" (else "buildDay") of the package's "*/info.json", read in-process.
    static std::optional<std::int64_t> buildDay(const std::filesystem::path& package);
};

}  // namespace qv
