// A full network answer of the shape the server writes, for the parts a test server cannot produce
// by itself (UPS units, grandMA consoles, System Monitor, PTP, timecode, health problems, hundreds
// of devices). Every list member carries the keys the server writes for it, with nulls where the
// server writes null for an unknown value.
//
//   await page.route("**/api/network", (route) => route.fulfill(jsonAnswer(fullNetworkAnswer({ devices: 200 }))));

export function jsonAnswer(body, status = 200) {
  return { status, contentType: "application/json; charset=utf-8", headers: { "Cache-Control": "no-store" }, body: JSON.stringify(body) };
}

const roles = ["Node", "Pult", "Switch", "RoboSpot", "Medienserver", "Audio / Dante", "Video / NDI", "USV", "Sonstige"];

export function fixtureDevice(i) {
  const n = String(i + 1).padStart(3, "0");
  return {
    id: `00000000-0000-4000-8000-000000000${n}`,
    name: `Gerät ${n}`,
    ip: `10.0.${Math.floor(i / 250)}.${(i % 250) + 1}`,
    role: roles[i % roles.length],
    monitored: i % 50 !== 7,
    duplicate: i === 3,
    // every tenth offline, the second never heard so far
    online: i === 1 ? null : i % 10 !== 9,
    latency: i === 1 || i % 10 === 9 ? null : 0.4 + (i % 7) * 0.13,
    temp: i % 9 === 2 ? 41.5 + i / 100 : null,
  };
}

export function fullNetworkAnswer({ devices = 200 } = {}) {
  const list = Array.from({ length: devices }, (_, i) => fixtureDevice(i));
  const offline = list.filter((d) => d.online === false).length;
  return {
    running: true,
    online: list.length - offline,
    total: list.length,
    nodes: 1,
    universes: 2,
    nodeList: [{ name: "Rack Bühne links", ip: "10.0.0.40", outputs: ["0:0:1", "0:0:2"], age: 1.25, interface: "en0" }],
    maSysmon: [
      { ip: "10.0.0.10", name: "grandMA3 FOH", state: "verbunden" },
      { ip: "10.0.0.11", name: "grandMA3 Backup", state: "wartet: keine Antwort" },
    ],
    maParameters: [
      { console: "grandMA3 FOH", used: 120, fixtures: 48, available: 4096, controllable: 100, missing: 20, date: 1767225600.5, id: null },
    ],
    maSessions: [
      { name: "Show Session", members: [{ name: "grandMA3 FOH", ip: "10.0.0.10", role: "Master" }, { name: "grandMA3 Backup", ip: "10.0.0.11", role: "Backup" }] },
    ],
    adapters: [
      { name: "Licht-Netz", device: "eth1", ip: "10.0.0.2, 10.0.0.3", subnet: "10.0.0.0/16", role: "Licht", vlan: 20, vpn: false },
      { name: "Ethernet", device: "eth0", ip: "192.168.1.5", subnet: "192.168.1.0/24", role: "Alles", vlan: null, vpn: false },
    ],
    maNet: [
      { ip: "10.0.0.10", name: "grandMA3 FOH", version: "MA-Net3", inSession: true, priority: 3, priorityLabel: "High", rate: 12.5,
        rates: [{ version: "MA-Net3", rate: 12.5 }] },
      { ip: "10.0.0.12", name: "10.0.0.12", version: "MA-Net2 + MA-Net3", inSession: false, priority: null, priorityLabel: null, rate: 3.1,
        rates: [{ version: "MA-Net2", rate: 1 }, { version: "MA-Net3", rate: 2.1 }] },
    ],
    conflicts: 1,
    problems: [
      { level: "warning", text: "Wartungsmodus aktiv – Probleme werden nicht gemeldet" },
      { level: "alarm", text: "Hoch: Switch FOH – offline (bestätigt) (Wartung)" },
      { level: "warning", area: "power", text: "Warnung: USV Bühne – Batteriebetrieb" },
      { level: "info", text: "Info: Node 3 – neue Firmware" },
      { level: "alarm", area: "light", text: "Art-Net 2 (0:0:2): Konflikt grandMA3 FOH ↔ Pult 2" },
    ],
    devices: list,
    ups: [
      { name: "USV Bühne", source: "Batteriebetrieb", charge: 87, runtime: 23.5, load: 41, onBattery: true },
      { name: "USV FOH", source: "Netzbetrieb", charge: null, runtime: null, load: null, onBattery: false },
    ],
    ptp: [{ label: "PTPv2 · 0", grandmasters: ["Dante Rio 1", "Dante Rio 2"], conflict: true }],
    timecode: [
      { name: "Timecode-Sender", tc: "01:00:00:12", fps: "25 fps", running: true },
      { name: "grandMA3 FOH · MTC (MIDI 1)", tc: "steht", fps: "MA", running: false, ma: true, status: "kein Signal" },
    ],
    universeList: [
      { id: "Art-Net:1", label: "Art-Net 1 (0:0:1)", status: "ok", conflict: false, sources: ["grandMA3 FOH"],
        senders: [{ name: "grandMA3 FOH", ip: "10.0.0.10", fps: 44, priority: null, interface: "eth1", active: true }],
        receivers: ["Rack Bühne links (10.0.0.40)"], fixtures: 0 },
      { id: "Art-Net:2", label: "Art-Net 2 (0:0:2)", status: "conflict", conflict: true, sources: ["grandMA3 FOH", "Pult 2"],
        senders: [
          { name: "grandMA3 FOH", ip: "10.0.0.10", fps: 44, priority: null, interface: "eth1", active: true },
          { name: "Pult 2", ip: "10.0.0.13", fps: 30.5, priority: null, interface: "eth1", active: true }],
        receivers: [], fixtures: 0 },
      { id: "sACN:7", label: "sACN 7", status: "lost", conflict: false, sources: [],
        senders: [{ name: "Medienserver", ip: "10.0.0.30", fps: 0, priority: 100, interface: "eth1", active: false }],
        receivers: [], fixtures: 0 },
    ],
    controllers: [{ name: "grandMA3 FOH", ip: "10.0.0.10", interface: "eth1", age: 2.5 }],
    subscribed: true,
  };
}
