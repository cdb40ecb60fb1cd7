// The power page ("/#/strom"): the sum of active power, every meter with its live values, the UPS
// units, a running recording and the networked power distributors.
import { liveInterval } from "../lib/api.js";
import { dot, empty, fill, h, table } from "../lib/dom.js";
import * as fmt from "../lib/format.js";
import { boardsSection } from "./power-boards.js";
import { meterCard } from "./power-meter-card.js";

function upsSection(ups) {
  if (!Array.isArray(ups) || !ups.length) return null;
  return h("section", null,
    h("h2", null, "USV"),
    table(["Name", "Quelle", "Ladung", "Restlaufzeit", "Last"], ups.map((u) => [
      h("span", { class: "zeile" }, dot(u.onBattery ? "bad" : "ok", u.source), u.name),
      h("span", { class: u.onBattery ? "text-bad" : "" }, u.source),
      h("td", { class: "zahl" }, fmt.percent(u.charge, 0)),
      h("td", { class: "zahl" }, fmt.unit(u.runtime, "min", 0)),
      h("td", { class: "zahl" }, fmt.percent(u.load, 0)),
    ])));
}

export default {
  title: "Strom",
  render(main, ctx) {
    const error = h("p", { class: "fehler", role: "alert", hidden: true });
    const tiles = h("div", { class: "kacheln" });
    const meterList = h("div", { class: "zaehler-liste" }, h("p", { class: "leer" }, "Wird geladen …"));
    const upsBox = h("div");
    const boardBox = h("div");
    main.append(h("h1", null, "Strom"), error, tiles, meterList, upsBox, boardBox);

    const cards = new Map();  // meter id → card

    function draw(answer) {
      error.hidden = true;
      const devices = Array.isArray(answer?.devices) ? answer.devices : [];
      const online = devices.filter((d) => d.status === "online").length;
      fill(tiles,
        h("div", { class: `kachel ${devices.length && online === devices.length ? "stufe-ok" : online ? "stufe-warn" : ""}`.trim(), id: "gesamtleistung" },
          h("div", { class: "titel" }, "Gesamtleistung"),
          h("div", { class: "wert" }, answer && "totalP" in answer ? fmt.power(answer.totalP) : fmt.missing),
          devices.length ? h("div", { class: "hinweis" }, `${fmt.number(online)} von ${fmt.count(devices.length, "Zähler")} online`) : null),
        answer?.recording
          ? h("div", { class: "kachel stufe-info" },
            h("div", { class: "titel" }, "Aufzeichnung läuft"),
            h("div", { class: "wert" }, answer.recording.name),
            h("div", { class: "hinweis" }, `seit ${fmt.dateTime(answer.recording.since)}`))
          : null);

      if (!devices.length) {
        for (const card of cards.values()) card.destroy();
        cards.clear();
        fill(meterList, empty(answer?.ready === false ? "Der Server startet noch." : "Keine Zähler eingerichtet."));
      } else {
        const seen = new Set();
        const ordered = devices.map((d) => {
          seen.add(d.id);
          let card = cards.get(d.id);
          if (card) card.update(d);
          else {
            card = meterCard(d);
            cards.set(d.id, card);
          }
          return card.element;
        });
        for (const [id, card] of cards) {
          if (!seen.has(id)) {
            card.destroy();
            cards.delete(id);
          }
        }
        // Only re-order when the order changed: moving a node would take the focus off its link.
        const current = [...meterList.children];
        if (current.length !== ordered.length || current.some((el, i) => el !== ordered[i])) meterList.replaceChildren(...ordered);
      }
      fill(upsBox, upsSection(answer?.ups));
    }

    function failed(failure) {
      error.hidden = false;
      error.textContent = failure.message;
    }

    ctx.poll("/api/power", liveInterval, draw, failed);
    // The distributors change more slowly than the meters; their answer has its own refusals.
    ctx.poll("/api/tovrelindax", 5000, (answer) => fill(boardBox, boardsSection(answer?.racks)), () => {});

    return () => {
      for (const card of cards.values()) card.destroy();
      cards.clear();
    };
  },
};
