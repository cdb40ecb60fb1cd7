// The app's frame against the real server: every address the server hands to the app opens its
// page without a console message, the navigation reaches each area, and a lost server shows the
// German banner that goes away by itself once the server answers again.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { openApp } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { startServer } from "./support/program.mjs";

const skip = await skipReason();

describe("Rahmen der Web-App", { skip: skip || false }, () => {
  const server = sharedServer(() => startServer());
  const browser = sharedBrowser();

  test("jede Adresse der App öffnet ihre Seite ohne Konsolenmeldung", async () => {
    const page = await browser.page();
    const cases = [
      ["/", ""], ["/app", ""], ["/uebersicht", ""], ["/foh", "foh"], ["/leaderboard", "later"], ["/dc/abc", "later"],
      ["/#/strom", "strom"], ["/#/netzwerk", "netzwerk"], ["/#/unbekannt", ""], ["/#/%E0%A4", ""],
    ];
    for (const [path, shown] of cases) {
      await openApp(page, server.url + path);
      assert.equal(await page.getAttribute("#seite", "data-seite"), shown, path);
    }
    assert.deepEqual(page.consoleErrors, []);
  });

  test("die Navigation erreicht jeden Bereich mit der Tastatur", async () => {
    const page = await browser.page();
    await openApp(page, server.url + "/");
    const links = await page.$$eval("#navigation a", (as) => as.map((a) => a.textContent));
    assert.ok(links.includes("Strom") && links.includes("Netzwerk") && links.includes("Lastgang"), links.join(","));
    await page.focus("#navigation a:nth-child(2)");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#seite[data-seite='strom']");
    assert.equal(await page.getAttribute("#navigation a[aria-current='page']", "href"), "/#/strom");
  });

  test("wo Ansehen eine Anmeldung braucht, führt jede Seite zur PIN und danach zurück", async () => {
    const locked = await startServer({ pin: "4711", viewRequiresLogin: true });
    const page = await browser.page();
    try {
      await page.goto(locked.url + "/#/strom");
      await page.waitForURL(/#\/anmelden\/strom$/);
      await page.fill("#pin", "4711");
      await page.click("#seite button[type='submit']");
      await page.waitForSelector("#seite[data-seite='strom']");
      await page.waitForSelector("#konto button:has-text('Abmelden')");
      // Before the login every answer but the info was refused (401): exactly those messages, nothing else.
      assert.deepEqual(page.consoleErrors.filter((m) => !/status of 401/.test(m)), []);
    } finally {
      await locked.stop();
    }
  });

  test("ein verlorener Server zeigt das Banner, das von selbst wieder geht", async () => {
    const own = await startServer();
    const page = await browser.page();
    try {
      await openApp(page, own.url + "/#/strom");
      assert.equal(await page.isHidden("#verbindung"), true);
      const port = own.port;
      await own.kill();
      await page.waitForSelector("#verbindung", { state: "visible", timeout: 15000 });
      assert.match(await page.textContent("#verbindung"), /Keine Verbindung zum Server/);
      const again = await startServer({ port });
      try {
        await page.waitForSelector("#verbindung", { state: "hidden", timeout: 20000 });
      } finally {
        await again.stop();
      }
    } finally {
      await own.stop();
    }
  });
});
