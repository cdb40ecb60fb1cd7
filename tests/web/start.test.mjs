// The start page against the real server: the live figure of the simulated meter in the "Strom"
// tile, the communication loss of a meter that stops, who gets the "Bestätigen" button and what
// acknowledging does, the server's refusal shown in its own words, and the phone and big-screen
// layout without sideways overflow.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { waitFor } from "./support/program.mjs";
import { serverWithStoppableMeter, stoppableMeterName } from "./support/stoppable-meter.mjs";

const skip = await skipReason();

const lostText = "keine Verbindung zum Messgerät";
const problemRow = `.start-problem:has-text("${lostText}")`;
// Chromium's own line for the refused acknowledgement, provoked on purpose below.
const refusedFetch = "error: Failed to load resource: the server responded with a status of 403 (Forbidden)";
const readOnlyRefusal = "Nur ansehen – schalten und einstellen geht in der Quorvantis-App (gekoppelt) oder am Server";

describe("Startseite", { skip: skip || false }, () => {
  const servers = sharedServer(() => serverWithStoppableMeter({ pin: "4711" }));
  const browser = sharedBrowser();

  test("die Kacheln zeigen die Bereiche und folgen der Leistung des simulierten Zählers", async () => {
    const { server } = servers;
    const page = await browser.page();
    await openApp(page, server.url + "/");
    const tiles = await page.$$eval(".kachel", (els) =>
      els.map((el) => [el.dataset.bereich, el.querySelector(".titel").textContent, el.getAttribute("href")]));
    assert.deepEqual(tiles, [
      ["power", "Strom", "/#/strom"], ["lighting", "Licht", "/#/licht"],
      ["network", "Netzwerk", "/#/netzwerk"], ["services", "Dienste", null],
    ]);
    const power = ".kachel[data-bereich='power'] .wert";
    const first = await waitFor(async () => {
      const text = await page.textContent(power);
      return /^\d+(,\d+)? k?W$/.test(text) && text;
    }, 15000, "Leistung in der Kachel Strom");
    await waitFor(async () => (await page.textContent(power)) !== first, 20000, "neuer Leistungswert");
    assert.equal(await page.textContent(".start-gesamt"), "Keine offenen Probleme");
    assert.equal(await page.textContent(".start-probleme .leer"), "Keine offenen Probleme");
    assert.deepEqual(page.consoleErrors, []);
  });

  test("ein Zähler, der verstummt, erscheint als Problem; ohne Anmeldung statt Knopf der Hinweis", async () => {
    const { server } = servers;
    const page = await browser.page();
    await openApp(page, server.url + "/");
    await page.waitForSelector(".kachel[data-bereich='power']");
    assert.equal(await page.$(problemRow), null);
    await servers.meterGone();
    await page.waitForSelector(problemRow, { timeout: 30000 });
    const row = await page.$(problemRow);
    assert.match(await row.$eval(".hinweis", (el) => el.textContent), new RegExp(`^Strom · ${stoppableMeterName} · seit \\d{2}:\\d{2}$`));
    assert.equal(await row.$eval(".start-stufe", (el) => el.textContent), "Hoch");
    assert.equal(await row.$("button"), null);
    assert.equal(await page.getAttribute(".start-anmelden a", "href"), "/#/anmelden");
    assert.equal(await page.textContent(".start-gesamt"), "1 offenes Problem");
    assert.match(await page.getAttribute(".kachel[data-bereich='power']", "class"), /stufe-bad/);
    assert.deepEqual(page.consoleErrors, []);

    for (const [name, viewport] of [["start-telefon", phone], ["start-gross", bigScreen]]) {
      const shot = await browser.page(viewport);
      await openApp(shot, server.url + "/");
      await shot.waitForSelector(problemRow);
      assert.equal(await screenshotWithoutOverflow(shot, name), 0, name);
      assert.deepEqual(shot.consoleErrors, [], name);
    }
  });

  test("angemeldet bestätigt der Knopf das Problem; eine Ablehnung zeigt den Satz des Servers", async () => {
    const { server } = servers;
    const page = await browser.page(phone);
    const login = () => page.request.post(server.url + "/api/login", { data: { pin: "4711" } });
    assert.equal((await login()).status(), 200);
    await openApp(page, server.url + "/");
    const button = `${problemRow} button`;
    await page.waitForSelector(button, { timeout: 30000 });
    assert.equal(await page.$(".start-anmelden"), null);

    // The session ends on the server before the page hears of it: the button is still there and
    // the server's refusal is what the page shows.
    const info = await (await page.request.get(server.url + "/api/info")).json();
    await page.route("**/api/info", (route) => route.fulfill({ json: info }));
    await page.context().clearCookies();
    await page.click(button);
    await page.waitForSelector(".fehler:not([hidden])");
    assert.equal(await page.textContent("#seite .fehler"), readOnlyRefusal);
    assert.equal(await page.isEnabled(button), true);
    await page.unroute("**/api/info");

    assert.equal((await login()).status(), 200);
    await page.focus(button);
    await page.keyboard.press("Enter");
    await page.waitForSelector(`${problemRow}.bestaetigt`);
    assert.equal(await page.$(button), null);
    assert.match(await page.textContent(`${problemRow} .hinweis`), / · bestätigt/);
    assert.equal(await page.textContent(".start-gesamt"), "Keine offenen Probleme");
    assert.deepEqual(page.consoleErrors.filter((m) => m !== refusedFetch), []);
  });

  test("Zustände, die der Test-Server nicht erzeugt: Start, Wartung, Showmodus, Standorte", async () => {
    const { server } = servers;
    const page = await browser.page(phone);
    const live = await (await page.request.get(server.url + "/api/overview")).json();
    let answer = { ready: false };
    await page.route("**/api/overview", (route) => route.fulfill({ json: answer }));
    await openApp(page, server.url + "/");
    await page.waitForSelector("#seite .leer:has-text('Startet noch …')");
    assert.equal(await page.$(".kachel"), null);

    const until = Date.now() / 1000 + 3600;
    answer = {
      ...live, maintenance: true, show: { active: true, until, held: 2 },
      sites: [{ id: "A1", name: "Bühne links", kind: "Bühne", color: "#0a84ff", level: "warn", value: "12,40 kW", load: 80,
        phases: [12.3, 10, 9.5], devices: "3/4", open: 1, empty: false, problemIDs: [], power: null, hottest: null }],
    };
    await page.waitForSelector(".standort", { timeout: 5000 });
    const marks = await page.$$eval(".marke-label", (els) => els.map((el) => el.textContent));
    const time = new Intl.DateTimeFormat("de-DE", { hour: "2-digit", minute: "2-digit", timeZone: "Europe/Berlin" }).format(new Date(until * 1000));
    assert.deepEqual(marks, ["Wartung", `Show bis ${time} · 2 Meldungen zurückgehalten`]);
    assert.deepEqual(await page.$$eval(".standort p", (els) => els.map((el) => el.textContent)),
      ["12,40 kW · Last 80 % · 12,3 / 10,0 / 9,5 A · 3/4 Geräte online", "1 offenes Problem"]);
    assert.equal(await screenshotWithoutOverflow(page, "start-standorte-telefon"), 0);
    assert.deepEqual(page.consoleErrors, []);
  });
});
