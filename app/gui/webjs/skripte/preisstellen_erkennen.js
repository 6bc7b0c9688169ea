
(function () {
  var ARTEN = __ARTEN__;
  var ws = function (t) { return String(t == null ? "" : t).replace(/\s+/g, " ").trim(); };
  var erg = { daten: window.__hvDaten(), seite: [], sperre: null, zustand: null, ueberschrift: "" };

  // Without the reCAPTCHA notice many shops print on every page: it is no access check.
  var seitentext = ws(document.body ? (document.body.innerText || "") : "").toLowerCase()
      .replace(new RegExp(__RECAPTCHA__, "gi"), " ");
  var SPERREN = [
    [/bitte\s+(?:melde\s+dich|melden\s+sie\s+sich)\s+an.{0,80}preis|anmeld(?:en|ung).{0,80}preis|login.{0,80}preis|sign\s+in.{0,80}(?:price|prices)|log\s+in.{0,80}(?:price|prices)/i,
     "anmeldung", "Anmeldung erforderlich, um Preise zu sehen"],
    [/keine\s+belieferungsadresse|liefermarkt\s+der\s+adresse|(?:markt|store|filiale).{0,45}(?:auswählen|auswaehlen|wählen|waehlen|select).{0,80}preis/i,
     "markt", "Markt oder Filiale muss ausgewählt werden"],
    [/captcha|verify you are human|zugriff verweigert|access denied|unusual traffic|automatisierte anfragen/i,
     "zugriff", "Händlerseite verlangt eine Zugriffsprüfung"]
  ];
  for (var i = 0; i < SPERREN.length; i++) {
    if (SPERREN[i][0].test(seitentext)) { erg.sperre = { art: SPERREN[i][1], text: SPERREN[i][2] }; break; }
  }
  var ZUSTAENDE = [
    [/(?:artikel|produkt|seite).{0,45}(?:nicht gefunden|existiert nicht)|404.{0,30}(?:nicht gefunden|not found)/i,
     "nicht_gefunden", "Produktseite nicht gefunden"],
    [/(?:artikel|produkt|ware).{0,45}(?:nicht mehr|derzeit nicht|aktuell nicht).{0,35}(?:verf.gbar|lieferbar|im sortiment)|(?:nicht mehr|derzeit nicht|aktuell nicht).{0,35}(?:verf.gbar|lieferbar)/i,
     "nicht_verfuegbar", "Artikel aktuell nicht verfügbar"]
  ];
  for (var z = 0; z < ZUSTAENDE.length; z++) {
    if (ZUSTAENDE[z][0].test(seitentext)) { erg.zustand = { art: ZUSTAENDE[z][1], text: ZUSTAENDE[z][2] }; break; }
  }

  var alle = function (sel) {
    try { return document.querySelectorAll(sel); } catch (e) { return []; }
  };
  var klasse = function (el) { return el.getAttribute("class") || ""; };
  var ident = function (el) {
    return [el.getAttribute("id") || "", klasse(el), el.getAttribute("data-testid") || ""].join(" ");
  };
  var STOER = /other-offers|weitere-angebote|andere-angebote|recommend|empfehl|aehnlich|similar|related|cross[-_]?sell|up[-_]?sell|carousel|slider|also[-_]|zubehoer|accessor|bundle|vergleich|compare|footer|breadcrumb|banner|werbung|sponsor|review|bewertung|newsletter|cookie|modal|dialog|popup|merkzettel|wishlist|zuletzt|verlauf|history/i;
  var STOER_TAGS = { NAV: true, FOOTER: true, HEADER: true, ASIDE: true };
  var stoerbereich = function (el) {
    var cur = el;
    for (var i = 0; i < 12 && cur && cur.nodeType === 1 && cur !== document.body; i++, cur = cur.parentElement) {
      if (STOER_TAGS[String(cur.tagName).toUpperCase()]) return true;
      if (STOER.test(ident(cur) + " " + (cur.getAttribute("aria-label") || ""))) return true;
    }
    return false;
  };
  var PREIS_BEHAELTER = /(?:price|preis|amount|cost|offer|sale|bulk|tier|staffel)/i;
  var TITEL_NAME = /product[-_ ]?(?:title|name)|article[-_ ]?(?:title|name)|produkt[-_ ]?(?:titel|name)/i;
  var inProduktTitel = function (el) {
    var cur = el;
    for (var i = 0; i < 5 && cur && cur.nodeType === 1; i++, cur = cur.parentElement) {
      var id = ident(cur);
      if (PREIS_BEHAELTER.test(id)) return false;
      var t = String(cur.tagName).toUpperCase();
      if (t === "H1" || t === "H2" || TITEL_NAME.test(id)) return true;
    }
    return false;
  };
  var BETRAG_WAEHRUNG = /(?:€|EUR)\s*\d{1,6}(?:[.\s]\d{3})*(?:[,.]\d{2}|\s\d{2})|\d{1,6}(?:[.\s]\d{3})*(?:[,.]\d{2}|\s\d{2})\s*(?:€|EUR)/i;
  var DEZIMAL = /\d{1,6}(?:[.\s]\d{3})*[,.]\d{2}/;
  var preisSignal = function (t) {
    t = ws(ohneMarken(t));
    if (!t || t.length > 100) return false;
    return BETRAG_WAEHRUNG.test(t) || (DEZIMAL.test(t) && t.indexOf("%") < 0);
  };
  var preisVorkommen = function (t) {
    var w = (t.match(/€|EUR/gi) || []).length;
    var d = (t.match(/\d{1,6}(?:[.\s]\d{3})*[,.]\d{2}/g) || []).length;
    return Math.max(w, d);
  };
  // A price's text keeps cents set apart and crossed-out parts marked; the program reads it.
  var preistext = __PREISTEXT_JS__;
  var ohneMarken = function (t) { return String(t).replace(/\uE002/g, ",").replace(/[\uE000\uE001\uE003]/g, " "); };
  var WERT_ATTRIBUTE = ["content", "data-price", "data-value", "value", "aria-label"];
  // Whether the last value `wert` gave came from the element's markup, not from its text.
  var ausAttribut = false;
  // A price place's value as the price run reads it (its `content`, else its text), so the
  // dialog shows what the run will store; other places also take a value attribute.
  var wert = function (el, alsPreis) {
    ausAttribut = false;
    var namen = alsPreis ? ["content"] : WERT_ATTRIBUTE;
    for (var i = 0; i < namen.length; i++) {
      var v = el.getAttribute(namen[i]);
      if (v !== null && /\d/.test(v)) {
        ausAttribut = true;
        return ws(String(v).replace(/[\uE000-\uE003]/g, ""));
      }
    }
    if (alsPreis) {
      var markiert = preistext.zeilen(preistext(el, 400));
      if (/[\uE000-\uE003]/.test(markiert)) return markiert;
    }
    // A price's lines stay apart as the field's reading keeps them.
    var t = (alsPreis ? preistext.zeilen : ws)(el.innerText || el.textContent || "");
    var k = el.children;
    if (k && k.length >= 2 && k.length <= 6) {
      var teile = [];
      for (var j = 0; j < k.length; j++) {
        var kt = ws(k[j].innerText || k[j].textContent || "");
        if (kt) teile.push(kt);
      }
      var zusammen = teile.join(" ");
      if (preisSignal(zusammen) && !preisSignal(t)) return zusammen;
    }
    return t;
  };
  var sichtbar = function (el) {
    var t = String(el.tagName).toUpperCase();
    if (t === "META" || t === "LINK") return true;
    var cs;
    try { cs = getComputedStyle(el); } catch (e) { return true; }
    if (!cs) return true;
    if (cs.display === "none" || cs.visibility === "hidden" || cs.visibility === "collapse") return false;
    if (cs.opacity !== "" && parseFloat(cs.opacity) === 0) return false;
    if (!el.offsetParent && cs.position !== "fixed" && cs.position !== "sticky") {
      var r = el.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) return false;
    }
    return true;
  };

  // Whether a price element is struck through, by itself or by a box around it, or holds
  // nothing but old parts: an old price, never the one to propose.
  var gestrichen = function (el) {
    var m = preistext(el, 200);
    if (/^[\uE000\uE003]/.test(m) && m.indexOf("\uE001") === m.length - 1) return true;
    return preistext.gestrichen(el);
  };
  // The smallest box up to three levels around a price place that shows more than the place
  // (a word, another number), marked: the program reads whether a person sees the place's
  // amount there as the price ("statt 129,00 €" is none). "" where the box is too long to tell.
  var umfeldVon = function (el) {
    var eigen = String(el.textContent || "");
    for (var box = el.parentElement, k = 0; box && box !== document.body && k < 3; box = box.parentElement, k++) {
      var rest = String(box.textContent || "").replace(eigen, "");
      if (/[0-9A-Za-z\u00C0-\u024F]/.test(rest)) return rest.length < 400 ? preistext(box, 600) : "";
    }
    return "";
  };

  var anker = 0;
  var ANKER = ['[id*="product-title" i]', '[data-testid*="product-title" i]', '[itemprop="name"]', "h1",
               '[class*="productview" i] h2', '[class*="article-detail" i] h2', "main h2", '[role="main"] h2'];
  for (var a = 0; a < ANKER.length; a++) {
    var ae = null;
    try { ae = document.querySelector(ANKER[a]); } catch (e) { ae = null; }
    if (ae && !stoerbereich(ae)) {
      anker = ae.getBoundingClientRect().top + (window.scrollY || 0);
      // The product's heading names it on pages without product data.
      erg.ueberschrift = ws(ae.innerText || ae.textContent).slice(0, 300);
      break;
    }
  }

  var SELEKTOREN = {
    preis: ['[itemprop="price"]', 'meta[itemprop="price"]', 'meta[property="product:price:amount"]',
            '[class*="article-detail--price" i]', '[class*="price-breakdown" i]', '[class*="current-price" i]',
            '[class*="sale-price" i]', '[class*="sales-price" i]', '[class*="final-price" i]',
            '[data-testid*="price" i]', '[data-testid*="preis" i]', '[data-test*="price" i]', '[id*="price" i]',
            '[id*="preis" i]', '[class*="product-price" i]', '[class*="produktpreis" i]', '[class*="price" i]',
            '[class*="preis" i]'],
    grundpreis: ['[data-testid*="unit-price" i]', '[class*="grundpreis" i]', '[class*="base-price" i]',
                 '[class*="unit-price" i]', '[id*="grundpreis" i]'],
    staffel: ['[data-testid*="scale" i]', '[data-testid*="staffel" i]', '[data-testid*="bulk" i]',
              '[class*="staffel" i]', '[class*="bulk" i]', '[class*="tier" i]', '[class*="scale-price" i]'],
    bezeichnung: ['[itemprop="name"]', '[id*="product-title" i]', '[data-testid*="product-title" i]', "h1",
                  '[class*="productview" i] h2', '[class*="article-detail" i] h2', "main h2", '[role="main"] h2',
                  '[class*="product-title" i]', '[class*="product-name" i]'],
    nummer: ['[itemprop="sku"]', '[itemprop="mpn"]', '[itemprop="gtin13"]', '[data-testid*="sku" i]', '[id*="sku" i]',
             '[class*="sku" i]', '[data-testid*="article-number" i]', '[class*="product-number" i]',
             '[class*="articlenumber" i]', '[class*="artikelnummer" i]', '[class*="article-number" i]'],
    einheit: ['[class*="einheit" i]', '[class*="packaging" i]', '[class*="inhalt" i]', '[data-testid*="content" i]'],
    verfuegbar: ['[itemprop="availability"]', '[data-testid*="availability" i]', '[data-testid*="stock" i]',
                 '[class*="availability" i]', '[class*="verfuegbar" i]', '[class*="stock" i]']
  };
  var NUMMER = /(?:artikel(?:nummer|-nr\.?|\s+nr\.?)|art\.?[-\s]?nr\.?|sku|ean|gtin|mpn)\s*[:#]?\s*[a-z0-9][a-z0-9._\/-]{2,}/i;
  var GUT = /(?:primary|current|sale|sales|final|main|gross|brutto)/i;
  var SCHLECHT = /(?:old|strike|uvp|list|base|grund|unit|per-unit)/i;
  var JE_EINHEIT = /(?:€|eur)\s*(?:\/|je\b|pro\b)\s*(?:\d+\s*)?(?:stück|stueck|stk\.?|st\.?|kg|g|l|liter|ml|packung|einheit)/i;
  var JE_NAME = /(?:grund|basis|einheits|stück|stueck)preis/i;

  var benutzt = [];
  var frei = function (el) { return benutzt.indexOf(el) < 0; };
  var punkte = function (k, preis) {
    var oben = String(k.el.tagName).toUpperCase() === "META" ? anker
             : k.el.getBoundingClientRect().top + (window.scrollY || 0);
    var p = 1000 - Math.min(Math.abs(oben - anker), 1200) - k.rang * 8;
    if (preis) {
      var fs = 0;
      try { fs = parseFloat(getComputedStyle(k.el).fontSize) || 0; } catch (e) { fs = 0; }
      p += Math.min(fs, 48) * 6;
    }
    if (k.austext) p += 40;
    if (preis && k.eindeutigPreis) p += 70;
    if (preis) {
      var id = ident(k.el);
      if (GUT.test(id)) p += 85;
      if (SCHLECHT.test(id)) p -= 180;
      if (JE_EINHEIT.test(k.text) || JE_NAME.test(k.text)) p -= 520;
      p -= 55 * Math.max(0, preisVorkommen(k.text) - 1);
    }
    return p;
  };

  for (var r = 0; r < ARTEN.length; r++) {
    var anf = ARTEN[r] || {};
    var preis = anf.ist_preis === true;
    // The current price's place: never struck through. A field for the old price takes any.
    var neu = preis && anf.altpreis !== true;
    var ks = [];
    var liste = Object.prototype.hasOwnProperty.call(SELEKTOREN, anf.art) ? SELEKTOREN[anf.art] : [];
    for (var s = 0; s < liste.length; s++) {
      var els = alle(liste[s]);
      for (var e = 0; e < els.length && e < 60; e++) {
        var el = els[e];
        if (el.hasAttribute("data-dn") || !frei(el) || stoerbereich(el)) continue;
        if (preis && inProduktTitel(el)) continue;
        var w = wert(el, preis), attribut = ausAttribut;
        if (!w || w.length > 140) continue;
        var sig = preisSignal(w);
        if (preis && !sig) continue;
        if (!sichtbar(el) || (neu && gestrichen(el))) continue;
        ks.push({ el: el, text: w, rang: s, austext: false, eindeutigPreis: sig, attribut: attribut });
      }
    }
    if (anf.art === "nummer" && !ks.length) {
      var nels = alle("main span, main div, main p, main td, [role=main] span, [role=main] div, [role=main] p, [role=main] td");
      for (var n = 0; n < nels.length; n++) {
        var ne = nels[n];
        if (ne.children.length > 3 || !frei(ne) || ne.hasAttribute("data-dn") || stoerbereich(ne) || !sichtbar(ne)) continue;
        var nw = wert(ne);
        if (!nw || nw.length > 90 || !NUMMER.test(nw)) continue;
        ks.push({ el: ne, text: nw, rang: 5, austext: true });
      }
    }
    if (anf.art === "preis" && preis) {
      var pels = alle("body span, body div, body p, body strong, body b, body output");
      for (var q = 0; q < pels.length; q++) {
        var pe = pels[q];
        if (pe.children.length > 6 || pe.hasAttribute("data-dn") || !frei(pe) || inProduktTitel(pe)) continue;
        var pw = wert(pe, true), pattribut = ausAttribut;
        if (!preisSignal(pw) || !sichtbar(pe) || stoerbereich(pe) || (neu && gestrichen(pe))) continue;
        ks.push({ el: pe, text: pw, rang: 3, austext: true, eindeutigPreis: true, attribut: pattribut });
      }
    }
    var eintrag = { index: anf.index, art: anf.art, gefunden: false, selektor: "", varianten: [], text: "" };
    if (ks.length && typeof window.__dnPfad === "function") {
      for (var b = 0; b < ks.length; b++) { ks[b].punkte = punkte(ks[b], preis); ks[b].nr = b; }
      ks.sort(function (x, y) { return y.punkte - x.punkte || x.nr - y.nr; });
      var best = ks[0];
      benutzt.push(best.el);
      eintrag.gefunden = true;
      eintrag.selektor = String(window.__dnPfad(best.el) || "");
      eintrag.varianten = typeof window.__dnVarianten === "function" ? (window.__dnVarianten(best.el) || []) : [];
      eintrag.text = best.text.slice(0, 140);
      // The next places in order: the program proposes the first whose text its price reader
      // takes as a price and whose box and page show that amount as no old one.
      if (anf.art === "preis" && neu) {
        eintrag.umfeld = umfeldVon(best.el);
        eintrag.attribut = best.attribut === true;
        eintrag.kandidaten = [];
        for (var c = 0; c < ks.length && eintrag.kandidaten.length < 8; c++) {
          if (ks[c].el.hasAttribute("data-dn")) continue;
          eintrag.kandidaten.push({ selektor: String(window.__dnPfad(ks[c].el) || ""), text: ks[c].text.slice(0, 140),
                                    varianten: typeof window.__dnVarianten === "function" ? (window.__dnVarianten(ks[c].el) || []) : [],
                                    umfeld: umfeldVon(ks[c].el), attribut: ks[c].attribut === true });
        }
        if (erg.gestrichen === undefined) erg.gestrichen = preistext.boxen();
      }
    }
    erg.seite.push(eintrag);
  }
  // A price in the page data goes with what the page shows beside it: the program drops a data
  // price the page names old.
  if (erg.daten && erg.daten.price != null && erg.daten.price !== "") {
    var haupt = document.querySelector("main, #main, [role=main]") || document.body;
    var element = haupt ? preistext.preisElement(haupt, 300, true) : null;
    erg.preisbox = element ? element.text : "";
    erg.seite_text = haupt ? preistext(haupt, 2000) : "";
    if (erg.gestrichen === undefined) erg.gestrichen = preistext.boxen();
  }
  return JSON.stringify(erg);
})();
