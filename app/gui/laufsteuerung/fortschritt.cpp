// Progress, remaining time and the controls during a run.
#include "laufsteuerung/laufsteuerung.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "browser/profile.h"
#include "db/domain.h"
#include "lauf/abfragelauf.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

using basis::Json;
using sprache::t;

namespace laufsteuerung {

namespace {

// A text value of an article record: a string, or null for the empty text. Anything else
// makes the record unusable for the article line.
std::optional<QString> textwert(const Json& satz, const char* schluessel) {
    const auto stelle = satz.find(schluessel);
    if (stelle == satz.end()) return std::nullopt;
    if (stelle->is_null()) return QString();
    if (!stelle->is_string()) return std::nullopt;
    return QString::fromStdString(stelle->get<std::string>());
}

// "Artikel 3 von 20 · shop.de · A-100" for the posting worked on, or nullopt when the
// posting cannot be read.
std::optional<QString> artikelzeile(const lauf::Abfragelauf& lauf, int erledigt, int gesamt) {
    if (erledigt < 0 || std::size_t(erledigt) >= lauf.anzahl_posten()) return std::nullopt;
    const Json eintrag = lauf.posten_an(std::size_t(erledigt));
    if (!eintrag.is_object()) return std::nullopt;
    const auto satz = eintrag.find("artikel");
    if (satz == eintrag.end() || !satz->is_object()) return std::nullopt;

    const auto url = textwert(*satz, "url");
    const auto nummer = textwert(*satz, "eigene_nummer");
    if (!url || !nummer) return std::nullopt;
    QString artikel = *nummer;
    if (artikel.isEmpty()) {
        const auto name = textwert(*satz, "bezeichnung");
        if (!name) return std::nullopt;
        artikel = *name;
    }
    QString haendler = db::domain_von(*url);
    if (haendler.isEmpty()) haendler = t("Händler");
    if (artikel.isEmpty()) artikel = QStringLiteral("—");
    // One posting is one source: an article read at two retailers counts twice.
    return t("Quelle {aktuell} von {gesamt} · {haendler} · {artikel}",
             {{u"aktuell", basis::ganz_anzeige(qint64(erledigt) + 1)},
              {u"gesamt", basis::ganz_anzeige(gesamt)},
              {u"haendler", haendler},
              {u"artikel", artikel}});
}

}  // namespace

void Laufsteuerung::_fortschritt(int erledigt, int gesamt, const QString& text) {
    if (a_.balken) {
        a_.balken->setValue(erledigt);
        a_.balken->setToolTip(sprache::t_n("{erledigt} von {gesamt} Quelle", "{erledigt} von {gesamt} Quellen", gesamt,
                                           {{u"erledigt", basis::ganz_anzeige(erledigt)}, {u"gesamt", basis::ganz_anzeige(gesamt)}}));
    }

    QString status = text;
    if (const lauf::Abfragelauf* l = lauf(); l && erledigt < gesamt && !basis::falten(text).contains(u"erledigt")) {
        if (auto zeile = artikelzeile(*l, erledigt, gesamt)) status = *zeile;
    }

    Laufstand& s = stand_;
    if (s._lauf_start_monoton) {
        const double jetzt = double(basis::monoton_ms()) / 1000.0;
        const int letzter = s._lauf_eta_letzter_erledigt;
        // Only newly finished postings move the estimate; waiting reports leave it.
        if (erledigt > letzter) {
            double vorher = s._lauf_eta_letzte_zeit;
            if (vorher == 0.0) vorher = *s._lauf_start_monoton;
            const double probe = std::max(0.05, (jetzt - vorher) / double(erledigt - letzter));
            s._lauf_eta_sek_pro_artikel =
                s._lauf_eta_sek_pro_artikel ? 0.82 * *s._lauf_eta_sek_pro_artikel + 0.18 * probe : probe;
            const double roh = *s._lauf_eta_sek_pro_artikel * double(gesamt - erledigt);
            if (s._lauf_eta_rest) {
                const double uebertrag = std::max(0.0, *s._lauf_eta_rest - std::max(0.0, jetzt - vorher));
                s._lauf_eta_rest = std::max(0.0, 0.72 * uebertrag + 0.28 * roh);
            } else {
                s._lauf_eta_rest = roh;
            }
            s._lauf_eta_letzter_erledigt = erledigt;
            s._lauf_eta_letzte_zeit = jetzt;
        }

        // A run started while the engine is still starting waits for it on its first page.
        if (erledigt == 0 && browser::motor_startet())
            status += QStringLiteral(" · ") + t("der Browser startet noch, die erste Seite dauert etwas länger");
        if (2 <= erledigt && erledigt < gesamt && std::max(0.0, jetzt - *s._lauf_start_monoton) >= 3.0) {
            const double rest =
                std::max(0.0, s._lauf_eta_rest.value_or(0.0) - std::max(0.0, jetzt - s._lauf_eta_letzte_zeit));
            QString schaetzung;
            if (rest < 90.0) {
                const long long sekunden = std::max(1LL, 5 * basis::runden_ganz(rest / 5.0));
                schaetzung = t("ca. {sekunden} Sek. verbleibend", {{u"sekunden", basis::ganz_anzeige(sekunden)}});
            } else {
                const long long minuten = std::max(1LL, basis::runden_ganz(rest / 60.0));
                schaetzung = t("ca. {minuten} Min. verbleibend", {{u"minuten", basis::ganz_anzeige(minuten)}});
            }
            status += QStringLiteral(" · ") + schaetzung;
        }
    }
    // What waits for the store, or was not stored, stays in the line at every step.
    if (const QString hinweis = _wartehinweis(); !hinweis.isEmpty()) status += QStringLiteral(" · ") + hinweis;
    melden(status);
}

void Laufsteuerung::_knoepfe_sperren(bool laeuft) {
    if (a_.bandknoepfe) {
        for (QPushButton* knopf : a_.bandknoepfe())
            if (knopf) knopf->setEnabled(!laeuft);
    }
    if (a_.btn_einstellungen) a_.btn_einstellungen->setEnabled(!laeuft);
    if (a_.btn_zurueck) a_.btn_zurueck->setEnabled(!laeuft && a_.schritte && a_.schritte->moeglich());
    if (a_.btn_stopp) {
        a_.btn_stopp->setVisible(true);
        a_.btn_stopp->setEnabled(laeuft);
    }
}

}  // namespace laufsteuerung
