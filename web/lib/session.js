// What the server says about this browser: its name, whether a PIN is set, whether this browser
// is logged in, whether viewing needs a login, and the key for push sign-up (GET /api/info).

import { getJSON, postJSON } from "./api.js";

let info = null;
const listeners = new Set();

export function current() {
  return info;
}

export function onChange(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Takes an answer of GET /api/info that arrived elsewhere (the app's regular check).
export function publish(next) {
  if (JSON.stringify(next && { ...next, time: 0 }) === JSON.stringify(info && { ...info, time: 0 })) return;
  info = next;
  for (const listener of listeners) listener(info);
}

export async function refresh() {
  publish(await getJSON("/api/info"));
  return info;
}

// Logs in with the PIN; throws the server's refusal ("PIN falsch", "Zu viele Versuche – …").
export async function login(pin) {
  await postJSON("/api/login", { pin });
  return refresh();
}

export async function logout() {
  await postJSON("/api/logout");
  return refresh();
}
