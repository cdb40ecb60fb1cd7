// German number, unit and date formats for every page (de-DE), and "–" for a value the server
// does not carry (JSON null or a missing member).

const numberFormats = new Map();

function numberFormat(digits) {
  let f = numberFormats.get(digits);
  if (!f) {
    f = new Intl.NumberFormat("de-DE", { minimumFractionDigits: digits, maximumFractionDigits: digits });
    numberFormats.set(digits, f);
  }
  return f;
}

export const missing = "–";

export function isValue(v) {
  return typeof v === "number" && Number.isFinite(v);
}

// 1234.5 → "1.234,5" with the given number of decimals.
export function number(v, digits = 0) {
  return isValue(v) ? numberFormat(digits).format(v) : missing;
}

// A value with its unit, a narrow space between: "230,6 V".
export function unit(v, symbol, digits = 0) {
  return isValue(v) ? `${number(v, digits)} ${symbol}` : missing;
}

// Watts as the desktop program shows them: below 1 kW in W, up to 1 MW in kW, beyond in MW.
export function power(watts) {
  if (!isValue(watts)) return missing;
  const a = Math.abs(watts);
  if (a >= 1e6) return unit(watts / 1e6, "MW", 2);
  if (a >= 1000) return unit(watts / 1000, "kW", 2);
  return unit(watts, "W", 0);
}

// Watt-hours as kWh (MWh from 10 MWh on).
export function energy(wattHours) {
  if (!isValue(wattHours)) return missing;
  if (Math.abs(wattHours) >= 1e7) return unit(wattHours / 1e6, "MWh", 2);
  return unit(wattHours / 1000, "kWh", 1);
}

export function percent(v, digits = 1) {
  return isValue(v) ? `${number(v, digits)} %` : missing;
}

const timeFormat = new Intl.DateTimeFormat("de-DE", { hour: "2-digit", minute: "2-digit", second: "2-digit" });
const shortTimeFormat = new Intl.DateTimeFormat("de-DE", { hour: "2-digit", minute: "2-digit" });
const dateTimeFormat = new Intl.DateTimeFormat("de-DE", {
  day: "2-digit", month: "2-digit", year: "numeric", hour: "2-digit", minute: "2-digit",
});
const dateFormat = new Intl.DateTimeFormat("de-DE", { weekday: "short", day: "2-digit", month: "2-digit", year: "numeric" });
const dateTimeSecondsFormat = new Intl.DateTimeFormat("de-DE", {
  day: "2-digit", month: "2-digit", year: "numeric", hour: "2-digit", minute: "2-digit", second: "2-digit",
});
const dayTimeFormat = new Intl.DateTimeFormat("de-DE", { day: "2-digit", month: "2-digit", hour: "2-digit", minute: "2-digit" });
const weekdayFormat = new Intl.DateTimeFormat("de-DE", { weekday: "short", day: "2-digit", month: "2-digit" });

// Seconds since 1970 (the API's times) → "14:05:09".
export function time(seconds) {
  return isValue(seconds) ? timeFormat.format(new Date(seconds * 1000)) : missing;
}

export function shortTime(seconds) {
  return isValue(seconds) ? shortTimeFormat.format(new Date(seconds * 1000)) : missing;
}

export function dateTime(seconds) {
  return isValue(seconds) ? dateTimeFormat.format(new Date(seconds * 1000)) : missing;
}

// "17.12.2026, 14:05:09": an event's moment.
export function dateTimeSeconds(seconds) {
  return isValue(seconds) ? dateTimeSecondsFormat.format(new Date(seconds * 1000)) : missing;
}

// "17.12., 14:05" and "Do., 17.12.": chart axes over a few days and over a week.
export function dayTime(seconds) {
  return isValue(seconds) ? dayTimeFormat.format(new Date(seconds * 1000)) : missing;
}

export function weekday(seconds) {
  return isValue(seconds) ? weekdayFormat.format(new Date(seconds * 1000)) : missing;
}

export function date(seconds) {
  return isValue(seconds) ? dateFormat.format(new Date(seconds * 1000)) : missing;
}

// An age in seconds → "vor 12 s", "vor 3 min", "vor 2 h", "vor 4 Tagen".
export function age(seconds) {
  if (!isValue(seconds)) return missing;
  const s = Math.max(0, Math.round(seconds));
  if (s < 60) return `vor ${s} s`;
  if (s < 3600) return `vor ${Math.floor(s / 60)} min`;
  if (s < 86400) return `vor ${Math.floor(s / 3600)} h`;
  const days = Math.floor(s / 86400);
  return days === 1 ? "vor 1 Tag" : `vor ${days} Tagen`;
}

// "1 Zähler", "3 Zähler"; the plural given when it differs.
export function count(n, singular, plural = singular) {
  return `${number(n)} ${n === 1 ? singular : plural}`;
}
