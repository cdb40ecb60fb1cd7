#pragma once
// Receives one signed update package in pieces: begin (release record; every check that needs no
// package byte), chunk (in order, appended to "hochladen.part"), finish (size, SHA-256, build
// day; the package becomes "paket.tar.gz" and the installation order is returned).
//
//   QVUpdateUpload upload(dataFolder / "update", "server", "arm64", 200'000'000);
//   auto id = upload.begin(release, installedBuild, deviceID);    // throws QVUpdate::Failure
//   upload.chunk(id, 0, first); upload.chunk(id, first.size(), second);
//   QVUpdate::Job job = upload.finish(id);
//
// One session at a time; a new begin abandons the old. Any thread.
#include "core/identity/QVUpdate.h"

#include <mutex>
#include <span>

namespace qv {

class QVUpdateUpload {
public:
    QVUpdateUpload(std::filesystem::path folder, std::string platform, std::string arch, std::int64_t maxSize);

    static constexpr double sessionLifetime = 3600;

    std::filesystem::path packageFile() const { return folder_ / "paket.tar.gz"; }
    std::filesystem::path partFile() const { return folder_ / "hochladen.part"; }

    std::string begin(const QVUpdate::Release& meta, std::int64_t installedBuild, const QVUpdate::DeviceIDSource& deviceID);
    std::int64_t chunk(const std::string& id, std::int64_t offset, std::span<const std::uint8_t> data);
    QVUpdate::Job finish(const std::string& id);

    const std::string platform;
    const std::string arch;
    const std::int64_t maxSize;

private:
    struct Session {
        std::string id;
        QVUpdate::Release meta;
        std::int64_t received = 0;
        Clock::MonotonicTime started;
    };

    std::filesystem::path folder_;
    std::mutex lock_;
    std::optional<Session> session_;
};

}  // namespace qv
