// Push notifications on this device ("/#/push"): sign up, sign off and ask for a test message.
//
// The browser makes the subscription with its maker's push service and the server's public key
// ("vapidKey" of /api/info); the server then keeps it (POST /api/push/subscribe), says whether it
// knows it (…/status), drops it (…/unsubscribe) and sends a test to it (…/test). Browsers allow
// this only in a secure context: over plain http to a name other than this computer they refuse,
// and the page says so and points at the server's HTTPS address.
import { postJSON } from "../lib/api.js";
import { h, fill, dot } from "../lib/dom.js";
import * as format from "../lib/format.js";
import { deviceName, keyBytes, sameKey } from "./push-device.js";

const settingsPlace = "im Desktop-Programm unter „Einstellungen“, Reiter „Web-App“";

// What this browser can do here, before the server is asked.
function capability(win = window) {
  if (!win.isSecureContext) return "unsicher";
  if (!("serviceWorker" in win.navigator) || !("PushManager" in win) || !("Notification" in win)) return "kann-nicht";
  return "kann";
}

export default {
  title: "Push",
  render(main, ctx) {
    const content = h("div", { class: "push" }, h("p", { class: "leer" }, "Wird geprüft …"));
    main.append(h("h1", null, "Push-Benachrichtigungen"), content);
    let closed = false;
    let state = null;  // { registration, subscription, status }
    let message = null;  // { text, error }
    let busy = false;
    let ticket = 0;

    const info = () => ctx.session.current() || {};
    const loginNeeded = () => Boolean(info().pinSet && !info().authed);

    function say(text, error = false) {
      message = { text, error };
    }

    async function examine() {
      const mine = ++ticket;
      const kind = capability();
      if (kind !== "kann" || !info().vapidKey) {
        state = null;
        return draw();
      }
      try {
        const registration = await navigator.serviceWorker.register("/sw.js");
        const subscription = await registration.pushManager.getSubscription();
        const status = await postJSON("/api/push/status", subscription ? { endpoint: subscription.endpoint } : {});
        if (mine !== ticket || closed) return;
        state = { registration, subscription, status };
      } catch (failure) {
        if (mine !== ticket || closed) return;
        state = { failure: failure.message || String(failure) };
      }
      draw();
    }

    async function act(work) {
      if (busy) return;
      busy = true;
      message = null;
      draw();
      try {
        await work();
      } catch (failure) {
        say(failure.message || String(failure), true);
      } finally {
        busy = false;
        await examine();
      }
    }

    async function subscribe() {
      const key = info().vapidKey;
      const permission = await Notification.requestPermission();
      if (permission !== "granted") {
        say("Der Browser erlaubt dieser Seite keine Benachrichtigungen – in seinen Einstellungen für diese Seite erlauben.", true);
        return;
      }
      const manager = state.registration.pushManager;
      let subscription = await manager.getSubscription();
      // An old subscription made with another key of the server cannot reach this device any more.
      if (subscription && !sameKey(subscription.options?.applicationServerKey, key)) {
        await subscription.unsubscribe().catch(() => {});
        subscription = null;
      }
      if (!subscription) {
        try {
          subscription = await manager.subscribe({ userVisibleOnly: true, applicationServerKey: keyBytes(key) });
        } catch (failure) {
          say(`Der Browser konnte sich nicht beim Pushdienst anmelden (${failure.message || failure.name}).`, true);
          return;
        }
      }
      const { endpoint, keys } = subscription.toJSON();
      await postJSON("/api/push/subscribe", {
        endpoint, keys: { p256dh: keys?.p256dh, auth: keys?.auth },
        device: deviceName(navigator.userAgent, navigator.maxTouchPoints),
      });
      say("Dieses Gerät bekommt jetzt Benachrichtigungen.");
    }

    async function unsubscribe() {
      const subscription = state.subscription;
      await postJSON("/api/push/unsubscribe", { endpoint: subscription.endpoint });
      await subscription.unsubscribe().catch(() => {});
      say("Abbestellt – dieses Gerät bekommt keine Benachrichtigungen mehr.");
    }

    async function test() {
      await postJSON("/api/push/test", { endpoint: state.subscription.endpoint });
      say("Test verschickt – die Benachrichtigung sollte gleich erscheinen.");
    }

    function insecure() {
      const url = info().httpsURL;
      return h("div", { class: "karte" },
        h("p", null, dot("warn", "nicht möglich"),
          "Benachrichtigungen brauchen eine sichere Verbindung (HTTPS). Diese Seite ist über http geöffnet – so lässt der Browser keine Anmeldung beim Pushdienst zu."),
        url
          ? h("p", null, "Die Web-App über die HTTPS-Adresse des Servers öffnen: ",
            h("a", { href: `${url.replace(/\/+$/, "")}/#/push` }, url))
          : h("p", { class: "hinweis" },
            `Der Server hat zurzeit keine HTTPS-Adresse. Sie wird ${settingsPlace} eingerichtet: „HTTPS über „tailscale serve““ einschalten oder eine externe https://-Adresse eintragen.`));
    }

    function cannot() {
      return h("div", { class: "karte" },
        h("p", null, dot("warn", "nicht möglich"), "Dieser Browser kann keine Push-Benachrichtigungen empfangen."),
        h("p", { class: "hinweis" }, "Auf iPhone und iPad geht das nur, wenn die Web-App auf dem Home-Bildschirm liegt (iOS 16.4 oder neuer): im Teilen-Menü „Zum Home-Bildschirm“ wählen und die App von dort öffnen."));
    }

    function ready() {
      const { subscription, status } = state;
      const known = Boolean(subscription && status?.known);
      const parts = [];
      if (known) parts.push(h("p", null, dot("ok", "angemeldet"), "Dieses Gerät ist für Benachrichtigungen angemeldet."));
      else if (subscription) parts.push(h("p", null, dot("warn", "unbekannt"), "Dieses Gerät hat ein Abo, das der Server nicht kennt – bitte neu abonnieren."));
      else parts.push(h("p", null, dot("info", "nicht angemeldet"), "Dieses Gerät ist nicht für Benachrichtigungen angemeldet."));
      parts.push(h("p", { class: "hinweis" }, `Beim Server angemeldete Geräte: ${format.number(status?.count)}`));
      if (status && status.webPushOn === false)
        parts.push(h("p", { class: "text-warn" }, "Web-Push ist am Server ausgeschaltet: zurzeit werden keine Benachrichtigungen verschickt."));
      if (Notification.permission === "denied")
        parts.push(h("p", { class: "text-warn" }, "Benachrichtigungen sind für diese Seite im Browser blockiert – in den Einstellungen des Browsers erlauben."));

      const buttons = [];
      if (loginNeeded()) {
        parts.push(h("p", { class: "hinweis" }, "Abonnieren und „Test senden“ gehen erst nach der Anmeldung mit der PIN. ",
          h("a", { href: "/#/anmelden/push" }, "Anmelden")));
      } else {
        if (!known) buttons.push(h("button", { type: "button", disabled: busy, onclick: () => act(subscribe) }, "Abonnieren"));
        if (known) buttons.push(h("button", { type: "button", disabled: busy, onclick: () => act(test) }, "Test senden"));
      }
      if (subscription) buttons.push(h("button", { type: "button", disabled: busy, onclick: () => act(unsubscribe) }, "Abbestellen"));
      if (buttons.length) parts.push(h("div", { class: "zeile" }, buttons));
      return h("div", { class: "karte" }, parts);
    }

    function draw() {
      if (closed) return;
      const kind = capability();
      let body;
      if (!ctx.session.current()) body = h("p", { class: "leer" }, "Wird geprüft …");
      else if (kind === "unsicher") body = insecure();
      else if (kind === "kann-nicht") body = cannot();
      else if (!info().vapidKey) body = h("p", { class: "fehler" }, "Der Server bietet keinen Schlüssel für Web-Push an.");
      else if (!state) body = h("p", { class: "leer" }, "Wird geprüft …");
      else if (state.failure) body = h("p", { class: "fehler", role: "alert" }, `Der Stand der Anmeldung ließ sich nicht prüfen: ${state.failure}`);
      else body = ready();
      fill(content, body,
        message ? h("p", { class: message.error ? "fehler" : "hinweis", role: message.error ? "alert" : "status" }, message.text) : null);
    }

    // A login or logout elsewhere changes which buttons are allowed.
    let lastSession = JSON.stringify([info().authed, info().pinSet, info().vapidKey, info().httpsURL]);
    const stop = ctx.session.onChange(() => {
      const next = JSON.stringify([info().authed, info().pinSet, info().vapidKey, info().httpsURL]);
      if (next === lastSession) return;
      lastSession = next;
      examine();
    });
    if (ctx.session.current()) examine();
    else ctx.session.refresh().catch(() => {}).then(examine);
    return () => {
      closed = true;
      stop();
    };
  },
};
