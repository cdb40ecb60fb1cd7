// The real program as the web app's server in browser tests: a copy of the built program under
// its own name runs "--test-server PORT" on 127.0.0.1 with a home, data folder, keychain and
// settings of its own, and its simulated meter on a port of its own.
//
//   const server = await startServer({ pin: "4711", meters: [{ name: "Bühne", port: otherSimPort }],
//                                      files: { "some/file.json": "…" } });   // into the data folder
//   (web: {...} adds members of the web settings, e.g. { publicURL: "https://…" })
//   server.url            // "http://127.0.0.1:PORT"
//   await server.stop();  // SIGTERM, then SIGKILL after a few seconds
import { spawn } from "node:child_process";
import { randomUUID } from "node:crypto";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

export const programPath = process.env.QV_PROGRAM || join(process.cwd(), "build", "quorvantis");
// The folder that holds "web/" (the build folder links it to the sources).
export const resourcesPath = process.env.QV_RESOURCES || join(process.cwd(), "build");

// A port the system just handed out on loopback (free at that moment).
export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// A meter entry of the settings: Modbus TCP on 127.0.0.1:port, polled from the start.
function meterEntry({ name, port, id = randomUUID().toUpperCase() }) {
  return {
    id, name, kind: "Modbus TCP (Ethernet)", host: "127.0.0.1", port, serialPath: "", baudRate: 115200,
    parity: "Keine", stopBits: 2, unitID: 1, pollInterval: 1.0, timeout: 1.0, autoConnect: true,
    profileID: "janitza-umg", interfaceName: "",
  };
}

const programName = "quorvantis-webtest";

// A setting in the form the program writes it: {"$data": base64 of the JSON text}.
export function storedData(value) {
  return { $data: Buffer.from(JSON.stringify(value)).toString("base64") };
}

export async function startServer({ pin = "", viewRequiresLogin = false, web = {}, meters = [], settings = {}, files = {}, port: wantedPort = 0, simPort: wantedSimPort = 0, startTimeoutMs = 20000 } = {}) {
  const root = mkdtempSync(join(tmpdir(), "qv-web-"));
  const home = join(root, "home");
  const data = join(root, "daten");
  const keychain = join(root, "schluessel");
  for (const d of [home, data, keychain, join(home, ".config", "quorvantis")]) mkdirSync(d, { recursive: true });
  // Data files the program finds at its start ({"patch.json": "…"}, paths inside the data folder).
  for (const [relative, content] of Object.entries(files)) {
    mkdirSync(dirname(join(data, relative)), { recursive: true });
    writeFileSync(join(data, relative), content);
  }
  const program = join(root, programName);
  copyFileSync(programPath, program);
  const port = wantedPort || (await freePort());
  const simPort = wantedSimPort || (await freePort());
  const stored = {
    "devices.demoRemoved": true,
    // The web settings are read only in their stored form (JSON text as data). A PIN given as typed
    // is turned into its digest by the program shortly after its start.
    "web.v1": storedData({ enabled: true, port, allowLAN: false, publicURL: "", control: "find", pin, viewRequiresLogin, pushSubject: "", operatorsPublic: false, ...web }),
    ...settings,
  };
  const entries = meters.map(meterEntry);
  if (entries.length) stored["devices.v1"] = entries;
  writeFileSync(join(home, ".config", "quorvantis", `${programName}.json`), JSON.stringify(stored, null, 1));

  const child = spawn(program, ["--test-server", String(port)], {
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: join(home, ".config"),
      XDG_DATA_HOME: join(home, ".local", "share"),
      QUORVANTIS_DATA: data,
      QUORVANTIS_KEYCHAIN_DIR: keychain,
      QUORVANTIS_RESOURCES: resourcesPath,
      QUORVANTIS_SIM_METER_PORT: String(simPort),
      QT_QPA_PLATFORM: "offscreen",
      DISPLAY: "",
      WAYLAND_DISPLAY: "",
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));

  const url = `http://127.0.0.1:${port}`;
  const started = await Promise.race([
    (async () => {
      const deadline = Date.now() + startTimeoutMs;
      while (Date.now() < deadline) {
        if (/Kopplungscode/.test(output)) {
          try {
            const r = await fetch(`${url}/api/info`);
            if (r.ok) return true;
          } catch {
            // not listening yet
          }
        }
        await new Promise((r) => setTimeout(r, 100));
      }
      return false;
    })(),
    exited.then(() => false),
  ]);
  const server = {
    url, port, simPort, root, data, home,
    output: () => output,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
        await exited;
        clearTimeout(timer);
      }
      rmSync(root, { recursive: true, force: true });
    },
    // Ends the program at once (its simulated meter goes with it).
    async kill() {
      child.kill("SIGKILL");
      await exited;
    },
  };
  if (!started) {
    await server.stop();
    throw new Error(`Test-Server startete nicht:\n${output}`);
  }
  // The PIN counts once the program has turned it into its digest, shortly after the start.
  if (pin) await waitFor(async () => (await (await fetch(`${url}/api/info`)).json()).pinSet, 15000, "PIN des Servers gesetzt");
  return server;
}

// Waits until `probe()` gives a truthy value; fails after `ms`.
export async function waitFor(probe, ms = 15000, what = "Bedingung") {
  const deadline = Date.now() + ms;
  let last;
  while (Date.now() < deadline) {
    try {
      last = await probe();
      if (last) return last;
    } catch (failure) {
      last = failure;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`${what} nicht erreicht in ${ms} ms (zuletzt: ${last})`);
}
