// The patch page against the real server: the empty patch, a prepared patch whose fixtures the
// search narrows, the detail of one fixture reached by mouse and keyboard, an unknown fixture, and
// no page wider than a phone or a big screen.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { bigScreen, openApp, phone, screenshotWithoutOverflow } from "./support/browser.mjs";
import { sharedBrowser, sharedServer, skipReason } from "./support/suite.mjs";
import { patchFiles, patchFixture } from "./support/patch-file.mjs";
import { startServer } from "./support/program.mjs";

const skip = await skipReason();

const notFound404 = "error: Failed to load resource: the server responded with a status of 404 (Not Found)";

const spot = patchFixture({
  fixtureID: "101", name: "Spot links", manufacturer: "Robe", model: "MegaPointe", mode: "Mode 1 Standard",
  universe: 1, address: 1, footprint: 34, position: "Truss 1", fixtureClass: "Spot", distributor: "UV 1",
  plugbox: "PB 2", socket: "3", breaker: "F4", phase: "L1", powerW: 470,
  notes: "Hängt kopfüber am Mittelzug; vor der Show den Fokus prüfen und die Sicherungsseile kontrollieren",
});
const wash = patchFixture({
  fixtureID: "102", name: "Wash rechts", manufacturer: "Martin", model: "MAC Aura XB", mode: "Extended",
  universe: 2, address: 101, footprint: 14, layer: "Boden",
});
const blinder = patchFixture({
  fixtureID: "W1", name: "Publikumsblinder mit einem sehr langen Namen, der auf einem Telefon umbrechen muss",
  manufacturer: "Chauvet Professional", model: "STRIKE Array 4", mode: "4-Kanal", universe: 12, address: 497,
  footprint: 4, position: "Ground Stack Links", fixtureClass: "Blinder", powerW: 1850,
});

async function rowNames(page) {
  return page.$$eval(".patch-tabelle tbody tr td:nth-child(2) a", (as) => as.map((a) => a.textContent));
}

describe("Patch-Seite, leerer Patch", { skip: skip || false }, () => {
  const server = sharedServer(() => startServer());
  const browser = sharedBrowser();

  test("ohne Patch zeigt die Seite den leeren Zustand auf Deutsch", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/patch`);
    await page.waitForSelector("text=Der Patch ist leer");
    assert.match(await page.textContent(".patch-summe"), /^0 Lampen im Patch · letzter RDM-Scan: –$/);
    assert.equal(await page.$(".patch-tabelle"), null);
    assert.equal(await screenshotWithoutOverflow(page, "patch-telefon-leer"), 0);
    assert.deepEqual(page.consoleErrors, []);
  });
});

describe("Patch-Seite mit Lampen", { skip: skip || false }, () => {
  const server = sharedServer(() => startServer({ files: patchFiles([spot, wash, blinder]) }));
  const browser = sharedBrowser();

  test("der Patch zeigt jede Lampe mit dem, was die Antwort trägt", async () => {
    const page = await browser.page(bigScreen);
    await openApp(page, `${server.url}/#/patch`);
    await page.waitForSelector(".patch-tabelle");
    assert.deepEqual(await rowNames(page), [spot.name, wash.name, blinder.name]);
    assert.equal(await page.textContent(".patch-summe"), "3 Lampen im Patch · letzter RDM-Scan: –");
    const first = await page.$$eval(".patch-tabelle tbody tr:first-child td", (tds) => tds.map((td) => td.textContent));
    assert.deepEqual(first, ["101", "Spot links", "Robe MegaPointe", "Mode 1 Standard", "1.001", "34", "Truss 1", "Spot",
      "UV 1 · Plugbox PB 2 · Dose 3 · Sicherung F4 · L1", "470 W"]);
    const second = await page.$$eval(".patch-tabelle tbody tr:nth-child(2) td", (tds) => tds.map((td) => td.textContent));
    // Position falls back to the layer; missing power and power path read "–".
    assert.deepEqual(second.slice(6), ["Boden", "–", "–", "–"]);
    assert.equal(await screenshotWithoutOverflow(page, "patch-gross-liste"), 0);
    assert.deepEqual(page.consoleErrors, []);
  });

  test("die Suche grenzt die Lampen ein und sagt, wenn keine passt", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/patch`);
    await page.waitForSelector(".patch-tabelle");
    const cases = [
      ["wash", [wash.name]],
      ["w1", [blinder.name]],          // a fixture ID in other letter case
      ["12.497", [blinder.name]],      // an address
      ["Robe", [spot.name]],
      ["", [spot.name, wash.name, blinder.name]],
    ];
    for (const [query, names] of cases) {
      await page.fill("#patch-suche", query);
      await page.waitForFunction((expected) =>
        JSON.stringify([...document.querySelectorAll(".patch-tabelle tbody tr td:nth-child(2) a")].map((a) => a.textContent)) === expected,
      JSON.stringify(names), { timeout: 5000 }).catch(async () => assert.deepEqual(await rowNames(page), names, query));
      if (query) assert.match(await page.textContent(".patch-summe"), new RegExp(`^${names.length} Treffer · 3 Lampen im Patch`), query);
    }
    await page.fill("#patch-suche", "Nebelmaschine");
    await page.waitForSelector("text=Keine Lampe passt zu „Nebelmaschine“.");
    assert.match(await page.textContent(".patch-summe"), /^0 Treffer · 3 Lampen im Patch/);
    assert.deepEqual(page.consoleErrors, []);
  });

  test("Klick und Enter öffnen die Lampe mit allen Angaben, zurück bleibt die Suche", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/patch`);
    await page.waitForSelector(".patch-tabelle");
    await page.fill("#patch-suche", "spot");
    await page.waitForFunction(() => document.querySelectorAll(".patch-tabelle tbody tr").length === 1);
    await page.click(".patch-tabelle tbody tr td:first-child");  // anywhere on the row
    await page.waitForSelector(".patch-daten");
    assert.equal(await page.textContent("#seite h1"), "Spot links");
    const shown = Object.fromEntries(await page.$$eval(".patch-daten dt", (dts) => dts.map((dt) => [dt.textContent, dt.nextElementSibling.textContent])));
    assert.deepEqual(shown, {
      "Fixture-ID": "101", Name: "Spot links", Typ: "Robe MegaPointe", Modus: "Mode 1 Standard", Adresse: "1.001",
      Universum: "1", Startadresse: "1", "Kanäle": "34", Position: "Truss 1", Klasse: "Spot", Verteiler: "UV 1",
      Plugbox: "PB 2", Steckdose: "3", Sicherung: "F4", Phase: "L1", Leistung: "470 W", Notizen: spot.notes, Kennung: spot.id,
    });
    assert.match(await page.textContent("#seite"), /Kein RDM-Gerät zu dieser Lampe bekannt/);
    assert.match(await page.textContent("#seite"), /Hellmachen, Identify und RDM-Einstellungen gehen nur in der Quorvantis-App \(gekoppelt\)/);
    assert.equal(await page.$("#seite button"), null);  // nothing that switches the rig
    assert.equal(await screenshotWithoutOverflow(page, "patch-telefon-lampe"), 0);

    await page.click("text=← Patch");
    await page.waitForSelector(".patch-tabelle");
    assert.equal(await page.inputValue("#patch-suche"), "spot");
    assert.deepEqual(await rowNames(page), [spot.name]);

    // Keyboard: the name is a link, Enter opens it.
    await page.fill("#patch-suche", "");
    await page.waitForFunction(() => document.querySelectorAll(".patch-tabelle tbody tr").length === 3);
    await page.focus(`.patch-tabelle a[href$='${blinder.id}']`);
    await page.keyboard.press("Enter");
    await page.waitForSelector(`#seite h1:has-text('Publikumsblinder')`);
    await page.setViewportSize(bigScreen);
    assert.equal(await screenshotWithoutOverflow(page, "patch-gross-lampe"), 0);
    assert.deepEqual(page.consoleErrors, []);
  });

  test("eine unbekannte Lampe zeigt den Satz des Servers", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/patch/00000000-0000-0000-0000-000000000000`);
    await page.waitForSelector("#seite .fehler:has-text('Lampe nicht gefunden')");
    assert.equal(await page.$(".patch-daten"), null);
    assert.ok(page.consoleErrors.length >= 1 && page.consoleErrors.every((m) => m === notFound404), page.consoleErrors.join("\n"));
  });

  test("die Liste passt auf das Telefon, breite Tabellen rollen in ihrem Kasten", async () => {
    const page = await browser.page(phone);
    await openApp(page, `${server.url}/#/patch`);
    await page.waitForSelector(".patch-tabelle");
    assert.equal(await screenshotWithoutOverflow(page, "patch-telefon-liste"), 0);
    const box = await page.$eval(".tabelle", (el) => ({ scroll: el.scrollWidth, client: el.clientWidth }));
    assert.ok(box.scroll > box.client, `Tabelle ${box.scroll} px in ${box.client} px`);
  });
});
