// The lighting page: the DMX universes with their senders, the Art-Net nodes with their ports, and
// the live view of one universe's 512 channels ("/#/licht/<universe>", for example
// "/#/licht/Art-Net:1"), so a reload or a shared link opens the same universe.
import { liveInterval } from "../lib/api.js";
import { dot, empty, fill, h, table } from "../lib/dom.js";
import * as format from "../lib/format.js";
import { joined, list, section, universeState } from "./network-parts.js";
import { dmxView } from "./lighting-dmx.js";

function sendersList(senders) {
  if (!senders.length) return "–";
  return h("ul", { class: "sender" }, senders.map((s) => h("li", null,
    dot(s.active ? "ok" : "unbekannt", s.active ? "aktiv" : "inaktiv"),
    `${s.name || s.ip || format.missing}`,
    h("span", { class: "hinweis" }, [
      s.ip && s.ip !== s.name ? ` ${s.ip}` : "",
      ` · ${format.unit(s.fps, "fps", 1)}`,
      format.isValue(s.priority) ? ` · Priorität ${s.priority}` : "",
      s.interface && s.interface !== format.missing ? ` · ${s.interface}` : "",
    ].join("")))));
}

function universesTable(universes, chosen) {
  return table(["Universum", "Zustand", "Sender", "Empfänger", "Lampen"], universes.map((u) => [
    h("td", null, h("a", {
      href: `/#/licht/${encodeURIComponent(u.id)}`,
      "aria-current": u.id === chosen ? "true" : null,
      title: "DMX-Werte zeigen",
    }, u.label || u.id)),
    universeState(u.status),
    h("td", null, sendersList(list(u.senders))),
    joined(u.receivers),
    h("td", { class: "zahl" }, format.number(u.fixtures)),
  ]), { class: "universen" });
}

const portStates = {
  input: ["ok", "Eingang aktiv"],
  idle: ["unbekannt", "ruhig"],
  conflict: ["bad", "Konflikt"],
  merge: ["info", "Merge"],
  output: ["ok", "gibt aus"],
};

function portState(port) {
  const [level, word] = portStates[port.state] || ["unbekannt", port.state || "–"];
  const text = port.state === "merge" ? `${word} (${port.ltp ? "LTP" : "HTP"})` : word;
  return h("span", { class: "zustand" }, dot(level, text), text);
}

const hex = (n, digits) => (format.isValue(n) ? n.toString(16).toUpperCase().padStart(digits, "0") : format.missing);

function nodeCard(node) {
  const model = node.model ? [node.vendor, node.model].filter(Boolean).join(" ") : "Modell unbekannt";
  const details = [model];
  if (node.modelPorts > 0) details.push(format.count(node.modelPorts, "Port", "Ports"));
  if (node.rack) details.push("Rack");
  details.push(`ESTA ${hex(node.esta, 4)} · OEM ${hex(node.oem, 4)}`);
  const ports = list(node.ports);
  return h("article", { class: "karte node" },
    h("div", { class: "zeile" },
      dot(node.online ? "ok" : "bad", node.online ? "online" : "offline"),
      h("h3", null, node.name || node.ip || format.missing),
      h("span", { class: "hinweis" }, node.ip || "")),
    node.longName && node.longName !== node.name ? h("div", null, node.longName) : null,
    h("div", { class: "hinweis" }, details.join(" · ")),
    node.report ? h("div", { class: "hinweis bericht" }, node.report) : null,
    ports.length
      ? table(["Port", "Richtung", "Universum", "Pult-Universum", "Zustand", "Sender"], ports.map((p) => [
        h("td", { class: "zahl" }, String(p.port)),
        p.out ? "Ausgang" : "Eingang",
        p.universe || format.missing,
        h("td", { class: "zahl" }, format.number(p.console)),
        portState(p),
        joined(p.senders),
      ]))
      : empty("Keine Ports gemeldet"));
}

export default {
  title: "Licht",
  render(main, ctx) {
    const chosen = ctx.params[0] || "";
    const failure = h("p", { class: "fehler", role: "alert", hidden: true });
    const state = h("p", { class: "hinweis", hidden: true });
    const universes = section("Universen", { id: "licht-universen" });
    const nodes = section("Nodes", { id: "licht-nodes" });
    const nodesFailure = h("p", { class: "fehler", role: "alert", hidden: true });
    nodes.el.insertBefore(nodesFailure, nodes.body);
    main.append(h("h1", null, "Licht"), state, failure);
    if (chosen) {
      main.append(dmxView(chosen, ctx).el);
    } else {
      main.append(h("p", { class: "hinweis" }, "Ein Universum wählen, um seine 512 DMX-Kanäle live zu sehen."));
    }
    main.append(universes.el, nodes.el);

    ctx.poll("/api/network", liveInterval, (answer) => {
      failure.hidden = true;
      const running = answer && answer.running;
      state.hidden = running !== false;
      state.textContent = "Die Netzwerk-Überwachung läuft nicht – Universen und Nodes werden nicht erfasst.";
      universes.show(list(answer?.universeList), (u) => universesTable(u, chosen), "Keine Universen empfangen");
    }, (error) => {
      fill(failure, error.message);
      failure.hidden = false;
    });
    ctx.poll("/api/nodes", liveInterval, (answer) => {
      nodesFailure.hidden = true;
      nodes.show(list(answer?.nodes), (n) => h("div", { class: "nodes" }, n.map(nodeCard)), "Keine Nodes gehört");
    }, (error) => {
      fill(nodesFailure, error.message);
      nodesFailure.hidden = false;
    });
  },
};
