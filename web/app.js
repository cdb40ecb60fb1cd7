// The browser web app: one page at a time in <main>, chosen by the address.
//
// The server hands index.html out for "/", "/app", "/uebersicht", "/foh", "/leaderboard", "/dc" and
// "/dc/…"; inside the app the pages are hash addresses ("/#/strom", "/#/zaehler/<id>"), so a reload
// or a shared link opens the same page. Each page is a module of pages/ with
//   export default { title, render(main, ctx) }   // render returns a function that cleans up
// and ctx.poll(path, ms, onData, onError) polls only while its page is shown.

import { onConnectionChange, onLoginNeeded, poll } from "./lib/api.js";
import { h, fill } from "./lib/dom.js";
import * as session from "./lib/session.js";

// Pages in the navigation, in its order. A later page joins here when its answer exists.
const navigation = [
  { hash: "", label: "Übersicht", load: () => import("./pages/start.js") },
  { hash: "strom", label: "Strom", load: () => import("./pages/power.js") },
  { hash: "lastgang", label: "Lastgang", load: () => import("./pages/loadprofile.js") },
  { hash: "netzwerk", label: "Netzwerk", load: () => import("./pages/network.js") },
  { hash: "licht", label: "Licht", load: () => import("./pages/lighting.js") },
  { hash: "patch", label: "Patch", load: () => import("./pages/patch.js") },
  { hash: "ereignisse", label: "Ereignisse", load: () => import("./pages/events.js") },
  { hash: "push", label: "Push", load: () => import("./pages/push.js") },
];

// Pages reached from another page, not from the navigation.
const innerPages = [
  { hash: "zaehler", label: "Zähler", load: () => import("./pages/meter.js") },
  { hash: "anmelden", label: "Anmelden", load: () => import("./pages/login.js") },
];

const main = document.getElementById("seite");
const banner = document.getElementById("verbindung");
const nav = document.getElementById("navigation");
const account = document.getElementById("konto");
let cleanup = null;
let shown = 0;  // counts page changes, so a late module load does not draw over a newer page

function pathPage() {
  const path = location.pathname.replace(/\/+$/, "") || "/";
  if (path === "/foh") return { kind: "foh" };
  if (path === "/leaderboard" || path === "/dc" || path.startsWith("/dc/")) return { kind: "later" };
  return null;
}

// A part of a typed or shared address; a broken escape ("%E0") is taken as it stands.
function decodedPart(part) {
  try {
    return decodeURIComponent(part);
  } catch {
    return part;
  }
}

function hashRoute() {
  const parts = location.hash.replace(/^#\/?/, "").split("/").map(decodedPart);
  const name = parts[0] || "";
  const page = [...navigation, ...innerPages].find((p) => p.hash === name);
  return page ? { page, params: parts.slice(1) } : { page: navigation[0], params: [] };
}

function drawNavigation(active) {
  fill(nav, navigation.map((p) =>
    h("a", { href: p.hash ? `/#/${p.hash}` : "/#/", "aria-current": p === active ? "page" : null }, p.label)));
}

// The login page with the page shown now, where the login leads back to.
function loginAddress() {
  const here = location.hash.replace(/^#\/?/, "");
  return here && !here.startsWith("anmelden") ? `/#/anmelden/${here}` : "/#/anmelden";
}

function drawAccount() {
  const info = session.current();
  if (!info || !info.pinSet) {
    fill(account);
    return;
  }
  if (info.authed) {
    fill(account, h("button", {
      type: "button",
      class: "leise",
      onclick: async () => {
        await session.logout().catch(() => {});
        show();
      },
    }, "Abmelden"));
  } else {
    fill(account, h("a", { href: loginAddress(), class: "knopf leise" }, "Anmelden"));
  }
}

function makeContext(params) {
  const pollers = [];
  const ctx = {
    params,
    session,
    navigate(hash) {
      location.hash = `#/${hash}`;
    },
    poll(path, ms, onData, onError) {
      // Each answer's drawing is measured ("Zeichnen <path>"), so the work of one poll cycle can be
      // read off the browser's performance timeline.
      const measured = (body) => {
        const start = performance.now();
        onData(body);
        performance.measure(`Zeichnen ${typeof path === "function" ? path() : path}`, { start, end: performance.now() });
      };
      const p = poll(path, ms, measured, onError);
      pollers.push(p);
      return p;
    },
  };
  return { ctx, stopPolling: () => pollers.forEach((p) => p.stop()) };
}

async function show() {
  const ticket = ++shown;
  if (cleanup) cleanup();
  cleanup = null;
  const special = pathPage();
  document.body.classList.toggle("foh", special?.kind === "foh");
  let route;
  if (special?.kind === "foh") route = { page: { label: "FOH", load: () => import("./pages/foh.js") }, params: [] };
  else if (special?.kind === "later") route = { page: { label: "Übersicht", load: () => import("./pages/later.js") }, params: [] };
  else route = hashRoute();
  drawNavigation(route.page);
  drawAccount();
  const module = await route.page.load();
  if (ticket !== shown) return;
  const page = module.default;
  document.title = `${page.title || route.page.label} – Quorvantis`;
  const { ctx, stopPolling } = makeContext(route.params);
  main.replaceChildren();
  main.dataset.seite = route.page.hash ?? special?.kind ?? "";
  const drawStart = performance.now();
  const own = page.render(main, ctx);
  performance.measure(`Seite ${main.dataset.seite}`, { start: drawStart, end: performance.now() });
  cleanup = () => {
    stopPolling();
    if (typeof own === "function") own();
  };
}

session.onChange(drawAccount);

onConnectionChange((connected) => {
  banner.hidden = connected;
  // Back online: the session may have changed meanwhile (a new PIN logs every browser out).
  if (connected) session.refresh().catch(() => {});
});

onLoginNeeded((message) => {
  // Viewing needs a login on this server: every page but the login itself leads there.
  if (message === "Anmeldung nötig" && !location.hash.startsWith("#/anmelden")) location.assign(loginAddress());
});

window.addEventListener("hashchange", show);

async function start() {
  await session.refresh().catch(() => {});
  await show();
  // The server's view of this browser (logged in, PIN set) changes without the page knowing: a new
  // PIN logs every browser out. The same request notices a lost server on a page without live data.
  poll("/api/info", 5000, session.publish, () => {});
  document.documentElement.dataset.bereit = "1";
  if ("serviceWorker" in navigator && window.isSecureContext)
    navigator.serviceWorker.register("/sw.js").catch(() => {});
}

start();
