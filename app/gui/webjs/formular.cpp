#include "webjs/formular.h"

#include "basis/url.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"

#include <algorithm>
#include <optional>
#include <set>

namespace webjs {

const QString SUCHFORMULAR_VORLAGE = QString::fromUtf8(R"JS((function () {
  var NAMEN = ['q', 's', 'search', 'suche', 'query', 'searchterm', 'search_value', 'keyword'];
  var liste = [], nr = 0;
  var formulare = document.querySelectorAll('form');
  for (var f = 0; f < formulare.length; f++) {
    var form = formulare[f], felder = form.querySelectorAll('input');
    for (var i = 0; i < felder.length; i++) {
      var e = felder[i];
      var typ = String(e.type || '').toLowerCase();
      if (typ !== 'text' && typ !== 'search') continue;
      var name = e.getAttribute('name') || '';
      if (!name) continue;
      var hinweis = [e.getAttribute('placeholder') || '', name, e.getAttribute('id') || '',
                     e.getAttribute('aria-label') || ''].join(' ').toLowerCase();
      var punkte = 0;
      if (/such|search|query|begriff/.test(hinweis) || /q$/.test(hinweis)) punkte += 10;
      if (typ === 'search') punkte += 5;
      if (NAMEN.indexOf(name.toLowerCase()) >= 0) punkte += 8;
      if (!punkte) continue;
      var ziel = form.getAttribute('action') || location.pathname;
      try { ziel = new URL(ziel, location.href).href; } catch (x) { }
      var methode = String(form.getAttribute('method') || 'get').toLowerCase();
      liste.push({parameter: name, ziel: ziel, methode: methode, punkte: punkte, nr: nr++});
    }
  }
  liste.sort(function (a, b) { return b.punkte - a.punkte || a.nr - b.nr; });
  return JSON.stringify(liste.slice(0, 4).map(function (r) {
    return {parameter: r.parameter, ziel: r.ziel, methode: r.methode, punkte: r.punkte};
  }));
})())JS");

const QString SUCHFELD_VORLAGE = QString::fromUtf8(R"JS((function () {
  var selektor = __SELEKTOR__, begriff = __BEGRIFF__;
  var feld = null;
  try { feld = selektor ? document.querySelector(selektor) : null; } catch (e) { feld = null; }
  if (!feld) return JSON.stringify({ok: false, fehler: 'suchfeld_fehlt'});
  try { feld.focus(); } catch (e) { }
  try { feld.value = begriff; } catch (e) { }
  ['input', 'change', 'keyup'].forEach(function (art) {
    try { feld.dispatchEvent(new Event(art, {bubbles: true})); } catch (e) { }
  });
  var form = feld.form || (feld.closest ? feld.closest('form') : null);
  if (form) {
    // The prototype's methods: a field named "submit" must not hide them.
    try {
      var P = HTMLFormElement.prototype;
      if (typeof P.requestSubmit === 'function') P.requestSubmit.call(form);
      else P.submit.call(form);
      return JSON.stringify({ok: true, weg: 'formular'});
    } catch (e) { }
  }
  ['keydown', 'keypress', 'keyup'].forEach(function (art) {
    try {
      feld.dispatchEvent(new KeyboardEvent(art, {key: 'Enter', code: 'Enter', keyCode: 13, which: 13, bubbles: true}));
    } catch (e) { }
  });
  return JSON.stringify({ok: true, weg: 'eingabetaste'});
})())JS");

const QString DETAIL_VORLAGE = QString::fromUtf8(R"JS((function () {
  var r = {ean: '', sku: '', marke: '', titel: '', inhalt: '', quelle: ''};
  function sauber(t) {
    if (typeof t === 'number') t = String(t);
    if (typeof t !== 'string') return '';
    return t.replace(/\s+/g, ' ').trim();
  }
  function fuelle(k, v) { if (!r[k] && v) { r[k] = v; return true; } return false; }
  function erstesVon(o, namen) {
    for (var i = 0; i < namen.length; i++) { var v = sauber(o[namen[i]]); if (v) return v; }
    return '';
  }

  // 1. Structured data.
  function gehe(x, tiefe) {
    if (tiefe > 60 || !x || typeof x !== 'object') return;
    if (Array.isArray(x)) { x.forEach(function (y) { gehe(y, tiefe + 1); }); return; }
    var typ = x['@type'];
    if (typ === 'Product' || (Array.isArray(typ) && typ.indexOf('Product') >= 0)) {
      if (fuelle('ean', erstesVon(x, ['gtin13', 'gtin', 'gtin12', 'gtin14', 'gtin8']))) r.quelle = 'strukturierte Daten';
      fuelle('sku', erstesVon(x, ['sku', 'mpn']));
      var b = x.brand;
      fuelle('marke', b && typeof b === 'object' && !Array.isArray(b) ? sauber(b.name) : sauber(b));
      fuelle('titel', sauber(x.name));
    }
    for (var k in x) if (k !== '@type' && Object.prototype.hasOwnProperty.call(x, k)) gehe(x[k], tiefe + 1);
  }
  document.querySelectorAll('script[type="application/ld+json"]').forEach(function (b) {
    var d;
    try { d = JSON.parse(b.textContent); } catch (e) { return; }
    try { gehe(d, 0); } catch (e) { }
  });

  // 2. Schema.org markup.
  function prop(name) {
    var e = document.querySelector('[itemprop="' + name + '"]');
    if (!e) return '';
    var c = e.getAttribute('content');
    return c != null && sauber(c) ? sauber(c) : sauber(e.innerText || e.textContent);
  }
  if (fuelle('ean', prop('gtin13') || prop('gtin') || prop('gtin8'))) r.quelle = 'Auszeichnung';
  fuelle('sku', prop('sku') || prop('mpn'));
  fuelle('marke', prop('brand'));
  fuelle('titel', prop('name') || sauber(document.title));

  // 3. Labelled rows.
  var EAN_WORTE = ['ean', 'gtin', 'barcode', 'strichcode', 'ean-code'];
  var NR_WORTE = ['artikelnummer', 'artikel-nr', 'art.-nr', 'herstellernummer', 'hersteller-nr', 'mpn', 'sku', 'bestellnummer'];
  var LABEL = /^\s*(?:artikel\s*-?\s*(?:nummer|nr\.?)|art\.?\s*-?\s*nr\.?|bestell\s*-?\s*nr\.?|hersteller\s*-?\s*nr\.?|sku|bestellnummer|herstellernummer|mpn)(?:\s*[:#]+\s*|\s*[-\u2013]\s*|\s+)/i;
  // A maker's number row ("Hersteller-Nr.: ...") begins with "hersteller" too, but names no brand.
  var HERSTELLER_NR = /^hersteller\s*-?\s*(?:nummer|nr\b)/;
  function nachDoppelpunkt(t) { var i = t.lastIndexOf(':'); return sauber(i >= 0 ? t.slice(i + 1) : t); }
  var zeilen = [];
  try { zeilen = document.querySelectorAll("tr, li, dl > div, .row, [class*='spec'], [class*='attribut']"); } catch (e) { }
  for (var z = 0; z < zeilen.length && z < 400; z++) {
    var zeile = zeilen[z];
    if (zeile.closest('[data-dn]')) continue;
    var roh = sauber(zeile.innerText) || sauber(zeile.textContent), test = roh.toLowerCase();
    if (!test || test.length > 120) continue;
    if (!r.ean) {
      for (var w = 0; w < EAN_WORTE.length; w++) {
        if (test.indexOf(EAN_WORTE[w]) < 0) continue;
        var ziffern = test.replace(/\D/g, '');
        if ([8, 12, 13, 14].indexOf(ziffern.length) >= 0) { r.ean = ziffern; r.quelle = 'Datentabelle'; }
        break;
      }
    }
    if (!r.sku && NR_WORTE.some(function (x) { return test.indexOf(x) >= 0; })) {
      var nr = sauber(nachDoppelpunkt(roh).replace(LABEL, ''));
      if (nr && nr.length <= 40) r.sku = nr;
    }
    if (!r.marke && /^(marke|hersteller|brand)/.test(test) && !HERSTELLER_NR.test(test)) {
      var m = nachDoppelpunkt(roh);
      if (m && m.length <= 40) r.marke = m;
    }
  }

  // 4. Free text.
  if (!r.ean && document.body) {
    var f = /(?:EAN|GTIN)\D{0,12}(\d{14}|\d{13}|\d{12}|\d{8})(?!\d)/i.exec(sauber(document.body.innerText || document.body.textContent));
    if (f) { r.ean = f[1]; r.quelle = 'Fließtext'; }
  }
  return JSON.stringify(r);
})())JS");

const QString PLZ_JS = QString::fromUtf8(R"JS((function () {
  var plz = __PLZ__;
  function sichtbar(e) {
    try {
      var b = e.getBoundingClientRect();
      if (b.width < 2 || b.height < 2) return false;
      var cs = getComputedStyle(e);
      return cs.display !== 'none' && cs.visibility !== 'hidden';
    } catch (x) { return false; }
  }
  var NICHT = ['hidden', 'checkbox', 'radio', 'password', 'email', 'submit', 'button', 'file'];
  var WORTE = ['plz', 'postleitzahl', 'postal', 'zip', 'standort', 'markt', 'filiale'];
  var felder = document.querySelectorAll('input'), feld = null;
  for (var i = 0; i < felder.length && !feld; i++) {
    var e = felder[i];
    if (e.closest('[data-dn]')) continue;
    var typ = String(e.getAttribute('type') || '').toLowerCase() || 'text';
    if (NICHT.indexOf(typ) >= 0 || !sichtbar(e)) continue;
    var hinweis = ['name', 'id', 'placeholder', 'aria-label', 'autocomplete', 'data-testid'].map(function (a) {
      return e.getAttribute(a) || '';
    }).join(' ').toLowerCase();
    if (WORTE.some(function (w) { return hinweis.indexOf(w) >= 0; })) feld = e;
  }
  if (!feld) return 'kein_feld';
  if (String(feld.value || '').replace(/\D/g, '') === plz) return 'schon_gesetzt';
  // The element type's own setter, so a page that wraps the value property still notices.
  try { Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(feld, plz); }
  catch (x) { try { feld.value = plz; } catch (y) { } }
  ['input', 'change'].forEach(function (art) {
    try { feld.dispatchEvent(new Event(art, {bubbles: true})); } catch (x) { }
  });
  ['keydown', 'keyup'].forEach(function (art) {
    try { feld.dispatchEvent(new KeyboardEvent(art, {key: 'Enter', keyCode: 13, which: 13, bubbles: true})); } catch (x) { }
  });
  var KNOPF = ['übernehmen', 'uebernehmen', 'speichern', 'suchen', 'markt', 'standort', 'bestätigen', 'bestaetigen',
               'anzeigen', 'prüfen', 'pruefen'];
  var knopf = null, kandidaten = [];
  try { kandidaten = (feld.form || document).querySelectorAll('button, input[type=submit], [role=button]'); } catch (x) { }
  for (var k = 0; k < kandidaten.length && !knopf; k++) {
    var b = kandidaten[k];
    if (b.closest('[data-dn]') || !sichtbar(b)) continue;
    var t = ((b.innerText || b.value || '') + ' ' + (b.getAttribute('aria-label') || '')).toLowerCase();
    if (KNOPF.some(function (w) { return t.indexOf(w) >= 0; })) knopf = b;
  }
  try {
    if (knopf) knopf.click();
    else if (feld.form && typeof HTMLFormElement.prototype.requestSubmit === 'function')
      HTMLFormElement.prototype.requestSubmit.call(feld.form);
  } catch (x) { }
  return knopf ? 'eingetragen_knopf' : 'eingetragen';
})())JS");

namespace {

constexpr qsizetype MAX_ANTWORT = 1024 * 1024;

QString text_von(const basis::Json& j) { return antwort::text(j); }

std::string feld_text(const basis::Json& o, const char* name, qsizetype hoechst) { return antwort::feld(o, name, hoechst); }

std::optional<basis::Json> antwort_json(const QVariant& a) { return antwort::lesen(a, MAX_ANTWORT); }

}  // namespace

QString suchformular_js() { return SUCHFORMULAR_VORLAGE; }

QString detail_merkmale_js() { return DETAIL_VORLAGE; }

QString suche_ausfuehren_js(const QString& suchfeld_selektor, const QString& begriff) {
    return einsetzen(SUCHFELD_VORLAGE, {{QStringLiteral("SELEKTOR"), suchfeld_selektor.toStdString()},
                                        {QStringLiteral("BEGRIFF"), begriff.toStdString()}});
}

QString plz_eintragen_js(const QVariant& plz) {
    QString ziffern;
    const QString text = plz.isValid() && !plz.isNull() ? plz.toString() : QString();
    for (const QChar c : text) {
        if (ziffern.size() >= 5) break;
        if (c >= u'0' && c <= u'9') ziffern += c;
    }
    if (ziffern.isEmpty()) return QStringLiteral("(function(){return 'leer';})()");
    return einsetzen(PLZ_JS, {{QStringLiteral("PLZ"), ziffern.toStdString()}});
}

basis::Json suchformular_lesen(const QVariant& antwort) {
    basis::Json liste = basis::Json::array();
    const auto gelesen = antwort_json(antwort);
    if (!gelesen || !gelesen->is_array()) return liste;
    for (const auto& e : *gelesen) {
        if (liste.size() >= 4) break;
        if (!e.is_object()) continue;
        const QString parameter = text_von(e.value("parameter", basis::Json()));
        // A parameter cut short would be another parameter: refuse it.
        if (parameter.isEmpty() || parameter.size() > 200) continue;
        const auto punkte = e.find("punkte");
        if (punkte == e.end() || !punkte->is_number_integer()) continue;
        const qint64 p = punkte->get<qint64>();
        if (p < 1 || p > 23) continue;
        basis::Json r = basis::Json::object();
        r["parameter"] = parameter.toStdString();
        const std::string ziel = feld_text(e, "ziel", 4096);
        r["ziel"] = basis::ist_web_adresse(QString::fromStdString(ziel)) ? ziel : std::string();
        r["methode"] = QString::fromStdString(feld_text(e, "methode", 16)).toLower().toStdString();
        r["punkte"] = p;
        liste.push_back(std::move(r));
    }
    return liste;
}

basis::Json suchfeld_lesen(const QVariant& antwort) {
    const auto gelesen = antwort_json(antwort);
    if (gelesen && gelesen->is_object()) {
        const basis::Json& r = *gelesen;
        const auto ok = r.find("ok");
        if (ok != r.end() && ok->is_boolean()) {
            const std::string weg = feld_text(r, "weg", 32), fehler = feld_text(r, "fehler", 32);
            if (ok->get<bool>() && (weg == "formular" || weg == "eingabetaste"))
                return basis::Json{{"ok", true}, {"weg", weg}};
            if (!ok->get<bool>() && fehler == "suchfeld_fehlt")
                return basis::Json{{"ok", false}, {"fehler", fehler}};
        }
    }
    return basis::Json{{"ok", false}, {"fehler", "ungueltige_antwort"}};
}

basis::Json merkmale_lesen(const QVariant& antwort) {
    basis::Json r = basis::Json::object();
    for (const char* k : {"ean", "sku", "marke", "titel", "inhalt", "quelle"}) r[k] = "";
    const auto gelesen = antwort_json(antwort);
    if (!gelesen || !gelesen->is_object()) return r;
    const basis::Json& a = *gelesen;
    r["ean"] = feld_text(a, "ean", 64);
    r["sku"] = feld_text(a, "sku", 200);
    r["marke"] = feld_text(a, "marke", 200);
    r["titel"] = feld_text(a, "titel", 500);
    const std::string quelle = feld_text(a, "quelle", 64);
    static const std::set<std::string> QUELLEN = {"strukturierte Daten", "Auszeichnung", "Datentabelle",
                                                  "Fließtext"};
    if (!r["ean"].get<std::string>().empty() && QUELLEN.count(quelle)) r["quelle"] = quelle;
    return r;
}

QString plz_ergebnis_lesen(const QVariant& antwort) {
    if (antwort.typeId() != QMetaType::QString) return {};
    const QString code = antwort.toString();
    for (const char* k : {"leer", "kein_feld", "schon_gesetzt", "eingetragen_knopf", "eingetragen"})
        if (code == QLatin1String(k)) return code;
    return {};
}

}  // namespace webjs
