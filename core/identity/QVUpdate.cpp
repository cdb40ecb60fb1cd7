#include "core/identity/QVUpdate.h"

#include "core/identity/Ed25519.h"
#include "core/identity/QVDevice.h"
#include "core/identity/TrustText.h"
#include "core/net/CurlBody.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <charconv>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <variant>

namespace qv {

namespace {

// The release key's public half; its private half never enters this repository.
const std::vector<std::string> builtInUpdateKeys = {"21a2c56a749d15c9c558b7ea2f7f7e031730dc6fb6ac850562afc48491b16634"};

struct UpdateKeyState {
    std::mutex lock;
    std::optional<std::vector<std::string>> replacement;
};

UpdateKeyState& updateKeyState() {
    static UpdateKeyState state;
    return state;
}

std::vector<TrustBytes> trustedUpdateKeys() {
    auto& state = updateKeyState();
    std::lock_guard guard(state.lock);
    const auto& texts = state.replacement ? *state.replacement : builtInUpdateKeys;
    std::vector<TrustBytes> keys;
    for (const auto& text : texts)
        if (auto bytes = bytesFromHex(text); bytes && Ed25519::isPublicKey(*bytes)) keys.push_back(std::move(*bytes));
    return keys;
}

bool signedByTrustedUpdateKey(std::string_view text, std::string_view signature) {
    auto bytes = bytesFromBase64URL(signature);
    if (!bytes) return false;
    for (const auto& key : trustedUpdateKeys())
        if (Ed25519::verify(key, textBytes(text), *bytes)) return true;
    return false;
}

std::string lowerUpdateText(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

template <typename T>
void readUpdateMember(const nlohmann::json& object, const char* key, std::optional<T>& target) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return;
    try {
        if constexpr (std::is_same_v<T, std::int64_t>) {
            if (found->is_number_integer()) target = found->template get<std::int64_t>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (found->is_string()) target = found->template get<std::string>();
        } else {
            target = found->template get<T>();
        }
    } catch (const nlohmann::json::exception&) {
        target.reset();
    }
}

template <typename T>
void writeUpdateMember(nlohmann::json& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

std::optional<std::int64_t> buildDayValue(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (!value.is_string()) return std::nullopt;
    std::string text = value.get<std::string>();
    std::string_view digits(text);
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty() || (digits[0] == '-' && digits.size() == 1)) return std::nullopt;
    std::int64_t result = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (text.size() > 1 && text[0] == '+' && text[1] == '-') return std::nullopt;
    return result;
}

struct UpdateCurlFree {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// One GET; throws Failure with `unreachable` + "(" + description + ")" on a transport error.
std::pair<long, std::string> updateGet(const std::string& url, long timeoutSeconds, std::size_t limit,
                                       const std::string& unreachable) {
    std::unique_ptr<CURL, UpdateCurlFree> easy(curl_easy_init());
    if (!easy) throw QVUpdate::Failure(unreachable + " (libcurl)");
    CurlBody body(limit);
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    body.collectFrom(easy.get());
    const CURLcode result = curl_easy_perform(easy.get());
    if (result != CURLE_OK) throw QVUpdate::Failure(unreachable + " (" + curl_easy_strerror(result) + ")");
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    return {status, std::move(body.text)};
}

std::string updateQueryValue(std::string_view value) {
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    std::string text = escaped ? escaped : "";
    curl_free(escaped);
    return text;
}

}  // namespace

const std::set<std::string>& QVUpdate::channels() {
    static const std::set<std::string> words{"stable", "beta", "test"};
    return words;
}

const std::vector<std::string>& QVUpdate::updatePublicKeys() { return builtInUpdateKeys; }

void QVUpdate::useUpdatePublicKeys(std::optional<std::vector<std::string>> keys) {
    auto& state = updateKeyState();
    std::lock_guard guard(state.lock);
    state.replacement = std::move(keys);
}

nlohmann::json QVUpdate::Release::json() const {
    nlohmann::json value{{"available", available}};
    writeUpdateMember(value, "version", version);
    writeUpdateMember(value, "build", build);
    writeUpdateMember(value, "date", date);
    writeUpdateMember(value, "notes", notes);
    writeUpdateMember(value, "sha256", sha256);
    writeUpdateMember(value, "size", size);
    writeUpdateMember(value, "url", url);
    writeUpdateMember(value, "signature", signature);
    writeUpdateMember(value, "updateSignature", updateSignature);
    writeUpdateMember(value, "platform", platform);
    writeUpdateMember(value, "arch", arch);
    writeUpdateMember(value, "error", error);
    writeUpdateMember(value, "channel", channel);
    writeUpdateMember(value, "signatureVersion", signatureVersion);
    writeUpdateMember(value, "devices", devices);
    return value;
}

std::optional<QVUpdate::Release> QVUpdate::Release::fromJSON(const nlohmann::json& value) {
    if (!value.is_object() || !value.contains("available") || !value["available"].is_boolean()) return std::nullopt;
    Release release;
    release.available = value["available"].get<bool>();
    readUpdateMember(value, "version", release.version);
    readUpdateMember(value, "build", release.build);
    readUpdateMember(value, "date", release.date);
    readUpdateMember(value, "notes", release.notes);
    readUpdateMember(value, "sha256", release.sha256);
    readUpdateMember(value, "size", release.size);
    readUpdateMember(value, "url", release.url);
    readUpdateMember(value, "signature", release.signature);
    readUpdateMember(value, "updateSignature", release.updateSignature);
    readUpdateMember(value, "platform", release.platform);
    readUpdateMember(value, "arch", release.arch);
    readUpdateMember(value, "error", release.error);
    readUpdateMember(value, "channel", release.channel);
    readUpdateMember(value, "signatureVersion", release.signatureVersion);
    readUpdateMember(value, "devices", release.devices);
    return release;
}

QVUpdate::Job QVUpdate::Job::from(const Release& release, std::string platform, std::string arch, std::string version,
                                  std::int64_t build, std::string sha256, std::string signature) {
    Job job{std::move(platform), std::move(arch), std::move(version), build, std::move(sha256), std::move(signature),
            std::nullopt, std::nullopt, std::nullopt};
    if (release.isV2()) {
        job.signatureVersion = 2;
        job.channel = release.channel;
        job.devices = release.devices;
    }
    return job;
}

nlohmann::json QVUpdate::Job::json() const {
    nlohmann::json value{{"platform", platform}, {"arch", arch},     {"version", version},
                         {"build", build},       {"sha256", sha256}, {"signature", signature}};
    writeUpdateMember(value, "signatureVersion", signatureVersion);
    writeUpdateMember(value, "channel", channel);
    writeUpdateMember(value, "devices", devices);
    return value;
}

std::optional<QVUpdate::Job> QVUpdate::Job::fromJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    for (const char* key : {"platform", "arch", "version", "sha256", "signature"})
        if (!value.contains(key) || !value[key].is_string()) return std::nullopt;
    if (!value.contains("build") || !value["build"].is_number_integer()) return std::nullopt;
    Job job{value["platform"], value["arch"], value["version"], value["build"].get<std::int64_t>(), value["sha256"],
            value["signature"], std::nullopt, std::nullopt, std::nullopt};
    readUpdateMember(value, "signatureVersion", job.signatureVersion);
    readUpdateMember(value, "channel", job.channel);
    readUpdateMember(value, "devices", job.devices);
    return job;
}

std::string QVUpdate::message(std::string_view platform, std::string_view arch, std::string_view version,
                              std::int64_t build, std::string_view sha256) {
    return "QVU1|" + std::string(platform) + "|" + std::string(arch) + "|" + std::string(version) + "|" +
           std::to_string(build) + "|" + lowerUpdateText(sha256);
}

std::string QVUpdate::message(std::string_view platform, std::string_view arch, std::string_view version,
                              std::int64_t build, std::string_view sha256, std::string_view channel,
                              std::vector<std::string> devices) {
    std::sort(devices.begin(), devices.end());
    std::string joined;
    for (const auto& device : devices) joined += (joined.empty() ? "" : ",") + device;
    return "QVU2|" + std::string(platform) + "|" + std::string(arch) + "|" + std::string(version) + "|" +
           std::to_string(build) + "|" + lowerUpdateText(sha256) + "|" + std::string(channel) + "|" + joined;
}

bool QVUpdate::verifySignature(std::string_view platform, std::string_view arch, std::string_view version,
                               std::int64_t build, std::string_view sha256, std::string_view signature) {
    return signedByTrustedUpdateKey(message(platform, arch, version, build, sha256), signature);
}

QVUpdate::Problem QVUpdate::signatureProblem(const Signed& v) {
    std::string text;
    if (!v.signatureVersion || *v.signatureVersion == 1) {
        if (v.devices) return "Geräte-Bindung ohne Kanal";
        text = message(v.platform, v.arch, v.version, v.build, v.sha256);
    } else if (*v.signatureVersion == 2) {
        if (!v.channel || !channels().count(*v.channel)) return "Kanal unbekannt";
        const auto devices = v.devices.value_or(std::vector<std::string>{});
        if (devices.size() > maxDevices) return "Geräteliste ungültig";
        if (!std::all_of(devices.begin(), devices.end(), [](const auto& id) { return QVDevice::isValidID(id); }))
            return "Geräteliste ungültig";
        if (std::set<std::string>(devices.begin(), devices.end()).size() != devices.size()) return "Geräteliste ungültig";
        text = message(v.platform, v.arch, v.version, v.build, v.sha256, *v.channel, devices);
    } else {
        return "Signaturversion unbekannt";
    }
    if (!signedByTrustedUpdateKey(text, v.signature)) return "Update-Signatur ungültig";
    return std::nullopt;
}

QVUpdate::Problem QVUpdate::problem(const Signed& v, const DeviceIDSource& deviceID) {
    if (auto objection = signatureProblem(v)) return objection;
    if (v.signatureVersion != 2) return std::nullopt;
    const bool empty = !v.devices || v.devices->empty();
    if (v.channel == "test" && empty) return "Testpaket ohne Geräte-Bindung";
    if (empty) return std::nullopt;
    const auto id = deviceID ? deviceID() : std::nullopt;
    if (!id || !QVDevice::isValidID(*id)) return "Geräte-ID unbekannt";
    if (std::find(v.devices->begin(), v.devices->end(), *id) != v.devices->end()) return std::nullopt;
    return v.channel == "test" ? "Testpaket nicht für dieses Gerät" : "Paket nicht für dieses Gerät";
}

namespace {

std::variant<QVUpdate::Signed, std::string> releaseUpdateValues(const QVUpdate::Release& r, std::string_view platform,
                                                                std::string_view arch) {
    if (!r.version || !r.build || !r.sha256 || !r.updateSignature) return std::string("Signaturdatei unvollständig");
    if (r.platform.value_or(std::string(platform)) != platform || r.arch.value_or(std::string(arch)) != arch)
        return std::string("Paket für eine andere Plattform");
    return QVUpdate::Signed{std::string(platform), std::string(arch), *r.version, *r.build, *r.sha256, *r.updateSignature,
                            r.signatureVersion, r.channel, r.devices};
}

}  // namespace

QVUpdate::Problem QVUpdate::signatureProblem(const Release& release, std::string_view platform, std::string_view arch) {
    auto values = releaseUpdateValues(release, platform, arch);
    if (auto* text = std::get_if<std::string>(&values)) return *text;
    return signatureProblem(std::get<Signed>(values));
}

QVUpdate::Problem QVUpdate::problem(const Release& release, std::string_view platform, std::string_view arch,
                                    const DeviceIDSource& deviceID) {
    auto values = releaseUpdateValues(release, platform, arch);
    if (auto* text = std::get_if<std::string>(&values)) return *text;
    return problem(std::get<Signed>(values), deviceID);
}

bool QVUpdate::verified(const Release& release, std::string_view platform, std::string_view arch) {
    return !signatureProblem(release, platform, arch);
}

QVUpdate::Problem QVUpdate::verifyJob(const std::filesystem::path& jobPath, const std::filesystem::path& packagePath,
                                      std::string_view platform, std::string_view arch, std::int64_t installedBuild,
                                      const DeviceIDSource& deviceID) {
    auto content = readFile(jobPath);
    if (!content) return "Auftrag unlesbar";
    auto job = Job::fromJSON(nlohmann::json::parse(*content, nullptr, false));
    if (!job) return "Auftrag unlesbar";
    if (job->platform != platform || job->arch != arch) return "Auftrag für eine andere Plattform";
    if (auto objection = problem(Signed{job->platform, job->arch, job->version, job->build, job->sha256, job->signature,
                                        job->signatureVersion, job->channel, job->devices},
                                 deviceID))
        return objection;
    if (installedBuild >= job->build)
        return "Version " + std::to_string(job->build) + " ist nicht neuer als " + std::to_string(installedBuild);
    auto package = readFile(packagePath);
    if (!package) return "Paket fehlt";
    if (sha256Hex(*package) != lowerUpdateText(job->sha256)) return "Prüfsumme stimmt nicht";
    return std::nullopt;
}

QVUpdate::Release QVUpdate::fetch(const std::string& server, std::string_view platform, std::string_view arch,
                                  std::int64_t build, std::string_view channel) {
    if (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)
        throw Failure("Adresse des Update-Servers ungültig");
    const std::string url = server + "/api/v1/update?platform=" + updateQueryValue(platform) +
                            "&arch=" + updateQueryValue(arch) + "&build=" + std::to_string(build) +
                            "&channel=" + updateQueryValue(channel);
    auto [status, body] = updateGet(url, 20, 1 << 20, "Update-Server nicht erreichbar");
    auto release = Release::fromJSON(nlohmann::json::parse(body, nullptr, false));
    if (!release) throw Failure("Antwort des Update-Servers unlesbar");
    return *release;
}

std::string QVUpdate::download(const Release& release) {
    if (!release.url || !release.sha256 ||
        (release.url->rfind("http://", 0) != 0 && release.url->rfind("https://", 0) != 0))
        throw Failure("Kein Download im Angebot");
    auto [status, body] = updateGet(*release.url, 600, std::size_t(1) << 31, "Download fehlgeschlagen");
    if (status != 200) throw Failure("Download abgelehnt (" + std::to_string(status) + ")");
    if (sha256Hex(body) != lowerUpdateText(*release.sha256)) throw Failure("Prüfsumme stimmt nicht – Download beschädigt");
    return body;
}

std::string QVUpdate::sha256Hex(std::string_view data) { return sha256HexOf(textBytes(data)); }

std::optional<std::int64_t> QVUpdate::buildDay(const std::filesystem::path& package) {
    struct ArchiveFree {
        void operator()(archive* a) const { archive_read_free(a); }
    };
    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    if (!reader) return std::nullopt;
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_gnutar(reader.get());
    if (archive_read_open_filename(reader.get(), package.c_str(), 64 * 1024) != ARCHIVE_OK) return std::nullopt;
    // Like "tar -xzOf package --wildcards '*/info.json'": every matching member, one after the other.
    std::string output;
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        constexpr std::string_view suffix = "/info.json";
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        char buffer[8192];
        la_ssize_t n;
        while ((n = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
        if (n < 0 || output.size() > (1 << 20)) return std::nullopt;
    }
    if (status != ARCHIVE_EOF) return std::nullopt;
    auto info = nlohmann::json::parse(output, nullptr, false);
    if (!info.is_object()) return std::nullopt;
    if (auto found = info.find("QuorvantisBuildDay"); found != info.end()) return buildDayValue(*found);
    if (auto found = info.find("buildDay"); found != info.end()) return buildDayValue(*found);
    return std::nullopt;
}

}  // namespace qv
