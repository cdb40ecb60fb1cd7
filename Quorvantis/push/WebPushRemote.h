#pragma once
// The server's Web Push actions for client Macs: "web.push.test" (the test message to every
// subscription) and "web.push.remove" with {"id": device id} (the 16-hex-digit id a client sees).
#include <string>

namespace qv::WebPushRemote {

inline constexpr const char* goneText = "Gerät ist auf dem Server nicht mehr angemeldet";

// Registers both handlers (server side; main queue).
void registerActions();

}  // namespace qv::WebPushRemote
