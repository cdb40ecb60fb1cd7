// A small element builder. Texts always go in as text, never as markup: names of devices,
// fixtures and events come from the network and must not become part of the page.

// h("td", { class: "zahl", title: "…" }, "230 V", otherNode, [more, nodes])
export function h(tag, props = null, ...children) {
  const el = document.createElement(tag);
  if (props) {
    for (const [key, value] of Object.entries(props)) {
      if (value === undefined || value === null || value === false) continue;
      if (key === "class") el.className = value;
      else if (key === "dataset") Object.assign(el.dataset, value);
      else if (key.startsWith("on") && typeof value === "function") el.addEventListener(key.slice(2), value);
      else if (key in el && typeof value !== "string") el[key] = value;
      else el.setAttribute(key, value === true ? "" : String(value));
    }
  }
  append(el, children);
  return el;
}

function append(el, children) {
  for (const child of children) {
    if (child === undefined || child === null || child === false) continue;
    if (Array.isArray(child)) append(el, child);
    else el.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
}

// Replaces an element's content.
export function fill(el, ...children) {
  el.replaceChildren();
  append(el, children);
  return el;
}

// The traffic-light class of a level word of the API ("ok", "warn", "bad", "info").
export function levelClass(level) {
  return ["ok", "warn", "bad", "info"].includes(level) ? `stufe-${level}` : "stufe-unbekannt";
}

// A coloured dot with its meaning as text for screen readers and tooltips.
export function dot(level, label) {
  return h("span", { class: `punkt ${levelClass(level)}`, title: label, role: "img", "aria-label": label });
}

// A table with a head row; `rows` are arrays of cells (text or nodes). Wide tables scroll inside
// their own box, never the page.
export function table(head, rows, props = {}) {
  return h("div", { class: "tabelle" },
    h("table", props,
      h("thead", null, h("tr", null, head.map((t) => h("th", { scope: "col" }, t)))),
      h("tbody", null, rows.map((cells) => h("tr", null, cells.map((c) => (c instanceof Node && c.tagName === "TD" ? c : h("td", null, c))))))));
}

// A short note in place of content ("Keine Probleme").
export function empty(text) {
  return h("p", { class: "leer" }, text);
}
