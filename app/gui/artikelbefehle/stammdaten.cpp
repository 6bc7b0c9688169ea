// The master data and own tiers of one own article.
#include "artikelbefehle/artikelbefehle.h"
#include "artikelbefehle/werte.h"

#include "arbeitsfenster/arbeitsfenster.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "db/verbindung.h"
#include "db/wert.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"
#include "stammdaten_dialoge/preisangabendialog.h"
#include "stammdaten_dialoge/stammdatendialog.h"

#include <QPointer>

#include <algorithm>

using sprache::t;

namespace artikelbefehle {

void Artikelbefehle::stammdaten_bearbeiten(const QString& nummer, const std::optional<QList<qint64>>& ids) {
    const std::optional<db::Datenbank::Stammdaten> gruppe = db_.gruppen_stammdaten(nummer);
    if (!gruppe) {
        _artikel_verschwunden();
        return;
    }
    const QString schluessel = QStringLiteral("stammdaten:") + gruppe->eigene_nummer;
    if (d_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;
    stammdaten_dialoge::StammdatenDialog* dialog =
        d_.stammdatendialog ? d_.stammdatendialog(gruppe->eigene_nummer)
                            : new stammdaten_dialoge::StammdatenDialog(db_, gruppe->eigene_nummer, d_.eltern);
    if (!dialog) return;
    QPointer<Artikelbefehle> selbst(this);
    QPointer<stammdaten_dialoge::StammdatenDialog> wache(dialog);
    const db::Datenbank::Stammdaten stand = *gruppe;
    // The dialog writes before it closes: a refusal keeps it open with what the user typed.
    dialog->speichern_lassen([selbst, wache, stand, ids] {
        if (!selbst || !wache) return;
        selbst->_stammdaten_speichern(stand, ids, wache->werte(), wache->staffel());
    });
    d_.arbeitsfenster->_arbeitsfenster_zeigen(schluessel, dialog);
}

void Artikelbefehle::_stammdaten_speichern(const db::Datenbank::Stammdaten& gruppe,
                                           const std::optional<QList<qint64>>& ids,
                                           const std::vector<std::pair<QString, db::Wert>>& werte,
                                           const std::vector<std::pair<int, double>>& staffel) {
    const QList<qint64> betroffen = ids && !ids->isEmpty() ? *ids : gruppe.ids;
    QString neu;
    for (const auto& [name, wert] : werte)
        if (name == QLatin1String("eigene_nummer")) neu = db::als_text(wert).trimmed();
    if (neu.isEmpty()) neu = gruppe.eigene_nummer;
    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(rueckgaengig::beschreibung(rueckgaengig::STAMMDATEN_GEAENDERT, {{u"nummer", gruppe.eigene_nummer}}),
                        betroffen);
    // Both numbers get their tiers written below; the new one may hold tiers of its own.
    rueckgaengig::staffel_vormerken(db_, schritt, {gruppe.eigene_nummer, neu});
    int anzahl = 0;
    try {
        // Number, master data and tiers are one change: a failing tier write must not leave
        // the article renamed without its tiers.
        db::Arbeitseinheit einheit(db_.con);
        anzahl = db_.gruppen_stammdaten_setzen(gruppe.eigene_nummer, werte);
        if (gruppe.eigene_nummer != neu) db_.eigene_staffel_setzen(gruppe.eigene_nummer, {});
        db_.eigene_staffel_setzen(neu, stufen(staffel));
        einheit.abschliessen();
    } catch (...) {
        // Nothing was written: the step would take back nothing.
        if (d_.schritt_verwerfen && schritt) d_.schritt_verwerfen(schritt);
        throw;
    }
    schritt_schliessen(schritt);
    auffrischen(filter | tabelle | detail | schritte);
    melden(sprache::t_n("Stammdaten für {n} Händlerquelle gespeichert.", "Stammdaten für {n} Händlerquellen gespeichert.",
                        anzahl));
}

void Artikelbefehle::preisangaben_sammelbearbeiten() {
    QList<qint64> ids = d_.markierte_ids ? d_.markierte_ids() : QList<qint64>{};
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const db::Datenbank::PreisangabenAuswahl auswahl = db_.preisangaben_auswahl(ids);
    if (auswahl.nummern.isEmpty()) {
        melden(t("Bitte mindestens einen Artikel auswählen."));
        return;
    }
    QPointer<Artikelbefehle> selbst(this);
    stammdaten_dialoge::PreisangabenMehrfachDialog dialog(int(auswahl.nummern.size()), auswahl.ausgang, d_.eltern);
    const int ergebnis = d_.modal_ausfuehren ? d_.modal_ausfuehren(dialog) : dialog.exec();
    if (!selbst || ergebnis != QDialog::Accepted) return;
    const db::Datenbank::Preisangaben a = dialog.aenderungen();
    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(rueckgaengig::beschreibung(rueckgaengig::PREISANGABEN_GEAENDERT, qint64(auswahl.nummern.size())),
                        auswahl.ids, false, true);
    const int quellen = db_.preisangaben_gruppen_setzen(auswahl.nummern, a.vk_preisbasis.value_or(QString()),
                                                        a.mwst_satz ? db::Wert(*a.mwst_satz) : db::Wert(),
                                                        a.quell_preisbasis.value_or(QString()));
    schritt_schliessen(schritt);
    auffrischen(tabelle | detail | schritte);
    // Two counts: each names its own noun in the form it needs.
    melden(t("Preisbasis/MwSt. für {artikel} und {quellen} gespeichert.",
             {{u"artikel", sprache::t_n("{n} Oberartikel", "{n} Oberartikel", auswahl.nummern.size())},
              {u"quellen", sprache::t_n("{n} Händlerquelle", "{n} Händlerquellen", quellen)}}));
}

}  // namespace artikelbefehle
