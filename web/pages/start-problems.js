// What the start page and the FOH screen both read off the overview answer: which problems are
// still open, the line under a problem and the headline count.
import { count, missing, shortTime } from "../lib/format.js";

// Open = neither acknowledged nor of level info; the same rule the server counts in "open".
export function openProblems(overview) {
  return (overview.problems || []).filter((p) => !p.acked && p.level !== "info");
}

// "1 offenes Problem", "3 offene Probleme", or the calm words when there is none.
export function openHeadline(open) {
  return open > 0 ? count(open, "offenes Problem", "offene Probleme") : "Keine offenen Probleme";
}

// Area · source · "seit 14:05" · "bestätigt[: note]", the parts that are present.
export function problemCaption(p) {
  const parts = [p.area, p.source];
  const since = shortTime(p.since);
  if (since !== missing) parts.push(`seit ${since}`);
  if (p.acked) parts.push(p.note ? `bestätigt: ${p.note}` : "bestätigt");
  return parts.filter(Boolean).join(" · ");
}

// "Show bis 23:00", with the messages show mode holds back; "" when show mode is off.
export function showText(show) {
  if (!show || !show.active) return "";
  const until = shortTime(show.until);
  let text = until === missing ? "Showmodus an" : `Show bis ${until}`;
  if (show.held > 0) text += ` · ${count(show.held, "Meldung", "Meldungen")} zurückgehalten`;
  return text;
}

// The page of an area tile in the app; "services" has none.
export const areaPages = { power: "/#/strom", network: "/#/netzwerk", lighting: "/#/licht" };
