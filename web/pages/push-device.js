// The name under which this browser signs up for push notifications, shown in the desktop
// program's list of devices: the kind of device and the browser, "iPhone (Safari)".
//
// A name that begins with "Mac" marks a browser on a Mac: while the Quorvantis app on that Mac
// shows the notices itself, the server sends this browser none, so the same notice does not
// arrive twice. An iPad asking for the desktop site calls itself "Macintosh" but has a touch screen.
export function deviceName(userAgent = "", touchPoints = 0) {
  const ua = String(userAgent);
  let device = "Browser";
  if (/iPhone|iPod/.test(ua)) device = "iPhone";
  else if (/iPad/.test(ua) || (/Macintosh/.test(ua) && touchPoints > 1)) device = "iPad";
  else if (/Android/.test(ua)) device = "Android";
  else if (/Macintosh|Mac OS X/.test(ua)) device = "Mac";
  else if (/Windows/.test(ua)) device = "Windows";
  else if (/CrOS/.test(ua)) device = "ChromeOS";
  else if (/Linux/.test(ua)) device = "Linux";

  let browser = "";
  if (/Edg(e|A|iOS)?\//.test(ua)) browser = "Edge";
  else if (/Firefox\/|FxiOS\//.test(ua)) browser = "Firefox";
  else if (/OPR\//.test(ua)) browser = "Opera";
  else if (/Chrome\/|CriOS\/|Chromium\//.test(ua)) browser = "Chrome";
  else if (/Safari\//.test(ua)) browser = "Safari";
  return browser ? `${device} (${browser})` : device;
}

// The server's public key of /api/info (base64url, no padding) as the bytes the browser wants.
export function keyBytes(base64url) {
  const base64 = String(base64url).replace(/-/g, "+").replace(/_/g, "/");
  const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
  const raw = atob(padded);
  return Uint8Array.from(raw, (c) => c.charCodeAt(0));
}

// Whether a subscription was made with this key (a server with a new key needs a new one).
export function sameKey(subscriptionKey, base64url) {
  if (!subscriptionKey) return true;  // the browser does not say: take it as it is
  const a = new Uint8Array(subscriptionKey);
  const b = keyBytes(base64url);
  return a.length === b.length && a.every((v, i) => v === b[i]);
}
