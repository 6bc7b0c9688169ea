// The values the owner reads back, acceptance and closing.
#include "picker/artikeldialog.h"
#include "picker/vorschlaege.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "db/stammdatengrenzen.h"
#include "db/wert.h"
#include "marktpruefung/marktpruefung.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QWebEngineView>

#include <cmath>

using sprache::t;

namespace picker {

namespace {

QString getrimmt(const QLineEdit* feld) { return feld ? basis::trimmen(feld->text()) : QString(); }

QString gewaehlte_daten(const QComboBox* liste, const QString& standard) {
    if (!liste) return standard;
    const QString daten = liste->currentData().toString();
    return daten.isEmpty() ? standard : daten;
}

bool ist_leer(const basis::Json& wert) {
    return wert.is_null() || (wert.is_string() && wert.get<std::string>().empty());
}

}  // namespace

std::optional<double> ArtikelDialog::_vk_lesen() const {
    if (!feld_vk) return std::nullopt;
    // Untouched, the stored price comes back as stored, not as its two-decimal display.
    if (_vk_gespeichert && feld_vk->text() == _vk_anfangstext) return _vk_gespeichert;
    const QString text = basis::trimmen(feld_vk->text());
    if (text.isEmpty()) return std::nullopt;
    return preise::find_price(text).betrag;
}

double ArtikelDialog::_faktor_lesen() const {
    const auto brauchbar = [](std::optional<double> zahl) { return zahl && db::faktor_zulaessig(*zahl); };
    if (!feld_faktor) return 1.0;
    // Untouched, the stored factor comes back as stored: the display has two decimals and
    // thousands points, which a plain decimal reading would not give back.
    if (feld_faktor->text() == _faktor_anfangstext && brauchbar(_faktor_gespeichert)) return *_faktor_gespeichert;
    QString text = basis::trimmen(feld_faktor->text());
    // The display writes large factors grouped in the interface language ("1.000,00" /
    // "1,000.00"): that form is read with its separators, any other text with a comma as
    // decimal point too.
    static const QRegularExpression deutsch(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{3})+,[0-9]+$"));
    static const QRegularExpression englisch(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})+\\.[0-9]+$"));
    const bool de = sprache::aktuell() == QLatin1String("de");
    if ((de ? deutsch : englisch).match(text).hasMatch()) text.remove(de ? QLatin1Char('.') : QLatin1Char(','));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty()) return 1.0;
    const auto zahl = basis::float_lesen(text);
    return brauchbar(zahl) ? *zahl : 1.0;
}

QString ArtikelDialog::_bild_aus_feld() const {
    if (!felder.is_array()) return QString();
    for (const auto& feld : felder) {
        if (!feld.is_object() || !feld.contains("name") || !feld.at("name").is_string()) continue;
        if (QString::fromStdString(feld.at("name").get<std::string>()) != QStringLiteral("Produktbild")) continue;
        const basis::Json& wert = feld.value("wert", basis::Json());
        if (!wert.is_string()) continue;
        const QString adresse = basis::trimmen(QString::fromStdString(wert.get<std::string>()));
        if (basis::ist_web_adresse(adresse)) return adresse.left(500);
    }
    return QString();
}

QString ArtikelDialog::_vorhandenes_bild() const {
    if (!artikel_id || !db) return QString();
    const auto zeile = db->artikel(*artikel_id);
    if (!zeile || !zeile->hat("bild_url")) return QString();
    return db::als_text(zeile->wert("bild_url"));
}

basis::Json ArtikelDialog::werte() const {
    basis::Json w = basis::Json::object();
    w["eigene_nummer"] = getrimmt(feld_nummer).toStdString();
    w["bezeichnung"] = getrimmt(feld_bezeichnung).toStdString();
    w["bereich"] = getrimmt(feld_bereich).toStdString();
    w["browserprofil"] = gewaehlte_daten(feld_profil, QStringLiteral("Standard")).toStdString();
    const auto vk = _vk_lesen();
    w["eigener_preis"] = vk ? basis::Json(*vk) : basis::Json();
    w["vk_preisbasis"] = gewaehlte_daten(feld_vk_basis, QStringLiteral("brutto")).toStdString();
    // An untouched VAT box gives back what was stored, also an empty value.
    const double satz = feld_mwst ? feld_mwst->value() : 19.0;
    if (_mwst_vorhanden && satz == _mwst_anfangswert)
        w["mwst_satz"] = _mwst_gespeichert;
    else
        w["mwst_satz"] = satz;
    w["notiz"] = getrimmt(feld_notiz).toStdString();
    w["ean"] = getrimmt(feld_ean).toStdString();
    w["marke"] = getrimmt(feld_marke).toStdString();
    w["inhalt"] = getrimmt(feld_inhalt).toStdString();
    w["url"] = getrimmt(feld_url).toStdString();
    w["warte_ms"] = feld_warte ? feld_warte->value() : 0;
    w["faktor"] = _faktor_lesen();
    w["quell_preisbasis"] = gewaehlte_daten(feld_quell_basis, QStringLiteral("auto")).toStdString();
    QString bild = _bild_aus_feld();
    if (bild.isEmpty()) bild = _bild_url;
    if (bild.isEmpty()) bild = _vorhandenes_bild();
    w["bild_url"] = bild.toStdString();
    return w;
}

std::vector<std::pair<int, double>> ArtikelDialog::staffel() const {
    std::vector<std::pair<int, double>> stufen;
    for (std::size_t i = 0; i < staffel_felder.size(); ++i) {
        const auto& [menge_feld, preis_feld] = staffel_felder[i];
        if (!menge_feld || !preis_feld) continue;
        const int menge = menge_feld->value();
        std::optional<double> betrag;
        // A price still showing the stored tier's display comes back with the stored value.
        if (i < _staffel_gespeichert.size() && i < static_cast<std::size_t>(_staffel_anfangstexte.size()) &&
            preis_feld->text() == _staffel_anfangstexte[static_cast<qsizetype>(i)])
            betrag = _staffel_gespeichert[i];
        else
            betrag = preise::find_price(preis_feld->text()).betrag;
        if (menge >= 2 && betrag && *betrag > 0) stufen.emplace_back(menge, *betrag);
    }
    return stufen;
}

basis::Json ArtikelDialog::feldliste() const {
    basis::Json liste = basis::Json::array();
    if (!felder.is_array()) return liste;
    for (const auto& feld : felder) {
        if (!feld.is_object()) continue;
        basis::Json satz = basis::Json::object();
        satz["name"] = feld.value("name", basis::Json());
        satz["selektor"] = feld.value("selektor", basis::Json());
        const basis::Json& alt = feld.value("selektor_alt", basis::Json());
        satz["selektor_alt"] = alt.is_array() ? alt : basis::Json::array();
        satz["ist_preis"] = feld.value("ist_preis", basis::Json());
        const basis::Json& wert = feld.value("wert", basis::Json());
        satz["wert"] = ist_leer(wert) ? basis::Json("") : wert;
        liste.push_back(std::move(satz));
    }
    return liste;
}

void ArtikelDialog::pruefen_und_schliessen() {
    if (_marktzuordnung_laeuft()) return;
    QPointer<ArtikelDialog> selbst(this);
    if (getrimmt(feld_nummer).isEmpty()) {
        rueckfrage::warnung(this, t("Angabe fehlt"), t("Bitte die eigene Artikelnummer eintragen."));
        if (!selbst) return;
        feld_nummer->setFocus();
        return;
    }
    if (getrimmt(feld_url).isEmpty()) {
        rueckfrage::warnung(this, t("Angabe fehlt"), t("Bitte die Adresse der Produktseite eintragen."));
        if (!selbst) return;
        feld_url->setFocus();
        return;
    }
    // Only a web address is a product page; one without a scheme is read as https.
    if (!basis::ist_web_adresse(basis::adresse_ergaenzen(getrimmt(feld_url)))) {
        rueckfrage::warnung(this, t("Angabe prüfen"),
                            t("Die Adresse der Produktseite ist keine Webadresse. Erlaubt sind nur http- und "
                              "https-Adressen."));
        if (!selbst) return;
        feld_url->setFocus();
        return;
    }
    // A typed own price that cannot be read would be stored as "no price": say so instead.
    if (feld_vk && !feld_vk->isReadOnly() && !getrimmt(feld_vk).isEmpty() && !_vk_lesen()) {
        rueckfrage::warnung(this, t("Angabe prüfen"),
                            t("Der eigene VK lässt sich nicht als Preis lesen. Bitte korrigieren oder das Feld "
                              "leeren."));
        if (!selbst) return;
        feld_vk->setFocus();
        feld_vk->selectAll();
        return;
    }
    // False also when the check has already ended the dialog with its own result.
    if (!_duplikat_pruefen() || !selbst) return;

    // Suggested fields the user gave no position are dropped, not asked about: the user never
    // added them to this source.
    const QStringList vorgeschlagen = property(VORGESCHLAGENE_FELDER).toStringList();
    QStringList offen;
    int anzahl = 0, ungenutzte_vorschlaege = 0;
    if (felder.is_array()) {
        for (const auto& feld : felder) {
            if (!feld.is_object()) continue;
            ++anzahl;
            const basis::Json& selektor = feld.value("selektor", basis::Json());
            if (!ist_leer(selektor)) continue;
            const QString name = basis::json_wert_text(feld.value("name", basis::Json()), basis::JsonStil::kompakt);
            if (vorgeschlagen.contains(name))
                ++ungenutzte_vorschlaege;
            else
                offen << name;
        }
    }
    if (offen.size() + ungenutzte_vorschlaege == anzahl) {
        const auto antwort = rueckfrage::frage(
            this, t("Nichts markiert"),
            t("Es ist noch kein Feld auf der Seite markiert. Trotzdem speichern?\n\nDie Abfrage bleibt für diesen "
              "Artikel ohne Ergebnis."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (!selbst || antwort != QMessageBox::Yes) return;
    } else if (!offen.isEmpty()) {
        const QString text = t("Für diese Felder ist noch nicht festgelegt, wo ihr Wert steht:\n\n  ") +
                             offen.join(QStringLiteral("\n  ")) +
                             t("\n\nSie bleiben bei der Abfrage leer. Trotzdem speichern?");
        const auto antwort = rueckfrage::frage(this, t("Felder ohne festgelegte Stelle"), text,
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (!selbst || antwort != QMessageBox::Yes) return;
    }
    // With nothing located at all the list stays whole: the source keeps its names to set up later.
    if (ungenutzte_vorschlaege > 0 && offen.size() + ungenutzte_vorschlaege < anzahl) {
        basis::Json behalten = basis::Json::array();
        for (const auto& feld : felder) {
            const bool weg = feld.is_object() && ist_leer(feld.value("selektor", basis::Json())) &&
                             vorgeschlagen.contains(basis::json_wert_text(feld.value("name", basis::Json()),
                                                                           basis::JsonStil::kompakt));
            if (!weg) behalten.push_back(feld);
        }
        felder = std::move(behalten);
    }
    if (speichern_vor_schliessen) {
        try {
            const bool gespeichert = speichern_vor_schliessen();
            if (!selbst || !gespeichert) return;
        } catch (const basis::Eingabefehler& fehler) {
            // The store refused a value (an address it does not take): the user corrects it.
            if (selbst) rueckfrage::warnung(this, t("Angabe prüfen"), t(fehler.meldung()));
            return;
        }
    }
    accept();
}

bool ArtikelDialog::_marktzuordnung_laeuft() const { return _marktpruefung && _marktpruefung->zuordnung_laeuft(); }

bool ArtikelDialog::_marktcheck_laeuft() const { return _marktpruefung && _marktpruefung->laeuft(); }

void ArtikelDialog::reject() {
    if (_marktzuordnung_laeuft()) return;
    if (_marktpruefung) _marktpruefung->_marktcheck_beenden(true);
    QDialog::reject();
}

void ArtikelDialog::done(int ergebnis) {
    // Every way out passes here: stop picking and detection, so no answer still on its way
    // reaches a closed dialog.
    // A market check still running ends with the dialog (as cancelled: its continuation and
    // report are kept).
    if (_marktpruefung) _marktpruefung->_marktcheck_beenden(true);
    ++_auto_lauf;
    _auto_aktiv = false;
    if (_takt) _takt->stop();
    if (_seite_geloest)
        _ziel.reset();
    else
        _auswahlmodus_beenden();
    QDialog::done(ergebnis);
}

void ArtikelDialog::closeEvent(QCloseEvent* ereignis) {
    if (_marktzuordnung_laeuft()) {
        ereignis->ignore();
        return;
    }
    if (_marktpruefung) _marktpruefung->_marktcheck_beenden(true);
    ++_auto_lauf;
    _auto_aktiv = false;
    _auswahlmodus_beenden();
    if (ansicht) {
        ansicht->stop();
        ansicht->setPage(nullptr);
        _seite_geloest = true;
    }
    QDialog::closeEvent(ereignis);
}

}  // namespace picker
