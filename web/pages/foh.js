// The FOH screen ("/foh"): read from a few metres away, nothing to press. A colour band with the
// worst level and the count of open problems, the area figures in large type and the open
// problems' titles (GET /api/overview, live; nothing here needs a login unless viewing does).
import { liveInterval } from "../lib/api.js";
import { fill, h, levelClass } from "../lib/dom.js";
import { missing } from "../lib/format.js";
import { openHeadline, openProblems, showText } from "./start-problems.js";

// How many open problems fit the screen; the rest are counted.
const shownProblems = 8;

export default {
  title: "FOH",
  render(main, ctx) {
    const band = h("div", { class: "foh-band stufe-unbekannt", role: "status" }, "Wird geladen …");
    const tiles = h("div", { class: "foh-kacheln" });
    const problems = h("ul", { class: "foh-probleme" });
    const notice = h("p", { class: "fehler foh-fehler", hidden: true });
    main.append(band, notice, tiles, problems);

    ctx.poll("/api/overview", liveInterval, (overview) => {
      notice.hidden = true;
      if (!overview || overview.ready === false) {
        band.className = "foh-band stufe-unbekannt";
        fill(band, "Startet noch …");
        fill(tiles);
        fill(problems);
        return;
      }
      const open = openProblems(overview);
      const count = typeof overview.open === "number" ? overview.open : open.length;
      band.className = `foh-band ${levelClass(overview.worst)}`;
      const marks = [overview.maintenance ? "Wartung" : "", showText(overview.show)].filter(Boolean);
      fill(band, h("span", null, openHeadline(count)), marks.map((m) => h("span", { class: "foh-marke" }, m)));
      fill(tiles, (overview.areas || []).map((area) =>
        h("div", { class: `foh-kachel ${levelClass(area.level)}`, dataset: { bereich: area.id } },
          h("div", { class: "foh-titel" }, area.title),
          h("div", { class: "foh-wert" }, area.value || missing),
          h("div", { class: "foh-unter" }, area.caption))));
      fill(problems,
        open.slice(0, shownProblems).map((p) =>
          h("li", { class: levelClass(p.level), dataset: { problem: p.id } },
            h("span", { class: "foh-problem" }, p.text),
            h("span", { class: "foh-quelle" }, p.source))),
        open.length > shownProblems ? h("li", { class: "foh-mehr" }, `… und ${open.length - shownProblems} weitere`) : null);
    }, (failure) => {
      notice.textContent = failure.message;
      notice.hidden = false;
    });
  },
};
