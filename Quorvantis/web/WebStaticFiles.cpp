#include "Quorvantis/web/WebStaticFiles.h"

#include "core/http/HTTPResponse.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

namespace qv::WebStaticFiles {
namespace fs = std::filesystem;
namespace {

// "frame-ancestors" keeps the web app out of every frame, its own included (it frames nothing), so
// no other page can lay it under its own buttons. Browsers that know no CSP obey X-Frame-Options.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'; "
    "connect-src 'self'; frame-ancestors 'none'";

bool isAppRoute(const std::string& path) {
    static const std::array<const char*, 6> routes{"/", "/app", "/foh", "/leaderboard", "/dc", "/uebersicht"};
    return std::any_of(routes.begin(), routes.end(), [&path](const char* r) { return path == r; }) ||
           path.rfind("/dc/", 0) == 0;
}

// An encoded "/" or "\" in the path part of the target would turn into a separator after
// decoding, so the decoded path no longer shows where the request meant to go.
bool hasEncodedSeparator(const std::string& target) {
    std::string pathPart = target.substr(0, target.find_first_of("?#"));
    std::transform(pathPart.begin(), pathPart.end(), pathPart.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return pathPart.find("%2f") != std::string::npos || pathPart.find("%5c") != std::string::npos;
}

std::string webFileExtension(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string{} : fileName.substr(dot + 1);
}

// The file inside the root, or none when the resolved path leaves it.
std::optional<fs::path> resolvedInside(const fs::path& root, const std::string& relative) {
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::canonical(base / relative, ec);
    if (ec) return std::nullopt;
    const auto [baseEnd, fileIt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (baseEnd != base.end() || fileIt == file.end()) return std::nullopt;
    return file;
}

}  // namespace

std::string contentType(const std::string& fileName) {
    const std::string ext = webFileExtension(fileName);
    if (ext == "html") return "text/html; charset=utf-8";
    if (ext == "js") return "text/javascript; charset=utf-8";
    if (ext == "css") return "text/css; charset=utf-8";
    if (ext == "json") return "application/json";
    if (ext == "webmanifest") return "application/manifest+json";
    if (ext == "png") return "image/png";
    if (ext == "svg") return "image/svg+xml";
    return "application/octet-stream";
}

HTTPResponse serve(const std::optional<fs::path>& root, const std::string& requestPath, const std::string& target) {
    if (!root) return HTTPResponse::error(503, "Web-App-Dateien fehlen");
    std::string path = isAppRoute(requestPath) ? "/index.html" : requestPath;
    if (path.find("..") != std::string::npos || path.find('\0') != std::string::npos ||
        path.find('\\') != std::string::npos || hasEncodedSeparator(target) || path.empty() || path[0] != '/')
        return HTTPResponse::error(400, "ungültiger Pfad");
    if (path.find("/.") != std::string::npos) return HTTPResponse::error(404, "nicht gefunden");
    if (path.back() == '/') path += "index.html";

    const auto file = resolvedInside(*root, path.substr(1));
    std::error_code ec;
    if (!file || !fs::is_regular_file(*file, ec)) return HTTPResponse::error(404, "nicht gefunden");
    std::ifstream in(*file, std::ios::binary);
    if (!in) return HTTPResponse::error(404, "nicht gefunden");
    HTTPResponse answer;
    const auto size = fs::file_size(*file, ec);
    if (ec) return HTTPResponse::error(404, "nicht gefunden");
    answer.body.resize(size);
    in.read(reinterpret_cast<char*>(answer.body.data()), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return HTTPResponse::error(404, "nicht gefunden");

    // The name as requested decides type and headers (a link keeps the name it is served under).
    const std::string name = fs::path(path).filename().string();
    const std::string ext = webFileExtension(name);
    answer.headers["Content-Type"] = contentType(name);
    answer.headers["Cache-Control"] = ext == "png" ? "max-age=86400" : "no-cache";
    if (name == "sw.js") answer.headers["Service-Worker-Allowed"] = "/";
    answer.headers["X-Frame-Options"] = "DENY";
    if (ext == "html") answer.headers["Content-Security-Policy"] = kContentSecurityPolicy;
    return answer;
}

}  // namespace qv::WebStaticFiles
