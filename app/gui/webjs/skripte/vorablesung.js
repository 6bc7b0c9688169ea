
(function () {
  var prefix = __PREFIX__;
  var kennung = __KENNUNG__;
  var eintraege = __DATEN__;
  var kontopflicht = __KONTOPFLICHT__;
  var gelesen = false;
  var vorher = function () {
__VORHER__
  };
  // How the page's requests stand as it is read (webjs/ruhe.h), asked in the reading's task.
  var ruhe_fragen = function () {
    return __RUHE__;
  };
  var lesen = function () {
    if (gelesen) return;
    gelesen = true;
    if (typeof window.__kvLesen !== "function") return;
    var beginn = performance.now();
    try { vorher(); } catch (e) {}
    var antwort, ruhe = null;
    try {
      ruhe = ruhe_fragen();
      window.__hvDatenZwischen = null;
      antwort = window.__kvLesen(eintraege, false, kontopflicht);
    } catch (e) { return; }
    if (typeof antwort !== "string") return;
    // The page's own timing of this load, for the program's benchmark.
    var zeiten = null;
    try {
      var n = performance.getEntriesByType("navigation")[0];
      zeiten = { ursprung: performance.timeOrigin, dom: n.domContentLoadedEventEnd, ladeende: n.loadEventEnd,
                 bereit: window.__kvBereit, lesebeginn: beginn, leseende: performance.now() };
    } catch (e) {}
    try { console.log(prefix + JSON.stringify({ art: "vorablesung", kennung: kennung, adresse: String(location.href), antwort: antwort, ruhe: ruhe, zeiten: zeiten })); } catch (e) {}
  };
  if (document.readyState === "complete") lesen();
  else window.addEventListener("pageshow", lesen, { once: true });
})();
