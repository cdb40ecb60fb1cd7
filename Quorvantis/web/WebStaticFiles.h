#pragma once
// The static files of the browser web app: the app routes map to "/index.html", a folder path gets
// "index.html", and the file is read whole and answered with its type, cache rule, the refusal to be
// framed and, for HTML, the security policy. A path is refused unless it stays inside the web folder once resolved:
// "..", an encoded "/" or "\" in the request target, a NUL byte and a link that leads out are all
// refused. Any thread (reads the disk).
//
//   auto answer = WebStaticFiles::serve(webRoot, request.path, request.target);
#include <filesystem>
#include <optional>
#include <string>

namespace qv {

struct HTTPResponse;

namespace WebStaticFiles {

// "Content-Type" of a file name's extension (exact, case-sensitive).
std::string contentType(const std::string& fileName);

// The answer for a request path (`path` decoded, `target` as sent, for the encoded-slash check).
HTTPResponse serve(const std::optional<std::filesystem::path>& root, const std::string& path,
                   const std::string& target);

}  // namespace WebStaticFiles
}  // namespace qv
