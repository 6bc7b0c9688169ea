// "Als Quelle übernehmen": the selected hit becomes a competitor source.
#include "marktsuche/marktsuche_dialog.h"

#include "marktsuche/uebernahme.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QLineEdit>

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
    if (!artikel) {
        rueckfrage::Eingabe frage;
        frage.titel = t("Als Artikel übernehmen");
        frage.beschriftung = nummer_frage(*hit);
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
