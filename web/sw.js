// The web app's service worker: it lets the browser install the app and shows the server's push
// notifications; every request still goes to the server (no offline copy), so the pages always
// show live data.
"use strict";

self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

// A message of the server: {"title", "body", "tag"}. A later message with the same tag replaces
// the earlier one on the device. Browsers demand a visible notice for every push, so a message
// that does not read still shows one.
self.addEventListener("push", (event) => {
  let message = {};
  try {
    message = event.data ? event.data.json() : {};
  } catch {
    message = { body: event.data ? event.data.text() : "" };
  }
  const title = typeof message.title === "string" && message.title ? message.title : "Quorvantis";
  const options = { body: typeof message.body === "string" ? message.body : "", icon: "/icon-192.png", badge: "/icon-192.png" };
  if (typeof message.tag === "string" && message.tag) options.tag = message.tag;
  event.waitUntil(self.registration.showNotification(title, options));
});

// A tap on a notice brings an open window of the app to the front, or opens the app.
self.addEventListener("notificationclick", (event) => {
  event.notification.close();
  event.waitUntil((async () => {
    const windows = await self.clients.matchAll({ type: "window", includeUncontrolled: true });
    const own = windows.find((w) => new URL(w.url).origin === self.location.origin);
    if (own) return own.focus();
    return self.clients.openWindow("/");
  })());
});
