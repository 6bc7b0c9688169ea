// Folding a shop's technically equal templates into one, after a preview with its evidence.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/anzeige.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QLabel>
#include <QMap>
#include <QSet>

using sprache::t;
using sprache::t_n;

namespace vorlagen {

void VorlagenDialog::aehnliche_zusammenfuehren(bool automatisch) {
    const QString domain = _gewaehlte_domain().value_or(QString());
    if (domain.isEmpty() || lauf) return;
    const basis::Json plan = db.varianten_zusammenfuehrungsplan(domain);
    if (plan.empty()) {
        if (!automatisch) {
            rueckfrage::Meldung m;
            m.titel = t("Keine ähnlichen Vorlagen");
            m.text = t("Für diesen Händler gibt es derzeit keine gleichartigen Einzel- oder Staffelpreis-Vorlagen zum "
                       "Zusammenführen.");
            _rueckfrage().meldung(this, m);
        }
        return;
    }
    const QMap<QString, QString> rollen{{QStringLiteral("preis"), t("Preisstelle")},
                                        {QStringLiteral("staffelpreis"), t("Staffelpreisstelle")},
                                        {QStringLiteral("staffelmenge"), t("Staffelmenge")},
                                        {QStringLiteral("bezeichnung"), t("Produktüberschrift")},
                                        {QStringLiteral("nummer"), t("Händler-Artikelnummer")}};
    QStringList zeilen, bloecke;
    QSet<QString> in_gruppen;
    for (const auto& gruppe : plan) {
        const QString art =
            basis::json_feld_text(gruppe, "art") == QStringLiteral("staffel") ? t("Staffelpreis") : t("Einzelpreis");
        QStringList namen;
        if (gruppe.contains("namen") && gruppe["namen"].is_array())
            for (const auto& n : gruppe["namen"]) namen << basis::json_wert_text(n, basis::JsonStil::kompakt);
        for (const auto& n : namen) in_gruppen.insert(n);
        for (QString& n : namen) n = vokabular::vorlagenname_gezeigt(n);
        QStringList nachweis;
        if (gruppe.contains("nachweis") && gruppe["nachweis"].is_array())
            for (const auto& r : gruppe["nachweis"]) {
                const QString rolle = basis::json_wert_text(r, basis::JsonStil::kompakt);
                nachweis << rollen.value(rolle, rolle);
            }
        const QString ziel = vokabular::vorlagenname_gezeigt(basis::json_feld_text(gruppe, "ziel"));
        zeilen << t("{art}: {anzahl} → 1 Vorlage „{ziel}“ · {artikel} Artikel",
                    {{u"art", art},
                     {u"anzahl", basis::ganz_anzeige(namen.size())},
                     {u"ziel", ziel},
                     {u"artikel", basis::json_feld_text(gruppe, "artikel")}});
        bloecke << art + QStringLiteral(" → ") + ziel + QStringLiteral("\n  ") + namen.join(QStringLiteral("\n  ")) +
                       QStringLiteral("\n  ") + t("Technischer Nachweis: ") + nachweis.join(QStringLiteral(", "));
    }
    QStringList abweichend;
    for (const auto& v : db.varianten(domain)) {
        const QString art = db::Datenbank::_technische_variantenart(v);
        const QString name = basis::json_feld_text(v, "name");
        if ((art == QStringLiteral("einzel") || art == QStringLiteral("staffel")) && !in_gruppen.contains(name))
            abweichend << vokabular::vorlagenname_gezeigt(name);
    }
    if (!abweichend.isEmpty()) {
        zeilen << t_n("{n} technisch abweichende Vorlage bleiben unverändert",
                      "{n} technisch abweichende Vorlagen bleiben unverändert", abweichend.size());
        bloecke << t("Nicht automatisch zusammengeführt (abweichende Fundwege):") + QStringLiteral("\n  ") +
                       abweichend.join(QStringLiteral("\n  "));
    }

    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::frage;
    m.titel = t("Ähnliche Vorlagen zusammenführen");
    m.text = t("Kelvaro hat gleichartige Vorlagen gefunden:\n\n") + zeilen.join(QStringLiteral("\n"));
    m.informativ = t("Die Namen der Vorlagen werden nicht zur Erkennung verwendet. Kelvaro vergleicht die technischen "
                     "Fundwege von Preis, Produktüberschrift, Händlernummer und Staffel-Tabelle. Einzelpreis und "
                     "Staffelpreis bleiben strikt getrennt. Sämtliche bisherigen Preisstellen werden in der "
                     "verbleibenden Vorlage als Ausweichwege aufgehoben. Die Artikelzuordnungen werden "
                     "übernommen.\n\nJetzt zusammenführen?");
    m.details = bloecke.join(QStringLiteral("\n\n"));
    m.knoepfe = QMessageBox::Yes | QMessageBox::No;
    m.vorgabe = QMessageBox::Yes;
    if (_rueckfrage().meldung(this, m) != QMessageBox::Yes) return;

    const basis::Json ergebnis = db.varianten_zusammenfuehren(domain, plan);
    geaendert = true;
    tabelle_laden();
    const qint64 entfernt = ergebnis.value("entfernt", qint64(0));
    const qint64 artikel = ergebnis.value("artikel", qint64(0));
    status->setText(t_n("{n} doppelte/ähnliche Vorlage zusammengeführt", "{n} doppelte/ähnliche Vorlagen zusammengeführt",
                        entfernt) +
                    QStringLiteral(" · ") +
                    t_n("{n} Artikelzuordnung übernommen.", "{n} Artikelzuordnungen übernommen.", artikel));
}

}  // namespace vorlagen
