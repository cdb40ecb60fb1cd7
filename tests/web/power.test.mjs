// The power page against the real server: the simulated meter with its live figures in German,
// figures that follow the meter, a meter whose connection is lost shown as offline, and both
// screen sizes without a page wider than its window.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { waitFor } from "./support/program.mjs";
import { serverWithStoppableMeter, stoppableMeterName } from "./support/stoppable-meter.mjs";

const skip = await skipReason();

const card = (name) => `section.zaehler:has(h2 a:text-is("${name}"))`;

describe("Strom-Seite", { skip: skip || false }, () => {
  // One meter is a second program's simulated meter, which a test can take away.
  const servers = sharedServer(() => serverWithStoppableMeter());
  const browser = sharedBrowser();

  test("zeigt den simulierten Zähler mit deutschen Live-Werten und folgt ihnen", async () => {
    const page = await browser.page(bigScreen);
    await openApp(page, servers.server.url + "/#/strom");
    const sim = page.locator(card("SIM UMG 96RM"));
    await sim.waitFor();
    await waitFor(async () => /online/.test(await sim.locator(".status").textContent()), 15000, "Zähler online");

    // The total is the sum of both meters in kW with a decimal comma, as the answer carries it.
    const total = page.locator("#gesamtleistung .wert");
    await waitFor(async () => /^\d{1,3}(\.\d{3})*,\d{2} kW$/.test(await total.textContent()), 10000, "Gesamtleistung in kW");
    const answer = await (await fetch(servers.server.url + "/api/power")).json();
    assert.ok(answer.totalP > 1000, `totalP ${answer.totalP}`);

    // Every figure of the card in German form with its unit.
    const figures = await sim.locator(".messwert").evaluateAll((els) =>
      Object.fromEntries(els.map((e) => [e.querySelector(".titel").textContent, e.querySelector(".wert").textContent])));
    const expected = [
      ["Wirkleistung P", /^\d+,\d{2} kW$/],
      ["Scheinleistung S", /^\d+,\d{2} kVA$/],
      ["Blindleistung Q", /^\d+,\d{2} kvar$/],
      ["Frequenz", /^(49|50),\d{2} Hz$/],
      ["cos φ", /^0,\d{3}$/],
      ["Energie", /^[\d.]+,\d kWh$/],
    ];
    for (const [label, form] of expected) assert.match(figures[label] ?? "", form, label);
    const phases = await sim.locator("table.phasen tbody tr").evaluateAll((rows) =>
      rows.map((r) => [...r.cells].map((c) => c.textContent)));
    const row = (label) => phases.find((r) => r[0] === label) ?? [];
    for (const cell of row("U L-N").slice(1, 4)) assert.match(cell, /^2\d\d,\d V$/, "U L-N");
    for (const cell of row("U L-L").slice(1, 4)) assert.match(cell, /^[34]\d\d,\d V$/, "U L-L");
    for (const cell of row("I").slice(1, 4)) assert.match(cell, /^\d+,\d A$/, "I");
    assert.match(row("I")[4], /^\d+,\d A \((berechnet|gemessen)\)$/, "I N");
    assert.equal(await sim.locator(".verlauf canvas").count(), 1, "Verlauf der Wirkleistung");

    // The simulated meter changes its values: the total follows without a reload.
    const before = await total.textContent();
    await waitFor(async () => (await total.textContent()) !== before, 15000, "neue Gesamtleistung");
    assert.deepEqual(page.consoleErrors, []);
  });

  test("ein Zähler ohne Verbindung erscheint offline, der andere bleibt online", async () => {
    const page = await browser.page(bigScreen);
    await openApp(page, servers.server.url + "/#/strom");
    const stage = page.locator(card(stoppableMeterName));
    await waitFor(async () => /online/.test(await stage.locator(".status").textContent()), 15000, "Bühne online");
    await servers.meterGone();
    await waitFor(async () => /getrennt seit|nicht verbunden|Fehler/.test(await stage.locator(".status").textContent()), 20000, "Bühne offline");
    assert.match(await stage.getAttribute("class"), /stufe-bad/);
    assert.equal(await stage.locator(".punkt.stufe-bad").count(), 1);
    // Its live figures are gone; the last reading and the rest of the card stay.
    assert.equal(await stage.locator(".messwert:has-text('Wirkleistung P') .wert").textContent(), "–");
    assert.match(await stage.locator(".status").textContent(), /zuletzt \d+,\d{2} kW um \d\d:\d\d:\d\d/);
    assert.match(await page.locator(card("SIM UMG 96RM")).locator(".status").textContent(), /^online/);
    assert.match(await page.textContent("#gesamtleistung .hinweis"), /^1 von 2 Zähler online$/);
    assert.deepEqual(page.consoleErrors, []);
  });

  test("Telefon und großer Bildschirm ohne seitliches Überstehen", async () => {
    for (const [viewport, name] of [[phone, "strom-telefon"], [bigScreen, "strom-gross"]]) {
      const page = await browser.page(viewport);
      await openApp(page, servers.server.url + "/#/strom");
      await page.locator(card("SIM UMG 96RM")).locator(".verlauf canvas").waitFor();
      assert.equal(await screenshotWithoutOverflow(page, name), 0, name);
      assert.deepEqual(page.consoleErrors, [], name);
    }
  });
});
