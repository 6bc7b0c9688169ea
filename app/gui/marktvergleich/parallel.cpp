// The main search: the ticked retailers in the embedded browser, by up to three market runs
// side by side over interleaved shares, under a watchdog; their hits merged into the raw list
// when the last run has ended.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "browser/stempel.h"
#include "sprache/sprache.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <set>

namespace marktvergleich {

using sprache::t;

namespace {

constexpr int HOECHSTENS_LAEUFE = 3;

QString url_von(const basis::Json& satz) {
    const auto it = satz.find("url");
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

QList<QStringList> browser_gruppen(const QStringList& domains) {
    QStringList sauber;
    for (const QString& d : domains)
        if (!d.isEmpty() && !sauber.contains(d)) sauber << d;
    QList<QStringList> gruppen;
    const int n = std::min<int>(HOECHSTENS_LAEUFE, int(sauber.size()));
    for (int i = 0; i < n; ++i) {
        QStringList gruppe;
        for (int j = i; j < sauber.size(); j += n) gruppe << sauber[j];
        gruppen << gruppe;
    }
    return gruppen;
}

void MarktvergleichDialog::browser_suche() {
    const QStringList domains = _angekreuzt();
    if (domains.isEmpty()) {
        _melden(t("Kein Händler angekreuzt."), QStringLiteral("warnung"));
        return;
    }
    if (_suche_laeuft()) return;
    _adressen_reparieren(domains, [this, domains] { _browser_starten(domains, true); });
}

void MarktvergleichDialog::browser_nachladen() { _browser_starten(_browser_offen, false); }

void MarktvergleichDialog::_browser_starten(const QStringList& domains, bool frisch) {
    if (lauf || _engine_auftrag || _browser_aktiv) return;
    const QList<QStringList> gruppen = browser_gruppen(domains);
    if (gruppen.isEmpty()) return;
    int anzahl = 0;
    for (const QStringList& g : gruppen) anzahl += int(g.size());

    if (frisch) {
        alle_treffer.clear();
        _roh_treffer.clear();
        _eingang.clear();
        _abgelehnte.clear();
        tabelle->setRowCount(0);
        _stand_leeren();
    }
    std::vector<QPointer<marktlauf::Lauf>> laeufe;
    for (const QStringList& g : gruppen)
        if (marktlauf::Lauf* l = _baue_marktlauf(g)) laeufe.emplace_back(l);
    if (laeufe.empty()) {
        // No search text, or no market run in this version: the lock of an address test
        // before is released all the same.
        _sperren(false);
        balken->setVisible(false);
        if (_suchangaben().text.isEmpty()) {
            _melden(t("Bitte ein Produkt eintragen."), QStringLiteral("warnung"));
            feld_begriff->setFocus();
        } else {
            _noch_nicht(t("Suchen"));
        }
        return;
    }

    _browser_laeufe = laeufe;
    _browser_offen_zahl = int(laeufe.size());
    _browser_fertig_zahl = 0;
    _browser_aktiv = true;
    btn_browser->setEnabled(false);
    btn_browser->hide();
    haendlerstand->show();
    _sperren(true);
    balken->setVisible(true);
    balken->setRange(0, 0);
    _melden(t("{k} Händler werden im Browser durchsucht (mit Ihrer Sitzung) …", {{u"k", basis::ganz_anzeige(anzahl)}}));

    const quint64 marke = _such_stempel.neu();
    for (const QPointer<marktlauf::Lauf>& l : laeufe) {
        marktlauf::Lauf* run = l.data();
        _lauf_verbinden(
            run, marke, [this](int, int, const QString& meldung) { _browser_fortschritt(meldung); },
            [this, run](const marktlauf::Zusammenfassung&) { _browser_gruppe_fertig(run); });
        run->starten();
    }
    // A new generation makes the watchdog of an earlier search stale: it counts anew.
    browser::einmal_gestempelt(
        BROWSER_WACHE_MS, this, _such_stempel, marke, [this, marke] { _browser_notaus(marke); },
        "marktvergleich.browser_notaus");
}

void MarktvergleichDialog::_browser_fortschritt(const QString& meldung) {
    if (meldung.isEmpty()) return;
    QString text = meldung;
    if (!alle_treffer.empty())
        text += QStringLiteral("   ·   ") +
                sprache::t_n("{n} Treffer bisher", "{n} Treffer bisher", qint64(alle_treffer.size()));
    _melden(text);
}

void MarktvergleichDialog::_browser_gruppe_fertig(marktlauf::Lauf* beendet) {
    // Deleted later, not inside its own report.
    if (beendet) beendet->deleteLater();
    ++_browser_fertig_zahl;
    if (_browser_fertig_zahl >= _browser_offen_zahl && !_browser_notaus_laeuft) _browser_abschluss(false);
}

void MarktvergleichDialog::_browser_notaus(quint64 marke) {
    if (!_such_stempel.gilt(marke) || !_browser_aktiv) return;
    _browser_notaus_laeuft = true;
    const std::vector<QPointer<marktlauf::Lauf>> laeufe = _browser_laeufe;
    for (const QPointer<marktlauf::Lauf>& l : laeufe) {
        if (!l) continue;
        try {
            l->abbrechen();
        } catch (const std::exception&) {
            // The others are still stopped.
        }
    }
    _browser_notaus_laeuft = false;
    _browser_abschluss(true);
}

void MarktvergleichDialog::_eingang_uebernehmen() {
    // Every hit the runs brought, also one a filter change hid meanwhile; an address the raw
    // list holds already is not taken twice.
    QSet<QString> bekannt;
    for (const marktlauf::Treffer& tr : _roh_treffer) bekannt.insert(url_von(*tr));
    const marktlauf::Trefferliste eingang = std::exchange(_eingang, {});
    for (const marktlauf::Treffer& tr : eingang) {
        if (bekannt.contains(url_von(*tr))) continue;
        if (!tr->contains("passgenauigkeit")) (*tr)["passgenauigkeit"] = _passgenauigkeit(*tr);
        _roh_treffer.push_back(tr);
    }
}

marktlauf::Trefferliste MarktvergleichDialog::_filterbasis() const {
    // A hit rejected in this search round stays out, wherever the raw list still holds it.
    std::set<const basis::Json*> schon;
    for (const marktlauf::Treffer& tr : _abgelehnte) schon.insert(tr.get());
    marktlauf::Trefferliste basis;
    for (const marktlauf::Treffer& tr : _roh_treffer)
        if (schon.insert(tr.get()).second) basis.push_back(tr);
    for (const marktlauf::Treffer& tr : _eingang)
        if (schon.insert(tr.get()).second) basis.push_back(tr);
    return basis;
}

void MarktvergleichDialog::_browser_abschluss(bool abgelaufen) {
    if (!_browser_aktiv) return;
    _browser_aktiv = false;
    _browser_laeufe.clear();

    _eingang_uebernehmen();

    btn_browser->setEnabled(true);
    btn_browser->hide();
    _sperren(false);
    balken->setVisible(false);
    balken->setRange(0, 1);
    const int n = int(alle_treffer.size());
    if (abgelaufen)
        _melden(sprache::t_n("Browser-Suche nach Zeitlimit beendet – {n} Treffer.",
                             "Browser-Suche nach Zeitlimit beendet – {n} Treffer.", n),
                QStringLiteral("warnung"));
    else
        _melden(sprache::t_n("Fertig – {n} Treffer insgesamt.", "Fertig – {n} Treffer insgesamt.", n),
                n > 0 ? QStringLiteral("gut") : QStringLiteral("warnung"));
}

}  // namespace marktvergleich
