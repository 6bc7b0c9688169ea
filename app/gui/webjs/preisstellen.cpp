#include "webjs/preisstellen.h"

#include "basis/text.h"
#include "basis/url.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"
#include "webjs/feldlesen.h"
#include "webjs/picker.h"
#include "webjs/produktdaten.h"

#include <algorithm>

namespace webjs {

namespace {

// Two literals: some compilers cap the length of one string literal.
const char16_t ERKENNEN_TEIL_TESTS[] = uR"JS(
(function () {
  var ARTEN = __ARTEN__;
  var ws = function (t) { return String(t == null ? "" : t).replace(/\s+/g, " ").trim(); };
  var erg = { daten: window.__hvDaten(), seite: [], sperre: null, zustand: null };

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
    t = ws(t);
    if (!t || t.length > 100) return false;
    return BETRAG_WAEHRUNG.test(t) || (DEZIMAL.test(t) && t.indexOf("%") < 0);
  };
  var preisVorkommen = function (t) {
    var w = (t.match(/€|EUR/gi) || []).length;
    var d = (t.match(/\d{1,6}(?:[.\s]\d{3})*[,.]\d{2}/g) || []).length;
    return Math.max(w, d);
  };
  var WERT_ATTRIBUTE = ["content", "data-price", "data-value", "value", "aria-label"];
  var wert = function (el) {
    for (var i = 0; i < WERT_ATTRIBUTE.length; i++) {
      var v = el.getAttribute(WERT_ATTRIBUTE[i]);
      if (v !== null && /\d/.test(v)) return ws(v);
    }
    var t = ws(el.innerText || el.textContent || "");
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
)JS";

const char16_t ERKENNEN_TEIL_WAHL[] = uR"JS(
  var anker = 0;
  var ANKER = ['[id*="product-title" i]', '[data-testid*="product-title" i]', '[itemprop="name"]', "h1",
               '[class*="productview" i] h2', '[class*="article-detail" i] h2', "main h2", '[role="main"] h2'];
  for (var a = 0; a < ANKER.length; a++) {
    var ae = null;
    try { ae = document.querySelector(ANKER[a]); } catch (e) { ae = null; }
    if (ae && !stoerbereich(ae)) { anker = ae.getBoundingClientRect().top + (window.scrollY || 0); break; }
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
    var ks = [];
    var liste = Object.prototype.hasOwnProperty.call(SELEKTOREN, anf.art) ? SELEKTOREN[anf.art] : [];
    for (var s = 0; s < liste.length; s++) {
      var els = alle(liste[s]);
      for (var e = 0; e < els.length && e < 60; e++) {
        var el = els[e];
        if (el.hasAttribute("data-dn") || !frei(el) || stoerbereich(el)) continue;
        if (preis && inProduktTitel(el)) continue;
        var w = wert(el);
        if (!w || w.length > 140) continue;
        var sig = preisSignal(w);
        if (preis && !sig) continue;
        if (!sichtbar(el)) continue;
        ks.push({ el: el, text: w, rang: s, austext: false, eindeutigPreis: sig });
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
        var pw = wert(pe);
        if (!preisSignal(pw) || !sichtbar(pe) || stoerbereich(pe)) continue;
        ks.push({ el: pe, text: pw, rang: 3, austext: true, eindeutigPreis: true });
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
    }
    erg.seite.push(eintrag);
  }
  return JSON.stringify(erg);
})();
)JS";

const QString ERKENNEN_VORLAGE = QString::fromUtf16(ERKENNEN_TEIL_TESTS) + QString::fromUtf16(ERKENNEN_TEIL_WAHL);

const QString AUTO_VIELE_VORLAGE = QString::fromUtf8(R"JS(
(function () {
  var W = __WUENSCHE__;
  var ws = function (t) { return String(t == null ? "" : t).replace(/\s+/g, " ").trim(); };
  var SEL = {
    preis: ['[itemprop="price"]', 'meta[itemprop="price"]', 'meta[property="product:price:amount"]', '[data-testid*="price" i]',
            '[data-test*="price" i]', '[class*="price" i]', '[class*="preis" i]', '[id*="price" i]'],
    grundpreis: ['[class*="grundpreis" i]', '[class*="base-price" i]', '[class*="unit-price" i]', '[data-testid*="unit" i]'],
    staffel: ['[class*="staffel" i]', '[class*="bulk" i]', '[class*="tier" i]', '[class*="scale-price" i]'],
    bezeichnung: ["h1", '[itemprop="name"]', '[data-testid*="title" i]', '[class*="product-title" i]', '[class*="product-name" i]'],
    nummer: ['[itemprop="sku"]', '[itemprop="mpn"]', '[itemprop="gtin13"]', '[data-testid*="sku" i]', '[class*="sku" i]',
             '[class*="artikelnummer" i]', '[class*="article-number" i]'],
    einheit: ['[class*="einheit" i]', '[class*="content" i][class*="unit" i]', '[class*="packaging" i]', '[class*="inhalt" i]'],
    verfuegbar: ['[itemprop="availability"]', '[class*="availability" i]', '[class*="verfuegbar" i]', '[class*="stock" i]',
                 '[data-testid*="availability" i]']
  };
  var wert = function (el) {
    var c = el.getAttribute("content");
    if (c !== null && c.trim()) return c.trim();
    return ws(el.innerText || el.textContent || "");
  };
  var sichtbar = function (el) {
    if (String(el.tagName).toUpperCase() === "META") return true;
    var r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  };
  var gewaehlt = [], aus = [];
  for (var i = 0; i < W.length; i++) {
    var wunsch = W[i] || {};
    var liste = Object.prototype.hasOwnProperty.call(SEL, wunsch.art) ? SEL[wunsch.art] : [];
    var fund = null;
    for (var s = 0; s < liste.length && !fund; s++) {
      var els;
      try { els = document.querySelectorAll(liste[s]); } catch (e) { continue; }
      for (var e = 0; e < els.length; e++) {
        var el = els[e];
        if (el.hasAttribute("data-dn") || gewaehlt.indexOf(el) >= 0) continue;
        var t = wert(el);
        if (!t || t.length > 120) continue;
        if (wunsch.ist_preis === true && (!/\d/.test(t) || t.length > 40)) continue;
        if (!sichtbar(el)) continue;
        fund = { el: el, text: t };
        break;
      }
    }
    if (fund && typeof window.__dnPfad === "function") {
      gewaehlt.push(fund.el);
      aus.push({ index: wunsch.index, gefunden: true, selektor: String(window.__dnPfad(fund.el) || ""), text: fund.text.slice(0, 120) });
    } else {
      aus.push({ index: wunsch.index, gefunden: false, selektor: "", text: "" });
    }
  }
  return JSON.stringify(aus);
})();
)JS");

// Oversized answers are no positions of ours; a page cannot flood the program.
constexpr qsizetype HOECHSTENS_ANTWORT = 8 * 1024 * 1024;
constexpr qsizetype HOECHSTENS_SELEKTOR = 4000;
constexpr qsizetype HOECHSTENS_VARIANTEN = 12;

std::optional<basis::Json> json_von(const QVariant& a) { return antwort::lesen(a, HOECHSTENS_ANTWORT); }

// A selector text from an answer: a non-blank string of sane size, else nullopt.
std::optional<QString> selektor_von(const basis::Json& wert) {
    if (!wert.is_string()) return std::nullopt;
    const QString s = QString::fromStdString(wert.get<std::string>());
    if (basis::trimmen(s).isEmpty() || s.size() > HOECHSTENS_SELEKTOR) return std::nullopt;
    return s;
}

basis::Json text_gekappt(const basis::Json& objekt, const char* schluessel, qsizetype hoechstens) {
    const auto it = objekt.find(schluessel);
    if (it == objekt.end() || !it->is_string()) return "";
    return QString::fromStdString(it->get<std::string>()).left(hoechstens).toStdString();
}

const basis::Json* feld(const basis::Json& objekt, const char* schluessel) {
    if (!objekt.is_object()) return nullptr;
    const auto it = objekt.find(schluessel);
    return it == objekt.end() ? nullptr : &*it;
}

// A field record's text value ("" for absent or null; numbers as their text).
QString feldtext(const basis::Json& f, const char* schluessel) {
    const basis::Json* w = feld(f, schluessel);
    if (!w || w->is_null()) return {};
    return basis::json_wert_text(*w, basis::JsonStil::python);
}

// The program's own text per page block and product state; a page's text is never shown.
const std::map<std::string, std::string>& SPERRE_TEXT() {
    static const std::map<std::string, std::string> t = {
        {"anmeldung", "Anmeldung erforderlich, um Preise zu sehen"},
        {"markt", "Markt oder Filiale muss ausgewählt werden"},
        {"zugriff", "Händlerseite verlangt eine Zugriffsprüfung"},
    };
    return t;
}
const std::map<std::string, std::string>& ZUSTAND_TEXT() {
    static const std::map<std::string, std::string> t = {
        {"nicht_gefunden", "Produktseite nicht gefunden"},
        {"nicht_verfuegbar", "Artikel aktuell nicht verfügbar"},
    };
    return t;
}

basis::Json art_text(const basis::Json* wert, const std::map<std::string, std::string>& bekannt) {
    if (!wert || !wert->is_object()) return nullptr;
    const basis::Json* art = feld(*wert, "art");
    if (!art || !art->is_string()) return nullptr;
    const auto it = bekannt.find(art->get<std::string>());
    if (it == bekannt.end()) return nullptr;
    basis::Json e = basis::Json::object();
    e["art"] = it->first;
    e["text"] = it->second;
    return e;
}

// The answer's entry for request `anfrage`, when it is that request's entry (same index,
// same kind where the request names one); nullptr otherwise.
const basis::Json* passender_eintrag(const basis::Json* liste, std::size_t i, const basis::Json& anfrage, bool mit_art) {
    if (!liste || !liste->is_array() || i >= liste->size()) return nullptr;
    const basis::Json& e = (*liste)[i];
    if (!e.is_object()) return nullptr;
    const basis::Json* index = feld(e, "index");
    const basis::Json* soll = feld(anfrage, "index");
    if (!index || !soll || !index->is_number_integer() || *index != *soll) return nullptr;
    if (mit_art) {
        const basis::Json* art = feld(e, "art");
        const basis::Json* soll_art = feld(anfrage, "art");
        if (!art || !soll_art || *art != *soll_art) return nullptr;
    }
    const basis::Json* gefunden = feld(e, "gefunden");
    if (!gefunden || !gefunden->is_boolean()) return nullptr;
    return &e;
}

}  // namespace

const QStringList& ERKENNBARE_ARTEN() {
    static const QStringList arten = {QStringLiteral("preis"),     QStringLiteral("bezeichnung"), QStringLiteral("staffel"),
                                      QStringLiteral("grundpreis"), QStringLiteral("nummer"),      QStringLiteral("einheit"),
                                      QStringLiteral("verfuegbar")};
    return arten;
}

bool ist_preisart(const QString& art) {
    return art == QLatin1String("preis") || art == QLatin1String("grundpreis") || art == QLatin1String("staffel");
}

QString art_aus_name(const QString& name, bool ist_preis) {
    const QString n = basis::klein(name);
    const auto hat = [&](std::initializer_list<const char*> woerter) {
        return std::any_of(woerter.begin(), woerter.end(), [&](const char* w) { return n.contains(QString::fromUtf8(w)); });
    };
    if (hat({"grundpreis"})) return QStringLiteral("grundpreis");
    if (hat({"staffel"})) return QStringLiteral("staffel");
    if (hat({"nummer", "sku", "ean"})) return QStringLiteral("nummer");
    if (hat({"bezeichnung", "name", "titel"})) return QStringLiteral("bezeichnung");
    if (hat({"einheit", "inhalt", "menge"})) return QStringLiteral("einheit");
    if (hat({"verfüg", "verfueg", "bestand"})) return QStringLiteral("verfuegbar");
    return ist_preis ? QStringLiteral("preis") : QStringLiteral("bezeichnung");
}

basis::Json erkennen_anfragen(const std::optional<basis::Json>& felder) {
    basis::Json anfragen = basis::Json::array();
    if (felder && felder->is_array() && !felder->empty()) {
        std::int64_t index = 0;
        for (const basis::Json& roh : *felder) {
            // A row that is no record counts as an empty one.
            const basis::Json f = roh.is_object() ? roh : basis::Json::object();
            const QString name = feldtext(f, "name");
            const basis::Json* preisflagge = feld(f, "ist_preis");
            const bool ist_preis = preisflagge && basis::json_wahr(*preisflagge);
            if (basis::falten(basis::trimmen(name)) != QLatin1String("produktbild")) {
                basis::Json a = basis::Json::object();
                a["index"] = index;
                a["art"] = art_aus_name(name, ist_preis).toStdString();
                a["ist_preis"] = ist_preis;
                anfragen.push_back(std::move(a));
            }
            ++index;
        }
        return anfragen;
    }
    const QStringList& arten = ERKENNBARE_ARTEN();
    for (qsizetype i = 0; i < arten.size(); ++i) {
        basis::Json a = basis::Json::object();
        a["index"] = static_cast<std::int64_t>(i);
        a["art"] = arten[i].toStdString();
        a["ist_preis"] = ist_preisart(arten[i]);
        anfragen.push_back(std::move(a));
    }
    return anfragen;
}

QString erkennen_js(const std::optional<basis::Json>& felder, bool frisch) {
    QString js = PICKER_JS;
    js += QLatin1Char('\n');
    if (frisch) js += QStringLiteral("window.__hvDatenZwischen = null;\n");
    js += DATEN_LESER_JS;
    js += QLatin1Char('\n');
    js += einsetzen(ERKENNEN_VORLAGE, {{QStringLiteral("ARTEN"), erkennen_anfragen(felder)},
                                       {QStringLiteral("RECAPTCHA"), RECAPTCHA_HINWEIS.toStdString()}});
    return js;
}

std::optional<basis::Json> erkennung_pruefen(const QVariant& antwort, const basis::Json& anfragen) {
    const auto wert = json_von(antwort);
    if (!wert || !wert->is_object()) return std::nullopt;
    basis::Json erg = basis::Json::object();

    basis::Json daten = basis::Json::object();
    if (const basis::Json* d = feld(*wert, "daten"); d && d->is_object()) {
        const auto geprueft = daten_pruefen(QString::fromStdString(basis::json_text(*d, basis::JsonStil::kompakt)));
        if (geprueft)
            for (const auto& [k, v] : *geprueft) daten[k.toStdString()] = v.toStdString();
    }
    erg["daten"] = std::move(daten);

    basis::Json seite = basis::Json::array();
    const basis::Json* liste = feld(*wert, "seite");
    if (anfragen.is_array()) {
        for (std::size_t i = 0; i < anfragen.size(); ++i) {
            const basis::Json& anfrage = anfragen[i];
            basis::Json eintrag = basis::Json::object();
            const basis::Json* index = feld(anfrage, "index");
            const basis::Json* art = feld(anfrage, "art");
            eintrag["index"] = index ? *index : basis::Json(static_cast<std::int64_t>(i));
            eintrag["art"] = art ? *art : basis::Json("");
            eintrag["gefunden"] = false;
            eintrag["selektor"] = "";
            eintrag["varianten"] = basis::Json::array();
            eintrag["text"] = "";
            const basis::Json* e = passender_eintrag(liste, i, anfrage, true);
            if (e && e->at("gefunden").get<bool>()) {
                const basis::Json* sel = feld(*e, "selektor");
                if (const auto s = sel ? selektor_von(*sel) : std::nullopt) {
                    eintrag["gefunden"] = true;
                    eintrag["selektor"] = s->toStdString();
                    basis::Json varianten = basis::Json::array();
                    if (const basis::Json* v = feld(*e, "varianten"); v && v->is_array()) {
                        for (const basis::Json& alt : *v) {
                            if (static_cast<qsizetype>(varianten.size()) >= HOECHSTENS_VARIANTEN) break;
                            const auto a = selektor_von(alt);
                            if (a && std::find(varianten.begin(), varianten.end(), alt) == varianten.end()) varianten.push_back(alt);
                        }
                    }
                    eintrag["varianten"] = std::move(varianten);
                    eintrag["text"] = text_gekappt(*e, "text", 140);
                }
            }
            seite.push_back(std::move(eintrag));
        }
    }
    erg["seite"] = std::move(seite);
    erg["sperre"] = art_text(feld(*wert, "sperre"), SPERRE_TEXT());
    erg["zustand"] = art_text(feld(*wert, "zustand"), ZUSTAND_TEXT());
    return erg;
}

basis::Json vorschlag_aus_daten(const basis::Json& daten, bool alle) {
    basis::Json vorschlaege = basis::Json::array();
    if (!daten.is_object()) return vorschlaege;
    const auto text_von = [&](const QString& schluessel) -> QString {
        const auto it = daten.find(schluessel.toStdString());
        if (it == daten.end() || it->is_null()) return {};
        if (it->is_string()) return QString::fromStdString(it->get<std::string>());
        if (it->is_number() || it->is_boolean()) return basis::json_wert_text(*it, basis::JsonStil::python);
        return {};
    };
    const auto stufen = [&](const QString& schluessel) {
        QStringList teile;
        for (const QString& t : text_von(schluessel).split(QLatin1Char('|'))) {
            const QString s = basis::trimmen(t);
            if (!s.isEmpty()) teile << s;
        }
        return teile;
    };
    const QStringList preise = stufen(QStringLiteral("staffelpreis"));
    const QStringList mengen = stufen(QStringLiteral("staffelmenge"));
    const bool staffel_paar_ok = !preise.isEmpty() && preise.size() == mengen.size();

    basis::Json preisfelder = basis::Json::array();
    basis::Json andere = basis::Json::array();
    for (const Datenschluessel& k : DATEN_SCHLUESSEL()) {
        if (!k.vorschlagen && !alle) continue;
        const QString w = text_von(k.schluessel);
        if (w.isEmpty()) continue;
        // An image address from a page is offered only as a web address.
        if (k.schluessel == QLatin1String("image") && !basis::ist_web_adresse(w)) continue;
        if ((k.schluessel == QLatin1String("staffelpreis") || k.schluessel == QLatin1String("staffelmenge")) && !staffel_paar_ok) continue;
        basis::Json v = basis::Json::object();
        v["name"] = k.feldname.toStdString();
        v["selektor"] = (QLatin1Char('@') + k.schluessel).toStdString();
        v["selektor_alt"] = basis::Json::array();
        v["ist_preis"] = k.preis;
        v["wert"] = w.toStdString();
        (k.preis ? preisfelder : andere).push_back(std::move(v));
    }
    for (auto& v : andere) preisfelder.push_back(std::move(v));
    return preisfelder;
}

basis::Json vorschlag_aus_daten(const std::map<QString, QString>& daten, bool alle) {
    basis::Json d = basis::Json::object();
    for (const auto& [k, v] : daten) d[k.toStdString()] = v.toStdString();
    return vorschlag_aus_daten(d, alle);
}

QString auto_viele_js(const basis::Json& felder) {
    // Only a non-empty list is asked for field by field; an empty one asks for nothing.
    const basis::Json anfragen = felder.is_array() && !felder.empty() ? erkennen_anfragen(felder) : basis::Json::array();
    return einsetzen(AUTO_VIELE_VORLAGE, {{QStringLiteral("WUENSCHE"), anfragen}});
}

basis::Json auto_viele_pruefen(const QVariant& antwort, const basis::Json& anfragen) {
    const auto wert = json_von(antwort);
    const basis::Json* liste = wert && wert->is_array() ? &*wert : nullptr;
    basis::Json aus = basis::Json::array();
    if (!anfragen.is_array()) return aus;
    for (std::size_t i = 0; i < anfragen.size(); ++i) {
        const basis::Json& anfrage = anfragen[i];
        basis::Json eintrag = basis::Json::object();
        const basis::Json* index = feld(anfrage, "index");
        eintrag["index"] = index ? *index : basis::Json(static_cast<std::int64_t>(i));
        eintrag["gefunden"] = false;
        eintrag["selektor"] = "";
        eintrag["text"] = "";
        const basis::Json* e = passender_eintrag(liste, i, anfrage, false);
        if (e && e->at("gefunden").get<bool>()) {
            const basis::Json* sel = feld(*e, "selektor");
            if (const auto s = sel ? selektor_von(*sel) : std::nullopt) {
                eintrag["gefunden"] = true;
                eintrag["selektor"] = s->toStdString();
                eintrag["text"] = text_gekappt(*e, "text", 120);
            }
        }
        aus.push_back(std::move(eintrag));
    }
    return aus;
}

const QString AUTO_JS = QString::fromUtf8(R"JS(
(function () {
  var ws = function (t) { return String(t == null ? "" : t).replace(/\s+/g, " ").trim(); };
  var SEL = ['[itemprop="price"]', 'meta[itemprop="price"]', 'meta[property="product:price:amount"]', '[data-testid*="price" i]',
             '[data-test*="price" i]', '[class*="price" i]', '[class*="preis" i]', '[id*="price" i]'];
  if (typeof window.__dnPfad !== "function") return "null";
  for (var s = 0; s < SEL.length; s++) {
    var els;
    try { els = document.querySelectorAll(SEL[s]); } catch (e) { continue; }
    for (var i = 0; i < els.length; i++) {
      var el = els[i];
      if (el.hasAttribute("data-dn")) continue;
      var c = el.getAttribute("content");
      var t = c !== null && c.trim() ? c.trim() : ws(el.innerText || el.textContent || "");
      if (!t || t.length > 40 || !/\d/.test(t)) continue;
      if (String(el.tagName).toUpperCase() !== "META") {
        var r = el.getBoundingClientRect();
        if (!(r.width > 0 && r.height > 0)) continue;
      }
      return JSON.stringify({ selektor: String(window.__dnPfad(el) || ""), text: t.slice(0, 90) });
    }
  }
  return "null";
})();
)JS");

std::optional<basis::Json> auto_pruefen(const QVariant& antwort) {
    const auto wert = json_von(antwort);
    if (!wert || !wert->is_object()) return std::nullopt;
    const basis::Json* sel = feld(*wert, "selektor");
    const auto s = sel ? selektor_von(*sel) : std::nullopt;
    if (!s) return std::nullopt;
    basis::Json e = basis::Json::object();
    e["selektor"] = s->toStdString();
    e["text"] = text_gekappt(*wert, "text", 90);
    return e;
}

}  // namespace webjs
