// The live view of one DMX universe: its 512 channel values as a compact grid, the sender they come
// from (a choice when several send), and the patched fixtures on it when the answer carries them.
import { dot, fill, h, table } from "../lib/dom.js";
import * as format from "../lib/format.js";

const channels = 512;
// Channel values change quickly; the view asks twice as often as the other live answers.
const interval = 1000;

function sourceLabel(s) {
  const name = s.name || s.ip || s.id;
  const parts = [name];
  if (s.ip && s.ip !== name) parts.push(s.ip);
  if (format.isValue(s.priority)) parts.push(`Priorität ${s.priority}`);
  if (!s.active) parts.push("inaktiv");
  return parts.join(" · ");
}

function fixturesTable(fixtures) {
  return table(["FID", "Name", "Kanäle", "Adresse", "Modus", "Typ", "Position"], fixtures.map((f) => [
    f.fid || format.missing,
    f.name || format.missing,
    h("td", { class: "zahl" }, `${f.start}–${f.end}`),
    f.addr || format.missing,
    f.mode || format.missing,
    f.type || format.missing,
    f.pos || format.missing,
  ]));
}

// `universe` is the universe's id of the network answer ("Art-Net:1", "sACN:5").
export function dmxView(universe, ctx) {
  let source = "";
  let sourcesKey = null;
  let fixturesKey = null;

  const title = h("h2", { id: "dmx-titel" }, "DMX-Werte");
  const failure = h("p", { class: "fehler", role: "alert", hidden: true });
  const select = h("select", { id: "dmx-sender" });
  const chooser = h("div", { class: "zeile", hidden: true }, h("label", { for: "dmx-sender" }, "Sender"), select);
  const single = h("p", { class: "hinweis dmx-sender", hidden: true });
  const note = h("p", { class: "hinweis", hidden: true });
  const cells = [];
  const grid = h("ol", { class: "dmx-raster", "aria-label": "DMX-Kanäle 1 bis 512" });
  for (let i = 0; i < channels; i++) {
    const value = h("span", { class: "wert" }, format.missing);
    const cell = h("li", { class: "kanal" }, h("span", { class: "nr" }, String(i + 1)), value);
    cells.push({ cell, value, last: undefined });
    grid.append(cell);
  }
  const fixtures = h("div", { class: "dmx-lampen" });
  const content = h("div", { hidden: true }, chooser, single, note, grid, fixtures);
  const el = h("section", { class: "abschnitt dmx", "aria-labelledby": "dmx-titel" },
    h("div", { class: "zeile kopfzeile" }, title, h("a", { href: "/#/licht", class: "knopf leise" }, "Schließen")),
    failure, content);

  select.addEventListener("change", () => {
    source = select.value;
    poller.now();
  });

  function drawSources(answer) {
    const sources = Array.isArray(answer.sources) ? answer.sources : [];
    const key = JSON.stringify(sources);
    if (key !== sourcesKey) {
      sourcesKey = key;
      chooser.hidden = sources.length < 2;
      single.hidden = sources.length !== 1;
      if (sources.length > 1) fill(select, sources.map((s) => h("option", { value: s.id }, sourceLabel(s))));
      else fill(select);
      if (sources.length === 1) fill(single, dot(sources[0].active ? "ok" : "unbekannt", sources[0].active ? "aktiv" : "inaktiv"), `Sender: ${sourceLabel(sources[0])}`);
    }
    if (answer.source !== null && answer.source !== undefined && select.value !== answer.source) select.value = answer.source;
    const notes = [];
    if (!sources.length) notes.push("Kein Sender auf diesem Universum.");
    if (answer.nodeOutput) notes.push("Ein Art-Net-Node meldet dieses Universum als aktiven Ausgang.");
    note.hidden = notes.length === 0;
    note.textContent = notes.join(" ");
  }

  function drawValues(data) {
    for (let i = 0; i < channels; i++) {
      const v = i < data.length && format.isValue(data[i]) ? data[i] : null;
      const c = cells[i];
      if (c.last === v) continue;
      c.last = v;
      c.value.textContent = v === null ? format.missing : String(v);
      c.cell.title = `Kanal ${i + 1}: ${v === null ? "kein Wert" : v}`;
      c.cell.style.setProperty("--pegel", v === null ? "0" : String(v / 255));
      c.cell.classList.toggle("an", v !== null && v > 0);
    }
  }

  function draw(answer) {
    failure.hidden = true;
    content.hidden = false;
    fill(title, "DMX-Werte ", h("span", { class: "dmx-universum" }, answer.label || universe));
    drawSources(answer);
    drawValues(Array.isArray(answer.data) ? answer.data : []);
    const list = Array.isArray(answer.fixtures) ? answer.fixtures : [];
    const key = JSON.stringify(list);
    if (key !== fixturesKey) {
      fixturesKey = key;
      fill(fixtures, list.length ? [h("h3", null, "Lampen auf diesem Universum"), fixturesTable(list)] : null);
    }
  }

  const path = () => `/api/dmx?u=${encodeURIComponent(universe)}${source ? `&src=${encodeURIComponent(source)}` : ""}`;
  const poller = ctx.poll(path, interval, draw, (error) => {
    fill(failure, error.message);
    failure.hidden = false;
    // A lost connection keeps the last values in view; a refusal has none to show.
    if (error.status !== 0) content.hidden = true;
  });

  return { el };
}
