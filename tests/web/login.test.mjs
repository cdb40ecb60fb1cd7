// The login page against the real server: the PIN field a phone opens with its number pad, the
// server's own refusals ("PIN falsch", the lock-out sentence), the way back to the page the user
// came from, the logged-in state with "Abmelden", and a server without a PIN that needs no login.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { startServer, waitFor } from "./support/program.mjs";

const skip = await skipReason();

const refused401 = "error: Failed to load resource: the server responded with a status of 401 (Unauthorized)";
const refused429 = "error: Failed to load resource: the server responded with a status of 429 (Too Many Requests)";

// The web settings as the program stores them (a data value holding the JSON record); the server
// hashes the PIN in the background after its start, so the test waits until /api/info reports it.
async function authed(page) {
  return page.evaluate(async () => (await (await fetch("/api/info")).json()).authed);
}

async function submitPin(page, pin) {
  await page.fill("#pin", pin);
  await page.press("#pin", "Enter");
}

describe("Anmeldeseite", { skip: skip || false }, () => {
  const server = sharedServer(() => startServer({ pin: "4711" }));
  const browser = sharedBrowser();

  test("das PIN-Feld ist beschriftet und öffnet auf Telefonen den Ziffernblock", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/anmelden`);
    const field = await page.waitForSelector("#pin");
    assert.equal(await field.getAttribute("inputmode"), "numeric");
    assert.equal(await field.getAttribute("autocomplete"), "current-password");
    assert.equal(await field.getAttribute("type"), "password");
    assert.equal(await page.textContent("label[for='pin']"), "PIN");
    assert.equal(await page.isVisible("#seite button[type='submit']:has-text('Anmelden')"), true);
    assert.deepEqual(page.consoleErrors, []);
  });

  test("falsche PIN zeigt „PIN falsch“, die richtige meldet an und führt zur Seite davor", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/strom`);
    await page.click("#konto a:has-text('Anmelden')");
    await page.waitForSelector("#pin");
    await submitPin(page, "1234");
    await page.waitForSelector("#seite .fehler");
    assert.equal(await page.textContent("#seite .fehler"), "PIN falsch");
    assert.equal(await authed(page), false);
    assert.equal(await screenshotWithoutOverflow(page, "anmelden-telefon-fehler"), 0);

    await submitPin(page, "4711");
    await page.waitForSelector("#seite[data-seite='strom']");
    await page.waitForSelector("#konto button:has-text('Abmelden')");
    assert.equal(await authed(page), true);
    assert.deepEqual(page.consoleErrors, [refused401]);
  });

  test("nach der Anmeldung geht es zur genannten Seite, zur Seite davor oder zum Start", async () => {
    const cases = [
      { open: "/#/netzwerk", via: "Kopf", landsOn: "netzwerk" },
      { open: "/#/anmelden/licht", via: "direkt", landsOn: "licht" },
      { open: "/#/anmelden", via: "direkt", landsOn: "" },
    ];
    for (const { open, via, landsOn } of cases) {
      const page = await browser.page(bigScreen);  // a context of its own: not logged in
      await openApp(page, server.url + open);
      if (via === "Kopf") await page.click("#konto a:has-text('Anmelden')");
      await page.waitForSelector("#pin");
      await submitPin(page, "4711");
      await page.waitForSelector(`#seite[data-seite='${landsOn}']`);
      await page.waitForSelector("#konto button:has-text('Abmelden')");
      assert.deepEqual(page.consoleErrors, [], open);
    }
  });

  test("angemeldet sagt die Seite es und meldet mit „Abmelden“ ab", async () => {
    const page = await browser.page(bigScreen);
    await openApp(page, `${server.url}/#/anmelden`);
    await submitPin(page, "4711");
    await page.waitForSelector("#konto button:has-text('Abmelden')");
    await page.goto(`${server.url}/#/anmelden`);
    await page.waitForSelector("text=Dieser Browser ist angemeldet.");
    assert.equal(await screenshotWithoutOverflow(page, "anmelden-gross-angemeldet"), 0);
    await page.click("#seite button:has-text('Abmelden')");
    await page.waitForSelector("#pin");
    assert.equal(await authed(page), false);
    await page.waitForSelector("#konto a:has-text('Anmelden')");
    assert.deepEqual(page.consoleErrors, []);
  });
});

describe("Anmeldesperre", { skip: skip || false }, () => {
  const server = sharedServer(() => startServer({ pin: "4711" }));
  const browser = sharedBrowser();

  test("wiederholt falsche PINs erreichen die Sperre, die Seite zeigt den Satz des Servers", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/anmelden`);
    const shown = [];
    for (let attempt = 0; attempt < 8; attempt++) {
      const before = await page.$("#seite .fehler");
      await submitPin(page, String(1000 + attempt));
      // Each answer draws the form anew: wait for the new message element.
      await waitFor(async () => {
        const now = await page.$("#seite .fehler");
        return now && !(before && (await now.evaluate((n, b) => n === b, before)));
      }, 10000, "Antwort auf die PIN");
      shown.push(await page.textContent("#seite .fehler"));
      if (shown.at(-1).startsWith("Zu viele Versuche")) break;
    }
    assert.ok(shown.length >= 2 && shown.slice(0, -1).every((t) => t === "PIN falsch"), shown.join(" | "));
    // The page words it as the server does: the same sentence comes back for this caller now.
    const answer = await page.request.post(`${server.url}/api/login`, { data: { pin: "4711" } });
    assert.equal(answer.status(), 429);
    const sentence = (await answer.json()).error;
    assert.match(sentence, /^Zu viele Versuche – .+ warten$/);
    assert.equal(shown.at(-1), sentence);
    assert.equal(await authed(page), false);
    assert.equal(await screenshotWithoutOverflow(page, "anmelden-telefon-sperre"), 0);
    const others = page.consoleErrors.filter((m) => m !== refused401 && m !== refused429);
    assert.deepEqual(others, []);
  });
});

describe("Server ohne PIN", { skip: skip || false }, () => {
  const server = sharedServer(() => startServer());
  const browser = sharedBrowser();

  test("die Seite erklärt, dass keine Anmeldung nötig ist und wo die PIN gesetzt wird", async () => {
    for (const [viewport, name] of [[phone, "telefon"], [bigScreen, "gross"]]) {
      const page = await browser.page(viewport);
      await openApp(page, `${server.url}/#/anmelden`);
      const text = await page.textContent("#seite");
      assert.match(text, /keine PIN gesetzt/);
      assert.match(text, /„Einstellungen“, Reiter „Web-App“/);
      assert.equal(await page.$("#pin"), null);
      assert.equal(await page.textContent("#konto"), "");
      assert.equal(await screenshotWithoutOverflow(page, `anmelden-${name}-ohne-pin`), 0);
      assert.deepEqual(page.consoleErrors, []);
    }
  });
});
