#include "core/net/CurlFailureText.h"

namespace qv {

std::optional<std::string> curlFailureText(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "Zeitüberschreitung der Anfrage.";
    case CURLE_COULDNT_RESOLVE_HOST: return "Der Server wurde nicht gefunden.";
    case CURLE_COULDNT_CONNECT: return "Keine Verbindung zum Server möglich.";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return "Die Netzwerkverbindung wurde unterbrochen.";
    default: return std::nullopt;
    }
}

}  // namespace qv
