// The event list against the real server: the empty state while nothing happened, then the
// communication loss of a meter that stops arrives in the open page with its German time, level,
// text and source; phone and big-screen layout without sideways overflow.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { serverWithStoppableMeter, stoppableMeterName } from "./support/stoppable-meter.mjs";

const skip = await skipReason();

const lossEvent = "Kommunikationsausfall – keine Antwort seit 10 s";

describe("Ereignisse", { skip: skip || false }, () => {
  const servers = sharedServer(() => serverWithStoppableMeter());
  const browser = sharedBrowser();

  test("erst leer, dann erscheint der Kommunikationsausfall eines Zählers mit Zeit, Stufe und Quelle", async () => {
    const { server } = servers;
    const page = await browser.page();
    await openApp(page, server.url + "/#/ereignisse");
    await page.waitForSelector("#seite .leer:has-text('Keine Ereignisse')");
    await servers.meterGone();
    const row = `ul.ereignisse li:has-text("${lossEvent}")`;
    await page.waitForSelector(row, { timeout: 30000 });
    const cells = await page.$$eval(`${row} > span:not(.punkt)`, (spans) => spans.map((s) => s.textContent));
    assert.match(cells[0], /^\d{2}\.\d{2}\.\d{4}, \d{2}:\d{2}:\d{2}$/);
    assert.deepEqual(cells.slice(1), [lossEvent, stoppableMeterName]);
    assert.equal(await page.getAttribute(`${row} .punkt`, "aria-label"), "Alarm");
    assert.match(await page.getAttribute(`${row} .punkt`, "class"), /stufe-bad/);
    assert.deepEqual(page.consoleErrors, []);

    for (const [name, viewport] of [["ereignisse-telefon", phone], ["ereignisse-gross", bigScreen]]) {
      const shot = await browser.page(viewport);
      await openApp(shot, server.url + "/#/ereignisse");
      await shot.waitForSelector(row);
      assert.equal(await screenshotWithoutOverflow(shot, name), 0, name);
      assert.deepEqual(shot.consoleErrors, [], name);
    }
  });
});
