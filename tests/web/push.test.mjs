// The push sign-up page against the real server. Headless Chromium has no push service offline:
// its own sign-up is refused at once, and the page must say so. The rest of the page's path (the
// server storing, knowing, testing and dropping the subscription) runs with a stand-in for the
// browser's push manager that hands out a subscription as a push service would; everything the
// server does with it is real. The insecure case opens the app under a name on the network (the
// requests are passed to the loopback server), where the browser is not in a secure context.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { startServer } from "./support/program.mjs";

const skip = await skipReason();

const refused = (status, words) => `error: Failed to load resource: the server responded with a status of ${status} (${words})`;

function startWith({ pin = "", publicURL = "" } = {}) {
  return startServer({ pin, web: { publicURL } });
}

// The browser's push manager replaced by one that "subscribes" at once with the given endpoint.
function standInPushManager(page, endpoint) {
  return page.addInitScript((endpoint) => {
    const stored = "qv-test-abo";
    const subscription = () => ({
      endpoint,
      options: { userVisibleOnly: true, applicationServerKey: null },
      toJSON: () => ({ endpoint, expirationTime: null, keys: { p256dh: "BNcRdreALRFXTkOOUHK1EtK2wtaz5Ry4YfYCA_0QTpQtUbVlUls0VJXg7A8u-Ts1XbjhazAkj7I99e8QcYP7DkM", auth: "tBHItJI5svbpez7KI4CCXg" } }),
      unsubscribe: async () => (sessionStorage.removeItem(stored), true),
    });
    PushManager.prototype.getSubscription = async function () {
      return sessionStorage.getItem(stored) ? subscription() : null;
    };
    PushManager.prototype.subscribe = async function () {
      sessionStorage.setItem(stored, "1");
      return subscription();
    };
  }, endpoint);
}

async function serverKnows(page, url, endpoint) {
  const answer = await page.request.post(`${url}/api/push/status`, { data: { endpoint } });
  return (await answer.json()).known;
}

async function logIn(page, url) {
  const answer = await page.request.post(`${url}/api/login`, { data: { pin: "4711" } });
  assert.equal(answer.status(), 200);
}

describe("Push-Seite", { skip: skip || false }, () => {
  const server = sharedServer(() => startWith({ pin: "4711" }));
  const browser = sharedBrowser();

  test("der Gerätename nennt Gerät und Browser, ein Mac beginnt mit „Mac“", async () => {
    const cases = [
      ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15", 0, "Mac (Safari)"],
      ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15", 5, "iPad (Safari)"],
      ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1", 5, "iPhone (Safari)"],
      ["Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36", 5, "Android (Chrome)"],
      ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36 Edg/124.0", 0, "Windows (Edge)"],
      ["Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0", 0, "Linux (Firefox)"],
      ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36", 0, "Mac (Chrome)"],
      ["", 0, "Browser"],
    ];
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/push`);
    const named = await page.evaluate(async (cases) => {
      const { deviceName } = await import("/pages/push-device.js");
      return cases.map(([agent, touch]) => deviceName(agent, touch));
    }, cases);
    assert.deepEqual(named, cases.map((c) => c[2]));
  });

  test("der Schlüssel des Servers wird zu Bytes, ein Abo mit anderem Schlüssel fällt auf", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/push`);
    const key = (await (await page.request.get(`${server.url}/api/info`)).json()).vapidKey;
    const seen = await page.evaluate(async (key) => {
      const { keyBytes, sameKey } = await import("/pages/push-device.js");
      const bytes = keyBytes(key);
      const other = keyBytes(key.slice(0, 10) + (key[10] === "A" ? "B" : "A") + key.slice(11));
      return { length: bytes.length, first: bytes[0], same: sameKey(bytes.buffer, key), other: sameKey(other.buffer, key), unknown: sameKey(null, key) };
    }, key);
    assert.deepEqual(seen, { length: 65, first: 4, same: true, other: false, unknown: true });
  });

  test("ohne Anmeldung erklärt die Seite, warum Abonnieren fehlt", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/push`);
    await page.waitForSelector("text=Dieses Gerät ist nicht für Benachrichtigungen angemeldet.");
    assert.match(await page.textContent("#seite"), /Abonnieren und „Test senden“ gehen erst nach der Anmeldung mit der PIN/);
    assert.equal(await page.$("#seite button"), null);
    assert.equal(await page.getAttribute("#seite a:has-text('Anmelden')", "href"), "/#/anmelden/push");
    assert.equal(await screenshotWithoutOverflow(page, "push-telefon-ohne-anmeldung"), 0);
    assert.deepEqual(page.consoleErrors, []);
  });

  test("der Browser ohne Pushdienst lehnt ab, die Seite sagt es", async () => {
    const page = await browser.page(bigScreen);
    await page.context().grantPermissions(["notifications"], { origin: server.url });
    await logIn(page, server.url);
    await openApp(page, `${server.url}/#/push`);
    await page.click("#seite button:has-text('Abonnieren')");
    await page.waitForSelector("#seite .fehler");
    assert.match(await page.textContent("#seite .fehler"), /^Der Browser konnte sich nicht beim Pushdienst anmelden \(.+\)\.$/);
    assert.match(await page.textContent("#seite"), /Dieses Gerät ist nicht für Benachrichtigungen angemeldet\./);
    // Chromium says in the console why it refuses (a browser context of a test is private).
    assert.deepEqual(page.consoleErrors.filter((m) => !m.startsWith("error: Chrome currently does not support the Push API in incognito mode")), []);
  });

  test("abonnieren, testen und abbestellen gehen über den Server, seine Absagen erscheinen wörtlich", async () => {
    const endpoint = `https://fcm.googleapis.com/fcm/send/qv-webtest-${randomUUID()}`;
    const page = await browser.page(phone);
    await standInPushManager(page, endpoint);
    await page.context().grantPermissions(["notifications"], { origin: server.url });
    await logIn(page, server.url);
    await openApp(page, `${server.url}/#/push`);
    await page.click("#seite button:has-text('Abonnieren')");
    await page.waitForSelector("text=Dieses Gerät ist für Benachrichtigungen angemeldet.");
    assert.match(await page.textContent("#seite"), /Dieses Gerät bekommt jetzt Benachrichtigungen\./);
    assert.match(await page.textContent("#seite"), /Beim Server angemeldete Geräte: 1/);
    assert.equal(await serverKnows(page, server.url, endpoint), true);
    assert.equal(await page.$("#seite button:has-text('Abonnieren')"), null);
    assert.equal(await screenshotWithoutOverflow(page, "push-telefon-angemeldet"), 0);

    // The first test goes out; a second within the minute is the server's refusal.
    await page.click("#seite button:has-text('Test senden')");
    await page.waitForSelector("text=Test verschickt – die Benachrichtigung sollte gleich erscheinen.");
    await page.click("#seite button:has-text('Test senden')");
    await page.waitForSelector("#seite .fehler");
    assert.equal(await page.textContent("#seite .fehler"), "Test höchstens einmal pro Minute");

    // A reload asks the server again: still known.
    await page.reload();
    await page.waitForSelector("text=Dieses Gerät ist für Benachrichtigungen angemeldet.");

    await page.click("#seite button:has-text('Abbestellen')");
    await page.waitForSelector("text=Dieses Gerät ist nicht für Benachrichtigungen angemeldet.");
    assert.match(await page.textContent("#seite"), /Abbestellt/);
    assert.equal(await serverKnows(page, server.url, endpoint), false);
    assert.deepEqual(page.consoleErrors, [refused(429, "Too Many Requests")]);
  });

  test("ein Abo, das der Server ablehnt, zeigt seinen Satz und bleibt unbekannt", async () => {
    const endpoint = `https://push.example.org/qv-webtest-${randomUUID()}`;
    const page = await browser.page(bigScreen);
    await standInPushManager(page, endpoint);
    await page.context().grantPermissions(["notifications"], { origin: server.url });
    await logIn(page, server.url);
    await openApp(page, `${server.url}/#/push`);
    await page.click("#seite button:has-text('Abonnieren')");
    await page.waitForSelector("#seite .fehler");
    assert.equal(await page.textContent("#seite .fehler"), "ungültiges Abo");
    assert.match(await page.textContent("#seite"), /Dieses Gerät hat ein Abo, das der Server nicht kennt/);
    assert.equal(await serverKnows(page, server.url, endpoint), false);
    assert.equal(await screenshotWithoutOverflow(page, "push-gross-abgelehnt"), 0);
    assert.deepEqual(page.consoleErrors, [refused(400, "Bad Request")]);
  });

  test("ein Browser ohne Push-Schnittstelle bekommt die Erklärung statt der Knöpfe", async () => {
    const page = await browser.page(phone);
    await page.addInitScript(() => delete window.PushManager);
    await openApp(page, `${server.url}/#/push`);
    await page.waitForSelector("text=Dieser Browser kann keine Push-Benachrichtigungen empfangen.");
    assert.match(await page.textContent("#seite"), /Home-Bildschirm/);
    assert.equal(await page.$("#seite button"), null);
    assert.deepEqual(page.consoleErrors, []);
  });
});

describe("Push-Seite über http unter einem Namen im Netz", { skip: skip || false }, () => {
  const browser = sharedBrowser();

  // The app under "http://quorvantis.local:PORT": every request of the page goes to the server on
  // loopback, but the browser sees an http origin that is not this computer.
  async function openOnNetworkName(server, viewport) {
    const page = await browser.page(viewport);
    const networkOrigin = `http://quorvantis.local:${server.port}`;
    await page.route(`${networkOrigin}/**`, async (route) => {
      const url = new URL(route.request().url());
      try {
        await route.fulfill({ response: await route.fetch({ url: server.url + url.pathname + url.search }) });
      } catch {
        await route.abort("connectionrefused").catch(() => {});  // the server has stopped
      }
    });
    await openApp(page, `${networkOrigin}/#/push`);
    assert.equal(await page.evaluate(() => window.isSecureContext), false);
    return page;
  }

  const cases = [
    { publicURL: "", says: /Der Server hat zurzeit keine HTTPS-Adresse\..*„Einstellungen“, Reiter „Web-App“/, link: null, name: "ohne-https" },
    { publicURL: "https://show.example.net", says: /Die Web-App über die HTTPS-Adresse des Servers öffnen/, link: "https://show.example.net/#/push", name: "mit-https" },
  ];
  for (const { publicURL, says, link, name } of cases) {
    test(`die Seite sagt, warum der Browser ablehnt (${name})`, async () => {
      const server = await startWith({ publicURL });
      try {
        for (const [viewport, size] of [[phone, "telefon"], [bigScreen, "gross"]]) {
          const page = await openOnNetworkName(server, viewport);
          await page.waitForSelector("text=Benachrichtigungen brauchen eine sichere Verbindung (HTTPS).");
          const text = await page.textContent("#seite");
          assert.match(text, /Diese Seite ist über http geöffnet/);
          assert.match(text, says);
          assert.equal(link ? await page.getAttribute(`#seite a[href='${link}']`, "href") : await page.$("#seite .karte a"), link);
          assert.equal(await page.$("#seite button"), null);
          assert.equal(await screenshotWithoutOverflow(page, `push-${size}-http-${name}`), 0);
          assert.deepEqual(page.consoleErrors, []);
          await page.close();
        }
      } finally {
        await server.stop();
      }
    });
  }
});
