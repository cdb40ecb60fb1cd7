// The static files of the web app: routes, types and cache headers, and every way a path could
// leave the web folder.
#include "Quorvantis/web/WebStaticFiles.h"
#include "core/http/HTTPResponse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

// A web folder with a few files, a hidden one, a sub folder, and a secret beside it.
class WebFolder : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("qv-webfolder-" + std::to_string(::getpid()));
        fs::remove_all(base);
        root = base / "web";
        fs::create_directories(root / "hilfe");
        fs::create_directories(root / ".git");
        write(root / "index.html", "<p>start</p>");
        write(root / "sw.js", "// sw");
        write(root / "bild.png", "png");
        write(root / "GROSS.PNG", "png");
        write(root / "app.webmanifest", "{}");
        write(root / "hilfe" / "index.html", "<p>hilfe</p>");
        write(root / ".git" / "config", "x");
        write(base / "geheim.txt", "geheim");
        fs::create_symlink(base / "geheim.txt", root / "link.txt");
    }
    void TearDown() override { fs::remove_all(base); }

    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    HTTPResponse get(const std::string& path, const std::string& target = {}) {
        return WebStaticFiles::serve(root, path, target.empty() ? path : target);
    }
    static std::string body(const HTTPResponse& r) { return {r.body.begin(), r.body.end()}; }

    fs::path base, root;
};

TEST_F(WebFolder, AppRoutesServeTheStartPageWithTheSecurityPolicy) {
    for (const char* route : {"/", "/app", "/foh", "/leaderboard", "/dc", "/dc/42", "/uebersicht", "/index.html"}) {
        const auto r = get(route);
        EXPECT_EQ(r.status, 200) << route;
        EXPECT_EQ(body(r), "<p>start</p>") << route;
        EXPECT_EQ(r.headers.at("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(r.headers.at("Cache-Control"), "no-cache");
        EXPECT_EQ(r.headers.at("Content-Security-Policy"),
                  "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'; "
                  "connect-src 'self'; frame-ancestors 'none'");
        EXPECT_EQ(r.headers.at("X-Frame-Options"), "DENY") << route;
    }
    EXPECT_EQ(get("/appx").status, 404);
}

TEST_F(WebFolder, TypesAndCacheRules) {
    struct Case {
        const char* path;
        const char* type;
        const char* cache;
    };
    const Case cases[] = {
        {"/bild.png", "image/png", "max-age=86400"},
        {"/GROSS.PNG", "application/octet-stream", "no-cache"},
        {"/sw.js", "text/javascript; charset=utf-8", "no-cache"},
        {"/app.webmanifest", "application/manifest+json", "no-cache"},
        {"/hilfe/", "text/html; charset=utf-8", "no-cache"},
    };
    for (const auto& c : cases) {
        const auto r = get(c.path);
        ASSERT_EQ(r.status, 200) << c.path;
        EXPECT_EQ(r.headers.at("Content-Type"), c.type) << c.path;
        EXPECT_EQ(r.headers.at("Cache-Control"), c.cache) << c.path;
        EXPECT_EQ(r.headers.count("Service-Worker-Allowed"), std::string(c.path) == "/sw.js" ? 1u : 0u);
        EXPECT_EQ(r.headers.count("Content-Security-Policy"), std::string(c.path) == "/hilfe/" ? 1u : 0u);
        // No file of the web app may be shown inside another page's frame.
        EXPECT_EQ(r.headers.at("X-Frame-Options"), "DENY") << c.path;
    }
    EXPECT_NE(get("/hilfe/").headers.at("Content-Security-Policy").find("; frame-ancestors 'none'"), std::string::npos);
    EXPECT_EQ(get("/sw.js").headers.at("Service-Worker-Allowed"), "/");
}

TEST_F(WebFolder, PathsThatCouldLeaveTheFolderAreRefused) {
    struct Case {
        std::string path;
        std::string target;
        int status;
    };
    const Case cases[] = {
        {"/../geheim.txt", "/../geheim.txt", 400},
        {"/hilfe/../../geheim.txt", "/hilfe/%2e%2e/%2e%2e/geheim.txt", 400},
        {"/a..b", "/a..b", 400},                            // two dots anywhere
        {"/hilfe/index.html", "/hilfe%2Findex.html", 400},  // an encoded slash
        {"/hilfe\\index.html", "/hilfe%5cindex.html", 400},
        {std::string("/index.html\0.png", 16), "/index.html%00.png", 400},
        {"/link.txt", "/link.txt", 404},                    // a link that leads out of the folder
        {"/.git/config", "/.git/config", 404},
        {"/hilfe/.versteckt", "/hilfe/.versteckt", 404},
        {"/fehlt.js", "/fehlt.js", 404},
        {"/hilfe", "/hilfe", 404},                          // a folder is no file
    };
    for (const auto& c : cases) {
        const auto r = get(c.path, c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_EQ(body(r).find("geheim"), std::string::npos) << c.target;
    }
    EXPECT_EQ(body(get("/../geheim.txt")), R"({"error":"ungültiger Pfad"})");
    EXPECT_EQ(body(get("/.git/config")), R"({"error":"nicht gefunden"})");
}

TEST_F(WebFolder, WithoutAWebFolderEveryPathIs503) {
    const auto r = WebStaticFiles::serve(std::nullopt, "/", "/");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(body(r), R"({"error":"Web-App-Dateien fehlen"})");
}

}  // namespace
}  // namespace qv
