// The meter detail page against the real server: reached from the power page's link, with every
// group of measured values and the charts of power and currents; an unknown meter shows the
// server's own refusal without a script failure.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { startServer, waitFor } from "./support/program.mjs";

const skip = await skipReason();

describe("Zähler-Seite", { skip: skip || false }, () => {
  const server = sharedServer(() => startServer());
  const browser = sharedBrowser();

  test("der Link der Strom-Seite öffnet den Zähler mit seinen Werten", async () => {
    const page = await browser.page(bigScreen);
    await openApp(page, server.url + "/#/strom");
    await page.click("section.zaehler h2 a:text-is('SIM UMG 96RM')");
    await page.waitForSelector("#seite[data-seite='zaehler']");
    const power = await (await fetch(server.url + "/api/power")).json();
    assert.equal(await page.evaluate(() => location.hash), `#/zaehler/${power.devices[0].id}`);
    await page.waitForSelector("h1:has-text('SIM UMG 96RM')");
    await waitFor(async () => (await page.locator(".gruppen section").count()) > 5, 15000, "Messwertgruppen");

    // The groups and rows are the answer's, in its order and with its texts.
    const detail = await (await fetch(`${server.url}/api/device/${power.devices[0].id}`)).json();
    const titles = await page.locator(".gruppen section h3").allTextContents();
    assert.deepEqual(titles, detail.groups.map((g) => g.name));
    const voltages = page.locator(".gruppen section:has(h3:text-is('Spannung L-N')) tbody tr");
    assert.deepEqual(await voltages.evaluateAll((rows) => rows.map((r) => r.cells[0].textContent)), ["L1", "L2", "L3"]);
    for (const cells of await voltages.evaluateAll((rows) => rows.map((r) => [...r.cells].slice(1, 4).map((c) => c.textContent))))
      for (const cell of cells) assert.match(cell, /^2\d\d,\d V$/);
    assert.match(await page.textContent(".kopfdaten"), /127\.0\.0\.1:\d+/);
    assert.match(await page.textContent(".kopfdaten"), /Janitza/);
    assert.match(await page.locator(".kachel:has-text('Wirkleistung') .wert").textContent(), /^\d+,\d{2} kW$/);

    // Power and currents as charts once the history holds two samples.
    await waitFor(async () => (await page.locator(".diagramme canvas").count()) === 2, 15000, "zwei Diagramme");
    assert.equal(await page.locator(".diagramme .u-legend th:has-text('I L3')").count(), 1);
    assert.deepEqual(page.consoleErrors, []);
  });

  test("ein unbekannter Zähler zeigt die Absage des Servers", async () => {
    const page = await browser.page(phone);
    await openApp(page, server.url + "/#/zaehler/00000000-0000-0000-0000-000000000000");
    await page.waitForSelector(".fehler:has-text('Gerät nicht gefunden')");
    assert.equal(await page.locator(".gruppen section").count(), 0);
    assert.equal(await page.locator("a[href='/#/strom']").count() > 0, true);
    // The one console line is the browser's own note on the refused request, asked once only.
    await new Promise((r) => setTimeout(r, 2500));
    assert.deepEqual(page.consoleErrors, ["error: Failed to load resource: the server responded with a status of 404 (Not Found)"]);
  });

  test("Telefon und großer Bildschirm ohne seitliches Überstehen", async () => {
    const power = await (await fetch(server.url + "/api/power")).json();
    for (const [viewport, name] of [[phone, "zaehler-telefon"], [bigScreen, "zaehler-gross"]]) {
      const page = await browser.page(viewport);
      await openApp(page, `${server.url}/#/zaehler/${power.devices[0].id}`);
      await page.locator(".diagramme canvas").first().waitFor();
      await page.locator(".gruppen section").first().waitFor();
      assert.equal(await screenshotWithoutOverflow(page, name), 0, name);
      assert.deepEqual(page.consoleErrors, [], name);
    }
  });
});
