#pragma once
// The request guard's file of remembered nonces, so that replay protection survives a restart.
// UTF-8 text, one line per nonce: "<nonce> <expiry, whole seconds since 1970> <device id>\n".
// Mode 0600 in a folder of mode 0700. Every write is synced to disk before it returns, so a
// request is never accepted on a nonce that a crash could forget.
#include "platform/Clock.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class NonceStoreFile {
public:
    struct Entry {
        std::string nonce;
        double expires;  // seconds since 1970
        std::string device;
    };

    explicit NonceStoreFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& path() const { return path_; }

    struct Loaded {
        std::vector<Entry> entries;  // the well-formed lines expiring after the given time
        bool damaged = false;        // the file exists but could not be read, or a line is not well-formed
    };
    // None when the file is missing. Empty lines and expired ones are no damage.
    std::optional<Loaded> read(double nowSeconds) const;
    // Replaces the whole file. The reason for the warning when it fails.
    std::optional<std::string> rewrite(const std::vector<Entry>& entries) const;
    // Adds one line (creating the file when missing). The reason for the warning when it fails.
    std::optional<std::string> append(const Entry& entry) const;

    static std::string line(const Entry& entry);

private:
    std::filesystem::path path_;
};

}  // namespace qv
