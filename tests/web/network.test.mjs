// The network page against the real server: a stopped monitor says so; a running one shows the
// devices it pings, the universes and the node it hears from Art-Net senders on loopback, and the
// sender conflict as a problem. The lists a test server cannot fill (UPS, grandMA consoles, PTP,
// timecode, health problems, 200 devices) come from a full answer of the server's shape.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { artNetNode, artNetPortBusy, artNetSender, device, networkSettings } from "./support/network-artnet.mjs";
import { fullNetworkAnswer, jsonAnswer } from "./support/network-fixture.mjs";
import { startServer, waitFor } from "./support/program.mjs";

const skip = await skipReason();

const rowTexts = (page, sectionId) =>
  page.$$eval(`section[aria-labelledby='${sectionId}'] tbody tr`, (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent.trim())));

describe("Netzwerk-Seite", { skip: skip || false }, () => {
  const browser = sharedBrowser();

  test("eine gestoppte Überwachung sagt es, leere Listen werden zu einer Zeile", async () => {
    const server = await startServer();
    try {
      const page = await browser.page(phone);
      await openApp(page, server.url + "/#/netzwerk");
      await page.waitForSelector("text=Netzwerk-Überwachung läuft nicht");
      const answer = await (await fetch(server.url + "/api/network")).json();
      assert.equal(answer.running, false);
      const notes = await page.$$eval("main .abschnitt:not([hidden]) .leer", (ps) => ps.map((p) => p.textContent));
      for (const note of ["Keine Probleme", "Keine Geräte eingerichtet", "Keine Universen empfangen", "Keine Art-Net-Nodes gehört"])
        assert.ok(notes.includes(note), `${note} fehlt in ${notes.join(" | ")}`);
      // Sections that only exist on some shows stay out of sight while empty.
      for (const id of ["netz-ptp", "netz-timecode", "netz-sysmon"])
        assert.equal(await page.isHidden(`section[aria-labelledby='${id}']`), true, id);
      // The adapters come from the machine itself, as the answer lists them.
      const adapters = await rowTexts(page, "netz-adapter");
      assert.deepEqual(adapters.map((r) => r[1]), answer.adapters.map((a) => a.device));
      assert.equal(await screenshotWithoutOverflow(page, "netzwerk-gestoppt-telefon"), 0);
      assert.deepEqual(page.consoleErrors, []);
    } finally {
      await server.stop();
    }
  });

  test("die laufende Überwachung zeigt Geräte, Universen, Nodes und den Konflikt", async (t) => {
    const busy = await artNetPortBusy();
    if (busy) {
      t.skip(busy);
      return;
    }
    const server = await startServer({
      settings: networkSettings([device("Node links", "127.0.0.5", "Node"), device("Switch weg", "198.51.100.77", "Switch")]),
    });
    const desk = await artNetSender("127.0.0.2", { 1: (ch) => ch % 256, 2: () => 7 });
    const second = await artNetSender("127.0.0.3", { 2: () => 9 });
    const node = await artNetNode("127.0.0.4", "Knoten-A", [1, 2]);
    try {
      await waitFor(async () => {
        const a = await (await fetch(server.url + "/api/network")).json();
        return a.running && a.universes === 2 && a.nodes === 1 && a.devices.every((d) => d.online !== null) && a.conflicts === 1;
      }, 20000, "Netzwerk-Antwort mit Geräten, Universen und Node");

      const page = await browser.page(bigScreen);
      await openApp(page, server.url + "/#/netzwerk");
      await page.waitForSelector("text=Netzwerk-Überwachung läuft");
      await page.waitForSelector("section[aria-labelledby='netz-nodes'] td:text('Knoten-A')");
      const tiles = await page.$$eval(".kachel", (ks) => ks.map((k) => `${k.querySelector(".titel").textContent}=${k.querySelector(".wert").textContent}`));
      assert.ok(tiles.includes("Geräte online=1 / 2"), tiles.join(", "));
      assert.ok(tiles.includes("Konflikte=1"), tiles.join(", "));

      const devices = await rowTexts(page, "netz-geraete");
      assert.deepEqual(devices.map((r) => r.slice(0, 4)), [
        ["Node links", "127.0.0.5", "Node", "online"],
        ["Switch weg", "198.51.100.77", "Switch", "offline"],
      ]);
      assert.match(devices[0][4], /^\d+,\d ms$/);
      assert.equal(devices[1][4], "–");

      const universes = await rowTexts(page, "netz-universen");
      assert.deepEqual(universes.map((r) => r.slice(0, 2)), [["Art-Net 1 (0:0:1)", "aktiv"], ["Art-Net 2 (0:0:2)", "Konflikt"]]);
      assert.match(universes[1][2], /127\.0\.0\.[23] ↔ 127\.0\.0\.[23]/);
      assert.equal(await page.getAttribute("section[aria-labelledby='netz-universen'] a >> nth=0", "href"), "/#/licht/Art-Net%3A1");

      const problems = await page.$$eval(".probleme li", (lis) => lis.map((li) => [li.className, li.textContent]));
      assert.equal(problems.length, 1);
      assert.match(problems[0][0], /stufe-bad/);
      assert.match(problems[0][1], /^Art-Net 2 \(0:0:2\): Konflikt /);

      const nodes = await rowTexts(page, "netz-nodes");
      assert.deepEqual(nodes.map((r) => r.slice(0, 3)), [["Knoten-A", "127.0.0.4", "0:0:1, 0:0:2"]]);
      assert.match(nodes[0][3], /^vor \d+ s$/);

      assert.equal(await screenshotWithoutOverflow(page, "netzwerk-live-gross"), 0);
      const small = await browser.page(phone);
      await openApp(small, server.url + "/#/netzwerk");
      await small.waitForSelector("section[aria-labelledby='netz-nodes'] td:text('Knoten-A')");
      assert.equal(await screenshotWithoutOverflow(small, "netzwerk-live-telefon"), 0);
      assert.deepEqual([...page.consoleErrors, ...small.consoleErrors], []);
    } finally {
      await Promise.all([desk.stop(), second.stop(), node.stop()]);
      await server.stop();
    }
  });

  describe("mit einer vollen Antwort", () => {
    const server = sharedServer(() => startServer());

    async function routedPage(viewport, answer) {
      const page = await browser.page(viewport);
      let served = 0;
      await page.route("**/api/network", (route) => {
        served += 1;
        return route.fulfill(jsonAnswer(answer));
      });
      await openApp(page, server.url + "/#/netzwerk");
      await page.waitForSelector("text=Netzwerk-Überwachung läuft");
      return { page, served: () => served };
    }

    test("jeder Abschnitt zeigt, was die Antwort trägt", async () => {
      const answer = fullNetworkAnswer({ devices: 200 });
      const { page } = await routedPage(bigScreen, answer);
      await page.waitForSelector("section[aria-labelledby='netz-geraete'] tbody tr >> nth=199");

      const devices = await rowTexts(page, "netz-geraete");
      assert.equal(devices.length, 200);
      assert.deepEqual(devices[0], ["Gerät 001", "10.0.0.1", "Node", "online", "0,4 ms", "–"]);
      assert.deepEqual(devices[1].slice(3, 5), ["unbekannt", "–"]);
      assert.equal(devices[2][5], "42 °C");
      assert.match(devices[3][0], /Name doppelt/);
      assert.equal(devices[9][3], "offline");
      assert.match(devices[7][0], /nicht überwacht/);
      assert.equal((await page.textContent(".kachel >> nth=0")).trim(), "Geräte online180 / 200");

      const cases = [
        ["netz-usv", [["USV Bühne", "Batteriebetrieb", "87 %", "24 min", "41 %"], ["USV FOH", "Netzbetrieb", "–", "–", "–"]]],
        ["netz-manet", [["grandMA3 FOH", "10.0.0.10", "MA-Net3", "in Session", "High", "12,5"],
          ["10.0.0.12", "10.0.0.12", "MA-Net2 + MA-Net3", "keine Session", "–", "3,1"]]],
        ["netz-sysmon", [["grandMA3 FOH", "10.0.0.10", "verbunden"], ["grandMA3 Backup", "10.0.0.11", "wartet: keine Antwort"]]],
        ["netz-parameter", [["grandMA3 FOH", "120", "48", "4.096", "100", "20", "01.01.2026, 01:00"]]],
        ["netz-ptp", [["PTPv2 · 0", "Dante Rio 1, Dante Rio 2", "mehrere Grandmaster"]]],
        ["netz-timecode", [["Timecode-Sender", "01:00:00:12", "25 fps", "läuft", "–"], ["grandMA3 FOH · MTC (MIDI 1)", "steht", "MA", "steht", "kein Signal"]]],
        ["netz-controller", [["grandMA3 FOH", "10.0.0.10", "eth1", "vor 3 s"]]],
        ["netz-adapter", [["Licht-Netz", "eth1", "10.0.0.2, 10.0.0.3", "10.0.0.0/16", "Licht", "20", "nein"], ["Ethernet", "eth0", "192.168.1.5", "192.168.1.0/24", "Alles", "–", "nein"]]],
      ];
      for (const [id, rows] of cases) assert.deepEqual(await rowTexts(page, id), rows, id);

      const universes = await rowTexts(page, "netz-universen");
      assert.deepEqual(universes.map((r) => r[1]), ["aktiv", "Konflikt", "Sender verloren"]);
      const sessions = await page.textContent("section[aria-labelledby='netz-sessions']");
      assert.match(sessions, /Show Session/);
      assert.match(sessions, /grandMA3 Backup · 10\.0\.0\.11 · Backup/);

      const problems = await page.$$eval(".probleme li", (lis) => lis.map((li) => [li.className.replace("problem ", ""), li.textContent]));
      assert.deepEqual(problems.map((p) => p[0]), ["stufe-warn", "stufe-bad", "stufe-warn", "stufe-info", "stufe-bad"]);
      assert.equal(problems[0][1], "Wartungsmodus aktiv – Probleme werden nicht gemeldet");
      assert.match(await page.textContent(".zustand-zeile"), /als Art-Net-Empfänger angemeldet/);
      assert.equal(await screenshotWithoutOverflow(page, "netzwerk-voll-gross"), 0);
      assert.deepEqual(page.consoleErrors, []);
    });

    test("200 Geräte bleiben auf dem Telefon bedienbar: die Liste scrollt für sich und springt nicht", async () => {
      const { page, served } = await routedPage(phone, fullNetworkAnswer({ devices: 200 }));
      const box = "section[aria-labelledby='netz-geraete'] .tabelle";
      await page.waitForSelector(`${box} tbody tr >> nth=199`);
      assert.equal(await screenshotWithoutOverflow(page, "netzwerk-voll-telefon"), 0);
      const size = await page.$eval(box, (el) => ({ high: el.scrollHeight > el.clientHeight, view: el.clientHeight }));
      assert.ok(size.high && size.view <= 844, "die Geräteliste scrollt in ihrem eigenen Feld");
      await page.$eval(box, (el) => (el.scrollTop = 1500));
      const row = await page.$(`${box} tbody tr >> nth=120`);
      const before = served();
      await waitFor(() => served() >= before + 2, 10000, "zwei weitere Antworten");
      assert.equal(await page.$eval(box, (el) => el.scrollTop), 1500);
      assert.equal(await row.evaluate((tr) => tr.isConnected), true, "die Zeilen bleiben dieselben, solange sich nichts ändert");
      assert.deepEqual(page.consoleErrors, []);
    });

    test("ein Server ohne Netzwerk-Überwachung antwortet leer, und die Seite sagt es", async () => {
      const page = await browser.page(phone);
      await page.route("**/api/network", (route) => route.fulfill(jsonAnswer({})));
      await openApp(page, server.url + "/#/netzwerk");
      await page.waitForSelector("text=Die Netzwerk-Überwachung ist auf diesem Server nicht verfügbar.");
      assert.equal(await page.$$eval("main .abschnitt:not([hidden])", (s) => s.length), 0);
      assert.deepEqual(page.consoleErrors, []);
    });
  });
});
