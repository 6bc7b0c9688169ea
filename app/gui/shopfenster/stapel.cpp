// The market batch: one retailer's learned market switch applied to a list of target
// markets. Each target gets a new market profile with the source profile's login state;
// the recipe is replayed in it (stapel_wiedergabe.cpp) and the outcome noted on the profile.
// Targets run strictly one after another; the user can cancel at any time.
#include "shopfenster/shopfenster.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "browser/kopieren.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "markttraining/rezepte.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QWebEngineView>

namespace shopfenster {

using sprache::t;
using sprache::t_n;

namespace {

// At most this many failed targets are listed in the summary.
constexpr int MAX_FEHLERZEILEN = 12;

}  // namespace

bool ShopFenster::_marktstapel_gilt(int nummer, QStringView phase, std::optional<int> fortschritt) const {
    if (!_marktstapel || _marktstapel->nummer != nummer || _marktstapel->phase != phase) return false;
    return !fortschritt || (_marktstapel->aktuell && _marktstapel->aktuell->fortschritt == *fortschritt);
}

int ShopFenster::_marktstapel_fortschritt() const {
    return _marktstapel && _marktstapel->aktuell ? _marktstapel->aktuell->fortschritt : 0;
}

void ShopFenster::_markttraining_anwenden() {
    if (_beendet || !db || _marktstapel || _markttraining_aktiv) return;
    const QString domain = _aktueller_shop_domain();
    const basis::Json rezept = markttraining::rezept_fuer(*db, domain);
    const auto schritte = rezept.find("schritte");
    if (schritte == rezept.end() || !schritte->is_array() || schritte->empty()) {
        rueckfrage::information(this, t("Noch keine Schulung"),
                                t("Für diesen Händler zuerst „Marktwechsel schulen“ ausführen."));
        return;
    }
    QStringList ziele;
    {
        const std::unique_ptr<MarktzieleDialog> dialog =
            marktziele_dialog(this, basis::json_feld_text(rezept, "beispiel"));
        if (dialog->exec() != QDialog::Accepted) return;
        ziele = dialog->ziele();
    }
    // The window may have ended, or a batch begun, while the dialog was open.
    if (_beendet || ziele.isEmpty() || _marktstapel) return;

    Marktstapel stapel;
    stapel.nummer = ++_marktstapel_nummer;
    stapel.domain = domain;
    stapel.quelle = _aktuelles_profil();
    stapel.rezept = rezept;
    stapel.offen = ziele;
    stapel.gesamt = int(ziele.size());
    _marktstapel = std::move(stapel);
    _marktstapel_sperren(true);
    _browser_melden(t_n("Automatische Marktauswahl gestartet: {n} Zielmarkt.",
                        "Automatische Marktauswahl gestartet: {n} Zielmärkte.", static_cast<qint64>(ziele.size())));
    _marktstapel_naechster();
}

void ShopFenster::_marktstapel_sperren(bool an) {
    for (QWidget* w : {static_cast<QWidget*>(profilwahl), static_cast<QWidget*>(shopwahl),
                       static_cast<QWidget*>(btn_neues_profil), static_cast<QWidget*>(btn_profil_umbenennen),
                       static_cast<QWidget*>(btn_sichern), static_cast<QWidget*>(btn_fertig),
                       static_cast<QWidget*>(btn_markttraining_start), static_cast<QWidget*>(btn_markttraining_fertig),
                       static_cast<QWidget*>(btn_markttraining_verwalten),
                       static_cast<QWidget*>(btn_markttraining_anwenden)})
        if (w) w->setEnabled(!an);
    if (btn_markttraining_abbrechen) btn_markttraining_abbrechen->setVisible(an);
    if (!an) {
        // The rename button stays for profiles other than "Standard"; the finish button
        // belongs to a training, which a batch never runs beside.
        if (btn_profil_umbenennen) btn_profil_umbenennen->setEnabled(_aktuelles_profil() != QLatin1String("Standard"));
        if (btn_markttraining_fertig) btn_markttraining_fertig->setEnabled(false);
        _markttraining_status();
    }
}

QString ShopFenster::_freier_profilname(const QString& domain, const QString& ziel) {
    // The store trims names: a cut right after a blank must not make a taken name look free.
    return _freier_name(basis::trimmen(markttraining::profilname(domain, ziel)));
}

void ShopFenster::_marktstapel_naechster() {
    if (_beendet || !_marktstapel || !db) return;
    if (_marktstapel->offen.isEmpty()) {
        _marktstapel_abschliessen();
        return;
    }
    const int nummer = _marktstapel->nummer;
    const QString ziel = _marktstapel->offen.takeFirst();
    const int nr = _marktstapel->gesamt - int(_marktstapel->offen.size());
    const QString name = _freier_profilname(_marktstapel->domain, ziel);
    const auto [angelegt, meldung] = db->profil_anlegen(name);
    if (!angelegt) {
        _marktstapel->fehler.append({ziel, meldung});
        _spaeter(0, [this, nummer] {
            if (_marktstapel && _marktstapel->nummer == nummer) _marktstapel_naechster();
        });
        return;
    }
    browser::ordnerzuordnung_aus(*db);
    const QString quelle = _marktstapel->quelle;
    const basis::Json rezept = _marktstapel->rezept;
    const QString domain = _marktstapel->domain;
    const int gesamt = _marktstapel->gesamt;
    // The copy waits in local event loops; a cancel meanwhile clears the record, and this
    // step still finishes its work on the new profile. The window may close and go meanwhile.
    QPointer<ShopFenster> selbst(this);
    const auto [kopiert, hinweis] = browser::profilzustand_kopieren(quelle, name);
    if (!selbst || _beendet) return;

    if (profilwahl) {
        const QSignalBlocker sperre(profilwahl);
        profilwahl->addItem(name, name);
        profilwahl->setCurrentIndex(profilwahl->count() - 1);
    }
    if (_marktstapel && _marktstapel->nummer == nummer) {
        _marktstapel->aktuell = Marktziel{ziel, name, kopiert, hinweis, nr};
        _marktstapel->phase = QStringLiteral("laden");
    }
    _browserseite_setzen(name);
    const QString start_url = basis::json_feld_text(rezept, "start_url");
    const QString ziel_url = start_url.isEmpty() ? _shop_startadresse(domain) : start_url;
    if (adresse) adresse->setText(ziel_url);
    _browser_melden(t("Markt {nr} von {gesamt}: „{ziel}“ – Profil {name} …", {{u"nr", basis::ganz_anzeige(nr)},
                                                                             {u"gesamt", basis::ganz_anzeige(gesamt)},
                                                                             {u"ziel", ziel},
                                                                             {u"name", name}}));
    if (ansicht) ansicht->setUrl(QUrl(ziel_url));
}

void ShopFenster::_marktstapel_ergebnis(bool ok, const QString& grund_ein) {
    if (_beendet || !_marktstapel) return;
    const int nummer = _marktstapel->nummer;
    const Marktziel aktuell = _marktstapel->aktuell.value_or(Marktziel{});
    browser::daten_sichern(120);
    // The flush waits in a local event loop: the window may have ended, or the batch been
    // cancelled; the note still goes on the profile.
    if (_beendet) return;
    QString grund = grund_ein;
    if (ok) {
        if (db) db->profil_notiz_setzen(aktuell.name, t("Automatisch gewählter Markt: {ziel}", {{u"ziel", aktuell.ziel}}));
    } else {
        if (!aktuell.kopiert && !aktuell.kopierhinweis.isEmpty())
            grund = t("Anmeldung nicht vollständig übernommen: {hinweis}", {{u"hinweis", aktuell.kopierhinweis}}) +
                    QStringLiteral(" · ") + grund;
        if (db)
            db->profil_notiz_setzen(aktuell.name,
                                    t("Bitte manuell prüfen – gewünschter Markt: {ziel}", {{u"ziel", aktuell.ziel}}));
    }
    if (!_marktstapel || _marktstapel->nummer != nummer) return;
    if (ok)
        _marktstapel->erfolge.append({aktuell.ziel, aktuell.name});
    else
        _marktstapel->fehler.append({aktuell.ziel, grund});
    _marktstapel->phase = QStringLiteral("zwischen");
    if (ok)
        _browser_melden(t("✓ {ziel} bestätigt", {{u"ziel", aktuell.ziel}}), QStringLiteral("gut"));
    else
        _browser_melden(t("⚠ {ziel}: {grund}", {{u"ziel", aktuell.ziel}, {u"grund", grund}}), QStringLiteral("warnung"));
    _spaeter(250, [this, nummer] {
        if (_marktstapel && _marktstapel->nummer == nummer) _marktstapel_naechster();
    });
}

void ShopFenster::_marktstapel_abbrechen() {
    if (!_marktstapel) return;
    ++_marktstapel_nummer;
    const qsizetype ok = _marktstapel->erfolge.size();
    const qsizetype fehler = _marktstapel->fehler.size();
    _marktstapel.reset();
    _marktstapel_sperren(false);
    _browser_melden(t("Automatik abgebrochen · {ok} bestätigt · {fehler} zu prüfen",
                      {{u"ok", basis::ganz_anzeige(ok)}, {u"fehler", basis::ganz_anzeige(fehler)}}),
                    QStringLiteral("warnung"));
}

void ShopFenster::_marktstapel_abschliessen() {
    if (!_marktstapel) return;
    const auto erfolge = _marktstapel->erfolge;
    const auto fehler = _marktstapel->fehler;
    _marktstapel.reset();
    _marktstapel_sperren(false);
    QStringList zeilen{t("Bestätigt: {zahl}", {{u"zahl", basis::ganz_anzeige(erfolge.size())}}),
                       t("Manuell zu prüfen: {zahl}", {{u"zahl", basis::ganz_anzeige(fehler.size())}})};
    if (!fehler.isEmpty()) {
        zeilen.append(QString());
        for (qsizetype i = 0; i < fehler.size() && i < MAX_FEHLERZEILEN; ++i)
            zeilen.append(QStringLiteral("• ") + fehler[i].first + QStringLiteral(": ") + fehler[i].second);
        if (fehler.size() > MAX_FEHLERZEILEN)
            zeilen.append(t("… und {zahl} weitere", {{u"zahl", basis::ganz_anzeige(fehler.size() - MAX_FEHLERZEILEN)}}));
    }
    rueckfrage::information(this, t("Automatische Marktauswahl beendet"), zeilen.join(QLatin1Char('\n')));
    _browser_melden(zeilen[0] + QStringLiteral(" · ") + zeilen[1],
                    fehler.isEmpty() ? QStringLiteral("gut") : QStringLiteral("warnung"));
}

}  // namespace shopfenster
