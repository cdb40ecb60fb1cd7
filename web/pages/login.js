// Login with the web PIN ("/#/anmelden"). The server keeps the session in an HttpOnly cookie; this
// page only sends the PIN and shows the server's answer in its own words ("PIN falsch", the
// lock-out sentence). After a login the browser goes back to the page it came from.
//
// "/#/anmelden/<page>" names that page explicitly ("/#/anmelden/strom" → "/#/strom"); without it the
// previous entry of this tab's history is used where the browser tells it, else the start page.
import { h, fill } from "../lib/dom.js";

const ownHash = /^#\/?anmelden(\/|$)/;

// Where to go after a login: the named page, the previous page of this app in the tab, or the start.
function returnTarget(params, origin = location.origin, previous = previousEntryURL()) {
  const named = params.filter(Boolean).join("/");
  if (named && !named.startsWith("anmelden")) return `/#/${named}`;
  if (previous) {
    try {
      const url = new URL(previous);
      if (url.origin === origin && !ownHash.test(url.hash)) return url.pathname + url.search + url.hash;
    } catch {
      // not an address: start page
    }
  }
  return "/#/";
}

function previousEntryURL() {
  const nav = window.navigation;
  if (!nav || !nav.currentEntry || typeof nav.entries !== "function") return null;
  const entries = nav.entries();
  for (let i = nav.currentEntry.index - 1; i >= 0; i--) {
    const url = entries[i]?.url;
    if (url && !ownHash.test(new URL(url).hash)) return url;
  }
  return null;
}

export default {
  title: "Anmelden",
  render(main, ctx) {
    const target = returnTarget(ctx.params);
    const content = h("div", { class: "anmelden" });
    main.append(h("h1", null, "Anmelden"), content);
    let busy = false;
    let message = null;  // { text, error }

    function leave() {
      if (target.startsWith("/#")) location.hash = target.slice(1);
      else location.assign(target);
    }

    function noPin() {
      return h("div", { class: "karte" },
        h("p", null, "Auf diesem Server ist keine PIN gesetzt: eine Anmeldung ist weder nötig noch möglich, die Web-App zeigt alles ohne Anmeldung."),
        h("p", { class: "hinweis" },
          "Die PIN legt man im Desktop-Programm fest: „Einstellungen“, Reiter „Web-App“."));
    }

    function loggedIn() {
      return h("div", { class: "karte" },
        h("p", null, "Dieser Browser ist angemeldet."),
        h("div", { class: "zeile" },
          h("a", { href: target, class: "knopf" }, "Weiter"),
          h("button", {
            type: "button",
            onclick: async () => {
              try {
                await ctx.session.logout();
              } catch (failure) {
                message = { text: failure.message, error: true };
                draw();
              }
            },
          }, "Abmelden")),
        message ? h("p", { class: message.error ? "fehler" : "hinweis", role: "alert" }, message.text) : null);
    }

    function form(info) {
      const input = h("input", {
        id: "pin", name: "pin", type: "password", inputmode: "numeric", autocomplete: "current-password",
        autocapitalize: "off", spellcheck: "false", required: true,
      });
      const button = h("button", { type: "submit", disabled: busy }, "Anmelden");
      const el = h("form", {
        class: "karte anmeldeformular",
        onsubmit: async (event) => {
          event.preventDefault();
          if (busy) return;
          busy = true;
          button.disabled = true;
          try {
            await ctx.session.login(input.value);
            message = null;
            busy = false;
            leave();
          } catch (failure) {
            busy = false;
            message = { text: failure.message, error: true };
            draw();
            document.getElementById("pin")?.focus();
          }
        },
      },
      info.viewLocked ? h("p", { class: "hinweis" }, "Ansehen braucht auf diesem Server eine Anmeldung.") : null,
      h("label", { for: "pin" }, "PIN"),
      h("div", { class: "zeile" }, input, button),
      message ? h("p", { class: "fehler", role: "alert" }, message.text) : null);
      return el;
    }

    function draw() {
      const info = ctx.session.current();
      if (!info) {
        fill(content, h("p", { class: "leer" }, "Verbindung zum Server wird geprüft …"));
        return;
      }
      if (!info.pinSet) fill(content, noPin());
      else if (info.authed) fill(content, loggedIn());
      else {
        fill(content, form(info));
        if (!busy) document.getElementById("pin")?.focus();
      }
    }

    draw();
    if (!ctx.session.current()) ctx.session.refresh().catch(() => {});
    // A draw for every change the server reports (logged in elsewhere, PIN set or removed), but
    // not while the user types: the form stays as it is while its state is unchanged.
    let shownState = stateOf(ctx.session.current());
    const stop = ctx.session.onChange((info) => {
      const next = stateOf(info);
      if (next === shownState) return;
      shownState = next;
      if (next !== "form") message = null;
      draw();
    });
    return stop;
  },
};

function stateOf(info) {
  if (!info) return "unbekannt";
  if (!info.pinSet) return "ohne-pin";
  return info.authed ? "angemeldet" : info.viewLocked ? "form-gesperrt" : "form";
}
