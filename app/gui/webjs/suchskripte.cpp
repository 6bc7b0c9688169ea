#include "webjs/suchskripte.h"

#include "basis/url.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"

#include <algorithm>

namespace webjs {

const QString TREFFER_VORLAGE = QString::fromUtf8(R"JS((function () {
  var V = __VORLAGE__;
  function wort(v) { return typeof v === 'string' ? v : ''; }
  var S = {treffer: wort(V.treffer), titel: wort(V.titel), preis: wort(V.preis), link: wort(V.link),
           marke: wort(V.marke), nummer: wort(V.nummer)};
  var hoechstens = parseInt(V.hoechstens, 10);
  if (!(hoechstens > 0)) hoechstens = 30;

  function sauber(t) {
    if (typeof t === 'number') t = String(t);
    if (typeof t !== 'string') return '';
    return t.replace(/\s+/g, ' ').trim();
  }
  function text(e) {
    if (!e) return '';
    var c = sauber(e.getAttribute ? e.getAttribute('content') : '');
    if (c) return c;
    return sauber(e.innerText) || sauber(e.textContent);
  }
  function erstes(wurzel, sel) {
    if (!sel) return null;
    try { return wurzel.querySelector(sel); } catch (e) { return null; }
  }
  function webAdresse(a) {
    var h = a && typeof a.href === 'string' ? a.href : '';
    return /^https?:\/\//i.test(h) ? h : '';
  }

  // Structured product entries of the page, collected once.
  var eintraege = [];
  function produkt(o) {
    var ean = '';
    ['gtin13', 'gtin', 'gtin12', 'gtin14', 'gtin8'].some(function (k) { ean = sauber(o[k]); return ean !== ''; });
    var sku = '';
    ['sku', 'mpn', 'productID'].some(function (k) { sku = sauber(o[k]); return sku !== ''; });
    var marke = o.brand && typeof o.brand === 'object' ? sauber(o.brand.name) : sauber(o.brand);
    var url = sauber(o.url);
    if (!url) {
      var angebot = Array.isArray(o.offers) ? o.offers[0] : o.offers;
      if (angebot && typeof angebot === 'object') url = sauber(angebot.url);
    }
    eintraege.push({name: sauber(o.name), ean: ean, sku: sku, marke: marke, url: url});
  }
  function gehe(x, tiefe) {
    if (tiefe > 60 || !x || typeof x !== 'object') return;
    if (Array.isArray(x)) { x.forEach(function (y) { gehe(y, tiefe + 1); }); return; }
    var typ = x['@type'];
    if (typ === 'Product' || (Array.isArray(typ) && typ.indexOf('Product') >= 0)) produkt(x);
    for (var k in x) if (k !== '@type' && Object.prototype.hasOwnProperty.call(x, k)) gehe(x[k], tiefe + 1);
  }
  document.querySelectorAll('script[type="application/ld+json"]').forEach(function (b) {
    var d;
    try { d = JSON.parse(b.textContent); } catch (e) { return; }
    try { gehe(d, 0); } catch (e) { }
  });

  // One address contains the other only where the contained one ends at a boundary, so
  // ".../p/1" never stands for ".../p/12".
  function enthaelt(lang, kurz) {
    for (var i = lang.indexOf(kurz); i >= 0; i = lang.indexOf(kurz, i + 1)) {
      var n = lang.charAt(i + kurz.length);
      if (n === '' || '/?#&;'.indexOf(n) >= 0) return true;
    }
    return false;
  }
  function eintragZu(url, titel) {
    var i;
    if (url) for (i = 0; i < eintraege.length; i++) {
      var u = eintraege[i].url;
      if (u && (enthaelt(url, u) || enthaelt(u, url))) return eintraege[i];
    }
    var t = titel.toLowerCase().slice(0, 28);
    if (t) for (i = 0; i < eintraege.length; i++) {
      var n = eintraege[i].name;
      if (n && n.toLowerCase().slice(0, 28) === t) return eintraege[i];
    }
    return null;
  }

  var ATTRIBUTE = ['data-ean', 'data-gtin', 'data-gtin13', 'data-barcode', 'data-sku', 'data-artikelnummer',
                   'data-article-number', 'data-product-id', 'data-brand', 'data-marke'];
  function kartenmerkmale(karte) {
    var m = {ean: '', marke: '', nummer: ''};
    var p = karte.parentElement, orte = [karte, p, p ? p.parentElement : null];
    orte.forEach(function (el) {
      if (!el || !el.getAttribute) return;
      ATTRIBUTE.forEach(function (a) {
        var v = el.getAttribute(a);
        v = v == null ? '' : v.trim();
        if (!v) return;
        if (/ean|gtin|barcode/.test(a)) { if (!m.ean) m.ean = v; }
        else if (/brand|marke/.test(a)) { if (!m.marke) m.marke = v; }
        else if (!m.nummer) m.nummer = v;
      });
    });
    var ip = erstes(karte, '[itemprop="gtin13"], [itemprop="gtin"], [itemprop="sku"]');
    if (ip) {
      var w = ip.getAttribute('content');
      w = (w != null && w.trim()) ? w.trim() : String(ip.innerText || ip.textContent || '').trim();
      var art = ip.getAttribute('itemprop');
      if (w && art === 'sku') { if (!m.nummer) m.nummer = w; }
      else if (w && (art === 'gtin13' || art === 'gtin')) { if (!m.ean) m.ean = w; }
    }
    return m;
  }

  var karten = [];
  if (S.treffer) { try { karten = document.querySelectorAll(S.treffer); } catch (e) { karten = []; } }
  var liste = [];
  for (var i = 0; i < karten.length && liste.length < hoechstens; i++) {
    var karte = karten[i];
    if (karte.closest('[data-dn]')) continue;
    var kartentext = text(karte);
    var titelEl = erstes(karte, S.titel);
    var titel = text(titelEl) || kartentext.slice(0, 140);
    if (!titel) continue;
    var linkEl = erstes(karte, S.link) || titelEl, url = '';
    if (linkEl) url = webAdresse(linkEl.closest('a') || karte.querySelector('a[href]'));
    var m = kartenmerkmale(karte);
    var d = eintragZu(url, titel) || {name: '', ean: '', sku: '', marke: '', url: ''};
    liste.push({
      titel: titel,
      preis_text: text(erstes(karte, S.preis)),
      url: url,
      marke: text(erstes(karte, S.marke)) || m.marke || d.marke,
      artikelnummer: text(erstes(karte, S.nummer)) || m.nummer || d.sku,
      ean: m.ean || d.ean,
      quelle_merkmale: m.ean ? 'Attribut' : (d.ean ? 'strukturierte Daten' : ''),
      rohtext: kartentext.slice(0, 300)
    });
  }
  return JSON.stringify(liste);
})())JS");

const QString KARTE_VORLAGE = QString::fromUtf8(R"JS((function () {
  var selektor = __SELEKTOR__;
  var markiert = null;
  try { markiert = selektor ? document.querySelector(selektor) : null; } catch (e) { markiert = null; }
  if (!markiert) return 'null';

  function sauber(t) { return String(t == null ? '' : t).replace(/\s+/g, ' ').trim(); }
  function esc(n) {
    if (window.CSS && typeof CSS.escape === 'function') return CSS.escape(n);
    return n.replace(/[^A-Za-z0-9_-]/gu, '\\$&');
  }
  function instabil(c) { return /\d{4}/.test(c) || /^(is-|has-|js-|active|hover|selected)/i.test(c); }
  function klassen(e, n) {
    var aus = '', k = 0, l = e.classList || [];
    for (var i = 0; i < l.length && k < n; i++) {
      var c = l[i];
      if (c.length > 40 || instabil(c)) continue;
      aus += '.' + esc(c);
      k++;
    }
    return aus;
  }
  // Matches of a selector, leaving out what the picker added; a rejected selector has none.
  function anzahl(sel) {
    var l;
    try { l = document.querySelectorAll(sel); } catch (e) { return 0; }
    var n = 0;
    for (var i = 0; i < l.length; i++) if (!l[i].closest('[data-dn]')) n++;
    return n;
  }
  function kandidaten(e) {
    var tag = e.tagName.toLowerCase(), l = [];
    ['data-testid', 'data-test', 'data-qa', 'data-cy', 'itemtype', 'role', 'data-product-id', 'data-sku'].forEach(function (a) {
      var v = e.getAttribute(a);
      if (v == null || v === '') return;
      if (a === 'data-product-id' || a === 'data-sku') l.push(tag + '[' + a + ']');
      else l.push(tag + '[' + a + '="' + v.replace(/"/g, '') + '"]');
    });
    var zwei = klassen(e, 2), eine = klassen(e, 1);
    if (zwei) l.push(tag + zwei);
    if (eine && eine !== zwei) l.push(tag + eine);
    if (eine) l.push(eine);
    var p = e.parentElement;
    if (p) {
      var gleich = 0;
      for (var i = 0; i < p.children.length; i++) if (p.children[i].tagName === e.tagName) gleich++;
      if (gleich >= 3) {
        var pk = klassen(p, 1);
        l.push((pk ? pk + ' > ' : '') + tag);
      }
    }
    return l;
  }

  var text = sauber(markiert.innerText || markiert.textContent).slice(0, 120);
  var el = markiert.parentElement;
  for (var stufe = 0; stufe < 10 && el && el !== document.body && el !== document.documentElement; stufe++, el = el.parentElement) {
    var k = kandidaten(el);
    for (var j = 0; j < k.length; j++) {
      var n = anzahl(k[j]);
      if (n >= 3 && n <= 200) {
        var schritte = [], e = markiert;
        for (var s = 0; s < 6 && e && e !== el; s++, e = e.parentElement)
          schritte.unshift(e.tagName.toLowerCase() + klassen(e, 2));
        return JSON.stringify({karte: k[j], anzahl: n, feld: schritte.join(' > '), rueckfall: false, text: text});
      }
    }
  }
  var eigene = kandidaten(markiert);
  for (var x = 0; x < eigene.length; x++) {
    var m = anzahl(eigene[x]);
    if (m >= 2) return JSON.stringify({karte: eigene[x], anzahl: m, feld: '', rueckfall: true, text: text});
  }
  return 'null';
})())JS");

namespace {

constexpr qsizetype MAX_ANTWORT = 8 * 1024 * 1024;

QString text_von(const basis::Json& j) { return antwort::text(j); }

std::string feld_text(const basis::Json& o, const char* name, qsizetype hoechst) { return antwort::feld(o, name, hoechst); }

std::optional<basis::Json> antwort_json(const QVariant& a) { return antwort::lesen(a, MAX_ANTWORT); }

qint64 hoechstzahl(qint64 hoechstens) { return hoechstens > 0 ? hoechstens : 30; }

}  // namespace

QString treffer_lesen_js(const basis::Json& vorlage, qint64 hoechstens) {
    basis::Json r = basis::Json::object();
    for (const char* k : {"treffer", "titel", "preis", "link", "marke", "nummer"}) {
        std::string wert;
        if (vorlage.is_object()) {
            const std::string lang = std::string(k) + "_selektor";
            if (const auto it = vorlage.find(lang); it != vorlage.end() && it->is_string())
                wert = it->get<std::string>();
            else if (const auto kurz = vorlage.find(k); kurz != vorlage.end() && kurz->is_string())
                wert = kurz->get<std::string>();
        }
        r[k] = wert;
    }
    r["hoechstens"] = hoechstzahl(hoechstens);
    return einsetzen(TREFFER_VORLAGE, {{QStringLiteral("VORLAGE"), r}});
}

QString karte_erkennen_js(const QString& selektor) {
    return einsetzen(KARTE_VORLAGE, {{QStringLiteral("SELEKTOR"), selektor.toStdString()}});
}

basis::Json vorlagen_treffer_lesen(const QVariant& antwort, qint64 hoechstens) {
    basis::Json liste = basis::Json::array();
    const auto gelesen = antwort_json(antwort);
    if (!gelesen || !gelesen->is_array()) return liste;
    const qint64 grenze = hoechstzahl(hoechstens);
    for (const auto& t : *gelesen) {
        if (static_cast<qint64>(liste.size()) >= grenze) break;
        if (!t.is_object()) continue;
        const std::string titel = feld_text(t, "titel", 300);
        if (QString::fromStdString(titel).trimmed().isEmpty()) continue;
        basis::Json h = basis::Json::object();
        h["titel"] = titel;
        h["preis_text"] = feld_text(t, "preis_text", 200);
        const std::string url = feld_text(t, "url", 4096);
        h["url"] = basis::ist_web_adresse(QString::fromStdString(url)) ? url : std::string();
        h["marke"] = feld_text(t, "marke", 200);
        h["artikelnummer"] = feld_text(t, "artikelnummer", 200);
        const std::string ean = feld_text(t, "ean", 64);
        h["ean"] = ean;
        // A source is only ever named for an EAN that is there.
        const std::string quelle = feld_text(t, "quelle_merkmale", 64);
        h["quelle_merkmale"] =
            (!ean.empty() && (quelle == "Attribut" || quelle == "strukturierte Daten")) ? quelle : std::string();
        h["rohtext"] = feld_text(t, "rohtext", 300);
        liste.push_back(std::move(h));
    }
    return liste;
}

std::optional<basis::Json> karte_lesen(const QVariant& antwort) {
    const auto gelesen = antwort_json(antwort);
    if (!gelesen || !gelesen->is_object()) return std::nullopt;
    const basis::Json& r = *gelesen;
    const std::string karte = feld_text(r, "karte", 2000);
    // A selector cut short would be another selector: refuse it whole.
    if (karte.empty() || text_von(r.value("karte", basis::Json())).size() > 2000) return std::nullopt;
    qint64 anzahl = 0;
    if (const auto it = r.find("anzahl"); it != r.end() && it->is_number_integer())
        anzahl = std::max<qint64>(0, it->get<qint64>());
    const auto feld = r.find("feld");
    if (feld != r.end() && feld->is_string() && text_von(*feld).size() > 2000) return std::nullopt;
    basis::Json e = basis::Json::object();
    e["karte"] = karte;
    e["anzahl"] = anzahl;
    e["feld"] = feld_text(r, "feld", 2000);
    const auto rueck = r.find("rueckfall");
    e["rueckfall"] = rueck != r.end() && rueck->is_boolean() && rueck->get<bool>();
    e["text"] = feld_text(r, "text", 120);
    return e;
}

}  // namespace webjs
