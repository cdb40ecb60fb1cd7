// Building blocks the network and lighting pages share: sections that redraw only when their data changed,
// and the German words for the states the network answers carry.
import { dot, empty, fill, h } from "../lib/dom.js";

// A titled section whose body is redrawn only when its data differs from the last drawing, so a
// table the user scrolled or a button that has the focus survives the next live answer unchanged.
//   const s = section("Geräte");  main.append(s.el);  s.show(list, (list) => table(…), "Keine Geräte");
export function section(title, { id } = {}) {
  const body = h("div", { class: "abschnitt-inhalt" });
  const heading = h("h2", { id }, title);
  const el = h("section", { class: "abschnitt", "aria-labelledby": id || null }, heading, body);
  let last = null;
  return {
    el,
    heading,
    body,
    // `data` empty (an empty list, null, undefined): the one-line note `none` instead of a body;
    // `none` null hides the whole section.
    show(data, draw, none) {
      const isEmpty = data === null || data === undefined || (Array.isArray(data) && data.length === 0);
      el.hidden = isEmpty && none === null;
      const key = JSON.stringify(data ?? null);
      if (key === last) return;
      last = key;
      if (isEmpty) fill(body, none === null ? null : empty(none));
      else fill(body, draw(data));
    },
  };
}

// Level words of the network problems ("alarm", "warning", "info") as traffic-light levels.
function problemLevel(level) {
  return level === "alarm" ? "bad" : level === "warning" ? "warn" : level === "info" ? "info" : "unbekannt";
}

const problemWords = { bad: "Alarm", warn: "Warnung", info: "Hinweis" };

// One problem line: a coloured dot with the level as its label, then the server's text.
export function problemItem(problem) {
  const level = problemLevel(problem.level);
  return h("li", { class: `problem stufe-${level}` }, dot(level, problemWords[level] || "Meldung"), h("span", null, problem.text ?? ""));
}

// Universe states of the answers: traffic-light level and the word shown.
const universeStates = {
  conflict: ["bad", "Konflikt"],
  ok: ["ok", "aktiv"],
  nodeOutput: ["info", "Node gibt aus"],
  lost: ["warn", "Sender verloren"],
  none: ["unbekannt", "keine Daten"],
};

export function universeState(status) {
  const [level, word] = universeStates[status] || ["unbekannt", status || "–"];
  return h("span", { class: "zustand" }, dot(level, word), word);
}

// A device's online flag: true, false or null (not known yet).
export function onlineState(online) {
  if (online === true) return h("span", { class: "zustand" }, dot("ok", "online"), "online");
  if (online === false) return h("span", { class: "zustand" }, dot("bad", "offline"), "offline");
  return h("span", { class: "zustand" }, dot("unbekannt", "unbekannt"), "unbekannt");
}

// A list of texts as one comma-separated cell, "–" when empty.
export function joined(list, separator = ", ") {
  return Array.isArray(list) && list.length ? list.join(separator) : "–";
}

export function list(value) {
  return Array.isArray(value) ? value : [];
}
