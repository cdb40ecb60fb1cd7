#pragma once
// The refusals of the server's meter actions; what() is the German text the client shows.
#include <stdexcept>
#include <string>

namespace qv {

class PowerRemoteError : public std::runtime_error {
public:
    enum class Kind { unknownMeter, notConfirmed, notAllowed, unknownFile };

    explicit PowerRemoteError(Kind kind) : std::runtime_error(text(kind)), kind_(kind) {}
    Kind kind() const { return kind_; }

    static std::string text(Kind kind) {
        switch (kind) {
        case Kind::unknownMeter: return "Messgerät auf dem Server unbekannt";
        case Kind::notConfirmed:
            return "Aktion wirkt ins Gerät bzw. ins Show-Netz und braucht eine ausdrückliche Bestätigung";
        case Kind::notAllowed: return "Aktion nicht erlaubt";
        case Kind::unknownFile: return "Datei auf dem Server nicht gefunden";
        }
        return {};
    }

private:
    Kind kind_;
};

}  // namespace qv
