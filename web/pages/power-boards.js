// The networked power distributors ("Verteiler") on the power page: one row per board with its
// supply currents against its rated current, voltages, residual current, breakers and problems.
import { dot, h, table } from "../lib/dom.js";
import * as fmt from "../lib/format.js";

const breakerNames = [
  ["MCCB", "MCCB"], ["EmergencyStop", "Not-Aus"], ["NeutralProtection", "N-Schutz"], ["X1RCD", "RCD X1"],
];

function boardLevel(b) {
  if (!b.online) return "bad";
  if (b.error || (Array.isArray(b.problems) && b.problems.length)) return "warn";
  return "ok";
}

function currents(b) {
  const c = Array.isArray(b.currents) ? b.currents : [];
  if (!c.length) return fmt.missing;
  const names = ["L1", "L2", "L3", "N"];
  return c.map((a, i) => `${names[i] ?? i + 1}: ${fmt.unit(a, "A", 1)}`).join(" · ");
}

function voltages(b) {
  const ln = Array.isArray(b.voltages) ? b.voltages : [];
  const ll = Array.isArray(b.voltagesLL) ? b.voltagesLL : [];
  const parts = [];
  if (ln.length) parts.push(ln.map((v) => fmt.unit(v, "V", 0)).join(" / "));
  if (ll.length) parts.push(`L-L ${ll.map((v) => fmt.unit(v, "V", 0)).join(" / ")}`);
  return parts.join(" · ") || fmt.missing;
}

function breakers(b) {
  const shown = breakerNames.filter(([key]) => b.breakers && b.breakers[key]);
  if (!shown.length) return fmt.missing;
  return h("span", null, shown.map(([key, label]) => {
    const br = b.breakers[key];
    return h("span", { class: `schalter ${br.problem ? "text-bad" : ""}` }, `${label}: ${br.status}`);
  }));
}

export function boardsSection(racks) {
  if (!Array.isArray(racks) || !racks.length) return null;
  const rows = racks.map((b) => [
    h("span", { class: "zeile" }, dot(boardLevel(b), b.online ? "online" : "offline"), b.name),
    b.online ? "online" : "offline",
    h("td", { class: "zahl" }, currents(b)),
    h("td", { class: "zahl" }, fmt.unit(b.capacity, "A", 0)),
    h("td", { class: "zahl" }, fmt.unit(b.totalCurrent, "A", 1)),
    h("td", { class: "zahl" }, fmt.number(b.channelCount)),
    h("td", { class: "zahl" }, voltages(b)),
    h("td", { class: "zahl" }, fmt.unit(b.frequency, "Hz", 2)),
    h("td", { class: "zahl" }, fmt.unit(b.leakage, "mA", 1)),
    breakers(b),
    [b.error ? h("div", { class: "fehler" }, b.error) : null,
      ...(Array.isArray(b.problems) ? b.problems.map((p) => h("div", { class: "text-warn" }, p)) : [])],
  ]);
  return h("section", { class: "verteiler" },
    h("h2", null, "Verteiler"),
    table(["Name", "Status", "Ströme", "Nennstrom", "Summe Kanäle", "Kanäle", "Spannung", "Frequenz", "Differenzstrom", "Schalter", "Probleme"], rows));
}
