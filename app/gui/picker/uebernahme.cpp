// Writing the detection's page findings into the field list: the found element's selector
// becomes the field's place and its alternatives the fall-backs; a place that still reads
// a plausible value is kept and only gains fall-backs.
#include "picker/artikeldialog.h"

#include "basis/text.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"
#include "sprache/sprache.h"
#include "db/feldliste.h"

namespace picker {

namespace {

using sprache::t;

// Values that the reading writes for "nothing read"; they do not prove a place.
bool ist_platzhalterwert(const QString& wert) {
    const QString w = basis::falten(wert);
    return w == u"nicht gefunden" || w == u"leer" || w == u"fehler" || w == u"neu";
}

}  // namespace

void ArtikelDialog::_von_der_seite_uebernehmen(const basis::Json& liste, bool nur_offene, bool zusatzstatus) {
    if (!liste.is_array() || liste.empty()) {
        if (!zusatzstatus)
            _melden(t("Dieser Händler liefert keine maschinenlesbaren Produktdaten, und automatisch war auch sonst nichts "
                      "zu finden. Bitte ein Feld auswählen und „Stelle auf der Seite festlegen“ drücken."),
                    QStringLiteral("warnung"));
        return;
    }

    QStringList gefunden;
    QStringList offen;
    const auto anzahl = static_cast<std::int64_t>(felder.size());
    for (const basis::Json& eintrag : liste) {
        if (!eintrag.is_object()) continue;
        const auto index = eintrag.find("index");
        // Only a whole number naming an existing field counts.
        if (index == eintrag.end() || !index->is_number_integer()) continue;
        const std::int64_t nummer = index->get<std::int64_t>();
        if (nummer < 0 || nummer >= anzahl) continue;
        basis::Json& feld = felder[static_cast<std::size_t>(nummer)];
        const QString name = _eintragstext(feld, "name");
        const QString alter_weg = _eintragstext(feld, "selektor");
        if (nur_offene && !alter_weg.isEmpty()) continue;
        if (!_eintrag_wahr(eintrag, "gefunden")) {
            offen << name;
            continue;
        }

        const QString neuer_weg = _eintragstext(eintrag, "selektor");
        const QString alter_wert = basis::trimmen(_eintragstext(feld, "wert"));
        const bool ist_preis = _eintrag_wahr(feld, "ist_preis");
        const QStringList varianten = db::wegliste(eintrag, "varianten");

        bool alter_brauchbar = !alter_weg.isEmpty() && !alter_wert.isEmpty() && !ist_platzhalterwert(alter_wert);
        if (alter_brauchbar && ist_preis) {
            const auto betrag =
                preise::find_verified_price(alter_wert, alter_weg, alter_weg.startsWith(u'@')).betrag;
            alter_brauchbar = betrag && *betrag > 0;
        }

        if (alter_brauchbar && !neuer_weg.isEmpty() && neuer_weg != alter_weg) {
            // The place still reads: keep it, and keep what the page offers as fall-backs.
            QStringList ausweich = db::wegliste(feld, "selektor_alt");
            QStringList ergaenzungen{neuer_weg};
            ergaenzungen += varianten;
            for (const QString& w : ergaenzungen)
                if (!w.isEmpty() && w != alter_weg && !ausweich.contains(w)) ausweich << w;
            feld["selektor_alt"] = basis::json_liste(ausweich);
            gefunden << name + t(" (bestehende Stelle beibehalten)");
            continue;
        }

        QStringList kandidaten = varianten;
        kandidaten << alter_weg;
        kandidaten += db::wegliste(feld, "selektor_alt");
        QStringList ausweich;
        for (const QString& w : kandidaten)
            if (!w.isEmpty() && w != neuer_weg && !ausweich.contains(w)) ausweich << w;
        feld["selektor"] = neuer_weg.toStdString();
        feld["selektor_alt"] = basis::json_liste(ausweich);

        const QString text = _eintragstext(eintrag, "text");
        if (ist_preis) {
            // The run's decision on the new place: a text it refuses is shown raw, never as a price.
            const preise::Preisfund fund = preise::find_verified_price(text, neuer_weg, neuer_weg.startsWith(u'@'));
            if (!fund.betrag || !(*fund.betrag > 0)) {
                // The place stays set; the user sees the raw text and checks it.
                feld["wert"] = text.toStdString();
                offen << name;
                continue;
            }
            feld["wert"] =
                basis::trimmen(preise::format_de(*fund.betrag) + QLatin1Char(' ') + fund.waehrung).toStdString();
        } else {
            feld["wert"] = text.toStdString();
        }
        gefunden << name;
    }

    tabelle_fuellen();
    const QString komma = QStringLiteral(", ");
    if (!gefunden.isEmpty() && !offen.isEmpty()) {
        _melden(t("Gefunden: {gefunden}. Noch offen: {offen} – diese bitte von Hand markieren. Vorschläge immer kurz "
                  "prüfen.",
                  {{u"gefunden", gefunden.join(komma)}, {u"offen", offen.join(komma)}}),
                QStringLiteral("warnung"));
    } else if (!gefunden.isEmpty()) {
        _melden(sprache::t_n("Das Feld ist zugeordnet. Bitte den Wert in der Liste kurz prüfen – diese Erkennung rät "
                             "anhand von Beschriftungen.",
                             "Alle {n} Felder zugeordnet. Bitte die Werte in der Liste kurz prüfen – diese Erkennung "
                             "rät anhand von Beschriftungen.",
                             gefunden.size()),
                QStringLiteral("gut"));
    } else if (!zusatzstatus) {
        _melden(t("Automatisch war nichts Passendes zu finden – bitte von Hand markieren."), QStringLiteral("warnung"));
    }
}

}  // namespace picker
