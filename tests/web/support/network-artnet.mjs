// Live lighting data for browser tests: Art-Net senders and a node on loopback addresses that keep
// sending to the test server's Art-Net receiver, and the network settings that start its monitor.
//
//   const server = await startServer({ settings: networkSettings([device("Node", "127.0.0.5", "Node")]) });
//   const desk = await artNetSender("127.0.0.2", { 1: (ch) => ch % 256 });   // sends from 127.0.0.2
//   desk.set(1, () => 200);                    // the next packets carry the new values
//   const node = await artNetNode("127.0.0.3", "Knoten-A", [1, 2]);          // answers as a node
//   await desk.stop(); await node.stop();
//
// The program receives Art-Net on its standard port (6454, on every address), so only one test
// server with a running monitor may exist at a time on a machine: the tests that use this file
// hold one lock between them.
import { randomUUID } from "node:crypto";
import dgram from "node:dgram";

export const artNetPort = 6454;
const target = "127.0.0.1";
const sendEveryMs = 200;

// Why the Art-Net port cannot be used here ("" when it is free): another program holds it.
export async function artNetPortBusy() {
  const probe = dgram.createSocket("udp4");
  try {
    await new Promise((resolve, reject) => {
      probe.once("error", reject);
      probe.bind(artNetPort, resolve);
    });
    return "";
  } catch (failure) {
    return `Art-Net-Port ${artNetPort} ist belegt (${failure.code || failure.message})`;
  } finally {
    try {
      probe.close();
    } catch {
      // never bound
    }
  }
}

// The settings member that starts the network monitor with these configured devices.
export function networkSettings(devices = []) {
  return { "network.v1": { autoStart: true, devices } };
}

// A configured network device ("role" is the stored role word: "Node", "Switch", "Pult", …).
export function device(name, ip, role = "Node", id = randomUUID().toUpperCase()) {
  return { id, name, ip, role, snmp: false, community: "public", snmpPort: 161, extraOIDs: "", alarmOnOffline: true, notes: "" };
}

// An ArtDmx packet of 512 channels; `value(channelIndex)` gives each channel's level.
export function artDmx(universe, value, sequence = 0) {
  const b = Buffer.alloc(18 + 512);
  b.write("Art-Net\0", 0, "latin1");
  b.writeUInt16LE(0x5000, 8);
  b[11] = 14;  // protocol version
  b[12] = sequence;
  b[14] = universe & 0xff;
  b[15] = (universe >> 8) & 0x7f;
  b.writeUInt16BE(512, 16);
  for (let i = 0; i < 512; i++) b[18 + i] = value(i) & 0xff;
  return b;
}

// An ArtPollReply of a node at `ip` whose output ports carry the given universes (net and sub-net 0).
export function artPollReply(ip, shortName, outputs) {
  const b = Buffer.alloc(239);
  b.write("Art-Net\0", 0, "latin1");
  b.writeUInt16LE(0x2100, 8);
  ip.split(".").forEach((part, i) => (b[10 + i] = Number(part)));
  b.writeUInt16LE(artNetPort, 14);
  b[24] = 0xf0;  // ESTA 0x7FF0, low byte first
  b[25] = 0x7f;
  b.write(shortName, 26, "latin1");
  b.write(`${shortName} Rampe`, 44, "latin1");
  b.write("#0001 [0000] Betrieb", 108, "latin1");
  b[173] = outputs.length;
  outputs.forEach((universe, i) => {
    b[174 + i] = 0x80;  // DMX output
    b[182 + i] = 0x80;  // data is being output
    b[190 + i] = universe & 0x0f;
  });
  b[211] = 1;  // bind index
  return b;
}

async function socketOn(address) {
  const socket = dgram.createSocket("udp4");
  await new Promise((resolve, reject) => {
    socket.once("error", reject);
    socket.bind(0, address, resolve);
  });
  return socket;
}

function repeating(socket, packets) {
  const send = () => {
    for (const p of packets()) socket.send(p, artNetPort, target);
  };
  send();
  const timer = setInterval(send, sendEveryMs);
  return {
    async stop() {
      clearInterval(timer);
      await new Promise((resolve) => socket.close(resolve));
    },
  };
}

// A console sending DMX from `address` (any 127.x.y.z) for each universe of `universes`.
export async function artNetSender(address, universes) {
  const levels = new Map(Object.entries(universes).map(([u, f]) => [Number(u), f]));
  let sequence = 0;
  const socket = await socketOn(address);
  const loop = repeating(socket, () => {
    sequence = (sequence % 255) + 1;
    return [...levels].map(([u, f]) => artDmx(u, f, sequence));
  });
  return {
    set(universe, value) {
      levels.set(universe, value);
    },
    stop: loop.stop,
  };
}

// A node at `address` that announces itself with output ports for `outputs`.
export async function artNetNode(address, shortName, outputs) {
  const socket = await socketOn(address);
  const reply = artPollReply(address, shortName, outputs);
  return repeating(socket, () => [reply]);
}
