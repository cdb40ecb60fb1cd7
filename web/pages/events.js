// The event list: the network monitor's log and the meters' alarm events on one time line,
// newest first (GET /api/events, live).
import { liveInterval } from "../lib/api.js";
import { dot, empty, fill, h } from "../lib/dom.js";
import { dateTimeSeconds, missing } from "../lib/format.js";

// An event's level word → the traffic-light colour and the word read out for the dot. An event that
// ends a condition is green whatever its level.
const levels = {
  alarm: ["bad", "Alarm"],
  warning: ["warn", "Warnung"],
  info: ["info", "Info"],
};

function levelDot(event) {
  if (event.cleared) return dot("ok", "Behoben");
  const [level, label] = levels[event.level] || ["unbekannt", event.level || missing];
  return dot(level, label);
}

export default {
  title: "Ereignisse",
  render(main, ctx) {
    const notice = h("p", { class: "fehler", role: "alert", hidden: true });
    const list = h("div", null, h("p", { class: "leer" }, "Wird geladen …"));
    main.append(h("h1", null, "Ereignisse"), notice, list);

    ctx.poll("/api/events", liveInterval, (body) => {
      notice.hidden = true;
      const events = (body && body.events) || [];
      if (events.length === 0) {
        fill(list, empty("Keine Ereignisse"));
        return;
      }
      // A list rather than a table: on a phone the long texts wrap under time and level.
      fill(list, h("ul", { class: "ereignisse" }, events.map((e) =>
        h("li", null,
          h("span", { class: "ereignis-zeit" }, dateTimeSeconds(e.time)),
          levelDot(e),
          h("span", { class: "ereignis-text" }, e.text || missing),
          h("span", { class: "ereignis-quelle" }, e.source || missing)))));
    }, (failure) => {
      notice.textContent = failure.message;
      notice.hidden = false;
    });
  },
};
