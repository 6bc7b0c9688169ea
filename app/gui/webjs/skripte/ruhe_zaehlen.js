// Counts the page's own requests that can carry a price while they are open: fetch() with the
// reading of its body, XMLHttpRequest, scripts and frames its scripts insert, workers until
// their first message, and IndexedDB reads (a price kept there is shown, then fetched).
// Runs in the page's own world at the creation of every document, before the page's scripts,
// and answers the program's question (an event of the program's world) with an event whose
// detail is {"offen": open requests, "stand": changes so far, "still": ms since the last one}.
// Each end is counted a task later, so the page's own handler of the answer has run by then.
(function () {
  var offen = 0, stand = 0;
  var uhr = performance;
  var zuletzt = uhr.now();
  var auf = function () { offen++; stand++; zuletzt = uhr.now(); };
  var zu = function () {
    setTimeout(function () { offen--; stand++; zuletzt = uhr.now(); }, 0);
  };
  // An end that comes once however often it is reported.
  var einmal = function () {
    var fertig = false;
    auf();
    return function () { if (!fertig) { fertig = true; zu(); } };
  };
  var verfolgen = function (versprechen) {
    if (versprechen && typeof versprechen.then === "function") {
      var ende = einmal();
      versprechen.then(ende, ende);
    }
    return versprechen;
  };
  try {
    var holen = window.fetch;
    if (typeof holen === "function") {
      window.fetch = function (ziel, optionen) {
        var p = holen.apply(this, arguments);
        // A keepalive request is a report the page sends on leaving, never its price.
        return optionen && optionen.keepalive ? p : verfolgen(p);
      };
    }
    if (window.Response && Response.prototype) {
      ["json", "text", "arrayBuffer", "blob", "formData"].forEach(function (name) {
        var lesen = Response.prototype[name];
        if (typeof lesen !== "function") return;
        Response.prototype[name] = function () { return verfolgen(lesen.apply(this, arguments)); };
      });
    }
    if (window.XMLHttpRequest && XMLHttpRequest.prototype) {
      var senden = XMLHttpRequest.prototype.send;
      XMLHttpRequest.prototype.send = function () {
        var ende = einmal();
        this.addEventListener("loadend", ende);
        try { return senden.apply(this, arguments); } catch (e) { ende(); throw e; }
      };
    }
    if (typeof window.Worker === "function") {
      var Arbeiter = window.Worker;
      var Neu = function (adresse, optionen) {
        var w = arguments.length > 1 ? new Arbeiter(adresse, optionen) : new Arbeiter(adresse);
        var ende = einmal();
        w.addEventListener("message", ende);
        w.addEventListener("error", ende);
        return w;
      };
      Neu.prototype = Arbeiter.prototype;
      window.Worker = Neu;
    }
    if (window.IDBFactory && IDBFactory.prototype.open) {
      var oeffnen = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function () {
        var anfrage = oeffnen.apply(this, arguments);
        var ende = einmal();
        anfrage.addEventListener("success", ende);
        anfrage.addEventListener("error", ende);
        return anfrage;
      };
    }
    if (window.IDBObjectStore && window.IDBIndex) {
      [IDBObjectStore.prototype, IDBIndex.prototype].forEach(function (art) {
        ["get", "getAll", "openCursor"].forEach(function (name) {
          var lesen = art[name];
          if (typeof lesen !== "function") return;
          art[name] = function () {
            var anfrage = lesen.apply(this, arguments);
            var ende = einmal();
            anfrage.addEventListener("success", ende);
            anfrage.addEventListener("error", ende);
            return anfrage;
          };
        });
      });
    }
    // Scripts and frames the page's scripts make: counted from their insertion to their load.
    // Only those made by createElement: the parser's own are part of the load event, and a
    // script that innerHTML inserts never loads.
    var gemacht = new WeakSet(), offene = new WeakSet(), geladen = new WeakSet();
    var machen = Document.prototype.createElement;
    Document.prototype.createElement = function (name) {
      var e = machen.apply(this, arguments);
      var n = String(name).toLowerCase();
      if (n === "script" || n === "iframe") gemacht.add(e);
      return e;
    };
    var laedt = function (e) {
      if (e.tagName === "IFRAME") return true;
      if (!e.src || e.noModule) return false;
      var typ = (e.type || "").trim().toLowerCase();
      return typ === "" || typ === "module" || /^(text|application)\/(x-)?(java|ecma)script$/.test(typ);
    };
    var beendet = function (ereignis) {
      var e = ereignis.target;
      if (offene.has(e)) { offene.delete(e); zu(); }
      else geladen.add(e);
    };
    document.addEventListener("load", beendet, true);
    document.addEventListener("error", beendet, true);
    new MutationObserver(function (aenderungen) {
      aenderungen.forEach(function (a) {
        a.addedNodes.forEach(function (e) {
          if (!gemacht.has(e) || !e.isConnected || offene.has(e)) return;
          gemacht.delete(e);
          if (geladen.has(e) || !laedt(e)) return;
          offene.add(e);
          auf();
        });
      });
    }).observe(document, { childList: true, subtree: true });
  } catch (e) {}
  document.addEventListener("kelvaro-ruhe-frage", function () {
    document.dispatchEvent(new CustomEvent("kelvaro-ruhe-antwort", {
      detail: JSON.stringify({ offen: offen, stand: stand, still: uhr.now() - zuletzt })
    }));
  }, true);
})();
