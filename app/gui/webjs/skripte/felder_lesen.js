
(function () {
  var eintraege = __DATEN__;
  var nurHaupt = __NUR_HAUPTPRODUKT__;
  var kontopflicht = __KONTOPFLICHT__;
  var eigen = Object.prototype.hasOwnProperty;
  var ws = function (t) { return String(t === undefined || t === null ? "" : t).replace(/\s+/g, " ").trim(); };
  var daten = {};
  try { daten = window.__hvDaten() || {}; } catch (e) { daten = {}; }
  var WAEHRUNG = /(?:€|EUR|CHF|\$|£|USD|GBP)/i;
  // A price field's text with what a person sees of its structure marked; the program reads it.
  var preistext = __PREISTEXT_JS__;
  var EIGENE = /[\uE000-\uE003]/g;
  // The marks as the rules below look at the text: cents after their separator, old parts apart.
  var ohneMarken = function (t) { return String(t).replace(/\uE002/g, ",").replace(/[\uE000\uE001\uE003]/g, " "); };

  // Only web addresses leave the page as pictures; relative ones are resolved first.
  var webBild = function (a) {
    a = ws(a);
    if (!a) return "";
    try { a = new URL(a, document.baseURI).href; } catch (e) {}
    return /^https?:\/\//i.test(a) ? a : "";
  };
  var datenwert = function (k) {
    if (!eigen.call(daten, k) || typeof daten[k] !== "string") return "";
    return k === "image" ? webBild(daten[k]) : daten[k];
  };

  // Whether the last price value wertVon gave came from the element's `content`, not its text.
  var ausAttribut = false;
  var LABEL = /^\s*(?:artikel\s*-?\s*nummer|artikel\s*-?\s*nr\.?|art\.?\s*-?\s*nr\.?|sku|bestellnummer|bestell\s*-?\s*nr\.?|herstellernummer|hersteller\s*-?\s*nr\.?|mpn|ean|gtin|item|article)(?:\s*[:#]+\s*|\s*[-–]\s*|\s+)(.+)$/i;
  var wertVon = function (el, e) {
    ausAttribut = false;
    var bild = window.__hvBild(el);
    if (bild) {
      bild = webBild(bild);
      if (bild) return bild;
    }
    var inhalt = el.getAttribute("content");
    if (e && e.ist_preis) {
      // The element's text keeps the boundary between its parts: "89<sup>99</sup>" is no 8999.
      if (inhalt) {
        ausAttribut = true;
        return ws(String(inhalt).replace(EIGENE, ""));
      }
      var markiert = preistext.zeilen(preistext(el, 2000));
      if (markiert && /[\uE000-\uE003]/.test(markiert)) return markiert;
    }
    var roh = String(inhalt || el.innerText || el.textContent || "").replace(EIGENE, "");
    var normal = ws(roh);
    var kinder = el.children;
    if (kinder && kinder.length >= 2 && kinder.length <= 6) {
      var teile = [];
      for (var i = 0; i < kinder.length; i++) {
        var t = ws(kinder[i].innerText || kinder[i].textContent || "");
        if (t) teile.push(t);
      }
      var verbunden = teile.join(" ");
      if (/\d{1,6}\s+\d{2}\s*(?:€|EUR|CHF|\$|£|USD|GBP)/i.test(verbunden) && !/\d{1,6}[,.]\d{2}/.test(normal)) return verbunden;
    }
    var m = normal.match(LABEL);
    if (m) {
      var rest = m[1].trim();
      if (/\d/.test(rest) && rest.length <= 40) return rest;
    }
    return e && e.ist_preis ? preistext.zeilen(roh) : normal;
  };

  var sichtbar = function (el) {
    var tag = String(el.tagName || "").toUpperCase();
    if (tag === "META" || tag === "LINK") return true;
    var st = null;
    try { st = getComputedStyle(el); } catch (e) { return true; }
    if (!st) return true;
    if (st.display === "none" || st.visibility === "hidden" || st.visibility === "collapse") return false;
    if (st.opacity !== "" && parseFloat(st.opacity) === 0) return false;
    if (!el.offsetParent && st.position !== "fixed" && st.position !== "sticky") {
      var r = el.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) return false;
    }
    return true;
  };

  var TITELWEG = /(?:^|[\s>+~.#\[:_-])h[12](?:$|[\s>+~.#\]:_-])|product[-_ ]?(?:title|name)|article[-_ ]?(?:title|name)|produkt[-_ ]?(?:titel|name)/i;
  var PREISWORT = /(?:price|preis|amount|cost|offer|sale|special|promotion|bulk|tier|staffel|mengenrabatt)/i;
  var NACKT = /^(?:(?:vk|preis|price)\s*(?:\([^)]*\))?\s*[:\-]?\s*)?(?:€|EUR|CHF|\$|£|USD|GBP)?\s*\d{1,6}(?:[.,]\d{1,2})?\s*(?:€|EUR|CHF|\$|£|USD|GBP)?(?:\s*(?:netto|brutto|inkl\.?\s*mwst\.?|exkl\.?\s*mwst\.?))?$/i;
  var istDatenweg = function (w) { return typeof w === "string" && w.charAt(0) === "@"; };
  var plausibel = function (t, weg, e) {
    if (!e.ist_preis) return true;
    t = ws(ohneMarken(t));
    if (!t || !/\d/.test(t)) return false;
    if (istDatenweg(weg)) return true;
    var waehrung = WAEHRUNG.test(t);
    if (t.indexOf("%") >= 0 && !waehrung) return false;
    if (TITELWEG.test(weg) && !PREISWORT.test(weg)) return false;
    if (waehrung) return true;
    if (PREISWORT.test(weg)) return true;
    return t.length <= 40 && NACKT.test(t);
  };

  var waehlen = function (sel, e) {
    var liste;
    try { liste = document.querySelectorAll(sel); } catch (x) { return ""; }
    var ersatz = null;
    ersatzAttribut = false;
    for (var i = 0; i < liste.length; i++) {
      var el = liste[i];
      if (el.closest && el.closest("[data-dn]")) continue;
      if (nurHaupt && !(typeof window.__hvBeimHauptprodukt === "function" && window.__hvBeimHauptprodukt(el))) continue;
      var v = wertVon(el, e);
      if (!v || !plausibel(v, sel, e)) continue;
      if (sichtbar(el)) { gewaehltAttribut = ausAttribut; return v; }
      if (ersatz === null) { ersatz = v; ersatzAttribut = ausAttribut; }
    }
    gewaehltAttribut = ersatzAttribut;
    return ersatz === null ? "" : ersatz;
  };
  var gewaehltAttribut = false, ersatzAttribut = false;

  // What the page shows beside a price from its data or a value in markup: the boxes around its
  // struck-through prices, its price element and its text, marked. The data's or the markup's
  // amount gives way where the page shows it as old (the program compares).
  var umfeld = null;
  var seitenumfeld = function () {
    if (umfeld) return umfeld;
    var haupt = document.querySelector("main, #main, [role=main]") || document.body;
    var element = haupt ? preistext.preisElement(haupt, 300, true) : null;
    umfeld = { gestrichen: preistext.boxen(), preisbox: element ? element.text : "", seite: haupt ? preistext(haupt, 2000) : "" };
    return umfeld;
  };

  // Several fields and template variants often share a way: read each once per kind.
  var zwischen = new Map();
  var ergebnis = [];
  for (var n = 0; n < eintraege.length; n++) {
    var e = eintraege[n];
    var r = { id: e.id, ok: false, text: "", fehler: "nicht_gefunden", weg: -1, selektor: "", quelle: "" };
    var wege = Array.isArray(e.wege) && e.wege.length ? e.wege : (e.sel ? [e.sel] : []);
    if (!wege.length) r.fehler = "kein_selektor";
    else {
      try {
        // A tier way of the page data that holds one tier only comes from the page text's
        // first "ab N Stück" offer, not from a tier table: the field's own places (a tier the
        // user marked) are read first, and that tier only when none of them answers.
        var einzelstufe = null;
        for (var i = 0; i < wege.length; i++) {
          var w = String(wege[i]);
          var schluessel = (e.ist_preis ? "preis|" : "text|") + w;
          var aus = zwischen.get(schluessel);
          if (!aus) {
            gewaehltAttribut = false;
            aus = istDatenweg(w) ? { text: datenwert(w.slice(1)), quelle: "daten" } : { text: waehlen(w, e), quelle: "seite" };
            aus.attribut = !istDatenweg(w) && gewaehltAttribut;
            zwischen.set(schluessel, aus);
          }
          r.quelle = aus.quelle;
          if (!aus.text || !plausibel(aus.text, w, e)) continue;
          if ((w === "@staffelpreis" || w === "@staffelmenge") && aus.text.indexOf("|") < 0 && i + 1 < wege.length) {
            if (einzelstufe === null) einzelstufe = { aus: aus, weg: i, selektor: w };
            continue;
          }
          r.ok = true; r.fehler = ""; r.text = aus.text; r.weg = i; r.selektor = w;
          if (e.ist_preis && (aus.quelle === "daten" || aus.attribut)) {
            var u = seitenumfeld();
            r.gestrichen = u.gestrichen; r.preisbox = u.preisbox; r.seitentext = u.seite;
            if (aus.attribut) r.attribut = true;
          }
          break;
        }
        if (!r.ok && einzelstufe !== null) {
          r.ok = true; r.fehler = ""; r.text = einzelstufe.aus.text; r.weg = einzelstufe.weg;
          r.selektor = einzelstufe.selektor; r.quelle = einzelstufe.aus.quelle;
        }
      } catch (x) {
        r.ok = false; r.text = ""; r.weg = -1; r.selektor = "";
        r.fehler = String((x && x.message) || x || "Fehler");
      }
    }
    ergebnis.push(r);
  }

  var fakt = {
    id: "__aktion__", ok: true,
    streichpreis: datenwert("streichpreis"), aktion_text: datenwert("aktion_text"), staffel: datenwert("staffel"),
    staffelpreis: datenwert("staffelpreis"), staffelmenge: datenwert("staffelmenge"), produktname: datenwert("name"),
    marke: datenwert("brand"), gtin: datenwert("gtin"), haendler_nr: datenwert("sku"), hersteller_nr: datenwert("mpn"),
    inhalt: datenwert("weight"), produktbild: datenwert("image"),
    seitenstatus: "", login_sichtbar: false, konto_angemeldet: false
  };

  var text = "";
  try { text = ws(document.body ? (document.body.innerText || document.body.textContent || "") : ""); } catch (x) {}
  try {
    // A page read without a view has a viewport of width 0, where every block is 0 wide:
    // there the height alone tells a laid-out element.
    var ohneBreite = !(window.innerWidth > 0 || (document.documentElement && document.documentElement.clientWidth > 0));
    var gezeigt = function (el) {
      var st = getComputedStyle(el);
      if (st.display === "none" || st.visibility === "hidden") return false;
      var r = el.getBoundingClientRect();
      return (r.width > 0 || ohneBreite) && r.height > 0;
    };
    var knoepfe = document.querySelectorAll('header a,header button,nav a,nav button,[role="banner"] a,[role="banner"] button,[class*="account"] a,[class*="account"] button,[class*="Account"] a,[class*="Account"] button,[id*="account"] a,[id*="account"] button,[class*="konto"] a,[class*="konto"] button,[id*="konto"] a,[id*="konto"] button,a[href*="login"],a[href*="signin"],a[href*="anmeld"]');
    // A shown button whose whole text is a login or a logout. Its text is looked at first:
    // that is the cheap test, and most buttons of a page (a menu's links) fail it.
    for (var k = 0; k < knoepfe.length; k++) {
      var kt = ws(knoepfe[k].innerText || knoepfe[k].textContent || knoepfe[k].getAttribute("aria-label") || "").toLowerCase();
      var anmelden = /^(?:anmelden|einloggen|login|log\s*in|sign\s*in)$/i.test(kt) || /^(?:registrieren|register)\s*\/\s*(?:login|anmelden)$/i.test(kt);
      var abmelden = /^(?:abmelden|ausloggen|logout|log\s*out|sign\s*out)$/i.test(kt);
      if (!anmelden && !abmelden) continue;
      if (knoepfe[k].closest("[data-dn]") || !gezeigt(knoepfe[k])) continue;
      if (anmelden) fakt.login_sichtbar = true;
      if (abmelden) fakt.konto_angemeldet = true;
    }
    var passwort = document.querySelectorAll('input[type="password"]');
    for (var p = 0; p < passwort.length && !fakt.login_sichtbar; p++) { if (gezeigt(passwort[p])) fakt.login_sichtbar = true; }
    if (/(?:bitte\s+(?:melde\s+dich|melden\s+sie\s+sich)\s+an|(?:anmelden|einloggen|log\s*in|sign\s*in))[^.]{0,100}(?:preis|preise)/i.test(text)) fakt.login_sichtbar = true;
    if (!fakt.konto_angemeldet) {
      var bereiche = document.querySelectorAll('header [class*="account"],header [class*="Account"],header [class*="konto"],header [id*="account"],header [id*="konto"],nav [class*="account"],nav [class*="Account"],nav [class*="konto"]');
      for (var b = 0; b < bereiche.length; b++) {
        if (bereiche[b].closest("[data-dn]") || !gezeigt(bereiche[b])) continue;
        var bt = ws(bereiche[b].innerText || bereiche[b].textContent || "");
        if (bt.length > 240) continue;
        if (/(?:hallo|willkommen|welcome)\s*,?\s*[a-z\u00c0-\u024f]/i.test(bt) ||
            /[a-z\u00c0-\u024f][a-z\u00c0-\u024f'\u2019 -]{1,40},\s*[a-z\u00c0-\u024f][a-z\u00c0-\u024f'\u2019 -]{1,40}/i.test(bt)) {
          fakt.konto_angemeldet = true;
          break;
        }
      }
    }
  } catch (x) {}
  try {
    var host = String(location.hostname || "").toLowerCase().replace(/^www\./, "");
    var pflicht = false;
    for (var d = 0; d < kontopflicht.length; d++) {
      var dom = String(kontopflicht[d]);
      if (host === dom || (host.length > dom.length && host.slice(-(dom.length + 1)) === "." + dom)) pflicht = true;
    }
    // The reCAPTCHA notice that many shops print on every page is no security check.
    var ohneHinweis = text.replace(new RegExp(__RECAPTCHA__, "gi"), " ");
    if (/keine\s+belieferungsadresse|liefermarkt\s+der\s+adresse/i.test(text)) fakt.seitenstatus = "Metro-Marktprofil ohne gültige Belieferungsadresse";
    else if (/sitzung\s+(?:ist\s+)?abgelaufen|session\s+(?:has\s+)?expired/i.test(text)) fakt.seitenstatus = "Anmeldung/Sitzung abgelaufen";
    else if (pflicht && fakt.login_sichtbar && !fakt.konto_angemeldet) fakt.seitenstatus = "Anmeldung/Sitzung abgelaufen";
    else if (/zugriff\s+verweigert|access\s+denied/i.test(text)) fakt.seitenstatus = "Zugriff auf die Produktseite verweigert";
    else if (/captcha|bestätigen\s+sie[^.]{0,40}(?:mensch|kein\s+roboter)/i.test(ohneHinweis)) fakt.seitenstatus = "Sicherheitsabfrage des Händlers aktiv";
  } catch (x) {}

  ergebnis.push(fakt);
  return JSON.stringify(ergebnis);
})();
