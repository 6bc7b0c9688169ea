// The program's question, in its own world, at the moment a reading is taken: how the page's
// requests stand (the answer of ruhe_zaehlen.js as its JSON text, null where the document has
// no counter) and whether a service worker controls the document, from this world's navigator,
// which the page cannot change.
(function () {
  var ruhe = null;
  var nehmen = function (e) { if (typeof e.detail === "string") ruhe = e.detail; };
  try {
    document.addEventListener("kelvaro-ruhe-antwort", nehmen, true);
    document.dispatchEvent(new CustomEvent("kelvaro-ruhe-frage"));
  } catch (e) {}
  document.removeEventListener("kelvaro-ruhe-antwort", nehmen, true);
  var dienst = false;
  try { dienst = !!(navigator.serviceWorker && navigator.serviceWorker.controller); } catch (e) {}
  return JSON.stringify({ ruhe: ruhe, dienst: dienst });
})()
