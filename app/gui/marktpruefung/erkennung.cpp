// The page recogniser on one market page and the market's decision, in up to three
// attempts: an access check page ends the whole check through the account protection; a
// price is taken once two consecutive attempts give the same price and evidence on a page
// that is still the product page and shows this article; a conflict counts in the third
// attempt only; everything else is read again (saved price locations first) after 1100 ms,
// then 1600 ms, and the third attempt records what the page showed.
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "marktpreis/identitaet.h"
#include "marktpreis/produktseite.h"
#include "marktpreis/seitenpreis.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"
#include "webjs/preisstellen.h"

#include <QLineEdit>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

namespace marktpruefung {

using sprache::t;

namespace {

// A lock or state record of the checked answer, or an empty record.
basis::Json satz_von(const basis::Json& gefunden, const char* name) {
    const auto it = gefunden.find(name);
    if (it == gefunden.end() || !it->is_object() || it->empty()) return basis::Json::object();
    return *it;
}

}  // namespace

bool Marktpruefung::_marktcheck_ist_produktseite(const Marktlauf& lauf, const QWebEnginePage* seite) {
    if (!seite) return false;
    return marktpreis::gleiche_produktseite(seite->url().toString(QUrl::FullyEncoded), lauf.adresse);
}

marktpreis::Artikelangaben Marktpruefung::_marktcheck_artikelangaben() const {
    marktpreis::Artikelangaben angaben;
    angaben.felder = _dialog.felder.is_array() ? _dialog.felder : basis::Json::array();
    if (_dialog.feld_bezeichnung) angaben.bezeichnung = _dialog.feld_bezeichnung->text();
    if (_dialog.feld_inhalt) angaben.inhalt = _dialog.feld_inhalt->text();
    if (_dialog.feld_ean) angaben.ean = _dialog.feld_ean->text();
    if (_marktcheck) angaben.adresse = _marktcheck->adresse;
    return angaben;
}

void Marktpruefung::_marktcheck_auto_auslesen(int token, const QString& name, int index, QWebEnginePage* seite,
                                              int versuch) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    Marktlauf& lauf = *_marktcheck;
    lauf.phase = QStringLiteral("automatik");
    if (lauf.dialog) {
        QString text;
        if (lauf.final_auswahl)
            text = t("Gewählter Markt wird übernommen: Artikel und Preis werden erneut geprüft …\n{markt}",
                     {{u"markt", lauf.auto_ziel.isEmpty() ? name : lauf.auto_ziel}});
        else if (lauf.auto_modus)
            text = t("Temporärer Markt {aktuell} von {alle}: automatische Preisprüfung ({versuch}/3) …",
                     {{u"aktuell", basis::ganz_anzeige(index + 1)},
                      {u"alle", basis::ganz_anzeige(lauf.auto_maerkte.size())},
                      {u"versuch", basis::ganz_anzeige(versuch + 1)}});
        else
            text = t("Markt {aktuell} von {alle}: automatische Preisprüfung ({versuch}/3) …\n{name}",
                     {{u"aktuell", basis::ganz_anzeige(index + 1)},
                      {u"alle", basis::ganz_anzeige(lauf.profile.size())},
                      {u"versuch", basis::ganz_anzeige(versuch + 1)},
                      {u"name", name}});
        lauf.dialog->setLabelText(text);
    }
    const int kennung = lauf.auto_kennung;
    // The answer's indexes address the field list the script was built from; the user may
    // edit the dialog's fields while it runs.
    _erkennung_felder = _dialog.felder.is_array() ? _dialog.felder : basis::Json::array();
    const QString skript = webjs::erkennen_js(_erkennung_felder, true);
    QPointer<QWebEnginePage> page(seite);
    browser::skript_gestempelt(
        seite, this, _lesestempel, _lesestempel.neu(), skript,
        [this, token, name, index, page, versuch, kennung](const QVariant& antwort) {
            _marktcheck_auto_ergebnis(token, name, index, page, versuch, antwort, kennung);
        },
        "Marktpruefung.auto_ergebnis");
}

void Marktpruefung::_marktcheck_auto_ergebnis(int token, const QString& name, int index, QWebEnginePage* seite,
                                              int versuch, const QVariant& rohdaten, int kennung) {
    if (!_marktcheck || _marktcheck->token != token) return;
    if (!seite || _marktcheck->seite != seite) return;
    // The step counter always exists, so the counter and phase tests always apply.
    if (_marktcheck->auto_kennung != kennung) return;
    if (_marktcheck->phase != QStringLiteral("automatik")) return;
    Marktlauf& lauf = *_marktcheck;

    const basis::Json felder = _erkennung_felder;
    const basis::Json gefunden =
        webjs::erkennung_pruefen(rohdaten, webjs::erkennen_anfragen(felder)).value_or(basis::Json::object());
    lauf.bestes = gefunden;
    const basis::Json& bestes = lauf.bestes;
    const basis::Json sperre = satz_von(bestes, "sperre");
    const basis::Json zustand = satz_von(bestes, "zustand");
    const QString fester_preis = lauf.fester_preis;
    const QString zustand_art = marktpreis::feld_text(zustand, "art");

    marktpreis::Artikelangaben artikel = _marktcheck_artikelangaben();
    artikel.felder = felder;
    const marktpreis::Preisentscheidung entscheidung =
        marktpreis::_marktcheck_preisentscheidung(bestes, fester_preis, artikel);
    const QString automatischer_preis = entscheidung.preis;
    const bool hat_preis = !automatischer_preis.isEmpty();

    if (marktpreis::feld_text(sperre, "art") == QStringLiteral("zugriff")) {
        const QString text = marktpreis::feld_text(sperre, "text");
        _marktcheck_kontoschutz_sperren(
            token, t("Zugriffsprüfung des Händlers: {grund}",
                     {{u"grund", text.isEmpty() ? t("Sicherheitsabfrage aktiv") : text}}));
        return;
    }

    const bool produkt_passt =
        _marktcheck_ist_produktseite(lauf, seite) && marktpreis::_marktcheck_produkt_passt(bestes, artikel);
    const basis::Json kandidat =
        basis::Json::array({automatischer_preis.toStdString(), marktpreis::_marktcheck_nachweis(bestes).toStdString()});
    const bool stabil = lauf.preis_kandidat && *lauf.preis_kandidat == kandidat;
    const bool sauber = sperre.empty() && zustand.empty();
    if (sauber && hat_preis && produkt_passt)
        lauf.preis_kandidat = kandidat;
    else
        lauf.preis_kandidat.reset();

    if (produkt_passt && entscheidung.konflikt && versuch >= 2 && sauber) {
        _marktcheck_abschliessen_profil(
            token, name, seite, QString(),
            entscheidung.nachweis.isEmpty() ? t("Preiswiderspruch – manuelle Prüfung erforderlich") : entscheidung.nachweis,
            true);
        return;
    }
    if (sauber && hat_preis && produkt_passt && stabil) {
        lauf.preisnachweis = entscheidung.nachweis;
        _marktcheck_abschliessen_profil(token, name, seite, automatischer_preis);
        return;
    }
    if (versuch < 2) {
        QPointer<QWebEnginePage> page(seite);
        // A newer reading of the dialog makes this repeat stale.
        browser::einmal_gestempelt(
            1100 + 500 * versuch, this, _lesestempel, _lesestempel.stand(),
            [this, token, name, index, page, versuch, kennung] {
                _marktcheck_fest_auslesen(token, name, index, page, versuch + 1, kennung);
            },
            "Marktpruefung.wiederholen");
        return;
    }

    const bool produkt_erkannt =
        sperre.empty() && produkt_passt &&
        (zustand_art == QStringLiteral("nicht_verfuegbar") ||
         (zustand_art != QStringLiteral("nicht_gefunden") && marktpreis::_marktcheck_produkt_erkannt(bestes, felder)));
    QString grund;
    if (produkt_erkannt && zustand_art != QStringLiteral("nicht_verfuegbar"))
        grund = t("Produktseite erkannt, aber kein eindeutiger Preis gefunden");
    else if (!sperre.empty())
        grund = marktpreis::feld_text(sperre, "text");
    else if (!zustand.empty())
        grund = marktpreis::feld_text(zustand, "text");
    else {
        // Says which evidence was missing, so the user knows what to set up (a name or number
        // field, the article's EAN) or that the shop sent another page.
        const QString fehlt = !_marktcheck_ist_produktseite(lauf, seite)
                                  ? t("die Seite zeigt nicht mehr die Produktadresse")
                                  : marktpreis::_marktcheck_fehlender_nachweis(bestes, artikel);
        grund = fehlt.isEmpty() ? t("Produkt nicht eindeutig erkannt")
                                : t("Produkt nicht eindeutig erkannt: {fehlt}", {{u"fehlt", fehlt}});
    }
    _marktcheck_abschliessen_profil(token, name, seite, QString(), grund, produkt_erkannt);
}

}  // namespace marktpruefung
