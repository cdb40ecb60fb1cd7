// The network page: is the monitor running, how many devices answer, what is wrong, and every list
// of the live network answer (devices, UPS units, adapters, universes, Art-Net nodes and
// controllers, the grandMA consoles, PTP and timecode). Long lists scroll inside their own table.
import { liveInterval } from "../lib/api.js";
import { dot, fill, h, levelClass, table } from "../lib/dom.js";
import * as format from "../lib/format.js";
import { joined, list, onlineState, problemItem, section, universeState } from "./network-parts.js";

const yes = (v) => (v === true ? "ja" : v === false ? "nein" : format.missing);

function numberCell(text) {
  return h("td", { class: "zahl" }, text);
}

function tile(title, value, level) {
  return h("div", { class: `kachel ${levelClass(level)}` }, h("div", { class: "titel" }, title), h("div", { class: "wert" }, value));
}

function devicesTable(devices) {
  return table(["Name", "Adresse", "Rolle", "Zustand", "Latenz", "Temperatur"], devices.map((d) => [
    h("td", null, d.name || format.missing,
      d.duplicate ? h("span", { class: "marke-klein text-warn" }, "Name doppelt") : null,
      d.monitored === false ? h("span", { class: "marke-klein hinweis" }, "nicht überwacht") : null),
    d.ip || format.missing,
    d.role || format.missing,
    onlineState(d.online),
    numberCell(format.unit(d.latency, "ms", 1)),
    numberCell(format.unit(d.temp, "°C", 0)),
  ]), { class: "geraete" });
}

function upsTable(units) {
  return table(["Name", "Quelle", "Ladung", "Restlaufzeit", "Last"], units.map((u) => [
    u.name || format.missing,
    h("td", null, dot(u.onBattery ? "warn" : "ok", u.source || ""), u.source || format.missing),
    numberCell(format.percent(u.charge, 0)),
    numberCell(format.unit(u.runtime, "min", 0)),
    numberCell(format.percent(u.load, 0)),
  ]));
}

function adaptersTable(adapters) {
  return table(["Name", "Schnittstelle", "Adresse", "Netz", "Rolle", "VLAN", "VPN"], adapters.map((a) => [
    a.name || format.missing, a.device || format.missing, a.ip || format.missing, a.subnet || format.missing,
    a.role || format.missing, numberCell(format.isValue(a.vlan) ? String(a.vlan) : format.missing), yes(a.vpn),
  ]));
}

function universesTable(universes) {
  return table(["Universum", "Zustand", "Sender", "Empfänger", "Lampen"], universes.map((u) => [
    h("td", null, h("a", { href: `/#/licht/${encodeURIComponent(u.id)}` }, u.label || u.id)),
    universeState(u.status),
    joined(u.sources, " ↔ "),
    joined(u.receivers),
    numberCell(format.number(u.fixtures)),
  ]));
}

function nodesTable(nodes) {
  return table(["Name", "Adresse", "Ausgänge", "Zuletzt gehört", "Adapter"], nodes.map((n) => [
    n.name || format.missing, n.ip || format.missing, joined(n.outputs), format.age(n.age), n.interface || format.missing,
  ]));
}

function controllersTable(controllers) {
  return table(["Name", "Adresse", "Adapter", "Zuletzt gehört"], controllers.map((c) => [
    c.name || format.missing, c.ip || format.missing, c.interface || format.missing, format.age(c.age),
  ]));
}

function maNetTable(devices) {
  return table(["Name", "Adresse", "Protokoll", "Session", "Priorität", "Pakete/s"], devices.map((d) => [
    d.name || format.missing,
    d.ip || format.missing,
    d.version || format.missing,
    d.inSession ? "in Session" : "keine Session",
    d.priorityLabel ?? format.missing,
    numberCell(format.number(d.rate, 1)),
  ]));
}

// The session list is passed through from the console reader as it stands: each session shows the
// plain values it carries, its member lists one line per member.
function plainValues(object) {
  return Object.values(object ?? {}).filter((v) => ["string", "number", "boolean"].includes(typeof v))
    .map((v) => (typeof v === "boolean" ? yes(v) : typeof v === "number" ? format.number(v, Number.isInteger(v) ? 0 : 1) : v));
}

function sessionsList(sessions) {
  return h("ul", { class: "liste" }, sessions.map((s) => {
    const members = Object.values(s ?? {}).filter(Array.isArray).flat();
    return h("li", { class: "karte" },
      h("div", null, joined(plainValues(s), " · ")),
      members.length ? h("ul", { class: "mitglieder" }, members.map((m) =>
        h("li", null, typeof m === "object" ? joined(plainValues(m), " · ") : String(m)))) : null);
  }));
}

function sysmonTable(readers) {
  return table(["Pult", "Adresse", "Verbindung"], readers.map((r) => [r.name || format.missing, r.ip || format.missing, r.state || format.missing]));
}

function parametersTable(rows) {
  return table(["Pult", "Genutzt", "Fixtures", "Verfügbar", "Steuerbar", "Fehlend", "Stand"], rows.map((p) => [
    p.console || format.missing,
    numberCell(format.number(p.used)),
    numberCell(format.number(p.fixtures)),
    numberCell(format.number(p.available)),
    numberCell(format.number(p.controllable)),
    h("td", { class: `zahl${p.missing > 0 ? " text-warn" : ""}` }, format.number(p.missing)),
    format.dateTime(p.date),
  ]));
}

function ptpTable(domains) {
  return table(["Domäne", "Grandmaster", "Zustand"], domains.map((d) => [
    d.label || format.missing,
    joined(d.grandmasters),
    d.conflict ? h("span", { class: "zustand" }, dot("bad", "mehrere Grandmaster"), "mehrere Grandmaster") : h("span", { class: "zustand" }, dot("ok", "ok"), "ok"),
  ]));
}

function timecodeTable(sources) {
  return table(["Quelle", "Timecode", "Bildrate", "Lauf", "Status"], sources.map((t) => [
    t.name || format.missing,
    h("td", { class: "zahl" }, t.tc || format.missing),
    t.fps || format.missing,
    t.running ? h("span", { class: "zustand" }, dot("ok", "läuft"), "läuft") : h("span", { class: "zustand" }, dot("unbekannt", "steht"), "steht"),
    t.status ?? format.missing,
  ]));
}

export default {
  title: "Netzwerk",
  render(main, ctx) {
    const state = h("p", { class: "zustand-zeile", role: "status" }, "Wird geladen …");
    const failure = h("p", { class: "fehler", role: "alert", hidden: true });
    const tiles = h("div", { class: "kacheln" });
    const sections = {
      problems: section("Probleme", { id: "netz-probleme" }),
      devices: section("Geräte", { id: "netz-geraete" }),
      ups: section("USV", { id: "netz-usv" }),
      universes: section("Universen", { id: "netz-universen" }),
      nodes: section("Art-Net-Nodes", { id: "netz-nodes" }),
      controllers: section("Art-Net-Controller", { id: "netz-controller" }),
      maNet: section("Pulte im MA-Net", { id: "netz-manet" }),
      maSessions: section("MA-Net-Sessions", { id: "netz-sessions" }),
      maSysmon: section("System Monitor", { id: "netz-sysmon" }),
      maParameters: section("Parameter der Pulte", { id: "netz-parameter" }),
      ptp: section("PTP", { id: "netz-ptp" }),
      timecode: section("Timecode", { id: "netz-timecode" }),
      adapters: section("Adapter", { id: "netz-adapter" }),
    };
    main.append(h("h1", null, "Netzwerk"), state, failure, tiles, ...Object.values(sections).map((s) => s.el));
    for (const s of Object.values(sections)) s.el.hidden = true;

    function draw(answer) {
      failure.hidden = true;
      if (!answer || typeof answer.running !== "boolean") {
        // A server without network monitor answers an empty object.
        fill(state, dot("unbekannt", "nicht verfügbar"), "Die Netzwerk-Überwachung ist auf diesem Server nicht verfügbar.");
        fill(tiles);
        for (const s of Object.values(sections)) s.el.hidden = true;
        return;
      }
      fill(state, answer.running
        ? [dot("ok", "läuft"), "Netzwerk-Überwachung läuft"]
        : [dot("warn", "gestoppt"), "Netzwerk-Überwachung läuft nicht – Geräte, Universen und Nodes werden nicht erfasst."],
      answer.subscribed ? h("span", { class: "hinweis" }, " · bei den Pulten als Art-Net-Empfänger angemeldet") : null);
      const offline = answer.total - answer.online;
      fill(tiles,
        tile("Geräte online", `${format.number(answer.online)} / ${format.number(answer.total)}`, answer.total === 0 ? "unbekannt" : offline > 0 ? "bad" : "ok"),
        tile("Universen", format.number(answer.universes), answer.universes > 0 ? "ok" : "unbekannt"),
        tile("Konflikte", format.number(answer.conflicts), answer.conflicts > 0 ? "bad" : "ok"),
        tile("Art-Net-Nodes", format.number(answer.nodes), answer.nodes > 0 ? "ok" : "unbekannt"));
      sections.problems.show(list(answer.problems), (p) => h("ul", { class: "probleme" }, p.map(problemItem)), "Keine Probleme");
      sections.devices.show(list(answer.devices), devicesTable, "Keine Geräte eingerichtet");
      sections.ups.show(list(answer.ups), upsTable, "Keine USV");
      sections.universes.show(list(answer.universeList), universesTable, "Keine Universen empfangen");
      // Ages change with every answer: the node and controller tables are redrawn each time.
      sections.nodes.show(list(answer.nodeList), nodesTable, "Keine Art-Net-Nodes gehört");
      sections.controllers.show(list(answer.controllers), controllersTable, "Keine Art-Net-Controller gehört");
      sections.maNet.show(list(answer.maNet), maNetTable, "Keine Pulte im MA-Net gehört");
      sections.maSessions.show(list(answer.maSessions), sessionsList, "Keine MA-Net-Sessions");
      sections.maSysmon.show(list(answer.maSysmon), sysmonTable, null);
      sections.maParameters.show(list(answer.maParameters), parametersTable, null);
      sections.ptp.show(list(answer.ptp), ptpTable, null);
      sections.timecode.show(list(answer.timecode), timecodeTable, null);
      sections.adapters.show(list(answer.adapters), adaptersTable, "Keine Adapter");
    }

    ctx.poll("/api/network", liveInterval, draw, (error) => {
      fill(failure, error.message);
      failure.hidden = false;
    });
  },
};
