#pragma once
// The failure of a network or power-board command whose argument names something the server does
// not know: its text is the word for the thing followed by " auf dem Server unbekannt".
//
//   throw NetworkRemoteError::unknown("Verteiler");   // "Verteiler auf dem Server unbekannt"
#include <stdexcept>
#include <string>

namespace qv {

class NetworkRemoteError : public std::runtime_error {
public:
    static NetworkRemoteError unknown(const std::string& what) { return NetworkRemoteError(what + " auf dem Server unbekannt"); }

private:
    using std::runtime_error::runtime_error;
};

}  // namespace qv
