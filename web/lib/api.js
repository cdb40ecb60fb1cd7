// Talking to the server: JSON requests, live polling and the connection state.
//
// Every refusal of the API is {"error": "<German sentence>"}; getJSON/postJSON throw an ApiError
// carrying that sentence and the status, so pages show the server's own words.
//
// poll(path, ms, onData) asks again every `ms` after the previous answer, pauses while the tab is
// hidden and asks at once when it is shown again. A request that does not reach the server sets
// the connection state to lost (the app shows a banner) until a request gets through again.

export class ApiError extends Error {
  constructor(status, message, body) {
    super(message);
    this.status = status;
    this.body = body;
  }
}

const connectionListeners = new Set();
let connected = true;

function setConnected(value) {
  if (value === connected) return;
  connected = value;
  for (const listener of connectionListeners) listener(connected);
}

export function onConnectionChange(listener) {
  connectionListeners.add(listener);
  return () => connectionListeners.delete(listener);
}

export function isConnected() {
  return connected;
}

const unauthorisedListeners = new Set();

// Called with the server's sentence when an answer says a login is needed (401).
export function onLoginNeeded(listener) {
  unauthorisedListeners.add(listener);
  return () => unauthorisedListeners.delete(listener);
}

async function request(path, options) {
  let response;
  try {
    response = await fetch(path, { credentials: "same-origin", cache: "no-store", ...options });
  } catch (failure) {
    setConnected(false);
    throw new ApiError(0, "Keine Verbindung zum Server", null);
  }
  // A gateway in between that cannot reach the program answers 502/504: the server is gone too.
  setConnected(response.status !== 502 && response.status !== 504);
  const text = await response.text();
  let body = null;
  try {
    body = text ? JSON.parse(text) : null;
  } catch {
    body = null;
  }
  if (!response.ok) {
    const message = body && typeof body.error === "string" ? body.error : `Fehler ${response.status}`;
    if (response.status === 401) for (const listener of unauthorisedListeners) listener(message);
    throw new ApiError(response.status, message, body);
  }
  return body;
}

export function getJSON(path, options = {}) {
  return request(path, { method: "GET", ...options });
}

export function postJSON(path, payload = {}) {
  return request(path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(payload),
  });
}

// Live data: `onData(body)` for every answer, `onError(ApiError)` for a refusal or a lost
// connection (the previous data stays on the page). Returns stop().
export function poll(path, ms, onData, onError = () => {}) {
  let stopped = false;
  let timer = null;
  let inFlight = false;
  const pathOf = typeof path === "function" ? path : () => path;

  async function once() {
    timer = null;
    if (stopped || inFlight) return;
    if (document.hidden) return;  // visibilitychange starts it again
    inFlight = true;
    try {
      const body = await getJSON(pathOf());
      if (!stopped) onData(body);
    } catch (failure) {
      if (!stopped) onError(failure);
    } finally {
      inFlight = false;
      if (!stopped && !document.hidden) timer = setTimeout(once, ms);
    }
  }

  function onVisibility() {
    if (document.hidden) {
      if (timer) clearTimeout(timer);
      timer = null;
    } else if (!timer && !inFlight) {
      once();
    }
  }

  document.addEventListener("visibilitychange", onVisibility);
  once();
  return {
    stop() {
      stopped = true;
      if (timer) clearTimeout(timer);
      document.removeEventListener("visibilitychange", onVisibility);
    },
    // Asks at once (after an action changed what the answer holds).
    now() {
      if (timer) clearTimeout(timer);
      timer = null;
      once();
    },
  };
}

// The interval of the live answers.
export const liveInterval = 2000;
