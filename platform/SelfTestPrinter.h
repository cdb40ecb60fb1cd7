#pragma once
// Output of the built-in self-tests: one line per check, flushed at once.
//
//   OK   <text>      a check that passed
//   FEHL <text>      a check that failed
//   INFO <text>      a note
//   ALLES OK         last line of a suite without failures (verdict())
//   FEHLER           last line of a suite with failures (verdict())
//
// The prefixes are exactly five characters: the word, then blanks. A suite that printed a "FEHL "
// line never exits with 0: return exitCode() from the self-test's entry point.
#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string_view>

namespace qv {

class SelfTestPrinter {
public:
    SelfTestPrinter();  // writes to std::cout
    explicit SelfTestPrinter(std::ostream& out);

    bool check(bool ok, std::string_view text);  // prints OK or FEHL, returns `ok`
    void ok(std::string_view text);
    void fail(std::string_view text);
    void info(std::string_view text);

    std::size_t passed() const;
    std::size_t failures() const;
    // Prints "ALLES OK" or "FEHLER" and returns true when nothing failed.
    bool verdict();
    int exitCode() const;  // 0 when nothing failed, else 1

    // Whether any printer of this process printed a "FEHL " line: the command-line dispatch ends
    // such a run with 1 whatever the suite itself returned.
    static bool anyFailureInProcess();

private:
    static std::atomic<bool>& failedInProcess();
    void line(std::string_view prefix, std::string_view text);

    std::ostream& out_;
    mutable std::mutex mutex_;  // checks may come from several threads
    std::size_t passed_ = 0;
    std::size_t failures_ = 0;
};

}  // namespace qv
