// The FOH screen against the real server: large figures without navigation or anything to press,
// the live power figure, the colour band and the open problem when a meter stops; phone and
// big-screen layout without sideways overflow.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { waitFor } from "./support/program.mjs";
import { serverWithStoppableMeter, stoppableMeterName } from "./support/stoppable-meter.mjs";

const skip = await skipReason();

const power = ".foh-kachel[data-bereich='power'] .foh-wert";

describe("FOH-Bildschirm", { skip: skip || false }, () => {
  const servers = sharedServer(() => serverWithStoppableMeter({ pin: "4711" }));
  const browser = sharedBrowser();

  test("große Zahlen ohne Navigation und Bedienelemente, die der Leistung folgen", async () => {
    const { server } = servers;
    const page = await browser.page();
    await openApp(page, server.url + "/foh");
    await page.waitForSelector(power);
    assert.equal(await page.isVisible("#navigation"), false);
    assert.deepEqual(await page.$$("button, input, select, #seite a"), []);
    assert.deepEqual(await page.$$eval(".foh-titel", (els) => els.map((el) => el.textContent)), ["Strom", "Licht", "Netzwerk", "Dienste"]);
    assert.equal(await page.textContent(".foh-band"), "Keine offenen Probleme");
    assert.match(await page.getAttribute(".foh-band", "class"), /stufe-ok/);
    const first = await waitFor(async () => {
      const text = await page.textContent(power);
      return /^\d+(,\d+)? k?W$/.test(text) && text;
    }, 15000, "Leistung auf dem FOH-Bildschirm");
    await waitFor(async () => (await page.textContent(power)) !== first, 20000, "neuer Leistungswert");
    assert.deepEqual(page.consoleErrors, []);
  });

  test("ein verstummter Zähler färbt das Band und steht groß in der Liste; passt auf Telefon und großen Bildschirm", async () => {
    const { server } = servers;
    const pages = [];
    for (const [name, viewport] of [["foh-telefon", phone], ["foh-gross", bigScreen]]) {
      const page = await browser.page(viewport);
      await openApp(page, server.url + "/foh");
      await page.waitForSelector(power);
      pages.push([name, page]);
    }
    await servers.meterGone();
    for (const [name, page] of pages) {
      await page.waitForSelector(".foh-band.stufe-bad", { timeout: 30000 });
      assert.equal(await page.textContent(".foh-band"), "1 offenes Problem", name);
      assert.deepEqual(await page.$$eval(".foh-probleme li", (els) => els.map((el) => el.textContent)),
        [`keine Verbindung zum Messgerät${stoppableMeterName}`], name);
      // Readable from a few metres: the figures at least 32 px, the problem titles at least 20 px.
      const [figure, problem] = await page.evaluate(() => [".foh-wert", ".foh-problem"].map((s) =>
        parseFloat(getComputedStyle(document.querySelector(s)).fontSize)));
      assert.ok(figure >= 32 && problem >= 20, `${name}: Zahl ${figure}px, Problem ${problem}px`);
      assert.equal(await screenshotWithoutOverflow(page, name), 0, name);
      assert.deepEqual(await page.$$("button, input, select, #seite a"), [], name);
      assert.deepEqual(page.consoleErrors, [], name);
    }
  });
});
