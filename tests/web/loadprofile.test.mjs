// The load profile page against the real server with archived minutes of two meters over the
// last eight days: today and yesterday open to every browser, a longer period refused with the
// server's sentence and a way to log in, and after login the longer period with its chart.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow, loginAs } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { startServer, waitFor } from "./support/program.mjs";
import { archiveFiles } from "./support/power-archive.mjs";

const skip = await skipReason();

const refusal = "Ohne Anmeldung nur Heute und Gestern – längere Zeiträume nach Anmeldung (PIN)";
const refusedRequest = "error: Failed to load resource: the server responded with a status of 401 (Unauthorized)";

describe("Lastgang-Seite", { skip: skip || false }, () => {
  const server = sharedServer(() => {
    const now = Date.now() / 1000;
    const days = { from: now - 8 * 86400, to: now };
    return startServer({
      pin: "4711",
      files: {
        // 20 kW on the stage, 8 kW for the light: every quarter hour of the total holds 28 kW.
        ...archiveFiles({ key: "meter:6F1C0000-0000-4000-8000-000000000001", name: "Bühne links", ...days, watts: () => 20000 }),
        ...archiveFiles({ key: "meter:6F1C0000-0000-4000-8000-000000000002", name: "Licht", ...days, watts: () => 8000 }),
      },
    });
  });
  const browser = sharedBrowser();

  async function shown(page) {
    await page.waitForSelector("#seite[data-seite='lastgang']");
    await waitFor(async () => (await page.locator(".diagramm canvas").count()) > 0 || (await page.locator(".fehler:visible").count()) > 0,
      15000, "Lastgang oder Absage");
  }

  test("Heute und Gestern laden ohne Anmeldung und zeichnen den Lastgang", async () => {
    const page = await browser.page(bigScreen);
    await openApp(page, server.url + "/#/lastgang");
    await shown(page);
    assert.equal(await page.getAttribute("button:text-is('Heute')", "aria-pressed"), "true");
    // Longer periods wait for a login, and the page says how to get one.
    assert.equal(await page.isDisabled("button:text-is('7 Tage')"), true);
    assert.equal(await page.isDisabled("#lastgang-tag"), true);
    assert.equal(await page.locator(".hinweis a[href='/#/anmelden']").count(), 1);

    await page.click("button:text-is('Gestern')");
    await waitFor(async () => (await page.getAttribute("button:text-is('Gestern')", "aria-pressed")) === "true", 10000, "Gestern gewählt");
    await shown(page);
    assert.match(await page.locator(".diagramm").getAttribute("aria-label"), /^Lastgang /);
    assert.match(await page.locator("table.spitzen tbody tr:has-text('Gesamt')").textContent(), /28,00 kW · \d\d:\d\d–\d\d:\d\d/);

    // The level "verteiler": one series per distributor, and a choice of one of them.
    await page.selectOption("#lastgang-ebene", "verteiler");
    await page.waitForSelector("#lastgang-verteiler");
    await waitFor(async () => (await page.locator(".u-legend th:has-text('Licht')").count()) === 1, 10000, "Reihe Licht");
    assert.deepEqual(await page.locator("#lastgang-verteiler option").allTextContents(), ["Alle Verteiler", "Bühne links", "Licht"]);
    await page.selectOption("#lastgang-verteiler", "Licht");
    await waitFor(async () => (await page.locator(".u-legend th:has-text('Bühne links')").count()) === 0, 10000, "nur Licht");
    assert.match(await page.locator("table.spitzen tbody tr:has-text('Licht')").textContent(), /8,00 kW/);
    assert.equal(await screenshotWithoutOverflow(page, "lastgang-gross"), 0);
    assert.deepEqual(page.consoleErrors, []);
  });

  test("ein längerer Zeitraum ohne Anmeldung zeigt den Satz des Servers und den Weg zur Anmeldung", async () => {
    const page = await browser.page(phone);
    await openApp(page, server.url + "/#/lastgang/7tage");
    await page.waitForSelector(`.fehler:has-text("${refusal}")`);
    assert.equal(await page.locator(".fehler a[href='/#/anmelden']").count(), 1);
    assert.equal(await page.locator(".diagramm canvas").count(), 0);
    assert.equal(await screenshotWithoutOverflow(page, "lastgang-ohne-anmeldung"), 0);
    assert.deepEqual(page.consoleErrors, [refusedRequest]);
  });

  test("nach der Anmeldung laden sieben Tage und ein gewählter Tag", async () => {
    const page = await browser.page(phone);
    await loginAs(page, server.url, "4711");
    await openApp(page, server.url + "/#/lastgang");
    await shown(page);
    await waitFor(async () => !(await page.isDisabled("button:text-is('7 Tage')")), 10000, "7 Tage wählbar");
    await page.click("button:text-is('7 Tage')");
    await waitFor(async () => /Mo|Di|Mi|Do|Fr|Sa|So/.test((await page.locator("table.spitzen tbody tr:has-text('Gesamt')").textContent().catch(() => "")) || ""),
      15000, "Spitze mit Tag");
    assert.equal(await page.locator(".fehler:visible").count(), 0);
    const period = await page.textContent("p.hinweis[aria-live]");
    const [from] = period.match(/\d\d\.\d\d\.\d{4}/);
    const [d, m, y] = from.split(".").map(Number);
    const days = Math.round((Date.now() - new Date(y, m - 1, d).getTime()) / 86400000);
    assert.ok(days >= 6 && days <= 7, period);

    // A chosen day three days back.
    const day = new Date(Date.now() - 3 * 86400000);
    const text = `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, "0")}-${String(day.getDate()).padStart(2, "0")}`;
    await page.fill("#lastgang-tag", text);
    await page.waitForSelector("#seite[data-seite='lastgang']");
    await waitFor(async () => (await page.evaluate(() => location.hash)) === `#/lastgang/${text}/gesamt`, 10000, "gewählter Tag");
    await shown(page);
    await page.waitForSelector("table.spitzen tbody tr:has-text('28,00 kW')");
    assert.equal(await screenshotWithoutOverflow(page, "lastgang-angemeldet"), 0);
    assert.deepEqual(page.consoleErrors, []);
  });
});
