// The lighting page against the real server with its network monitor running: Art-Net senders and
// a node on loopback fill the universes and the node list; the DMX view shows a universe's 512
// channels, follows a change of the sender's levels and lets the user choose between two senders;
// a refused universe view shows the server's own sentence.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, skipReason } from "./support/suite.mjs";
import { artNetNode, artNetPortBusy, artNetSender, networkSettings } from "./support/network-artnet.mjs";
import { jsonAnswer } from "./support/network-fixture.mjs";
import { startServer, waitFor } from "./support/program.mjs";

const skip = await skipReason(artNetPortBusy);

const cellValues = (page) => page.$$eval(".dmx-raster .kanal .wert", (vs) => vs.map((v) => v.textContent));

describe("Licht-Seite", { skip: skip || false }, () => {
  const browser = sharedBrowser();
  let server;
  let desk;
  let second;
  let node;
  before(async () => {
    server = await startServer({ settings: networkSettings() });
    // Universe 1 from one desk; universe 2 from two (a conflict), one of them the node that outputs both.
    desk = await artNetSender("127.0.0.2", { 1: (ch) => ch % 256, 2: () => 7 });
    second = await artNetSender("127.0.0.3", { 2: () => 9 });
    node = await artNetNode("127.0.0.3", "Knoten-A", [1, 2]);
    await waitFor(async () => {
      const a = await (await fetch(server.url + "/api/network")).json();
      return a.universes === 2 && a.nodes === 1 && a.conflicts === 1;
    }, 20000, "zwei Universen und ein Node");
  });
  after(async () => {
    await Promise.all([desk?.stop(), second?.stop(), node?.stop()]);
    await server?.stop();
  });

  test("Universen mit ihren Sendern und der Node mit seinen Ports", async () => {
    for (const [viewport, name] of [[bigScreen, "gross"], [phone, "telefon"]]) {
      const page = await browser.page(viewport);
      await openApp(page, server.url + "/#/licht");
      await page.waitForSelector(".node h3:text('Knoten-A')");
      await page.waitForSelector(".universen tbody tr >> nth=1");
      const universes = await page.$$eval(".universen tbody tr", (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent.trim())));
      assert.deepEqual(universes.map((r) => r.slice(0, 2)), [["Art-Net 1 (0:0:1)", "aktiv"], ["Art-Net 2 (0:0:2)", "Konflikt"]]);
      assert.match(universes[0][2], /^127\.0\.0\.2 · \d+(,\d)? fps/);
      assert.equal((universes[1][2].match(/127\.0\.0\.[23]/g) || []).length, 2, universes[1][2]);
      assert.match(universes[0][3], /Knoten-A \(127\.0\.0\.3\)/);

      const card = await page.textContent(".node");
      assert.match(card, /Knoten-A Rampe/);
      assert.match(card, /Modell unbekannt · ESTA 7FF0 · OEM 0000/);
      assert.match(card, /#0001 \[0000\] Betrieb/);
      const ports = await page.$$eval(".node tbody tr", (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent.trim())));
      assert.deepEqual(ports.map((r) => r.slice(0, 5)), [
        ["1", "Ausgang", "0:0:1", "2", "gibt aus"],
        ["2", "Ausgang", "0:0:2", "3", "Konflikt"],
      ]);
      assert.equal(ports[0][5], "127.0.0.2");
      assert.equal(await screenshotWithoutOverflow(page, `licht-${name}`), 0);
      assert.deepEqual(page.consoleErrors, []);
    }
  });

  test("das DMX-Raster zeigt die 512 Kanäle und folgt einer Änderung", async () => {
    const page = await browser.page(phone);
    await openApp(page, server.url + "/#/licht");
    await page.waitForSelector(".universen a:text('Art-Net 1 (0:0:1)')");
    // Chosen with the keyboard: the universe's link opens its view.
    await page.focus(".universen a:text('Art-Net 1 (0:0:1)')");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".dmx-raster .kanal:last-child .wert:text('255')");
    assert.equal(await page.evaluate(() => decodeURIComponent(location.hash)), "#/licht/Art-Net:1");
    assert.match(await page.textContent("#dmx-titel"), /Art-Net 1 \(0:0:1\)/);
    assert.match(await page.textContent(".dmx-sender"), /Sender: 127\.0\.0\.2/);
    assert.equal(await page.isHidden("#dmx-sender"), true, "nur ein Sender: keine Auswahl");
    const values = await cellValues(page);
    assert.equal(values.length, 512);
    assert.deepEqual(values.slice(0, 3), ["0", "1", "2"]);
    assert.equal(values[300], String(300 % 256));
    assert.equal(await page.getAttribute(".dmx-raster .kanal >> nth=299", "title"), "Kanal 300: 43");
    assert.equal(await screenshotWithoutOverflow(page, "licht-dmx-telefon"), 0);

    desk.set(1, (ch) => (ch === 0 ? 200 : ch === 511 ? 17 : 0));
    await waitFor(async () => {
      const v = await cellValues(page);
      return v[0] === "200" && v[511] === "17" && v[1] === "0";
    }, 10000, "die neuen Werte im Raster");
    assert.deepEqual(page.consoleErrors, []);
  });

  test("zwei Sender auf einem Universum: der gewählte liefert die Werte", async () => {
    const page = await browser.page(bigScreen);
    await openApp(page, server.url + "/#/licht/Art-Net:2");
    await page.waitForSelector("#dmx-sender option >> nth=1", { state: "attached" });
    const options = await page.$$eval("#dmx-sender option", (os) => os.map((o) => [o.value, o.textContent]));
    assert.deepEqual(options.map((o) => o[0]).sort(), ["127.0.0.2", "127.0.0.3"]);
    // The sender at the node's address is shown under the node's name.
    assert.ok(options.some(([value, text]) => value === "127.0.0.3" && text.startsWith("Knoten-A · 127.0.0.3")), JSON.stringify(options));
    const levels = { "127.0.0.2": "7", "127.0.0.3": "9" };
    const first = await page.inputValue("#dmx-sender");
    await page.waitForSelector(`.dmx-raster .kanal:first-child .wert:text('${levels[first]}')`);
    const other = first === "127.0.0.2" ? "127.0.0.3" : "127.0.0.2";
    await page.selectOption("#dmx-sender", other);
    await waitFor(async () => (await cellValues(page)).every((v) => v === levels[other]), 10000, "die Werte des anderen Senders");
    assert.equal(await page.inputValue("#dmx-sender"), other, "die Wahl bleibt über die nächsten Antworten");
    assert.equal(await screenshotWithoutOverflow(page, "licht-dmx-gross"), 0);
    assert.deepEqual(page.consoleErrors, []);
  });

  test("eine abgelehnte Universumsansicht zeigt den Satz des Servers", async () => {
    const cases = [
      // The real server: a universe address without a number.
      { hash: "/#/licht/abc", status: 400, sentence: "Universum fehlt", routed: false },
      // A server whose network monitor is not there yet.
      { hash: "/#/licht/Art-Net:1", status: 503, sentence: "Netzwerk nicht bereit", routed: true },
    ];
    for (const { hash, status, sentence, routed } of cases) {
      const page = await browser.page(phone);
      if (routed) await page.route("**/api/dmx?**", (route) => route.fulfill(jsonAnswer({ error: sentence }, status)));
      await openApp(page, server.url + hash);
      await page.waitForSelector(`.dmx .fehler:text('${sentence}')`);
      assert.equal(await page.isHidden(".dmx-raster"), true, hash);
      const expected = `error: Failed to load resource: the server responded with a status of ${status} (${status === 400 ? "Bad Request" : "Service Unavailable"})`;
      assert.deepEqual(page.consoleErrors.filter((e) => e !== expected), [], hash);
    }
  });
});
