
(function () {
  var ws = function (t) { return String(t == null ? "" : t).replace(/\s+/g, " ").trim(); };
  var alle = function (selektor) {
    try { return Array.prototype.slice.call(document.querySelectorAll(selektor)); } catch (e) { return []; }
  };
  var sichtbar = function (el) {
    if (!el) return false;
    try {
      var stil = window.getComputedStyle(el);
      if (stil.display === "none" || stil.visibility === "hidden") return false;
      var r = el.getBoundingClientRect();
      return r.width > 0 && r.height > 0;
    } catch (e) { return false; }
  };
  var eigenerText = function (el) { return el.innerText || el.textContent || ""; };

  var koerper = document.body;
  var text = koerper ? String(koerper.innerText || "").replace(/\s+/g, " ").toLowerCase() : "";

  var passwortfeld = alle('input[type="password"]').some(sichtbar);
  var loginhinweis = /(bitte\s+(?:melde\s+dich|melden\s+sie\s+sich)\s+an.{0,80}preis|anmeld(?:en|ung).{0,80}preis|sign\s+in.{0,80}price|log\s+in.{0,80}price)/i.test(text);
  var fehler = /(passwort.{0,35}(?:falsch|ung\u00fcltig|ungueltig|incorrect|invalid)|anmeldedaten.{0,35}(?:falsch|ung\u00fcltig|ungueltig)|login.{0,35}(?:failed|fehlgeschlagen)|konto.{0,35}gesperrt)/i.test(text);

  var knoepfe = alle("a,button").filter(sichtbar).map(function (el) {
    return String(eigenerText(el)).trim().toLowerCase();
  });
  var loginKnopf = knoepfe.some(function (k) {
    return /^(anmelden|einloggen|login|log\s*in|sign\s*in)$/i.test(k) ||
           /^(registrieren|register)\s*\/\s*(login|anmelden)$/i.test(k);
  });
  var abmelden = knoepfe.some(function (k) { return /^(abmelden|ausloggen|logout|log\s*out|sign\s*out)$/i.test(k); });

  // A name or greeting right beside an account label; the label alone is shown to visitors too.
  // Letters: a-z, sharp s (small and capital) and the range from a-grave to z-caron.
  var KONTO = "(?:mein account|my account|mein konto|my profile)";
  var BUCHSTABE = "[a-z\u00df\u00e0-\u017e\u1e9e]";
  var ZEICHEN = "[a-z\u00df\u00e0-\u017e\u1e9e'\u2019 -]";
  var NAME = BUCHSTABE + ZEICHEN + "{1,40}," + "\\s*" + BUCHSTABE + ZEICHEN + "{1,40}";
  var GRUSS = "(?:hallo|willkommen|welcome)\\s*,?\\s*" + BUCHSTABE + ZEICHEN + "{1,50}";
  var TRENNER = "\\s*(?:\u00b7|[-|])?\\s*";
  var VOR = new RegExp("(?:" + NAME + "|" + GRUSS + ")" + TRENNER + KONTO, "i");
  var NACH = new RegExp(KONTO + TRENNER + "(?:" + NAME + "|" + GRUSS + ")", "i");
  var LABEL = new RegExp(KONTO, "i");
  var persoenkonto = function (txt) {
    var s = ws(txt);
    if (!LABEL.test(s)) return false;
    return VOR.test(s) || NACH.test(s);
  };

  var kontoBestaetigt = false;
  var kandidaten = alle('a,button,[role="button"],header *,nav *,[class*="account"],[class*="Account"],' +
    '[id*="account"],[id*="Account"],[class*="konto"],[id*="konto"],[class*="profile"],[class*="Profile"],' +
    '[id*="profile"],[id*="Profile"]').filter(sichtbar);
  for (var i = 0; i < kandidaten.length && !kontoBestaetigt; i++) {
    var el = kandidaten[i];
    for (var stufe = 0; el && stufe < 4; stufe++) {
      var t = ws(eigenerText(el));
      if (t.length > 220) break;
      if (persoenkonto(t)) { kontoBestaetigt = true; break; }
      el = el.parentElement;
    }
  }
  if (!kontoBestaetigt) {
    // Account areas built from components without a telling class or id.
    var suche = new RegExp(KONTO, "gi");
    var treffer;
    while ((treffer = suche.exec(text)) !== null) {
      var von = Math.max(0, treffer.index - 90);
      var bis = Math.min(text.length, treffer.index + treffer[0].length + 90);
      if (persoenkonto(text.slice(von, bis))) { kontoBestaetigt = true; break; }
    }
  }

  // Shops often put the price into their product data before they show it.
  var preisSichtbar = /(?:\d{1,6}[,.]\d{2}\s*(?:\u20ac|eur)|(?:\u20ac|eur)\s*\d{1,6}[,.]\d{2})/i.test(text);
  if (!preisSichtbar) {
    preisSichtbar = alle('meta[itemprop="price"],meta[property="product:price:amount"],[itemprop="price"][content],[data-price]')
      .some(function (el) {
        var wert = el.getAttribute("content") || el.getAttribute("data-price") || "";
        return /^\s*\d{1,6}(?:[.,]\d{1,4})?\s*$/.test(wert);
      });
  }
  if (!preisSichtbar) {
    preisSichtbar = alle('script[type="application/ld+json"]').some(function (el) {
      var inhalt = String(el.textContent || "");
      return /"(?:price|lowPrice|highPrice)"\s*:\s*"?\d{1,6}(?:[.,]\d{1,4})?/i.test(inhalt) &&
             /"(?:Product|Offer|AggregateOffer)"/i.test(inhalt);
    });
  }

  return {
    passwortfeld: passwortfeld,
    loginhinweis: loginhinweis,
    loginKnopf: loginKnopf,
    fehler: fehler,
    abmelden: abmelden,
    kontoBestaetigt: kontoBestaetigt,
    preisSichtbar: preisSichtbar,
    bereit: document.readyState === "complete",
    textlaenge: text.length,
    titel: String(document.title || ""),
    url: String(location.href)
  };
})()
