// The German texts of socket errors: the common errors read in German, all others keep the
// system's text, and a failed bind names its port.
#include <gtest/gtest.h>

#include "core/net/SocketErrorText.h"
#include "platform/AtomicFile.h"  // systemErrorText

#include <cerrno>
#include <string>

namespace {

using qv::portBindErrorText;
using qv::socketErrorText;

TEST(SocketErrorText, CommonErrorsReadInGerman) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {EADDRINUSE, "Port bereits belegt"},
        {EACCES, "keine Berechtigung"},
        {EPERM, "keine Berechtigung"},
        {EADDRNOTAVAIL, "Adresse nicht verfügbar"},
        {ECONNREFUSED, "Verbindung abgelehnt"},
        {ECONNRESET, "Verbindung zurückgesetzt"},
        {ECONNABORTED, "Verbindung abgebrochen"},
        {EHOSTUNREACH, "Gerät nicht erreichbar"},
        {ENETUNREACH, "Netz nicht erreichbar"},
        {ENETDOWN, "Netz nicht verfügbar"},
        {ETIMEDOUT, "Zeitüberschreitung"},
    };
    for (const auto& c : cases) EXPECT_EQ(socketErrorText(c.error), c.text) << c.error;
}

TEST(SocketErrorText, OtherErrorsKeepTheSystemsText) {
    for (int error : {EINVAL, EMFILE, ENOBUFS, 0, 99999}) {
        EXPECT_EQ(socketErrorText(error), qv::systemErrorText(error)) << error;
        EXPECT_FALSE(socketErrorText(error).empty()) << error;
    }
}

TEST(SocketErrorText, BindFailuresNameThePort) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {EADDRINUSE, "Port 502 ist bereits belegt"},
        {EACCES, "Port 502 nicht nutzbar: keine Berechtigung"},
        {EPERM, "Port 502 nicht nutzbar: keine Berechtigung"},
        {EADDRNOTAVAIL, "Port 502 nicht nutzbar: Adresse nicht verfügbar"},
    };
    for (const auto& c : cases) EXPECT_EQ(portBindErrorText(502, c.error), c.text) << c.error;
    EXPECT_EQ(portBindErrorText(0, EINVAL), "Port 0 nicht nutzbar: " + qv::systemErrorText(EINVAL));
}

}  // namespace
