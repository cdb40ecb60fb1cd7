// The load profile ("/#/lastgang/<Zeitraum>/<Ebene>"): the 15-minute mean of active power over a
// chosen period, as a whole, per site or per distributor. Today and yesterday are open to every
// browser; longer periods only after login, and the server says so itself when asked anyway (a
// shared link). The quarters change every 15 minutes, so the page asks once a minute.
import { ApiError } from "../lib/api.js";
import { lineChart } from "../lib/chart.js";
import { empty, fill, h, table } from "../lib/dom.js";
import * as fmt from "../lib/format.js";

const levels = [
  ["gesamt", "Gesamt"],
  ["standort", "Standort"],
  ["verteiler", "Verteiler"],
];

const refreshMs = 60000;

function localDay(date) {
  const d = new Date(date);
  d.setHours(0, 0, 0, 0);
  return d;
}

function dayText(d) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

const isDay = (text) => /^\d{4}-\d{2}-\d{2}$/.test(text);

// The query of a period word of the address.
function rangeQuery(range, now = new Date()) {
  if (range === "gestern") return "tag=gestern";
  if (range === "7tage") {
    const start = localDay(now);
    start.setDate(start.getDate() - 6);
    return `von=${Math.floor(start.getTime() / 1000)}`;
  }
  if (isDay(range)) {
    // The day from this browser's midnight to the next, as instants: the day the user sees.
    const [y, m, d] = range.split("-").map(Number);
    const start = new Date(y, m - 1, d);
    const end = new Date(y, m - 1, d + 1);
    return `von=${Math.floor(start.getTime() / 1000)}&bis=${Math.floor(end.getTime() / 1000)}`;
  }
  return "tag=heute";
}

// Whether a browser without login may ask for the period (today and yesterday).
const openToEveryone = (range) => range === "heute" || range === "gestern";

function quarterText(slot, step) {
  return `${fmt.shortTime(slot.t)}–${fmt.shortTime(slot.t + step)}`;
}

function peakText(peak, step, span) {
  if (!peak) return fmt.missing;
  const when = span > 86400 ? `${fmt.date(peak.t)}, ${quarterText(peak, step)}` : quarterText(peak, step);
  return `${fmt.unit(peak.kw, "kW", 2)} · ${when}`;
}

export default {
  title: "Lastgang",
  render(main, ctx) {
    const range = ctx.params[0] && (["heute", "gestern", "7tage"].includes(ctx.params[0]) || isDay(ctx.params[0])) ? ctx.params[0] : "heute";
    const level = levels.some(([v]) => v === ctx.params[1]) ? ctx.params[1] : "gesamt";
    const go = (r, l) => ctx.navigate(`lastgang/${r}/${l}`);

    const choices = h("div", { class: "auswahl" });
    const note = h("p", { class: "hinweis" });
    const error = h("div", { class: "fehler", role: "alert", hidden: true });
    const period = h("p", { class: "hinweis", "aria-live": "polite" });
    const chartBox = h("div", { class: "karte" });
    const filterBox = h("div", { class: "auswahl" });
    const peaks = h("div");
    main.append(h("h1", null, "Lastgang"), choices, note, error, period, filterBox, chartBox, peaks);

    let chart = null;
    let chartKey = "";
    let answer = null;
    let distributor = "";  // one distributor's series at the level "verteiler", or all

    function drawChoices() {
      const info = ctx.session.current();
      const authed = Boolean(info?.authed);
      const button = (r, label) => h("button", {
        type: "button", "aria-pressed": String(range === r), disabled: !authed && !openToEveryone(r),
        onclick: () => go(r, level),
      }, label);
      const dayInput = h("input", {
        type: "date", id: "lastgang-tag", value: isDay(range) ? range : "", max: dayText(new Date()), disabled: !authed,
        onchange: (e) => { if (isDay(e.target.value)) go(e.target.value, level); },
      });
      const levelSelect = h("select", { id: "lastgang-ebene", onchange: (e) => go(range, e.target.value) },
        levels.map(([v, label]) => h("option", { value: v, selected: v === level }, label)));
      fill(choices,
        h("fieldset", null, h("legend", null, "Zeitraum"),
          button("heute", "Heute"), button("gestern", "Gestern"), button("7tage", "7 Tage")),
        h("label", { for: "lastgang-tag" }, "Tag wählen", dayInput),
        h("label", { for: "lastgang-ebene" }, "Ebene", levelSelect));
      if (authed) fill(note);
      else if (info?.pinSet) fill(note, "Längere Zeiträume nach Anmeldung (PIN): ", h("a", { href: "/#/anmelden" }, "Anmelden"));
      else fill(note, "Längere Zeiträume nur nach Anmeldung – dafür braucht der Server eine Web-PIN.");
    }

    function visibleSeries() {
      const all = Array.isArray(answer?.reihen) ? answer.reihen : [];
      return answer?.ebene === "verteiler" && distributor ? all.filter((r) => r.name === distributor) : all;
    }

    function drawFilter() {
      const names = Array.isArray(answer?.verteilerListe) ? answer.verteilerListe : [];
      if (answer?.ebene !== "verteiler" || names.length < 2) {
        fill(filterBox);
        return;
      }
      if (distributor && !names.includes(distributor)) distributor = "";
      fill(filterBox, h("label", { for: "lastgang-verteiler" }, "Verteiler",
        h("select", { id: "lastgang-verteiler", onchange: (e) => { distributor = e.target.value; drawProfile(); } },
          h("option", { value: "", selected: !distributor }, "Alle Verteiler"),
          names.map((n) => h("option", { value: n, selected: n === distributor }, n)))));
    }

    function drawProfile() {
      const step = fmt.isValue(answer.schritt) ? answer.schritt : 900;
      const series = visibleSeries();
      // Every quarter of the period on one time line; a quarter a series lacks stays empty.
      const times = [...new Set(series.flatMap((r) => (Array.isArray(r.werte) ? r.werte.map((s) => s.t) : [])))].sort((a, b) => a - b);
      const key = series.map((r) => r.name).join("\n");
      if (!chart || key !== chartKey) {
        chart?.destroy();
        chartKey = key;
        chart = lineChart(chartBox, {
          series: series.map((r) => ({ label: r.name, unit: "kW", digits: 2, stepped: true })),
          yLabel: "kW", height: 300, xRange: () => [answer.von, answer.bis],
          label: `Lastgang ${fmt.dateTime(answer.von)} bis ${fmt.dateTime(answer.bis)}`,
        });
      }
      // The stepped line holds each quarter's value up to the quarter's end.
      const xs = times.length ? [...times, times[times.length - 1] + step] : [answer.von, answer.bis];
      chart.set([xs, ...series.map((r) => {
        const byTime = new Map((r.werte || []).map((s) => [s.t, fmt.isValue(s.kw) ? s.kw : null]));
        const values = xs.map((t) => byTime.get(t) ?? null);
        if (times.length) values[values.length - 1] = values[values.length - 2];
        return values;
      })]);

      const span = answer.bis - answer.von;
      fill(peaks, series.length
        ? [h("h2", null, "Spitzen"),
          table(["Reihe", "Spitze 15 min", "Viertelstunden mit Lücke", "Fehlend"], series.map((r) => {
            const werte = Array.isArray(r.werte) ? r.werte : [];
            const missing = [...new Set(werte.flatMap((s) => (Array.isArray(s.fehlt) ? s.fehlt : [])))];
            return [
              r.name,
              h("td", { class: "zahl" }, peakText(r.spitze, step, span)),
              h("td", { class: "zahl" }, fmt.number(werte.filter((s) => s.luecke).length)),
              missing.length ? missing.join(", ") : fmt.missing,
            ];
          }), { class: "spitzen" })]
        : empty("Keine Messwerte in diesem Zeitraum."));
    }

    function draw(body) {
      error.hidden = true;
      answer = body;
      fill(period, `${fmt.dateTime(body.von)} bis ${fmt.dateTime(body.bis)} · Schritt ${fmt.number((body.schritt ?? 900) / 60)} min`);
      drawFilter();
      drawProfile();
    }

    function failed(failure) {
      error.hidden = false;
      if (failure instanceof ApiError && failure.status === 401) {
        fill(error, h("p", null, failure.message), h("p", null, h("a", { href: "/#/anmelden" }, "Anmelden")));
      } else {
        fill(error, failure.message);
      }
      if (failure instanceof ApiError && failure.status !== 0 && failure.status !== 503) {
        // The server refused this period; the figures of an earlier answer no longer belong to it.
        chart?.destroy();
        chart = null;
        chartKey = "";
        fill(period);
        fill(filterBox);
        fill(peaks);
      }
    }

    drawChoices();
    const stopSession = ctx.session.onChange(drawChoices);
    ctx.poll(() => `/api/lastgang?${rangeQuery(range)}&ebene=${level}`, refreshMs, draw, failed);
    return () => {
      stopSession();
      chart?.destroy();
    };
  },
};
