// How the patch pages word a fixture of the API (GET /api/patch, GET /api/fixture/<id>): the
// labels of its members and their values as text. Plain functions, no page state.
import * as format from "../lib/format.js";

// An empty text of the patch reads as "–" like a missing value.
export function text(value) {
  if (value === null || value === undefined) return format.missing;
  const t = String(value).trim();
  return t === "" ? format.missing : t;
}

export function watts(value) {
  return format.power(value);
}

// The fixture's display name: its name, else its type, else its fixture ID.
export function displayName(f) {
  for (const v of [f.name, f.type, f.fid]) if (typeof v === "string" && v.trim()) return v.trim();
  return "Lampe";
}

// The power path as one line: "UV 1 · Plugbox 2 · Dose 3 · Sicherung 4 · L1", only the parts set.
export function powerPath(f) {
  const parts = [
    [f.distributor, ""], [f.plugbox, "Plugbox "], [f.socket, "Dose "], [f.breaker, "Sicherung "], [f.phase, ""],
  ].filter(([v]) => typeof v === "string" && v.trim()).map(([v, prefix]) => prefix + v.trim());
  return parts.length ? parts.join(" · ") : format.missing;
}

// The members of a fixture in the order the detail shows them: [label, text].
export function fixtureRows(f) {
  return [
    ["Fixture-ID", text(f.fid)],
    ["Name", text(f.name)],
    ["Typ", text(f.type)],
    ["Modus", text(f.mode)],
    ["Adresse", text(f.addressText)],
    ["Universum", format.number(f.universe)],
    ["Startadresse", format.number(f.address)],
    ["Kanäle", format.number(f.footprint)],
    ["Position", text(f.position)],
    ["Klasse", text(f.class)],
    ["Verteiler", text(f.distributor)],
    ["Plugbox", text(f.plugbox)],
    ["Steckdose", text(f.socket)],
    ["Sicherung", text(f.breaker)],
    ["Phase", text(f.phase)],
    ["Leistung", watts(f.power)],
    ["Notizen", text(f.notes)],
    ["Kennung", text(f.id)],
  ];
}

function yesNo(v) {
  return v === true ? "ja" : v === false ? "nein" : format.missing;
}

// The RDM device of a fixture, summary and detail members alike; detail-only members appear when
// the answer carries them.
export function rdmRows(rdm) {
  const rows = [
    ["UID", text(rdm.uid)],
    ["Antwortet", yesNo(rdm.online)],
    ["Identify", rdm.identify ? "an" : "aus"],
    ["Temperatur", format.unit(rdm.temp, "°C", 0) + (rdm.hot ? " – zu heiß" : "")],
    ["Firmware", text(rdm.firmware)],
    ["Betriebsstunden", format.unit(rdm.hours, "h", 0)],
  ];
  const more = [
    ["manufacturer", "Hersteller", text],
    ["model", "Modell", text],
    ["label", "Label", text],
    ["startAddress", "Startadresse (RDM)", (v) => format.number(v)],
    ["footprint", "Kanäle (RDM)", (v) => format.number(v)],
    ["personality", "Personality", (v) => format.number(v)],
    ["lampHours", "Lampenstunden", (v) => format.unit(v, "h", 0)],
  ];
  for (const [key, label, show] of more) if (key in rdm) rows.push([label, show(rdm[key])]);
  return rows;
}

// The level of a fixture's RDM device for its dot: hot → warn, not answering → bad, else ok.
export function rdmLevel(rdm) {
  if (!rdm.online) return "bad";
  return rdm.hot ? "warn" : "ok";
}

export function rdmLabel(rdm) {
  if (!rdm.online) return "RDM antwortet nicht";
  return rdm.hot ? "RDM: zu heiß" : "RDM antwortet";
}
