// Taking a hit over in the comparison window: "Als Quelle übernehmen" for a hit at the retailer
// with the most sources in the file (duplicate check over the own number's sources, template
// lookup down to an existing source's layout, the source and its decision in one unit).
#include "bench.h"

#include "basis/fehler.h"
#include "bib/antworten.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "marktlauf/lauf.h"
#include "marktvergleich/marktvergleich_dialog.h"

#include <QLabel>
#include <QTableWidget>

#include <cstdio>
#include <memory>

namespace bench {

void vergleich_uebernehmen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const std::vector<std::pair<QString, qint64>> domains = datenbank.alle_domains();
    if (domains.empty()) throw basis::Laufzeitfehler(QStringLiteral("Die Datenbank hat keine Händler."));
    auto groesste = domains.front();
    for (const auto& d : domains)
        if (d.second > groesste.second) groesste = d;
    const QString domain = groesste.first;
    // Without a shop template the lookup goes on to the layout of a set-up source there, the
    // longer way; the working copy is this operation's own.
    if (datenbank.vorlage_holen(domain)) datenbank.vorlage_loeschen(domain);
    if (!datenbank.vorlage_fuer_domain(domain).is_array())
        throw basis::Laufzeitfehler(QStringLiteral("%1 hat keine eingerichtete Quelle.").arg(domain));

    // The own article: a source at that retailer, so the duplicate question comes as well
    // (answered at once by the scripted prompt service).
    const std::optional<db::Zeile> erste = datenbank.con.erste(
        u"SELECT id FROM artikel WHERE instr(lower(url), ?) > 0 ORDER BY id LIMIT 1", {domain});
    if (!erste) throw basis::Laufzeitfehler(QStringLiteral("Keine Quelle bei %1.").arg(domain));
    const std::optional<db::Zeile> artikel = datenbank.artikel(db::ganz_oder(*erste, u"id"));
    if (!artikel) throw basis::Laufzeitfehler(QStringLiteral("Der Artikel fehlt."));
    const QString nummer = db::text_oder(*artikel, u"eigene_nummer");

    testbib::Antworten antworten;
    antworten.knopf(QMessageBox::Yes);
    auto dialog = std::make_unique<marktvergleich::MarktvergleichDialog>(
        datenbank, nullptr, *artikel, false, marktvergleich::MarktvergleichDialog::Beschriftung{}, QString(),
        marktvergleich::MarktvergleichDialog::Suchfunktion{},
        [](const QString&, QObject*, std::function<void(const browser::Shopliste&)> antwort) { antwort({}); });

    const QString url = QStringLiteral("https://www.%1/p/vergleich-fund-4711").arg(domain);
    basis::Json satz = basis::Json::object();
    satz["titel"] = "Vergleichsfund Kaffeebohnen 1 kg";
    satz["url"] = url.toStdString();
    satz["domain"] = domain.toStdString();
    satz["marke"] = "Röstwerk";
    satz["punkte"] = 80;
    dialog->alle_treffer = {marktlauf::treffer(satz)};
    dialog->_tabelle_fuellen();
    dialog->tabelle->selectRow(0);
    if (!dialog->_gewaehlter_treffer()) throw basis::Laufzeitfehler(QStringLiteral("Kein Treffer gewählt."));

    lauf.messen([&] { dialog->treffer_uebernehmen(); });

    // Really written: the source at the hit's address and its confirmed decision.
    const qint64 id = dialog->_neue_quelle;
    const std::optional<db::Zeile> quelle = id > 0 ? datenbank.artikel(id) : std::nullopt;
    if (!quelle || db::text_oder(*quelle, u"url") != url || dialog->uebernommen != 1)
        throw basis::Laufzeitfehler(QStringLiteral("Der Treffer bei %1 wurde nicht übernommen.").arg(domain));
    const std::optional<db::Zeile> m = datenbank.con.erste(
        u"SELECT entscheidung FROM match_entscheidung WHERE domain = ? AND url = ?", {domain, url});
    if (!m || db::text_oder(*m, u"entscheidung") != QLatin1String("bestaetigt") ||
        dialog->status->text().isEmpty())
        throw basis::Laufzeitfehler(QStringLiteral("Keine Entscheidung zu %1.").arg(url));
    const std::size_t felder = datenbank.felder(id).size();
    if (felder < 2) throw basis::Laufzeitfehler(QStringLiteral("Die Quelle hat die Felder der Händlerquelle nicht."));

    // The next run finds the file as this one did.
    {
        db::Arbeitseinheit einheit(datenbank.con);
        datenbank.artikel_loeschen(id);
        datenbank.con.ausfuehren(u"DELETE FROM match_entscheidung WHERE domain = ? AND url = ?", {domain, url});
        einheit.abschliessen();
    }
    dialog.reset();
    std::fprintf(stdout, "  vergleich_uebernehmen: %s mit %lld Quellen, Artikel %s, %zu Felder, %.2f ms\n",
                 qPrintable(domain), static_cast<long long>(groesste.second), qPrintable(nummer), felder,
                 lauf.gemessen_ms().value_or(0.0));
    std::fflush(stdout);
}

}  // namespace bench
