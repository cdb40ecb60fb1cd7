// The web app's service worker: it lets the browser install the app; every request still goes to
// the server (no offline copy), so the pages always show live data.
"use strict";

self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));
