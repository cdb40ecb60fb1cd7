// Line charts of the web app, drawn by the chart library shipped in vendor/ (uPlot), in the app's
// dark colours, with German numbers and times on the axes and in the legend.
//
//   const c = lineChart(box, { series: [{ label: "P", unit: "kW", digits: 2 }], time: true });
//   c.set([[t0, t1, …], [v0, v1, …]]);   // x values, then one array per series (null = gap)
//   c.destroy();
//
//   const s = sparkline(box, "Verlauf Wirkleistung");  s.set([v0, v1, …]);
//
// The chart follows the width of its box; the box carries the chart's meaning as its label, so a
// screen reader announces what the picture shows.
import uPlot from "../vendor/uplot/uPlot.esm.js";
import { h } from "./dom.js";
import { dayTime, number, shortTime, unit, weekday } from "./format.js";

export const colours = ["#0a84ff", "#ff9f0a", "#30d158", "#bf5af2", "#ff375f", "#64d2ff", "#ffd60a", "#ac8e68"];

const axisColour = "#9a9a9f";
const gridColour = "#333";


// Time axis labels: clock times within a day, day and time for longer spans, days for a week.
function timeLabels(u, splits) {
  const span = (u.scales.x.max ?? 0) - (u.scales.x.min ?? 0);
  return splits.map((s) => {
    if (span <= 1.5 * 86400) return shortTime(s);
    if (span <= 4 * 86400) return dayTime(s);
    return weekday(s);
  });
}

function widthOf(box) {
  return Math.max(120, Math.floor(box.clientWidth || box.getBoundingClientRect().width || 300));
}

// A chart with axes and a legend. `series`: [{ label, unit, digits, colour, stepped }];
// `time`: x values are seconds since 1970 (else plain numbers); `xRange`: [min, max], or a function
// giving it, fixes the x axis.
export function lineChart(box, { series, time = true, height = 240, xRange = null, yLabel = "", label = "" }) {
  const holder = h("div", { class: "diagramm", role: "img", "aria-label": label || series.map((s) => s.label).join(", ") });
  box.append(holder);
  const value = (s) => (u, v) => (s.unit ? unit(v, s.unit, s.digits ?? 1) : number(v, s.digits ?? 1));
  const options = {
    width: widthOf(holder),
    height,
    cursor: { drag: { x: false, y: false } },
    legend: { live: true },
    scales: {
      x: { time, ...(xRange ? { range: typeof xRange === "function" ? () => xRange() : () => xRange } : {}) },
      y: { range: (u, min, max) => (min === null || max === null ? [0, 1] : [Math.min(0, min), max > min ? max * 1.05 : max + 1]) },
    },
    axes: [
      {
        stroke: axisColour, grid: { stroke: gridColour, width: 1 }, ticks: { stroke: gridColour },
        ...(time ? { values: timeLabels, space: 70 } : { values: (u, splits) => splits.map((s) => number(s)) }),
      },
      {
        stroke: axisColour, grid: { stroke: gridColour, width: 1 }, ticks: { stroke: gridColour }, label: yLabel || undefined,
        size: 56, values: (u, splits) => splits.map((s) => number(s, Math.abs(s) < 10 && s % 1 !== 0 ? 1 : 0)),
      },
    ],
    series: [
      { label: time ? "Zeit" : "", value: (u, v) => (time ? dayTime(v) : number(v)) },
      ...series.map((s, i) => ({
        label: s.label,
        stroke: s.colour || colours[i % colours.length],
        width: 2,
        spanGaps: false,
        points: { show: false },
        value: value(s),
        ...(s.stepped ? { paths: uPlot.paths.stepped({ align: 1 }) } : {}),
      })),
    ],
  };
  const empty = [[], ...series.map(() => [])];
  const plot = new uPlot(options, empty, holder);
  return followWidth(holder, plot);
}

// A small chart without axes or legend: the course of one value, oldest first.
export function sparkline(box, label, { height = 48, colour = colours[0] } = {}) {
  const holder = h("div", { class: "verlauf", role: "img", "aria-label": label });
  box.append(holder);
  const plot = new uPlot({
    width: widthOf(holder),
    height,
    legend: { show: false },
    cursor: { show: false },
    scales: { x: { time: false } },
    axes: [{ show: false }, { show: false }],
    series: [{}, { stroke: colour, width: 1.5, fill: "rgba(10,132,255,.15)", points: { show: false } }],
  }, [[], []], holder);
  const chart = followWidth(holder, plot);
  return {
    set(values) {
      chart.set([values.map((_, i) => i), values.map((v) => (typeof v === "number" && Number.isFinite(v) ? v : null))]);
    },
    destroy: chart.destroy,
  };
}

function followWidth(holder, plot) {
  let width = widthOf(holder);
  const observer = new ResizeObserver(() => {
    const now = widthOf(holder);
    if (now !== width) {
      width = now;
      plot.setSize({ width, height: plot.height });
    }
  });
  observer.observe(holder);
  return {
    plot,
    set(data) {
      plot.setData(data);
    },
    destroy() {
      observer.disconnect();
      plot.destroy();
      holder.remove();
    },
  };
}
