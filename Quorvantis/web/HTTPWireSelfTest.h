#pragma once
// "--selftest-http": both HTTP servers checked at the socket level on 127.0.0.1 against slow,
// stuck and misbehaving clients (a trickling head, a client that never closes, a large body sent
// slowly, a large answer read slowly, clients that never read, many parallel clients that send
// surplus bytes after their request, answers streamed from a file). Two counter-checks against a
// naive server and a naive sender only print notes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class HTTPWireSelfTest {
public:
    HTTPWireSelfTest() = delete;

    using Check = std::function<void(bool passed, const std::string& text)>;
    using Note = std::function<void(const std::string& text)>;

    // Runs every check, printing "OK   "/"FEHL " lines through `check` and the notes through
    // `note`; true when every check passed.
    static bool run(const Check& check, const Note& note);
    // Runs with the self-test printer and ends with "ALLES OK" or "FEHLER": 1 when all passed.
    static int runPrinted();

    // The test data, shared with the unit tests.
    static std::vector<std::uint8_t> body();                // 1,500,000 bytes
    static const std::vector<std::uint8_t>& fileContent();  // 3,000,001 bytes

    struct Fetch {
        bool ok = false;
        std::size_t got = 0;  // body bytes received
        std::string note;     // empty when all is well
    };
    // One exchange as a client: GET `path`, then `extra` surplus bytes "A"; reads slowly when
    // `slow`. Checks the body against `expect`, or for 1,500,000 bytes when there is none.
    static Fetch fetch(std::uint16_t port, std::size_t extra, bool slow, const std::string& path,
                       const std::vector<std::uint8_t>* expect = nullptr);
};

}  // namespace qv
