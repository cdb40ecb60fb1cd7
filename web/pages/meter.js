// One meter in detail ("/#/zaehler/<id>"): identity and connection, the main figures, the course of
// active power and phase currents, every measured value by group with its minimum and maximum,
// active alarm rules, the last alarm events and the sub-meters.
import { liveInterval } from "../lib/api.js";
import { lineChart } from "../lib/chart.js";
import { dot, empty, fill, h, table } from "../lib/dom.js";
import * as fmt from "../lib/format.js";
import { alarmList } from "./power-meter-card.js";

function statusLevel(status) {
  if (status === "online") return "ok";
  if (typeof status === "string" && status.startsWith("Fehler")) return "bad";
  return "warn";
}

function eventLevel(e) {
  if (e.level === "alarm") return "bad";
  if (e.level === "warning") return "warn";
  return "info";
}

const series = (a) => (Array.isArray(a) ? a.map((v) => (fmt.isValue(v) ? v : null)) : []);

// The samples of a trend lie evenly between its oldest sample and the answer's moment.
function trendTimes(count, seconds, end) {
  if (count < 2 || !fmt.isValue(seconds)) return Array.from({ length: count }, (_, i) => end - (count - 1 - i));
  const step = seconds / (count - 1);
  return Array.from({ length: count }, (_, i) => end - seconds + i * step);
}

function headData(d) {
  const item = (label, value) => h("div", null, h("dt", null, label), h("dd", null, value ?? fmt.missing));
  return h("dl", { class: "kopfdaten" },
    item("Verbindung", d.connection),
    item("Profil", d.profile),
    item("Kennung", d.identity),
    item("Letzte Messung", fmt.time(d.lastUpdate)),
    item("Antwortzeit", fmt.unit(d.latency, "ms", 0)),
    item("Min/Max seit", fmt.dateTime(d.minMaxSince)));
}

function groupCard(group) {
  const rows = (Array.isArray(group.rows) ? group.rows : []).map((r) => {
    if (r.missing) {
      return [r.label, h("td", { class: "fehlt", colspan: 4, title: r.reason || null }, r.missing, r.reason ? ` – ${r.reason}` : "")];
    }
    return [
      r.label,
      h("td", { class: "zahl" }, r.value ?? fmt.missing),
      h("td", { class: "zahl" }, r.min ?? fmt.missing),
      h("td", { class: "zahl" }, r.max ?? fmt.missing),
      h("td", { class: "zahl" }, fmt.time(r.maxTime)),
    ];
  });
  return h("section", { class: "karte" },
    h("h3", null, group.name),
    table(["", "Aktuell", "Min", "Max", "Max um"], rows));
}

export default {
  title: "Zähler",
  render(main, ctx) {
    const id = ctx.params[0] || "";
    const title = h("h1", { class: "zeile" }, "Zähler");
    const back = h("p", null, h("a", { href: "/#/strom" }, "← Strom"));
    const error = h("p", { class: "fehler", role: "alert", hidden: true });
    const state = h("p", { class: "status" });
    const head = h("div");
    const tiles = h("div", { class: "kacheln" });
    const chartBox = h("div", { class: "diagramme" });
    const groupBox = h("div", { class: "gruppen" });
    const lists = h("div");
    const valuesTitle = h("h2", { hidden: true }, "Messwerte");
    main.append(back, title, error, state, head, tiles, chartBox, valuesTitle, groupBox, lists);

    let charts = null;
    let poller = null;

    function ensureCharts() {
      if (charts) return charts;
      const pBox = h("section", { class: "karte" }, h("h3", null, "Wirkleistung"));
      const iBox = h("section", { class: "karte" }, h("h3", null, "Ströme"));
      chartBox.append(pBox, iBox);
      charts = {
        p: lineChart(pBox, { series: [{ label: "P Σ", unit: "kW", digits: 2 }], yLabel: "kW", height: 200, label: "Verlauf der Wirkleistung" }),
        i: lineChart(iBox, {
          series: ["L1", "L2", "L3"].map((l) => ({ label: `I ${l}`, unit: "A", digits: 1 })), yLabel: "A", height: 200,
          label: "Verlauf der Ströme L1, L2 und L3",
        }),
      };
      return charts;
    }

    function draw(d) {
      error.hidden = true;
      document.title = `${d.name} – Quorvantis`;
      const level = statusLevel(d.status);
      fill(title, dot(level, d.status), d.name);
      fill(state,
        h("span", { class: level === "ok" ? "text-ok" : `text-${level}` }, d.status),
        d.offline ? ` · ${d.offline}` : "",
        d.stale ? h("span", { class: "hinweis" }, " · Werte von früher, nicht aktuell") : "");
      fill(head, headData(d));
      const i = Array.isArray(d.i) ? d.i : [];
      fill(tiles,
        h("div", { class: `kachel ${d.status === "online" ? "stufe-ok" : ""}` },
          h("div", { class: "titel" }, "Wirkleistung"), h("div", { class: "wert" }, fmt.power(d.p))),
        ["L1", "L2", "L3"].map((l, n) => h("div", { class: "kachel" },
          h("div", { class: "titel" }, `Strom ${l}`), h("div", { class: "wert" }, fmt.unit(i[n], "A", 1)))));

      const trendP = series(d.trendP);
      const trendI = Array.isArray(d.trendI) ? d.trendI.map(series) : [];
      if (trendP.length || trendI.some((t) => t.length)) {
        const c = ensureCharts();
        const end = fmt.isValue(d.lastUpdate) ? d.lastUpdate : Date.now() / 1000;
        c.p.set([trendTimes(trendP.length, d.trendSeconds, end), trendP.map((v) => (v === null ? null : v / 1000))]);
        const n = Math.max(0, ...trendI.map((t) => t.length));
        c.i.set([trendTimes(n, d.trendSeconds, end), ...[0, 1, 2].map((k) => {
          const t = trendI[k] || [];
          return Array.from({ length: n }, (_, j) => t[j] ?? null);
        })]);
      }

      const groups = Array.isArray(d.groups) ? d.groups : [];
      valuesTitle.hidden = false;
      fill(groupBox, groups.length ? groups.map(groupCard) : empty("Noch keine Messwerte."));

      const alarms = Array.isArray(d.alarms) ? d.alarms : [];
      const events = Array.isArray(d.events) ? d.events : [];
      const meters = Array.isArray(d.meters) ? d.meters : [];
      fill(lists,
        h("h2", null, "Alarme"),
        alarms.length ? alarmList(alarms) : empty("Keine aktiven Alarme."),
        h("h2", null, "Letzte Alarmereignisse"),
        events.length
          ? table(["Zeit", "Meldung"], events.map((e) => [
            h("td", { class: "zahl" }, fmt.dateTime(e.time)),
            h("span", { class: `zeile ${e.cleared ? "" : `text-${eventLevel(e)}`}`.trim() }, dot(eventLevel(e), e.cleared ? "behoben" : e.level), e.text),
          ]))
          : empty("Keine Alarmereignisse."),
        meters.length
          ? [h("h2", null, "Unterzähler"),
            table(["Name", "Energie", "Seit", "Stand"], meters.map((s) => [
              s.name, h("td", { class: "zahl" }, s.value), h("td", { class: "zahl" }, fmt.dateTime(s.since)), s.running ? "läuft" : "gestoppt",
            ]))]
          : null);
    }

    function failed(failure) {
      error.hidden = false;
      error.textContent = failure.message;
      if (failure.status === 404) {
        // The meter does not exist (or was removed): asking again every two seconds changes nothing.
        poller?.stop();
        fill(title, "Zähler");
        valuesTitle.hidden = true;
        for (const el of [state, head, tiles, chartBox, groupBox, lists]) fill(el);
        charts?.p.destroy();
        charts?.i.destroy();
        charts = null;
      }
    }

    if (!id) {
      failed({ status: 404, message: "Kein Zähler gewählt." });
      return undefined;
    }
    poller = ctx.poll(`/api/device/${encodeURIComponent(id)}`, liveInterval, draw, failed);
    return () => {
      charts?.p.destroy();
      charts?.i.destroy();
    };
  },
};
