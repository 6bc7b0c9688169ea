// The start of a market check in the article dialog of one generated source: the profiles
// of its retailer matched over all 20,000 sources, the run record and progress dialog made,
// up to its first protected page load.
#include "bench.h"

#include "basis/fehler.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/feldliste.h"
#include "db/wert.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"

#include <QApplication>
#include <QWebEnginePage>

#include <memory>

namespace bench {

void marktpruefung_start(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    browser::ordnerzuordnung_aus(datenbank);
    const std::optional<db::Zeile> quelle = datenbank.con.erste(u"SELECT * FROM artikel ORDER BY id LIMIT 1");
    if (!quelle) throw basis::Laufzeitfehler(QStringLiteral("Die Datenbank hat keine Quelle."));
    const qint64 id = db::als_ganz((*quelle)[u"id"]).value_or(0);
    const QString profil = db::Datenbank::profil_von(*quelle);

    picker::ArtikelDialog::Vorgaben vorgaben;
    vorgaben.artikel = quelle;
    vorgaben.datenbank = &datenbank;
    vorgaben.dunkel = false;
    basis::Json felder = basis::Json::array();
    for (const db::Zeile& feld : datenbank.felder(id)) felder.push_back(db::feld_als_json(feld));
    vorgaben.felder = felder;
    picker::ArtikelDialog dialog(vorgaben);
    // The browser engine and the profile exist already in a running program.
    { std::unique_ptr<QWebEnginePage> vorlauf(browser::neue_seite(nullptr, profil, false)); }
    QApplication::processEvents();

    marktpruefung::Marktpruefung pruefung(dialog);
    kontoschutz::instanz().vergessen();
    lauf.messen([&] { pruefung._profile_pruefen(); });

    // The run stands at its first page load: one protected load made, without a wait (the
    // retailer's slot is taken now), for the first matched profile.
    const bool geladen = pruefung.laeuft() && pruefung.lauf()->schutz_lade_id == 1 && pruefung.lauf()->seite &&
                         pruefung.lauf()->phase == QStringLiteral("laden") && pruefung.lauf()->index == 1 &&
                         kontoschutz::instanz().reservieren(pruefung.lauf()->adresse) > 0;
    const QStringList profile = geladen ? pruefung.lauf()->profile : QStringList();
    pruefung._marktcheck_beenden(true);
    if (!geladen || !profile.contains(profil))
        throw basis::Laufzeitfehler(QStringLiteral("Die Marktprüfung hat ihren ersten Seitenaufruf nicht erreicht."));
    kontoschutz::instanz().vergessen();
}

}  // namespace bench
