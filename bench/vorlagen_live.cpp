// One finished article of a template run shown by the template manager's live view, for the
// retailer with most sources: counters, template list, the retailer's "zu prüfen" cell
// (one read of its sources and fields), the article lists and the status line.
#include "bench.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "db/zeilen.h"
#include "vorlagen/laufbericht.h"
#include "vorlagen/vorlagen_dialog.h"

#include "bib/antworten.h"

#include <QLabel>
#include <QListWidget>

namespace bench {

void vorlagen_live_fertig(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    QString domain;
    qint64 meiste = 0;
    for (const auto& [d, n] : datenbank.alle_domains())
        if (n > meiste) {
            domain = d;
            meiste = n;
        }
    if (domain.isEmpty()) throw basis::Laufzeitfehler(QStringLiteral("Kein Händler mit Quellen."));
    const std::vector<db::Zeile> quellen = datenbank.artikel_mit_domain(domain);

    // A generated file without templates gets three variants from the retailer's first
    // sources, and some sources bound to them (not timed; the copy is the operation's own).
    if (datenbank.varianten(domain).empty()) {
        for (int i = 0; i < 3 && i < static_cast<int>(quellen.size()); ++i) {
            const qint64 id = db::ganz_oder(quellen[static_cast<size_t>(i)], u"id");
            const basis::Json felder = db::Datenbank::_schlank(datenbank.felder(id));
            datenbank.variante_speichern(domain, QStringLiteral("Variante %1").arg(i + 1), felder, QString(), std::nullopt,
                                         false);
        }
        for (size_t i = 0; i < quellen.size(); i += 2)
            datenbank.artikel_variante_merken(db::ganz_oder(quellen[i], u"id"),
                                              QStringLiteral("Variante %1").arg(i % 3 + 1), i % 4 == 0);
    }
    const basis::Json varianten = datenbank.varianten(domain);
    if (varianten.empty()) throw basis::Laufzeitfehler(QStringLiteral("Der Händler hat keine Vorlage."));

    testbib::Antworten antworten;  // the dialog asks nothing here; never a real box
    vorlagen::VorlagenDialog dialog(datenbank);
    if (!dialog.shop_waehlen(domain)) throw basis::Laufzeitfehler(QStringLiteral("Händler nicht in der Tabelle."));
    // As a run's start leaves the dialog: fresh counters and the retailer's open sources.
    dialog._lauf_live = vorlagen::live_neu(static_cast<qint64>(quellen.size()));
    dialog._lauf_offene_merken(domain);

    const db::Zeile& artikel = quellen.front();
    const QString variante = basis::json_feld_text(varianten.front(), "name");
    const basis::Json ergebnis{{"artikel_id", db::ganz_oder(artikel, u"id")},
                               {"nummer", db::text_oder(artikel, u"eigene_nummer").toStdString()},
                               {"bezeichnung", db::text_oder(artikel, u"bezeichnung").toStdString()},
                               {"url", db::text_oder(artikel, u"url").toStdString()},
                               {"variante", variante.toStdString()},
                               {"vollstaendig", true},
                               {"automatisch", false},
                               {"preis_fehlt", false},
                               {"gelernt", false},
                               {"vorgemerkt", false},
                               {"grund", "alle Felder gelesen"}};
    lauf.messen([&] { dialog._artikel_live_fertig(ergebnis); });

    if (vorlagen::json_ganz(*dialog._lauf_live, "geprueft") != 1 || vorlagen::json_ganz(*dialog._lauf_live, "zugeordnet") != 1 ||
        dialog.status->text() != vorlagen::live_statustext(*dialog._lauf_live, 0, ergebnis) ||
        dialog.vorlagenliste->count() < 1)
        throw basis::Laufzeitfehler(QStringLiteral("Das Ergebnis wurde nicht angezeigt."));
}

}  // namespace bench
