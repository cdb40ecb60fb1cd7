// A patch document as the program keeps it ("Patch/patch.json" in the data folder), for
// startServer({ files: patchFiles([...]) }). Fixtures take the members of the stored record
// ("fixtureID", "name", "manufacturer", "model", "mode", "universe", "address", "footprint",
// "position", "layer", "fixtureClass", "distributor", "plugbox", "socket", "breaker", "phase",
// "powerW", "notes"); each gets a fresh id unless it brings one.
import { randomUUID } from "node:crypto";

export const patchFilePath = "Patch/patch.json";

export function patchFixture(members) {
  return { id: randomUUID().toUpperCase(), highlight: [], channels: [], ...members };
}

export function patchFiles(fixtures) {
  return { [patchFilePath]: JSON.stringify({ fixtures, settings: { artNetOffset: 0, breakerAmps: 16, voltage: 230 }, distros: [] }) };
}
