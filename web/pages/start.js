// The start page: the overall state, the four area tiles, the site cards and the problem list with
// its acknowledgement (GET /api/overview, live; POST /api/problem/ack answers the new overview).
//
// Who may acknowledge: without a PIN every browser; once a PIN guards the server only a browser
// logged in with it (the server refuses the others and says why).
import { ApiError, liveInterval, postJSON } from "../lib/api.js";
import { dot, fill, h, levelClass } from "../lib/dom.js";
import { missing, number, percent } from "../lib/format.js";
import { areaPages, openHeadline, openProblems, problemCaption, showText } from "./start-problems.js";

function mayAcknowledge(info) {
  return Boolean(info && (!info.pinSet || info.authed));
}

function tile(area) {
  const href = areaPages[area.id];
  return h(href ? "a" : "div", { class: `kachel ${levelClass(area.level)}`, href, dataset: { bereich: area.id } },
    h("div", { class: "titel" }, area.title),
    h("div", { class: "wert" }, area.value || missing),
    h("div", { class: "hinweis" }, area.caption));
}

function siteCard(site) {
  const figures = [
    site.value && site.value !== missing ? site.value : null,
    typeof site.load === "number" ? `Last ${percent(site.load, 0)}` : null,
    site.phases && site.phases.length ? `${site.phases.map((a) => number(a, 1)).join(" / ")} A` : null,
    `${site.devices} Geräte online`,
  ].filter(Boolean);
  return h("div", { class: "karte standort", style: `border-left-color: ${site.color}`, dataset: { standort: site.id } },
    h("div", { class: "zeile" },
      site.level ? h("span", { class: `punkt ${levelClass(site.level)}`, "aria-hidden": "true" }) : null,
      h("strong", null, site.name),
      h("span", { class: "hinweis" }, site.kind)),
    site.empty ? h("p", { class: "leer" }, "Nichts zugeordnet") : h("p", null, figures.join(" · ")),
    site.open > 0 ? h("p", { class: `text-${site.level === "bad" ? "bad" : "warn"}` }, openHeadline(site.open)) : null);
}

export default {
  title: "Übersicht",
  render(main, ctx) {
    const state = h("div", { class: "zeile start-zustand" });
    const tiles = h("div", { class: "kacheln" });
    const sites = h("section", { class: "start-standorte", "aria-label": "Standorte" });
    const notice = h("p", { class: "fehler", role: "alert", hidden: true });
    const problems = h("section", { class: "start-probleme", "aria-labelledby": "start-probleme-titel" });
    const waiting = h("p", { class: "leer" }, "Wird geladen …");
    main.append(h("h1", null, "Übersicht"), waiting, state, tiles, sites, notice, problems);

    let last = null;

    function showError(message) {
      notice.textContent = message;
      notice.hidden = !message;
    }

    async function acknowledge(problem, button) {
      button.disabled = true;
      try {
        draw(await postJSON("/api/problem/ack", { ids: [problem.id] }));
        showError("");
      } catch (failure) {
        showError(failure instanceof ApiError ? failure.message : String(failure));
        button.disabled = false;
      }
    }

    function problemRow(p, allowed) {
      const acked = p.acked;
      return h("li", { class: `start-problem${acked ? " bestaetigt" : ""}`, dataset: { problem: p.id } },
        dot(acked ? "unbekannt" : p.level, p.severity),
        h("div", { class: "start-problem-text" },
          h("div", null, p.text),
          h("div", { class: "hinweis" }, problemCaption(p))),
        h("span", { class: `start-stufe${acked ? "" : ` text-${p.level}`}` }, p.severity),
        !acked && p.canAck && allowed
          ? h("button", { type: "button", dataset: { ack: p.id }, onclick: (e) => acknowledge(p, e.currentTarget) }, "Bestätigen")
          : null);
    }

    function drawProblems(overview) {
      // A redraw replaces the buttons: keep the keyboard focus on the same problem's button.
      const focused = document.activeElement?.dataset?.ack;
      const allowed = mayAcknowledge(ctx.session.current());
      const list = overview.problems || [];
      const waitingForAck = list.some((p) => !p.acked && p.canAck);
      fill(problems,
        h("h2", { id: "start-probleme-titel" }, "Probleme"),
        list.length === 0
          ? [h("p", { class: "leer" }, "Keine offenen Probleme"),
            h("p", { class: "hinweis" }, "Strom, Licht, Netzwerk und Dienste sind unauffällig.")]
          : h("ul", { class: "start-liste" }, list.map((p) => problemRow(p, allowed))),
        waitingForAck && !allowed
          ? h("p", { class: "hinweis start-anmelden" }, "Bestätigen nur nach Anmeldung mit der PIN – ",
            h("a", { href: "/#/anmelden" }, "Anmelden"))
          : null);
      if (focused) problems.querySelector(`button[data-ack="${CSS.escape(focused)}"]`)?.focus();
    }

    function draw(overview) {
      last = overview;
      if (!overview || overview.ready === false) {
        waiting.textContent = "Startet noch …";
        waiting.hidden = false;
        for (const part of [state, tiles, sites, problems]) fill(part);
        return;
      }
      waiting.hidden = true;
      const open = typeof overview.open === "number" ? overview.open : openProblems(overview).length;
      const show = showText(overview.show);
      fill(state,
        h("span", { class: `start-gesamt text-${overview.worst}` },
          h("span", { class: `punkt ${levelClass(overview.worst)}`, "aria-hidden": "true" }), openHeadline(open)),
        overview.maintenance ? h("span", { class: "marke-label text-warn" }, "Wartung") : null,
        show ? h("span", { class: "marke-label" }, show) : null,
        h("span", { class: "hinweis" }, overview.running ? "Überwachung läuft" : "Netzwerk- und Lichtüberwachung aus"));
      fill(tiles, (overview.areas || []).map(tile));
      const siteList = overview.sites || [];
      fill(sites, siteList.length ? [h("h2", null, "Standorte"), h("div", { class: "start-karten" }, siteList.map(siteCard))] : null);
      drawProblems(overview);
    }

    ctx.poll("/api/overview", liveInterval, (body) => {
      showError("");
      draw(body);
    }, (failure) => showError(failure.message));

    // Logging in or out changes who may acknowledge: redraw the buttons at once.
    const stopListening = ctx.session.onChange(() => {
      if (last && last.ready !== false) drawProblems(last);
    });
    return stopListening;
  },
};
