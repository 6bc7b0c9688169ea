// Overwriting an existing source with what the article dialog entered for a new one.
#include "artikelbefehle/artikelbefehle.h"

#include "artikelbefehle/werte.h"
#include "db/feldliste.h"
#include "db/jsonwert.h"
#include "db/verbindung.h"
#include "db/wert.h"
#include "picker/artikeldialog.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"

using sprache::t;

namespace artikelbefehle {


// Gathers what the save steps below read into one record, so that they take a Dialogergebnis and
// never touch the dialog itself.
Dialogergebnis ergebnis_von(const picker::ArtikelDialog& dialog) {
    Dialogergebnis e;
    e.werte = dialog.werte();
    e.felder = dialog.feldliste();
    e.staffel = dialog.staffel();
    e.vorlage_name = dialog._vorlage_name;
    e.aktualisiere_id = dialog.aktualisiere_id;
    e.springe_zu = dialog.springe_zu;
    return e;
}

// Turns the dialog's JSON object into column/value pairs for the update. Anything but an object
// gives an empty list, and a key whose value json_als_wert cannot convert is left out, so the
// write never mentions that column.
std::vector<std::pair<QString, db::Wert>> Artikelbefehle::spaltenwerte(const basis::Json& werte) {
    std::vector<std::pair<QString, db::Wert>> spalten;
    if (!werte.is_object()) return spalten;
    for (auto it = werte.begin(); it != werte.end(); ++it)
        if (std::optional<db::Wert> w = db::json_als_wert(it.value()))
            spalten.emplace_back(QString::fromStdString(it.key()), *w);
    return spalten;
}

void Artikelbefehle::_quelle_aktualisieren(const Dialogergebnis& dialog) {
    // An unset id and 0 both mean that there is no source to overwrite.
    if (!dialog.aktualisiere_id || *dialog.aktualisiere_id == 0) return;
    const qint64 ziel = *dialog.aktualisiere_id;
    // The old fields must be read before the write replaces them: _vorlage_verteilen compares them
    // with the new ones to tell a changed layout from a plain save.
    basis::Json vorher = basis::Json::array();
    for (const db::Zeile& f : db_.felder(ziel)) vorher.push_back(db::feld_als_json(f));
    _in_quelle_schreiben(ziel, dialog, rueckgaengig::QUELLE_AKTUALISIERT, t("Quelle aktualisiert."), vorher);
}

void Artikelbefehle::_in_quelle_schreiben(qint64 artikel_id, const Dialogergebnis& dialog, const rueckgaengig::Vorlage& was,
                                          const QString& meldung, const basis::Json& vorher_felder,
                                          Vorlagenuebernahme* vorlagen_dialog) {
    // The source to overwrite may have gone since the dialog found it.
    if (!db_.artikel(artikel_id)) {
        _beim_speichern_geloescht(d_.eltern, t("Die Quelle, die überschrieben werden sollte, ist nicht mehr vorhanden – "
                                               "sie wurde inzwischen in einem anderen Fenster gelöscht. Gespeichert "
                                               "wurde nichts."));
        return;
    }
    const QString nummer = werttext(dialog.werte, "eigene_nummer");
    // Opened before the write and closed only after the commit; a failing write discards it, so no
    // step names a change that did not happen.
    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(rueckgaengig::beschreibung(was, {{u"nummer", nummer}}), QList<qint64>{artikel_id});
    try {
        // Column values and fields share one unit of work. An exception from either call leaves
        // the block before abschliessen() is reached.
        db::Arbeitseinheit einheit(db_.con);
        db_.artikel_aktualisieren(artikel_id, spaltenwerte(dialog.werte), dialog.felder);
        db_.erstwerte_uebernehmen(artikel_id, dialog.felder);
        einheit.abschliessen();
    } catch (...) {
        if (d_.schritt_verwerfen && schritt) d_.schritt_verwerfen(schritt);
        throw;
    }
    schritt_schliessen(schritt);
    _quelle_nachbereiten(artikel_id, dialog, meldung, vorher_felder, true, vorlagen_dialog);
}

void Artikelbefehle::_quelle_nachbereiten(qint64 artikel_id, const Dialogergebnis& dialog, const QString& meldung,
                                          const basis::Json& vorher_felder, bool felder_geschrieben,
                                          Vorlagenuebernahme* vorlagen_dialog) {
    const QString url = werttext(dialog.werte, "url");
    bild_vorholen(artikel_id);
    auffrischen(filter | tabelle | detail | schritte);
    melden(meldung);
    // The row is read again so that the template step sees it as it is now stored. If it has gone
    // meanwhile, the template is still saved, but without an origin and without being noted on an
    // article.
    if (felder_geschrieben)
        _vorlage_verteilen(url, dialog.felder, dialog.vorlage_name, db_.artikel(artikel_id), vorher_felder,
                           vorlagen_dialog);
    if (d_.shopliste_nach_artikelaenderung) d_.shopliste_nach_artikelaenderung(url);
}

// Reduces a field list to name, selector, alternative paths and price flag, so that two layouts
// can be compared as text. Other keys do not count, but the order of the fields does. A field
// named "Preis" with selector ".p", no alternatives and ist_preis true becomes the entry "Preis",
// ".p", empty list, true.
QString feldaufbau_text(const basis::Json& felder) {
    basis::Json aufbau = basis::Json::array();
    if (felder.is_array())
        for (const basis::Json& f : felder) {
            if (!f.is_object()) continue;
            basis::Json wege = basis::Json::array();
            for (const QString& w : db::wegliste(f, "selektor_alt")) wege.push_back(w.toStdString());
            // A missing key and a null give the same empty text, so the two do not count as a
            // difference.
            const auto text = [&](const char* k) {
                const auto it = f.find(k);
                return it == f.end() || it->is_null() ? std::string() : basis::json_wert_text(*it, basis::JsonStil::kompakt).toStdString();
            };
            const auto preis = f.find("ist_preis");
            // A field without ist_preis is recorded as false, the same as one that says so.
            aufbau.push_back(basis::Json::array(
                {text("name"), text("selektor"), wege, preis != f.end() && basis::json_wahr(*preis)}));
        }
    return basis::json_qtext(aufbau, basis::JsonStil::kompakt);
}

}  // namespace artikelbefehle
