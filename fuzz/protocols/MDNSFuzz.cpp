// Multicast DNS responses from devices of the show network, with names, compression pointers and
// TXT data. Our own questions give no answers, and a name read moves only forward.

#include "FuzzSupport.h"
#include "NetCore/protocols/MDNS.h"

namespace qv::fuzz {
namespace {

void name(Bytes& out, std::initializer_list<std::string_view> labels) {
    for (const auto label : labels) {
        out.push_back(static_cast<std::uint8_t>(label.size()));
        out.insert(out.end(), label.begin(), label.end());
    }
    out.push_back(0);
}

void record(Bytes& out, std::uint16_t type, const Bytes& value) {
    const std::uint8_t fixed[8] = {static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type), 0x80, 1,
                                   0, 0, 0x11, 0x94};
    out.insert(out.end(), fixed, fixed + 8);
    out.push_back(static_cast<std::uint8_t>(value.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

// A response with a PTR, SRV, TXT and A record; later names point back at the first.
Bytes response() {
    Bytes out{0, 0, 0x84, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    name(out, {"_http", "_tcp", "local"});
    Bytes target;
    name(target, {"cam1"});
    target.back() = 0xC0;
    target.push_back(12 + 11);  // "local." of the first name
    record(out, MDNS::typePTR, target);
    out.insert(out.end(), {0xC0, 12});
    Bytes srv{0, 0, 0, 0, 0x1F, 0x90};
    srv.insert(srv.end(), target.begin(), target.end());
    record(out, MDNS::typeSRV, srv);
    out.insert(out.end(), {0xC0, 12});
    Bytes txt{7};
    const std::string pair = "path=/x";
    txt.insert(txt.end(), pair.begin(), pair.end());
    record(out, MDNS::typeTXT, txt);
    out.insert(out.end(), {0xC0, 12});
    record(out, MDNS::typeA, {10, 0, 0, 7});
    return out;
}

}  // namespace

std::vector<Bytes> seeds() {
    return {response(), MDNS::query({"_http._tcp.local", "_artnet._udp.local"}, MDNS::typePTR)};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    (void)MDNS::parse(input);
    (void)MDNS::parseTXT(input);
    for (std::size_t start = 0; start < size; ++start) {
        std::size_t position = start;
        if (const auto name = MDNS::readName(input, position)) {
            require(position > start && position <= size, "mDNS: ein Name liegt in den Bytes");
        } else {
            require(position == start, "mDNS: ein Fehler lässt die Stelle unverändert");
        }
    }

    // Our own question, built from the input's text, is no response.
    std::vector<std::string> names;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            names.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    names.push_back(current);
    require(MDNS::parse(MDNS::query(names, MDNS::typePTR)).empty(), "mDNS: eine Frage hat keine Antworten");
    return 0;
}
