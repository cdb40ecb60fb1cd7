// The start of the browser web app: shows that the page and its script arrived.
"use strict";

document.addEventListener("DOMContentLoaded", () => {
  const status = document.getElementById("status");
  if (status) status.textContent = "Die Web-App ist bereit.";
  document.documentElement.dataset.bereit = "1";
});
