// Creating an own article with its first source, editing the marked entry, editing one
// retailer source, and jumping to an existing source.
#include "artikelbefehle/artikelbefehle.h"

#include "arbeitsfenster/arbeitsfenster.h"

#include "abgleich/abgleich.h"
#include "artikelbefehle/feldnamen.h"
#include "artikelbefehle/werte.h"
#include "basis/url.h"
#include "db/feldliste.h"
#include "db/jsonwert.h"
#include "db/verbindung.h"
#include "db/wert.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"

#include <QPointer>

#include <memory>
#include <utility>

using sprache::t;

namespace artikelbefehle {


// Uses the supplied factory when there is one. Disposing of the dialog is up to the callers: the
// register deletes it on close, and the modal path deletes it itself.
picker::ArtikelDialog* Artikelbefehle::dialog_machen(const picker::ArtikelDialog::Vorgaben& vorgaben) {
    return d_.artikeldialog ? d_.artikeldialog(vorgaben) : new picker::ArtikelDialog(vorgaben);
}

// Looks for an open window before building a dialog, so a repeated command only brings the first
// one forward. The dialog stays open beside the main window and may outlast this object, hence the
// guarded pointer in the callback.
void Artikelbefehle::artikel_anlegen(bool tutorial) {
    const QString schluessel = QStringLiteral("artikel:neu");
    if (d_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;
    picker::ArtikelDialog::Vorgaben v;
    v.parent = d_.eltern;
    v.datenbank = &db_;
    v.tutorial = tutorial;
    picker::ArtikelDialog* dialog = dialog_machen(v);
    QPointer<Artikelbefehle> selbst(this);
    d_.arbeitsfenster->_arbeitsfenster_zeigen(schluessel, dialog, [selbst](int ausgang, QDialog* fenster) {
        auto* artikeldialog = qobject_cast<picker::ArtikelDialog*>(fenster);
        if (!selbst || !artikeldialog) return;
        selbst->_anlegen_beendet(ausgang, ergebnis_von(*artikeldialog));
    });
}

// Runs after the window has finished and picks the follow-up by result code. A plain cancel
// matches no branch and does nothing; a jump target of 0 counts as none.
void Artikelbefehle::_anlegen_beendet(int ausgang, const Dialogergebnis& dialog) {
    if (ausgang == QDialog::Accepted)
        _artikel_speichern(dialog);
    else if (ausgang == picker::ArtikelDialog::ERGEBNIS_AKTUALISIEREN)
        _quelle_aktualisieren(dialog);
    else if (ausgang == picker::ArtikelDialog::ERGEBNIS_SPRINGEN && dialog.springe_zu && *dialog.springe_zu != 0)
        zu_artikel_springen(*dialog.springe_zu);
}

void Artikelbefehle::_artikel_speichern(const Dialogergebnis& dialog) {
    const QString nummer = werttext(dialog.werte, "eigene_nummer");
    const QString url = werttext(dialog.werte, "url");
    // The step notes every source that exists now, by its row only (the write adds a source and
    // changes none; copying every field and reading would hold the window): undoing it removes
    // the new one again.
    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(rueckgaengig::beschreibung(rueckgaengig::ARTIKEL_ANGELEGT, {{u"nummer", nummer}}), std::nullopt,
                        true, true);
    // The number may hold tiers without any source (its last source was deleted) or get its
    // first ones now: the step notes them whatever the sources say.
    if (!dialog.staffel.empty()) rueckgaengig::staffel_vormerken(db_, schritt, {nummer});
    // The step has to be open by now, since it notes which sources existed before this one. The
    // new id is needed for the first readings, while the tiers hang on the article number and need
    // none.
    const qint64 id = db_.artikel_anlegen(neuer_artikel(dialog.werte, dialog.felder));
    db_.erstwerte_uebernehmen(id, dialog.felder);
    if (!dialog.staffel.empty()) db_.eigene_staffel_setzen(nummer, stufen(dialog.staffel));
    schritt_schliessen(schritt);
    // Before the list shows the new row, so its card finds the picture on its way.
    bild_vorholen(id);
    auffrischen(filter | tabelle | schritte);
    melden(t("Artikel angelegt."));
    // The row is read again here, so it is passed on as it stands after the first readings were
    // taken over.
    _vorlage_verteilen(url, dialog.felder, dialog.vorlage_name, db_.artikel(id));
    if (d_.shopliste_nach_artikelaenderung) d_.shopliste_nach_artikelaenderung(url);
}

// A selected group wins over marked rows and opens the master data instead. Otherwise exactly one
// row must be marked, and it is looked up first because the list may still show a source that has
// since been deleted.
void Artikelbefehle::artikel_bearbeiten() {
    if (const auto gruppe = d_.gewaehlte_gruppe ? d_.gewaehlte_gruppe() : std::nullopt) {
        stammdaten_bearbeiten(gruppe->first);
        return;
    }
    const QList<qint64> ids = d_.markierte_ids ? d_.markierte_ids() : QList<qint64>{};
    if (ids.size() != 1) {
        melden(t("Bitte genau einen Artikel auswählen."));
        return;
    }
    if (!db_.artikel(ids.first())) {
        _artikel_verschwunden();
        return;
    }
    haendlerquelle_bearbeiten(ids.first());
}

// The table still shows a row the database no longer has, so it is reloaded, through the separate
// loading callback when one is set.
void Artikelbefehle::_artikel_verschwunden() {
    melden(t("Dieser Artikel ist nicht mehr vorhanden – er wurde inzwischen gelöscht. Die Liste wird neu geladen."));
    if (d_.tabelle_laden_nebenher)
        d_.tabelle_laden_nebenher();
    else
        auffrischen(tabelle | detail);
}

void Artikelbefehle::zu_artikel_springen(qint64 artikel_id) {
    if (d_.quelle_zeigen) d_.quelle_zeigen(artikel_id);
    melden(t("Vorhandener Artikel geöffnet."));
    // Remembers that the message above is on display, so that _quelle_gespeichert() can clear it
    // if the window is cancelled.
    oeffnen_gemeldet_ = true;
    haendlerquelle_bearbeiten(artikel_id);
}

// Works in two ways. With `dialog_parent` the editor runs modally and the result tells whether it
// was saved. Without it, the editor becomes a work window and true only means that it is open;
// saving is handled later by the callbacks. False at once means the source no longer exists.
bool Artikelbefehle::haendlerquelle_bearbeiten(qint64 artikel_id, QDialog* dialog_parent) {
    const std::optional<db::Zeile> artikel = db_.artikel(artikel_id);
    if (!artikel) return false;
    // One key per source, such as "artikel:42"; it cannot clash with "artikel:neu", as an id is
    // always digits. The modal path neither looks for a window under this key nor registers one.
    const QString schluessel = QStringLiteral("artikel:") + QString::number(artikel_id);
    if (!dialog_parent && d_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return true;

    basis::Json vorher = basis::Json::array();
    for (const db::Zeile& f : db_.felder(artikel_id)) vorher.push_back(db::feld_als_json(f));

    picker::ArtikelDialog::Vorgaben v;
    v.parent = dialog_parent ? static_cast<QWidget*>(dialog_parent) : d_.eltern;
    v.artikel = artikel;
    v.felder = vorher;
    v.datenbank = &db_;
    v.nur_quelle = true;
    picker::ArtikelDialog* dialog = dialog_machen(v);
    QPointer<Artikelbefehle> selbst(this);
    // Passed on as soon as the dialog reports it, independent of whether the source is saved
    // afterwards.
    connect(dialog, &picker::ArtikelDialog::marktZugeordnet, this, [selbst](int id) {
        if (selbst && selbst->d_.marktzuordnung_gespeichert) selbst->d_.marktzuordnung_gespeichert(id);
    });
    // Null when there is no parent or when the parent does not offer this interface.
    auto* vorlagen = dynamic_cast<Vorlagenuebernahme*>(dialog_parent);

    // What the window shows now is what the user has not changed yet; only the rest is saved,
    // while the window is still open, so that a refusal keeps it open with the input.
    const auto stand = std::make_shared<const Quellstand>(Quellstand{*artikel, vorher, ergebnis_von(*dialog)});
    // Carries the written keys from the save, which happens while the window is open, to the
    // follow-up after it has closed. It is shared because both callbacks outlive this function in
    // the non-modal case.
    const auto geschrieben = std::make_shared<QStringList>();
    QPointer<picker::ArtikelDialog> wache(dialog);
    // An empty key list still counts as success and lets the window close; only nullopt turns into
    // false.
    dialog->speichern_vor_schliessen = [selbst, wache, artikel_id, stand, geschrieben] {
        if (!selbst || !wache) return false;
        const std::optional<QStringList> schluessel = selbst->_quelle_schreiben(artikel_id, *stand, ergebnis_von(*wache), wache);
        if (schluessel) *geschrieben = *schluessel;
        return schluessel.has_value();
    };

    if (dialog_parent) {
        const int ausgang = dialog->exec();
        // exec() runs its own event loop, in which this object or the dialog may be destroyed;
        // neither may be touched before this check.
        if (!selbst || !wache) return false;
        const bool gespeichert = _quelle_gespeichert(artikel_id, ausgang, ergebnis_von(*dialog), *stand, *geschrieben, vorlagen);
        // This path does not go through the register, so no delete-on-close was set there and the
        // dialog would otherwise live on until its parent goes.
        delete wache.data();
        return gespeichert;
    }
    d_.arbeitsfenster->_arbeitsfenster_zeigen(schluessel, dialog, [selbst, artikel_id, stand, geschrieben](int ausgang, QDialog* fenster) {
        auto* artikeldialog = qobject_cast<picker::ArtikelDialog*>(fenster);
        if (!selbst || !artikeldialog) return;
        selbst->_quelle_gespeichert(artikel_id, ausgang, ergebnis_von(*artikeldialog), *stand, *geschrieben);
    });
    return true;
}

// Saves only what the user changed, and only against the values that were weighed. It collects the
// changes, lets conflicts be decided, then compares and writes within one unit of work, starting
// over when the store has moved in between. Returns the written keys, an empty list when there was
// nothing to write, or nullopt when the window has to stay open.
std::optional<QStringList> Artikelbefehle::_quelle_schreiben(qint64 artikel_id, const Quellstand& stand,
                                                             const Dialogergebnis& dialog, QWidget* fenster) {
    QWidget* bei = fenster ? fenster : d_.eltern;
    static const QString FELDER = QStringLiteral("felder");
    std::vector<abgleich::Aenderung> liste;
    if (dialog.werte.is_object()) {
        for (auto it = dialog.werte.begin(); it != dialog.werte.end(); ++it) {
            // Compared with what the window showed at first, not with the database row. If the
            // window fills an empty column with a default, that default is not taken for an input
            // as long as the user leaves it alone.
            const auto anfang = stand.anfang.werte.find(it.key());
            if (anfang != stand.anfang.werte.end() && *anfang == it.value()) continue;
            const std::optional<db::Wert> neu = db::json_als_wert(it.value());
            if (!neu) continue;
            const QString name = QString::fromStdString(it.key());
            // The base value, in contrast, comes from the row as read at opening, because it will
            // be compared with the stored one. A column the row lacks counts as null.
            liste.push_back({name, stand.zeile.hat(name) ? stand.zeile.wert(name) : db::Wert(), *neu});
        }
    }
    // The field list takes part as one single change under its own key, represented by its layout
    // text. So it is kept or replaced as a whole, never field by field.
    const QString aufbau_neu = feldaufbau_text(dialog.felder);
    if (aufbau_neu != feldaufbau_text(stand.anfang.felder))
        liste.push_back({FELDER, feldaufbau_text(stand.felder), aufbau_neu});
    abgleich::Abgleich abgleich(std::move(liste), feldname, wertanzeige);
    const QString geloescht = t("Diese Händlerquelle ist nicht mehr vorhanden – sie wurde inzwischen in einem anderen "
                                "Fenster gelöscht. Gespeichert wurde nichts; Ihre Eingaben bleiben in diesem Fenster "
                                "stehen.");
    // Reads the fields anew at each call: once before the decision and again inside the unit of
    // work, to notice a change made between the two.
    const auto gespeicherter_aufbau = [&] {
        basis::Json felder = basis::Json::array();
        for (const db::Zeile& f : db_.felder(artikel_id)) felder.push_back(db::feld_als_json(f));
        return feldaufbau_text(felder);
    };

    // Each pass reads the row and the layout afresh. The comparison object is created before the
    // loop and serves all passes. The loop repeats only when the check before the write finds a
    // difference.
    for (;;) {
        const std::optional<db::Zeile> jetzt = db_.artikel(artikel_id);
        if (!jetzt) {
            _beim_speichern_geloescht(bei, geloescht);
            return std::nullopt;
        }
        const QString aufbau_jetzt = gespeicherter_aufbau();
        const std::optional<abgleich::Abgleich::Schreiben> schreiben = abgleich.entscheiden(bei, [&](const QString& k) {
            if (k == FELDER) return db::Wert(aufbau_jetzt);
            return jetzt->hat(k) ? jetzt->wert(k) : db::Wert();
        });
        if (!schreiben) return std::nullopt;
        // The field list is no column of the row, so its key must be removed from both lists
        // before they reach the column functions; it is checked and written separately.
        std::vector<std::pair<QString, db::Wert>> spalten, erwartet;
        for (const auto& w : schreiben->werte)
            if (w.first != FELDER) spalten.push_back(w);
        for (const auto& e : schreiben->erwartet)
            if (e.first != FELDER) erwartet.push_back(e);
        const bool mit_feldern = schreiben->enthaelt(FELDER);
        QStringList geschrieben;
        for (const auto& w : schreiben->werte) geschrieben << w.first;
        if (geschrieben.isEmpty()) {
            // Nothing of the source changed here; a first reading the window took still counts.
            db_.erstwerte_uebernehmen(artikel_id, dialog.felder);
            return geschrieben;
        }

        // Opened before the write so that the step can note the old state of this one source. From
        // here on, each way out that writes nothing must discard it, or an undo step without a
        // change would remain.
        const rueckgaengig::Eintrag schritt = schritt_oeffnen(
            rueckgaengig::beschreibung(rueckgaengig::QUELLE_GEAENDERT, {{u"nummer", werttext(dialog.werte, "eigene_nummer")}}),
            QList<qint64>{artikel_id});
        const auto verwerfen = [&] {
            if (d_.schritt_verwerfen && schritt) d_.schritt_verwerfen(schritt);
        };
        try {
            db::Arbeitseinheit einheit(db_.con);
            // The compare of this write, under the write lock: every column still holds what
            // was weighed above (UPDATE only where it IS that value); else weigh again.
            const std::optional<QStringList> abweichend = db_.artikel_spalten_abweichend(artikel_id, erwartet);
            // Three findings stop the write: the row is gone (no list at all), a column differs
            // from its weighed value, or the field layout has changed. The first ends the save,
            // the other two lead to a new pass.
            if (!abweichend || !abweichend->isEmpty() || (mit_feldern && gespeicherter_aufbau() != aufbau_jetzt)) {
                verwerfen();
                if (!abweichend) {
                    _beim_speichern_geloescht(bei, geloescht);
                    return std::nullopt;
                }
                continue;
            }
            // The field list is handed over only if it is among the decided changes; when the
            // stored list was kept, nullopt goes in its place.
            db_.artikel_aktualisieren(artikel_id, spalten, mit_feldern ? std::optional<basis::Json>(dialog.felder) : std::nullopt);
            db_.erstwerte_uebernehmen(artikel_id, dialog.felder);
            einheit.abschliessen();
        } catch (...) {
            verwerfen();
            throw;
        }
        // Closed only after the unit of work has been completed, so a failure up to that point
        // still reaches the discard above.
        schritt_schliessen(schritt);
        return geschrieben;
    }
}

// Follow-up once the window has ended; the write itself already happened in the hook that runs
// before closing. Returns true only for an accepted window, which includes one where nothing
// needed writing.
bool Artikelbefehle::_quelle_gespeichert(qint64 artikel_id, int ausgang, const Dialogergebnis& dialog,
                                         const Quellstand& stand, const QStringList& geschrieben,
                                         Vorlagenuebernahme* vorlagen_dialog) {
    if (ausgang != QDialog::Accepted) {
        // Clears the status line only if a jump had put its message there. The exchange also
        // resets the flag, so a later cancel does not wipe some other message.
        if (std::exchange(oeffnen_gemeldet_, false)) melden(QString());
        return false;
    }
    oeffnen_gemeldet_ = false;
    _quelle_nachbereiten(artikel_id, dialog, t("Händlerquelle gespeichert."), stand.felder,
                         geschrieben.contains(QStringLiteral("felder")), vorlagen_dialog);
    const QString vorher_url = db::als_text(stand.zeile.hat(u"url") ? stand.zeile.wert(u"url") : db::Wert()).trimmed();
    // The first test matters when the user kept the stored address in a conflict: the input then
    // differs from the old address, but was not written, and the readings must stay.
    if (geschrieben.contains(QStringLiteral("url")) && !basis::adressen_gleich(werttext(dialog.werte, "url"), vorher_url)) {
        // The old readings belong to another page; letter case of scheme and host or a
        // default port make none.
        db_.artikel_daten_zuruecksetzen(artikel_id);
        // Refreshes after the reset and before the query, so the old readings leave the view even
        // when no run starts. A missing query callback counts as not started.
        auffrischen(tabelle | detail);
        // Only a run that really starts reads it now; otherwise the next run does.
        const bool gestartet = d_.abfragen && d_.abfragen(QList<qint64>{artikel_id});
        melden(gestartet ? t("Adresse geändert – wird neu abgefragt …")
                         : t("Adresse geändert – die Quelle wird mit der nächsten Abfrage neu gelesen."));
    }
    return true;
}

}  // namespace artikelbefehle
