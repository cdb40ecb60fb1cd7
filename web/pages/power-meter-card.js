// One meter on the power page: status, main figures, the per-phase table, alarms, sub-meters and
// the short course of its active power. The card is built once and refreshed with every answer,
// so links keep their focus and the small chart is not drawn anew every two seconds.
import { sparkline } from "../lib/chart.js";
import { dot, fill, h, table } from "../lib/dom.js";
import * as fmt from "../lib/format.js";

// The traffic light of a meter's "status" word.
export function statusLevel(status) {
  if (status === "online") return "ok";
  if (status === "connecting") return "warn";
  if (typeof status === "string" && status.startsWith("Fehler")) return "bad";
  return "info";
}

function statusText(meter) {
  if (meter.status === "online") return "online";
  // "offline" says it best ("getrennt seit 00:32", "aus", "verbindet …"); an error keeps its reason.
  const parts = [meter.offline];
  if (typeof meter.status === "string" && meter.status.startsWith("Fehler")) parts.push(meter.status);
  return parts.filter(Boolean).join(" · ") || meter.status;
}

function alarmLevel(severity) {
  return severity === "alarm" ? "bad" : severity === "warning" ? "warn" : "info";
}

export function alarmList(alarms) {
  return h("ul", { class: "alarme" }, alarms.map((a) =>
    h("li", { class: `text-${alarmLevel(a.severity)}` }, dot(alarmLevel(a.severity), a.severity === "alarm" ? "Alarm" : "Warnung"), a.text)));
}

const kilo = (v) => (fmt.isValue(v) ? v / 1000 : null);
const three = (a) => (Array.isArray(a) ? [a[0], a[1], a[2]] : [null, null, null]);
const cell = (text) => h("td", { class: "zahl" }, text);

function figure(label, value) {
  return h("div", { class: "messwert" }, h("span", { class: "titel" }, label), h("span", { class: "wert" }, value));
}

function phaseTable(m) {
  const u = (v) => fmt.unit(v, "V", 1);
  const a = (v) => fmt.unit(v, "A", 1);
  const rows = [
    ["U L-N", ...three(m.u).map(u), ""],
    ["U L-L", ...three(m.ull).map(u), ""],
    ["I", ...three(m.i).map(a), m.in === null || m.in === undefined ? fmt.missing : `${a(m.in)} ${m.inMeasured ? "(gemessen)" : "(berechnet)"}`],
    ["P", ...three(m.pPhase).map(fmt.power), ""],
    ["THD U", ...three(m.thdU).map((v) => fmt.percent(v, 1)), ""],
    ["U min", ...three(m.min).map(u), ""],
    ["U max", ...three(m.max).map(u), ""],
    ["I max", ...three(m.iMax).map(a), ""],
  ];
  if (m.planned) rows.push(["I geplant", a(m.planned.L1), a(m.planned.L2), a(m.planned.L3), ""]);
  return table(["", "L1", "L2", "L3", "N"], rows.map(([label, ...values]) => [h("td", { class: "zeilenkopf" }, label), ...values.map(cell)]),
    { class: "phasen" });
}

function subMeters(meters) {
  return h("div", null,
    h("h3", null, "Unterzähler"),
    table(["Name", "Energie", "Stand"], meters.map((s) => [s.name, cell(s.value), s.running ? "läuft" : "gestoppt"])));
}

export function meterCard(meter) {
  const link = h("a", { href: `/#/zaehler/${encodeURIComponent(meter.id)}` }, meter.name);
  const light = h("span");
  const state = h("span", { class: "status" });
  const figures = h("div", { class: "messwerte" });
  const details = h("div", { class: "einzelheiten" });
  const trendBox = h("div", { class: "verlauf-box" });
  const card = h("section", { class: "karte zaehler", dataset: { id: meter.id } },
    h("h2", { class: "zeile" }, light, link),
    state,
    figures,
    trendBox,
    details);
  let trend = null;

  function update(m) {
    link.textContent = m.name;
    const level = statusLevel(m.status);
    card.className = `karte zaehler ${level === "ok" ? "" : `stufe-${level}`}`.trim();
    fill(light, dot(level, m.status === "online" ? "online" : "offline"));
    const last = m.last ? ` · zuletzt ${fmt.power(m.last.p)} um ${fmt.time(m.last.time)}` : "";
    fill(state, h("span", { class: level === "ok" ? "" : `text-${level}` }, statusText(m)), last);

    fill(figures,
      figure("Wirkleistung P", fmt.power(m.p)),
      figure("Scheinleistung S", fmt.unit(kilo(m.s), "kVA", 2)),
      figure("Blindleistung Q", fmt.unit(kilo(m.q), "kvar", 2)),
      figure("Frequenz", fmt.unit(m.f, "Hz", 2)),
      figure("cos φ", fmt.number(m.cos, 3)),
      figure("Energie", fmt.energy(m.energy)),
      figure(`Sternpunkt U0${m.starComputed ? " (berechnet)" : ""}`, fmt.unit(m.star, "V", 2)),
      figure("U0/U1", fmt.percent(m.starPct, 2)),
      figure("Unsymmetrie U2/U1", fmt.percent(m.unbalance, 2)));

    const trendValues = Array.isArray(m.trend) ? m.trend : [];
    if (trendValues.length > 1) {
      if (!trend) {
        trendBox.append(h("span", { class: "titel" }, "Verlauf Wirkleistung"));
        trend = sparkline(trendBox, `Verlauf der Wirkleistung von ${m.name}`);
      }
      trend.set(trendValues);
    }

    const alarms = Array.isArray(m.alarms) ? m.alarms : [];
    const meters = Array.isArray(m.meters) ? m.meters : [];
    fill(details,
      phaseTable(m),
      alarms.length ? h("div", null, h("h3", null, "Alarme"), alarmList(alarms)) : null,
      meters.length ? subMeters(meters) : null);
  }

  update(meter);
  return {
    element: card,
    update,
    destroy() {
      trend?.destroy();
    },
  };
}
