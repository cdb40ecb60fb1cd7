#include "core/identity/QVUpdateUpload.h"

#include "core/identity/Ed25519.h"
#include "core/identity/TrustText.h"
#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

QVUpdateUpload::QVUpdateUpload(fs::path folder, std::string platformWord, std::string archWord, std::int64_t maxBytes)
    : platform(std::move(platformWord)), arch(std::move(archWord)), maxSize(maxBytes), folder_(std::move(folder)) {}

std::string QVUpdateUpload::begin(const QVUpdate::Release& meta, std::int64_t installedBuild,
                                  const QVUpdate::DeviceIDSource& deviceID) {
    using Failure = QVUpdate::Failure;
    if (!meta.version || !meta.build || !meta.sha256 || !meta.size || !meta.updateSignature)
        throw Failure("Signaturdatei unvollständig (Version, Build, SHA-256, Größe, Signatur)");
    if ((meta.platform && *meta.platform != platform) || (meta.arch && *meta.arch != arch))
        throw Failure("Paket für " + meta.platform.value_or("?") + "/" + meta.arch.value_or("?") + " – hier wird " + platform +
                      "/" + arch + " gebraucht");
    if (auto objection = QVUpdate::problem(QVUpdate::Signed{platform, arch, *meta.version, *meta.build, *meta.sha256,
                                                            *meta.updateSignature, meta.signatureVersion, meta.channel,
                                                            meta.devices},
                                           deviceID))
        throw Failure(*objection);
    if (installedBuild >= *meta.build)
        throw Failure("Version " + *meta.version + " (" + std::to_string(*meta.build) + ") ist nicht neuer als die installierte (" +
                      std::to_string(installedBuild) + ")");
    if (*meta.size < 1 || *meta.size > maxSize)
        throw Failure("Paket zu groß (höchstens " + std::to_string(maxSize / 1'000'000) + " MB)");
    if (meta.sha256->size() != 64) throw Failure("SHA-256 ungültig");
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) throw Failure("Update-Ordner nicht beschreibbar: " + systemErrorText(ec.value()));
    fs::remove(partFile(), ec);
    const int fd = ::open(partFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw Failure("Update-Ordner nicht beschreibbar: " + systemErrorText(errno));
    ::fchmod(fd, 0600);
    ::close(fd);
    std::string id = hexText(secureRandomBytes(8));
    std::lock_guard guard(lock_);
    session_ = Session{id, meta, 0, clock().monotonicNow()};
    return id;
}

std::int64_t QVUpdateUpload::chunk(const std::string& id, std::int64_t offset, std::span<const std::uint8_t> data) {
    using Failure = QVUpdate::Failure;
    std::lock_guard guard(lock_);
    if (!session_ || session_->id != id) throw Failure("Hochladen nicht begonnen oder abgelaufen");
    if (clock().monotonicNow() - session_->started >= std::chrono::seconds(static_cast<int>(sessionLifetime))) {
        session_.reset();
        throw Failure("Hochladen abgelaufen");
    }
    if (offset != session_->received)
        throw Failure("Stück an falscher Stelle (" + std::to_string(offset) + " statt " + std::to_string(session_->received) + ")");
    if (offset + static_cast<std::int64_t>(data.size()) > *session_->meta.size) throw Failure("Mehr Daten als angekündigt");
    const int fd = ::open(partFile().c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw Failure("Update-Ordner nicht beschreibbar");
    // A retried chunk after a failed write starts again where the last good one ended.
    bool written = ::ftruncate(fd, offset) == 0 && ::lseek(fd, offset, SEEK_SET) == offset;
    std::size_t done = 0;
    while (written && done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) written = false;
        else done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!written) throw Failure("Schreiben fehlgeschlagen");
    session_->received = offset + static_cast<std::int64_t>(data.size());
    return session_->received;
}

QVUpdate::Job QVUpdateUpload::finish(const std::string& id) {
    using Failure = QVUpdate::Failure;
    Session session;
    {
        std::lock_guard guard(lock_);
        if (!session_ || session_->id != id) throw Failure("Hochladen nicht begonnen oder abgelaufen");
        session = std::move(*session_);
        session_.reset();
    }
    // A session that aged out is over for its last chunk and for its finish alike: a package that
    // arrived in full but too late is not installed.
    const bool agedOut =
        clock().monotonicNow() - session.started >= std::chrono::seconds(static_cast<int>(sessionLifetime));
    struct RemovePart {
        fs::path path;
        ~RemovePart() {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } removePart{partFile()};
    if (agedOut) throw Failure("Hochladen abgelaufen");
    const auto& meta = session.meta;
    const std::string incomplete =
        "Paket unvollständig (" + std::to_string(session.received) + " von " + std::to_string(*meta.size) + " Byte)";
    if (session.received != *meta.size) throw Failure(incomplete);
    auto bytes = readFile(partFile());
    if (!bytes || static_cast<std::int64_t>(bytes->size()) != session.received) throw Failure(incomplete);
    std::string expected = *meta.sha256;
    for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (QVUpdate::sha256Hex(*bytes) != expected) throw Failure("Prüfsumme stimmt nicht – Paket beschädigt oder verändert");
    if (!QVUpdate::buildDay(partFile())) throw Failure("Paket ohne info.json (Build-Datum)");
    std::error_code ec;
    fs::remove(packageFile(), ec);
    fs::rename(partFile(), packageFile(), ec);
    if (ec) throw Failure("Paket nicht abgelegt: " + systemErrorText(ec.value()));
    return QVUpdate::Job::from(meta, platform, meta.arch.value_or(arch), *meta.version, *meta.build, expected,
                               *meta.updateSignature);
}

}  // namespace qv
