#include "webjs/feldlesen.h"

#include "basis/text.h"
#include "markttraining/konsole.h"
#include "webjs/einsetzen.h"
#include "webjs/produktdaten.h"

#include <QRegularExpression>

#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace webjs {

namespace {

// The reading template. Values come in as JSON literals (__DATEN__, __NUR_HAUPTPRODUKT__,
// __KONTOPFLICHT__); the script runs in DATEN_WELT after the product data reader.
const char16_t VIELE_VORLAGE[] = uR"JS(
(function () {
  var eintraege = __DATEN__;
  var nurHaupt = __NUR_HAUPTPRODUKT__;
  var kontopflicht = __KONTOPFLICHT__;
  var eigen = Object.prototype.hasOwnProperty;
  var ws = function (t) { return String(t === undefined || t === null ? "" : t).replace(/\s+/g, " ").trim(); };
  var daten = {};
  try { daten = window.__hvDaten() || {}; } catch (e) { daten = {}; }
  var WAEHRUNG = /(?:€|EUR|CHF|\$|£|USD|GBP)/i;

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

  var LABEL = /^\s*(?:artikel\s*-?\s*nummer|artikel\s*-?\s*nr\.?|art\.?\s*-?\s*nr\.?|sku|bestellnummer|bestell\s*-?\s*nr\.?|herstellernummer|hersteller\s*-?\s*nr\.?|mpn|ean|gtin|item|article)(?:\s*[:#]+\s*|\s*[-–]\s*|\s+)(.+)$/i;
  var wertVon = function (el) {
    var bild = window.__hvBild(el);
    if (bild) {
      bild = webBild(bild);
      if (bild) return bild;
    }
    var normal = ws(el.getAttribute("content") || el.innerText || el.textContent || "");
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
    return normal;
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
    t = ws(t);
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
    for (var i = 0; i < liste.length; i++) {
      var el = liste[i];
      if (el.closest && el.closest("[data-dn]")) continue;
      if (nurHaupt && !(typeof window.__hvBeimHauptprodukt === "function" && window.__hvBeimHauptprodukt(el))) continue;
      var v = wertVon(el);
      if (!v || !plausibel(v, sel, e)) continue;
      if (sichtbar(el)) return v;
      if (ersatz === null) ersatz = v;
    }
    return ersatz === null ? "" : ersatz;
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
            aus = istDatenweg(w) ? { text: datenwert(w.slice(1)), quelle: "daten" } : { text: waehlen(w, e), quelle: "seite" };
            zwischen.set(schluessel, aus);
          }
          r.quelle = aus.quelle;
          if (!aus.text || !plausibel(aus.text, w, e)) continue;
          if ((w === "@staffelpreis" || w === "@staffelmenge") && aus.text.indexOf("|") < 0 && i + 1 < wege.length) {
            if (einzelstufe === null) einzelstufe = { aus: aus, weg: i, selektor: w };
            continue;
          }
          r.ok = true; r.fehler = ""; r.text = aus.text; r.weg = i; r.selektor = w;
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
    var kontoTexte = [];
    var knoepfe = document.querySelectorAll('header a,header button,nav a,nav button,[role="banner"] a,[role="banner"] button,[class*="account"] a,[class*="account"] button,[class*="Account"] a,[class*="Account"] button,[id*="account"] a,[id*="account"] button,[class*="konto"] a,[class*="konto"] button,[id*="konto"] a,[id*="konto"] button,a[href*="login"],a[href*="signin"],a[href*="anmeld"]');
    for (var k = 0; k < knoepfe.length; k++) {
      if (knoepfe[k].closest("[data-dn]") || !gezeigt(knoepfe[k])) continue;
      kontoTexte.push(ws(knoepfe[k].innerText || knoepfe[k].textContent || knoepfe[k].getAttribute("aria-label") || "").toLowerCase());
    }
    var passwort = document.querySelectorAll('input[type="password"]');
    for (var p = 0; p < passwort.length && !fakt.login_sichtbar; p++) { if (gezeigt(passwort[p])) fakt.login_sichtbar = true; }
    if (/(?:bitte\s+(?:melde\s+dich|melden\s+sie\s+sich)\s+an|(?:anmelden|einloggen|log\s*in|sign\s*in))[^.]{0,100}(?:preis|preise)/i.test(text)) fakt.login_sichtbar = true;
    for (var q = 0; q < kontoTexte.length; q++) {
      var kt = kontoTexte[q];
      if (/^(?:anmelden|einloggen|login|log\s*in|sign\s*in)$/i.test(kt) || /^(?:registrieren|register)\s*\/\s*(?:login|anmelden)$/i.test(kt)) fakt.login_sichtbar = true;
      if (/^(?:abmelden|ausloggen|logout|log\s*out|sign\s*out)$/i.test(kt)) fakt.konto_angemeldet = true;
    }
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
)JS";

QRegularExpression muster(const char* text) {
    return QRegularExpression(QString::fromUtf8(text),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

// A record value by key; null for a missing key or a record that is no object.
basis::Json feldwert(const basis::Json& feld, const char* schluessel) {
    if (!feld.is_object()) return nullptr;
    const auto it = feld.find(schluessel);
    return it == feld.end() ? basis::Json() : *it;
}

QString als_text(const basis::Json& wert) {
    return wert.is_string() ? QString::fromStdString(wert.get<std::string>()) : QString();
}

bool enthaelt_eines(const QString& text, std::initializer_list<const char*> teile) {
    for (const char* t : teile) {
        if (text.contains(QString::fromUtf8(t))) return true;
    }
    return false;
}

// A row selector names a whole table row ("tr", "tr.bulk-row", "[role=row]").
bool ist_reihen_container(const QString& weg) {
    static const QRegularExpression REIHE =
        muster(R"(^(?:tr|\[role\s*=\s*['"]?row['"]?\])(?:[.#:\[].*)?$)");
    const QString letzter = weg.mid(weg.lastIndexOf(QLatin1Char('>')) + 1).trimmed();
    return REIHE.match(letzter).hasMatch();
}

bool ist_titel(const QString& weg) {
    static const QRegularExpression TITEL = muster(
        R"((?:^|[ >+~])h[12](?:\b|[.#:\[])|product[-_ ]?(?:title|name)|article[-_ ]?(?:title|name)|produkt[-_ ]?(?:titel|name))");
    return TITEL.match(weg).hasMatch();
}

bool hat_preissignal(const QString& weg) {
    static const QRegularExpression SIGNAL = muster("price|preis|amount|cost|offer|sale|bulk|tier|staffel");
    return SIGNAL.match(weg).hasMatch();
}

}  // namespace

const QStringList& KONTOPFLICHT_DOMAINS() {
    // The two cash-and-carry wholesalers whose prices only a business-customer login shows.
    static const QStringList domains = {QStringLiteral("metro.de"), QStringLiteral("selgros.de")};
    return domains;
}

QStringList wege_von(const basis::Json& feld) {
    const QString haupt = als_text(feldwert(feld, "selektor"));

    QStringList weitere;
    const basis::Json alt = feldwert(feld, "selektor_alt");
    std::optional<basis::Json> liste;
    if (alt.is_string() && !alt.get<std::string>().empty()) liste = basis::json_versuchen(alt.get<std::string>());
    else if (alt.is_array()) liste = alt;  // a record that already holds the parsed list
    if (liste && liste->is_array()) {
        for (const auto& eintrag : *liste) {
            if (eintrag.is_string() && !eintrag.get<std::string>().empty()) weitere << als_text(eintrag);
        }
    }

    const QString name = basis::falten(als_text(feldwert(feld, "name")));
    const bool ist_preis = basis::json_wahr(feldwert(feld, "ist_preis"));
    const bool ist_staffelpreis = ist_preis && enthaelt_eines(name, {"staffel", "mengenpreis", "bulk", "tier"});

    // Rows and titles read the wrong number for a price field; such ways are dropped.
    const auto sicher = [&](const QString& weg) {
        if (!ist_preis || basis::falten(weg).startsWith(QLatin1Char('@'))) return true;
        if (ist_staffelpreis && ist_reihen_container(weg)) return false;
        if (ist_titel(weg) && !hat_preissignal(weg)) return false;
        return true;
    };

    QStringList wege;
    if (!haupt.isEmpty() && sicher(haupt)) wege << haupt;
    for (const QString& weg : weitere) {
        if (sicher(weg) && !wege.contains(weg)) wege << weg;
    }

    QString automatisch;
    if (ist_staffelpreis) automatisch = QStringLiteral("@staffelpreis");
    else if (ist_preis && !enthaelt_eines(name, {"grundpreis", "basispreis", "unit price"})) automatisch = QStringLiteral("@price");
    else if (!ist_preis && enthaelt_eines(name, {"staffelmenge", "staffel menge", "mengenstaffel"})) automatisch = QStringLiteral("@staffelmenge");
    else if (!ist_preis && enthaelt_eines(name, {"produktbild", "artikelbild", "bild-url", "bild url"})) automatisch = QStringLiteral("@image");

    if (automatisch == QLatin1String("@staffelpreis") || automatisch == QLatin1String("@staffelmenge")) {
        wege.removeAll(automatisch);
        wege.prepend(automatisch);
    } else if (!automatisch.isEmpty() && !wege.contains(automatisch)) {
        wege << automatisch;
    }
    return wege;
}

const QString RECAPTCHA_HINWEIS = QStringLiteral(
    R"RE((?:protected\s+by\s+(?:google\s+)?re-?captcha|(?:durch|von|mit)\s+(?:google\s+)?re-?captcha\s+gesch(?:ü|ue)tzt|gesch(?:ü|ue)tzt\s+(?:durch|von|mit)\s+(?:google\s+)?re-?captcha))RE");

namespace {

// Reads when the document has loaded: on "pageshow", which the engine fires right after the
// load event has passed every handler, so the page's load handlers ran as before a reading
// after the load report, and the answer reaches the program with that report. A document that
// loaded already (injected late) is read at once. Without the library nothing is reported.
const char16_t VORAB_VORLAGE[] = uR"JS(
(function () {
  var prefix = __PREFIX__;
  var kennung = __KENNUNG__;
  var eintraege = __DATEN__;
  var kontopflicht = __KONTOPFLICHT__;
  var gelesen = false;
  var vorher = function () {
__VORHER__
  };
  var lesen = function () {
    if (gelesen) return;
    gelesen = true;
    if (typeof window.__kvLesen !== "function") return;
    try { vorher(); } catch (e) {}
    var antwort;
    try {
      window.__hvDatenZwischen = null;
      antwort = window.__kvLesen(eintraege, false, kontopflicht);
    } catch (e) { return; }
    if (typeof antwort !== "string") return;
    try { console.log(prefix + JSON.stringify({ art: "vorablesung", kennung: kennung, adresse: String(location.href), antwort: antwort })); } catch (e) {}
  };
  if (document.readyState === "complete") lesen();
  else window.addEventListener("pageshow", lesen, { once: true });
})();
)JS";

// The reading entries of a field list, as extract_many_js hands them to the page.
basis::Json leseeintraege(const basis::Json& felder);
basis::Json kontopflicht_liste(const QStringList& kontopflicht);

}  // namespace

const QString& vorablese_bibliothek_js() {
    // One text for every posting and page, so the engine compiles it once per process: the
    // reading template as a function of its three values (the same names, now parameters).
    static const QString text = [] {
        QString vorlage = einsetzen(QString::fromUtf16(VIELE_VORLAGE), {{QStringLiteral("RECAPTCHA"), RECAPTCHA_HINWEIS.toStdString()}});
        const auto ersetzen = [&](const char* alt, const char* neu) {
            if (vorlage.count(QLatin1String(alt)) != 1) throw std::logic_error("vorablese_bibliothek_js: template changed");
            vorlage.replace(QLatin1String(alt), QLatin1String(neu));
        };
        ersetzen("var eintraege = __DATEN__;", "var eintraege = kvEintraege;");
        ersetzen("var nurHaupt = __NUR_HAUPTPRODUKT__;", "var nurHaupt = kvNurHaupt;");
        ersetzen("var kontopflicht = __KONTOPFLICHT__;", "var kontopflicht = kvKontopflicht;");
        QString ausdruck = vorlage.trimmed();
        if (ausdruck.endsWith(QLatin1Char(';'))) ausdruck.chop(1);
        return BILDADRESSE_JS + DATEN_LESER_JS +
               QStringLiteral("window.__kvLesen = function (kvEintraege, kvNurHaupt, kvKontopflicht) {\n  return ") +
               ausdruck + QStringLiteral(";\n};\n");
    }();
    return text;
}

QString vorablesen_js(const basis::Json& felder, const QString& kennung, const QString& vorher) {
    // The program's own script goes in as code, before the values go in as literals.
    QString vorlage = QString::fromUtf16(VORAB_VORLAGE);
    vorlage.replace(QStringLiteral("__VORHER__"), vorher);
    return einsetzen(vorlage,
                     {{QStringLiteral("PREFIX"), markttraining::konsole_prefix().toStdString()},
                      {QStringLiteral("KENNUNG"), kennung.toStdString()},
                      {QStringLiteral("DATEN"), leseeintraege(felder)},
                      {QStringLiteral("KONTOPFLICHT"), kontopflicht_liste(KONTOPFLICHT_DOMAINS())}});
}

namespace {

basis::Json leseeintraege(const basis::Json& felder) {
    if (!felder.is_array()) throw std::invalid_argument("extract_many_js: field list is no array");
    basis::Json eintraege = basis::Json::array();
    for (const auto& feld : felder) {
        if (!feld.is_object() || !feld.contains("id") || !feld.contains("selektor")) {
            throw std::invalid_argument("extract_many_js: field record without id or selektor");
        }
        basis::Json eintrag = basis::Json::object();
        eintrag["id"] = feld.at("id");
        eintrag["sel"] = als_text(feld.at("selektor")).toStdString();
        basis::Json wege = basis::Json::array();
        for (const QString& weg : wege_von(feld)) wege.push_back(weg.toStdString());
        eintrag["wege"] = wege;
        eintrag["name"] = als_text(feldwert(feld, "name")).toStdString();
        eintrag["ist_preis"] = basis::json_wahr(feldwert(feld, "ist_preis"));
        eintraege.push_back(std::move(eintrag));
    }
    return eintraege;
}

basis::Json kontopflicht_liste(const QStringList& kontopflicht) {
    basis::Json domains = basis::Json::array();
    for (const QString& d : kontopflicht) domains.push_back(basis::klein(d).toStdString());
    return domains;
}

}  // namespace

QString extract_many_js(const basis::Json& felder, bool nur_hauptprodukt, bool frisch) {
    return extract_many_js(felder, nur_hauptprodukt, frisch, KONTOPFLICHT_DOMAINS());
}

QString extract_many_js(const basis::Json& felder, bool nur_hauptprodukt, bool frisch, const QStringList& kontopflicht) {
    const basis::Json eintraege = leseeintraege(felder);
    const basis::Json domains = kontopflicht_liste(kontopflicht);

    QString skript;
    if (frisch) skript += QStringLiteral("window.__hvDatenZwischen = null;\n");
    skript += BILDADRESSE_JS;
    skript += DATEN_LESER_JS;
    skript += einsetzen(QString::fromUtf16(VIELE_VORLAGE), {{QStringLiteral("DATEN"), eintraege},
                                                           {QStringLiteral("NUR_HAUPTPRODUKT"), nur_hauptprodukt},
                                                           {QStringLiteral("KONTOPFLICHT"), domains},
                                                           {QStringLiteral("RECAPTCHA"), RECAPTCHA_HINWEIS.toStdString()}});
    return skript;
}

}  // namespace webjs
