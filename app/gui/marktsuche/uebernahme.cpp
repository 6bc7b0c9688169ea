// "Als Quelle übernehmen": the selected hit becomes a competitor source.
#include "marktsuche/marktsuche_dialog.h"

#include "marktsuche/uebernahme.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QLineEdit>
#include <QPointer>

namespace marktsuche {

using sprache::t;

void MarktSucheDialog::uebernehmen() {
    const std::optional<basis::Json> hit = _gewaehlt();
    if (!hit) return;
    if (const std::optional<Uebernahme> abgelehnt = uebernahme_pruefen(*hit)) {
        if (!abgelehnt->meldung.isEmpty()) _melden(abgelehnt->meldung, abgelehnt->art);
        return;
    }
    QString nummer;
    if (artikel) {
        // The article comes from the main window's selection, which the search term need
        // not match: the user confirms it for this article, warned when it is likely another
        // product.
        const bool anderes = vermutlich_anderes_produkt(*artikel, *hit);
        rueckfrage::Meldung frage;
        frage.art = anderes ? rueckfrage::Art::warnung : rueckfrage::Art::frage;
        frage.titel = anderes ? t("Vermutlich ein anderes Produkt") : t("Als Quelle übernehmen");
        frage.text = artikel_frage(*artikel, *hit, anderes, _haendler_name(treffer_domain(*hit)));
        frage.eigene_knoepfe = {{t("Übernehmen"), QMessageBox::AcceptRole}, {t("Abbrechen"), QMessageBox::RejectRole}};
        frage.eigene_vorgabe = anderes ? 1 : 0;
        const QPointer<MarktSucheDialog> selbst(this);
        const int antwort = rueckfrage::dienst().meldung_wahl(this, frage);
        if (!selbst || antwort != 0) return;
    } else {
        rueckfrage::Eingabe frage;
        frage.titel = t("Als Artikel übernehmen");
        frage.beschriftung = nummer_frage(*hit, _haendler_name(treffer_domain(*hit)));
        frage.echo = QLineEdit::Normal;
        const QPointer<MarktSucheDialog> selbst(this);
        const std::optional<QString> antwort = rueckfrage::dienst().text_eingabe(this, frage);
        // The work window may have been closed while the prompt was open.
        if (!selbst || !antwort) return;
        nummer = antwort->trimmed();
        if (nummer.isEmpty()) return;
    }
    const Uebernahme ergebnis = marktsuche::uebernehmen(db, *hit, artikel, nummer, _profil);
    if (ergebnis.angelegt) ++uebernommen;
    if (!ergebnis.meldung.isEmpty()) _melden(ergebnis.meldung, ergebnis.art);
}

}  // namespace marktsuche
