// The lighting patch ("/#/patch"): a search over the patch (GET /api/patch?q=…) and, for one
// fixture, its detail ("/#/patch/<id>", GET /api/fixture/<id>).
//
// Highlighting, identify and RDM settings switch something on the rig: the server takes them only
// from a paired Quorvantis app, so the browser offers none of them and says where they are.
import { getJSON } from "../lib/api.js";
import { h, fill, dot, table, empty } from "../lib/dom.js";
import * as format from "../lib/format.js";
import * as f from "./patch-fields.js";

const refreshInterval = 5000;
const searchDelay = 250;
const hitsShownAtMost = 300;
const actionsHint = "Hellmachen, Identify und RDM-Einstellungen gehen nur in der Quorvantis-App (gekoppelt) oder am Server.";

// The search text survives a visit to a fixture's detail and back.
let lastQuery = "";

function patchPath(query) {
  return query ? `/api/patch?q=${encodeURIComponent(query)}` : "/api/patch";
}

function detailHash(fixture) {
  return `/#/patch/${encodeURIComponent(fixture.id)}`;
}

function renderList(main, ctx) {
  let query = lastQuery;
  let polled = query;
  const input = h("input", {
    id: "patch-suche", type: "search", value: query, autocomplete: "off", spellcheck: "false", enterkeyhint: "search",
    placeholder: "Fixture-ID, Name, Typ, Adresse …",
  });
  const summary = h("p", { class: "hinweis patch-summe", "aria-live": "polite" });
  const result = h("div", { class: "patch-treffer" }, h("p", { class: "leer" }, "Patch wird geladen …"));
  const problem = h("p", { class: "fehler", role: "alert", hidden: true });
  main.append(
    h("h1", null, "Patch"),
    h("form", { class: "patch-suchform", role: "search", onsubmit: (e) => { e.preventDefault(); commit(); } },
      h("label", { for: "patch-suche" }, "Suchen"), input),
    summary, problem, result,
    h("p", { class: "hinweis" }, actionsHint));

  let ticket = 0;
  function show(body, forQuery) {
    if (forQuery !== query) return;  // an answer to an older search
    problem.hidden = true;
    draw(body);
  }
  function fail(failure) {
    problem.textContent = failure.message;
    problem.hidden = false;
  }

  function draw(body) {
    const fixtures = Array.isArray(body?.fixtures) ? body.fixtures : [];
    const total = body?.total;
    const scan = body?.rdmScan;
    const parts = [format.count(total, "Lampe", "Lampen") + " im Patch"];
    if (query) parts.unshift(format.count(fixtures.length, "Treffer"));
    parts.push(`letzter RDM-Scan: ${format.dateTime(scan)}`);
    summary.textContent = parts.join(" · ");
    if (total === 0) {
      fill(result, empty("Der Patch ist leer – es sind keine Lampen geladen."));
      return;
    }
    if (fixtures.length === 0) {
      fill(result, empty(`Keine Lampe passt zu „${query}“.`));
      return;
    }
    const withRDM = fixtures.some((x) => x.rdm);
    const head = ["ID", "Name", "Typ", "Modus", "Adresse", "Kanäle", "Position", "Klasse", "Stromweg", "Leistung"];
    if (withRDM) head.push("RDM");
    const rows = fixtures.map((x) => {
      const cells = [
        f.text(x.fid),
        h("td", null, h("a", { href: detailHash(x) }, f.displayName(x)),
          x.lit ? h("span", { class: "patch-hell" }, " hell") : null),
        f.text(x.type),
        f.text(x.mode),
        h("td", { class: "zahl" }, f.text(x.addressText)),
        h("td", { class: "zahl" }, format.number(x.footprint)),
        f.text(x.position),
        f.text(x.class),
        f.powerPath(x),
        h("td", { class: "zahl" }, f.watts(x.power)),
      ];
      if (withRDM) cells.push(x.rdm ? h("td", null, dot(f.rdmLevel(x.rdm), f.rdmLabel(x.rdm)), f.text(x.rdm.uid)) : format.missing);
      return cells;
    });
    const el = table(head, rows, { class: "patch-tabelle" });
    // The whole row opens the detail for a pointer; keyboards use the name's link.
    el.querySelectorAll("tbody tr").forEach((tr, i) => {
      tr.addEventListener("click", (event) => {
        if (event.target.closest("a")) return;
        location.hash = detailHash(fixtures[i]).slice(1);
      });
    });
    const nodes = [el];
    if (fixtures.length >= hitsShownAtMost)
      nodes.push(h("p", { class: "hinweis" }, `Es werden höchstens ${format.number(hitsShownAtMost)} Treffer gezeigt – die Suche genauer fassen.`));
    fill(result, nodes);
  }

  async function commit() {
    const next = input.value.trim();
    if (next === query) return;
    query = next;
    lastQuery = next;
    const mine = ++ticket;
    try {
      const body = await getJSON(patchPath(next));
      if (mine === ticket) show(body, next);
    } catch (failure) {
      if (mine === ticket) fail(failure);
    }
  }

  let timer = null;
  input.addEventListener("input", () => {
    clearTimeout(timer);
    timer = setTimeout(commit, searchDelay);
  });

  // The patch can change at the desktop program meanwhile: the shown search is asked again now and then.
  ctx.poll(() => {
    polled = query;
    return patchPath(query);
  }, refreshInterval, (body) => show(body, polled), fail);
  return () => clearTimeout(timer);
}

function definitionList(rows) {
  return h("dl", { class: "patch-daten" }, rows.map(([label, value]) => [h("dt", null, label), h("dd", null, value)]));
}

function renderDetail(main, ctx, id) {
  const heading = h("h1", null, "Lampe");
  const body = h("div", null, h("p", { class: "leer" }, "Lampe wird geladen …"));
  const problem = h("p", { class: "fehler", role: "alert", hidden: true });
  main.append(h("p", null, h("a", { href: "/#/patch" }, "← Patch")), heading, problem, body);
  let shown = false;

  function draw(x) {
    heading.textContent = f.displayName(x);
    const parts = [h("section", { class: "karte" }, h("h2", null, "Patch"), definitionList(f.fixtureRows(x)))];
    if (x.lit) parts.push(h("p", { class: "karte patch-hell" }, "Diese Lampe leuchtet gerade zum Test (DMX)."));
    if (x.rdm) {
      const rdm = x.rdm;
      const section = h("section", { class: "karte" },
        h("h2", null, dot(f.rdmLevel(rdm), f.rdmLabel(rdm)), "RDM"),
        definitionList(f.rdmRows(rdm)));
      if (Array.isArray(rdm.personalities) && rdm.personalities.length)
        section.append(h("h3", null, "Personalities"), table(["Nr.", "Name", "Kanäle"],
          rdm.personalities.map((p) => [h("td", { class: "zahl" }, format.number(p.number)), f.text(p.name),
            h("td", { class: "zahl" }, format.number(p.footprint))])));
      if (Array.isArray(rdm.sensors) && rdm.sensors.length)
        section.append(h("h3", null, "Sensoren"), table(["Sensor", "Wert", "Normal bis"],
          rdm.sensors.map((s) => [f.text(s.name),
            h("td", { class: "zahl" }, format.isValue(s.value) ? `${format.number(s.value)} ${s.unit || ""}`.trim() : format.missing),
            h("td", { class: "zahl" }, format.isValue(s.max) ? `${format.number(s.max)} ${s.unit || ""}`.trim() : format.missing)])));
      parts.push(section);
    } else {
      parts.push(h("p", { class: "hinweis" }, "Kein RDM-Gerät zu dieser Lampe bekannt."));
    }
    parts.push(h("p", { class: "hinweis" }, actionsHint));
    fill(body, parts);
    shown = true;
  }

  ctx.poll(`/api/fixture/${encodeURIComponent(id)}`, refreshInterval, (x) => {
    problem.hidden = true;
    draw(x);
  }, (failure) => {
    problem.textContent = failure.message;
    problem.hidden = false;
    if (failure.status === 404 || !shown) fill(body);
  });
}

export default {
  title: "Patch",
  render(main, ctx) {
    const id = ctx.params[0];
    if (id) return renderDetail(main, ctx, id);
    return renderList(main, ctx);
  },
};
