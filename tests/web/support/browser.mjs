// Headless Chromium from Debian, driven by playwright-core (it downloads no browser of its own).
//
//   const browser = await openBrowser();          // null when Chromium or playwright-core is missing
//   const page = await browser.page({ width: 390, height: 844 });
//   ...; page.consoleErrors                       // every console error and uncaught exception
//   await browser.close();
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";

export const chromiumPath = process.env.QV_CHROMIUM || "/usr/bin/chromium";
export const screenshotFolder = join(process.env.QV_BUILD_DIR || join(process.cwd(), "build"), "web-screenshots");

// Why the browser tests cannot run here, or "" when they can.
export async function missingBrowser() {
  if (!existsSync(chromiumPath)) return `Chromium fehlt (${chromiumPath}, Debian-Paket "chromium")`;
  try {
    await import("playwright-core");
  } catch {
    return "playwright-core fehlt (scripts/web-vendor installiert es)";
  }
  return "";
}

export const phone = { width: 390, height: 844 };
export const bigScreen = { width: 1920, height: 1080 };

export async function openBrowser() {
  const { chromium } = await import("playwright-core");
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // Without these Chromium keeps trying hosts of its maker, which a closed network refuses.
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"],
  });
  const contexts = [];
  return {
    raw: browser,
    async page(viewport = bigScreen, options = {}) {
      const context = await browser.newContext({ viewport, locale: "de-DE", timezoneId: "Europe/Berlin", ...options });
      contexts.push(context);
      const page = await context.newPage();
      page.setDefaultTimeout(10000);
      page.consoleErrors = [];
      page.on("console", (message) => {
        if (message.type() === "error" || message.type() === "warning") page.consoleErrors.push(`${message.type()}: ${message.text()}`);
      });
      page.on("pageerror", (error) => page.consoleErrors.push(`Ausnahme: ${error.message}`));
      return page;
    },
    async close() {
      for (const c of contexts) await c.close().catch(() => {});
      await browser.close();
    },
  };
}

// Opens an address of the app and waits until the app has drawn its first page.
export async function openApp(page, url) {
  // A new hash on the same page would not load the app again, and its "ready" mark would still stand
  // from before: start from an empty page so the wait below sees the new page drawn.
  if (page.url().split("#")[0] === url.split("#")[0]) await page.goto("about:blank");
  await page.goto(url);
  await page.waitForSelector("html[data-bereit='1']");
}

// Saves a screenshot into the build folder and returns how far the page is wider than its window
// (0 when nothing sticks out to the side).
export async function screenshotWithoutOverflow(page, name) {
  mkdirSync(screenshotFolder, { recursive: true });
  await page.screenshot({ path: join(screenshotFolder, `${name}.png`), fullPage: true });
  return page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
}

// Logs the page's browser context in with the PIN (the session cookie lands in the context).
// The program turns a PIN given as typed into its digest shortly after its start; until then a
// login fails, so it is tried again within a bounded time.
export async function loginAs(page, url, pin, ms = 15000) {
  const deadline = Date.now() + ms;
  let last = "";
  while (Date.now() < deadline) {
    const answer = await page.request.post(url + "/api/login", { data: { pin } });
    if (answer.ok()) return;
    last = `${answer.status()} ${await answer.text()}`;
    await new Promise((r) => setTimeout(r, 500));
  }
  throw new Error(`Anmeldung nicht möglich: ${last}`);
}
