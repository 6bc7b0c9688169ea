// Automatic position detection: re-read the positions already set up, then let the page
// recogniser look for the missing ones, up to four times with growing pauses so that prices
// and tier tables a page builds late are seen too, merge what the attempts found and apply it.
#include "picker/artikeldialog.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "preise/preistext.h"
#include "preisstellen_reparatur/preisstellen_reparatur.h"
#include "sprache/sprache.h"
#include "vokabular/feldwerte.h"
#include "webjs/feldlesen.h"
#include "webjs/picker.h"
#include "webjs/preisstellen.h"
#include "webjs/produktdaten.h"
#include "db/feldliste.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace picker {

namespace felderkennung = preisstellen_reparatur;

namespace {

using sprache::t;

const basis::Json& unterwert(const basis::Json& satz, const char* schluessel) {
    static const basis::Json leer = basis::Json::object();
    if (!satz.is_object()) return leer;
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !it->is_object() || it->empty()) return leer;
    return *it;
}

}  // namespace

QString ArtikelDialog::_eintragstext(const basis::Json& satz, const char* schluessel) {
    if (!satz.is_object()) return {};
    const auto it = satz.find(schluessel);
    if (it == satz.end() || it->is_null() || it->is_array() || it->is_object()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return basis::json_wert_text(*it, basis::JsonStil::python);
}

bool ArtikelDialog::_eintrag_wahr(const basis::Json& satz, const char* schluessel) {
    if (!satz.is_object()) return false;
    const auto it = satz.find(schluessel);
    return it != satz.end() && basis::json_wahr(*it);
}

bool ArtikelDialog::_auto_gueltig(int lauf) const {
    return lauf == _auto_lauf && _auto_aktiv;
}

void ArtikelDialog::_auto_knopf_frei() {
    if (!btn_auto) return;
    btn_auto->setEnabled(true);
    btn_auto->setText(t("Felder erkennen und testen"));
}

void ArtikelDialog::_auto_abbrechen_feldliste(int lauf) {
    if (lauf != _auto_lauf) return;
    _auto_aktiv = false;
    _auto_knopf_frei();
    // What was found refers to positions in the old list; applying it now would write the
    // findings into the wrong fields.
    _melden(t("Die Feldliste wurde während der Erkennung geändert – bitte „Felder erkennen und testen“ erneut drücken."),
            QStringLiteral("warnung"));
}

void ArtikelDialog::auto_suchen() {
    _markt_einrichtung_aktiv = false;
    // A run still in progress is superseded: its pending answers carry the old token.
    const int lauf = ++_auto_lauf;
    _auto_aktiv = true;
    _auto_bestes = basis::Json::object();
    _auto_signatur.clear();
    _auto_stabil = 0;
    _auto_stand = _felder_stand;
    _auto_anfragen = basis::Json::array();
    if (btn_auto) {
        btn_auto->setEnabled(false);
        btn_auto->setText(t("Felder werden erkannt …"));
    }
    _melden(t("Vorhandene Feldstellen werden zuerst geprüft …"));
    _skript(webjs::PICKER_JS, [this, lauf](const QVariant&) { _auto_vortest_starten(lauf); });
}

void ArtikelDialog::_auto_vortest_starten(int lauf) {
    if (!_auto_gueltig(lauf)) return;
    if (_felder_stand != _auto_stand) return _auto_abbrechen_feldliste(lauf);

    basis::Json auftrag = basis::Json::array();
    std::int64_t id = 0;
    for (const basis::Json& feld : felder) {
        const QString selektor = _eintragstext(feld, "selektor");
        if (!selektor.isEmpty()) {
            basis::Json a = basis::Json::object();
            a["id"] = id;  // the position in the whole list, also counting fields without a place
            a["selektor"] = selektor.toStdString();
            a["selektor_alt"] = basis::json_text(basis::json_liste(db::wegliste(feld, "selektor_alt")), basis::JsonStil::kompakt);
            a["name"] = _eintragstext(feld, "name").toStdString();
            a["ist_preis"] = _eintrag_wahr(feld, "ist_preis");
            auftrag.push_back(std::move(a));
        }
        ++id;
    }
    if (auftrag.empty()) return _auto_versuch_starten(lauf, 0);
    _skript(webjs::extract_many_js(auftrag), [this, lauf](const QVariant& rohdaten) {
        _auto_vortest_ergebnis(rohdaten, lauf);
    });
}

void ArtikelDialog::_auto_vortest_ergebnis(const QVariant& rohdaten, int lauf) {
    if (!_auto_gueltig(lauf)) return;
    // The readings carry positions of the list the pre-test was built from.
    if (_felder_stand != _auto_stand) return _auto_abbrechen_feldliste(lauf);

    const QStringList fehler = _test_ergebnis(rohdaten, false);
    QStringList offene;
    bool preis_ok = false;
    for (const basis::Json& feld : felder) {
        const QString selektor = _eintragstext(feld, "selektor");
        if (selektor.isEmpty()) {
            offene << _eintragstext(feld, "name");
            continue;
        }
        if (!_eintrag_wahr(feld, "ist_preis")) continue;
        const auto betrag = preise::find_price(_eintragstext(feld, "wert")).betrag;
        if (betrag && *betrag > 0) preis_ok = true;
    }

    if (fehler.isEmpty() && offene.isEmpty() && preis_ok) {
        _auto_aktiv = false;
        _auto_knopf_frei();
        _melden(t("Test erfolgreich – alle vorhandenen Felder einschließlich der Preisstelle wurden zuverlässig gelesen."),
                QStringLiteral("gut"));
        return;
    }

    const auto gezeigt = [](const QStringList& namen) {
        QStringList aus;
        for (const QString& name : namen) aus << vokabular::feldname_gezeigt(name);
        return aus.join(QStringLiteral(", "));
    };
    QStringList teile;
    if (!fehler.isEmpty()) teile << t("nicht lesbar: ") + fehler.join(QStringLiteral(", "));
    if (!offene.isEmpty()) teile << t("noch nicht eingerichtet: ") + gezeigt(offene);
    QString meldung = t("Vorhandene Stellen geprüft; automatische Suche läuft weiter");
    meldung += teile.isEmpty() ? QStringLiteral(" …") : QStringLiteral(" – ") + teile.join(QStringLiteral("; "));
    _melden(meldung);
    _auto_versuch_starten(lauf, 0);
}

void ArtikelDialog::_auto_versuch_starten(int lauf, int versuch) {
    if (!_auto_gueltig(lauf)) return;
    if (_felder_stand != _auto_stand) return _auto_abbrechen_feldliste(lauf);

    // The detail line only: the title of the status panel stays as it is.
    if (status_detail)
        status_detail->setText(t("Automatische Erkennung: Prüfung {zahl} von 4 …",
                                 {{u"zahl", basis::ganz_anzeige(versuch + 1)}}));
    const std::optional<basis::Json> liste =
        felder.is_array() && !felder.empty() ? std::optional<basis::Json>(felder) : std::nullopt;
    // The answer is checked against exactly the requests the script was built from.
    _auto_anfragen = webjs::erkennen_anfragen(liste);
    _skript(webjs::erkennen_js(liste, true), [this, lauf, versuch](const QVariant& rohdaten) {
        _auto_ergebnis(rohdaten, lauf, versuch);
    });
}

int ArtikelDialog::_auto_listenlaenge(const basis::Json& wert) const {
    return felderkennung::listenlaenge(wert);
}

bool ArtikelDialog::_auto_hat_preis(const basis::Json& gefunden) const {
    return felderkennung::erkennung_hat_preis(gefunden, felder);
}

bool ArtikelDialog::_auto_staffel_vollstaendig(const basis::Json& gefunden) const {
    return felderkennung::erkennung_staffel_vollstaendig(gefunden);
}

QString ArtikelDialog::_auto_signatur_von(const basis::Json& gefunden) const {
    return felderkennung::erkennung_signatur(gefunden);
}

basis::Json ArtikelDialog::_auto_zusammenfuehren(const basis::Json& basis, const basis::Json& neu) const {
    return felderkennung::erkennung_zusammenfuehren(basis, neu);
}

void ArtikelDialog::_auto_ergebnis(const QVariant& rohdaten, int lauf, int versuch) {
    if (!_auto_gueltig(lauf)) return;
    // Findings name fields by position: after the list changed shape they would land in the
    // wrong fields.
    if (_felder_stand != _auto_stand) return _auto_abbrechen_feldliste(lauf);

    // What the page answered is untrusted: types, sizes and indexes are checked against the
    // requests; anything unreadable counts as an empty result.
    const basis::Json gefunden = webjs::erkennung_pruefen(rohdaten, _auto_anfragen).value_or(basis::Json::object());

    _auto_bestes = _auto_zusammenfuehren(_auto_bestes, gefunden);

    // Stability is judged on the attempt's own result, not on the merged one.
    const QString signatur = _auto_signatur_von(gefunden);
    if (!signatur.isEmpty() && signatur == _auto_signatur) {
        ++_auto_stabil;
    } else {
        _auto_stabil = 0;
        _auto_signatur = signatur;
    }

    const basis::Json& daten = unterwert(_auto_bestes, "daten");
    const bool staffel = felderkennung::staffel_erwartet(felder, nullptr, daten);
    bool vollstaendig = _auto_hat_preis(_auto_bestes);
    if (staffel) vollstaendig = vollstaendig && _auto_staffel_vollstaendig(_auto_bestes);

    if (versuch >= 3 || (versuch >= 1 && vollstaendig && _auto_stabil >= 1)) return _auto_beenden(lauf);

    const int warte = feld_warte ? feld_warte->value() : 0;
    const int pause = felderkennung::erkennungs_pause(versuch, warte);
    // Once per run: lazily built parts of the page appear while it scrolls.
    if (versuch == 0) _skript(felderkennung::ERKENNUNG_SCROLL_JS);
    basis::einmal(pause, this, [this, lauf, versuch] { _auto_versuch_starten(lauf, versuch + 1); });
}

void ArtikelDialog::_auto_beenden(int lauf) {
    if (lauf != _auto_lauf) return;
    _auto_aktiv = false;
    _auto_knopf_frei();

    const basis::Json gefunden = _auto_bestes.is_object() ? _auto_bestes : basis::Json::object();
    const bool hat_preis = _auto_hat_preis(gefunden);
    const basis::Json& sperre = unterwert(gefunden, "sperre");
    const basis::Json& zustand = unterwert(gefunden, "zustand");

    if (!sperre.empty()) {
        QString grund = _eintragstext(sperre, "text");
        grund = grund.isEmpty() ? t("Die Seite ist gesperrt") : t(grund);
        _melden(t("Automatische Erkennung gestoppt: {grund}. Bitte Anmeldung bzw. Marktprofil prüfen und danach erneut versuchen.",
                  {{u"grund", grund}}),
                QStringLiteral("warnung"));
        return;
    }
    if (!zustand.empty()) {
        QString grund = _eintragstext(zustand, "text");
        grund = grund.isEmpty() ? t("Artikel nicht verfügbar") : t(grund);
        _melden(t("Kein verlässlicher Preis erkannt: {grund}. Vorhandene Felder wurden nicht überschrieben.",
                  {{u"grund", grund}}),
                QStringLiteral("warnung"));
        return;
    }

    const QPointer<ArtikelDialog> selbst(this);
    _auto_ergebnis_anwenden(gefunden);
    // The data offer is a modal box: meanwhile the dialog may have been closed or a new
    // page load may have begun, whose status stays.
    if (!selbst || lauf != _auto_lauf) return;
    if (!hat_preis)
        _melden(t("Einige Produktangaben wurden erkannt, aber kein eindeutig belegbarer Produktpreis. Vorhandene "
                  "Preisfelder wurden nicht überschrieben. Bitte Anmeldung/Markt prüfen oder den Preis einmal von "
                  "Hand markieren."),
                QStringLiteral("warnung"));
}

void ArtikelDialog::_auto_ergebnis_anwenden(const basis::Json& gefunden) {
    const basis::Json& daten = unterwert(gefunden, "daten");

    // The same rule as for a picked photo: only a web address is kept as the image.
    const QString bild = basis::trimmen(_eintragstext(daten, "image"));
    if (!bild.isEmpty() && basis::ist_web_adresse(bild)) _bild_url = basis::anfang_codepunkte(bild, 500);

    // What the reading found in the page itself rather than in structured data; the field
    // table names those fields' source so.
    _seitentext_schluessel = webjs::seitentext_schluessel(daten);

    // The proposal offers the image likewise only as a web address.
    const basis::Json vorschlag = _angebot_aus(webjs::vorschlag_aus_daten(daten), daten);

    const int lauf = _auto_lauf;
    const quint64 stand = _felder_stand;
    bool uebernommen = false;
    if (!vorschlag.empty()) {
        const QPointer<ArtikelDialog> selbst(this);
        uebernommen = _daten_anbieten(vorschlag, daten);
        if (!selbst) return;
        // While the question was open a page load may have begun or the list may have
        // changed; taking the data over changes the list's shape itself.
        if (lauf != _auto_lauf || (!uebernommen && stand != _felder_stand)) return;
    }
    basis::Json liste = basis::Json::array();
    if (gefunden.is_object())
        if (const auto seite = gefunden.find("seite"); seite != gefunden.end() && seite->is_array()) liste = *seite;
    _von_der_seite_uebernehmen(liste, uebernommen, !vorschlag.empty());
}

}  // namespace picker
