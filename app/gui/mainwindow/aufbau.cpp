// The construction of the main window: owned objects, the services primed from the stored
// settings, the widget sections in their fixed order, the first fill and the start-up
// schedule. Nothing here fetches or checks anything over the network: each such job waits
// for its own single-shot timer, spread from 0 ms to 11 s after construction.
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"

#include "arbeitsfenster/arbeitsfenster.h"

#include "artikelliste/artikelliste.h"
#include "auswertungsbefehle/auswertungsbefehle.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/uhr.h"
#include "browser/profile.h"
#include "datenpflege/startpflege.h"
#include "datenpflegebefehle/datenpflegebefehle.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "laufsteuerung/laufsteuerung.h"
#include "matcher/tabellen.h"
#include "ressourcen/ressourcen.h"
#include "rueckfrage/rueckfrage.h"
#include "schrittleiste/schrittleiste.h"
#include "serverdienste/aktualisierung.h"
#include "serverdienste/serverdienste.h"
#include "shopregeln/shopregeln.h"
#include "steuersaetze/steuersaetze.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"
#include "tutorials/tutorials.h"
#include "uebergabe/uebernahme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include <map>

using sprache::t;

namespace {

const QString EIN = QStringLiteral("1");

}  // namespace

Hauptfenster::Hauptfenster(bool still, QWidget* parent) : QMainWindow(parent), still_(still) {
    beenden_erzwungen = false;
    try {
        db = std::make_unique<db::Datenbank>();
    } catch (const std::exception& e) {
        throw basis::Laufzeitfehler(t("Die Datenbank konnte nicht geöffnet werden.") + QStringLiteral("\n\n") +
                                    basis::fehlertext(e));
    }

    // Services primed from the database, each once and in this order.
    {
        browser::ordnerzuordnung_aus(*db);
        QStringList namen;
        for (const auto& profil : db->profile_kurz()) namen << profil.first;
        browser::profile_vorwaermen(namen);
    }
    matcher::woerterbuch_aus(*db);
    // The VAT rules live in memory: the last verified rate document applies again before any
    // price is shown, so net and gross figures do not change from one start to the next.
    steuersaetze::gespeichert_anwenden(*db);
    browser::user_agent_setzen(db->einstellung(QStringLiteral("user_agent"), QString()));
    browser::bilder_laden_setzen(db->einstellung(QStringLiteral("bilder_laden"), QStringLiteral("0")) == EIN);
    theme::regeln_anwenden(QCoreApplication::instance());

    // Settings are compared exactly: "Dunkel" or " dunkel" mean the light theme.
    dunkel_ = db->einstellung(QStringLiteral("thema"), QStringLiteral("hell")) == QLatin1String("dunkel");
    farben_ = &theme::palette(dunkel_);
    // The widgets below are polished while they are built: under the final style sheet, so
    // the button size rule measures them as they will look (the full theme application of
    // the first fill then finds the sheet in place).
    theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), dunkel_);
    schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
    lauf = nullptr;
    _zugangscheck_lauf = nullptr;
    arbeitsfenster_ = new arbeitsfenster::Register(this);

    setWindowTitle(basis::PROGRAMM);
    setWindowIcon(ressourcen::programm_icon());
    // Every timer of the start-up schedule is bound to this object: closing deletes it, so no
    // check of the schedule runs on the way out against the closed store.
    startplan_ = new QObject(this);
    // Registered before everything else, so the logo fetch fires before the backup check
    // although both wait 1500 ms.
    serverdienste_ = new serverdienste::Serverdienste(this, *db, shopregeln::SERVER_URL(), this);
    basis::einmal(1500, startplan_, [this] { serverdienste_->_logo_vom_server_aktualisieren(); });
    serverdienste::Aktualisierung::Anbindung update;
    update.fenster = this;
    update.db = db.get();
    update.lauf_aktiv = [this] { return !lauf.isNull(); };
    update.erzwungen_beenden = [this] {
        beenden_erzwungen = true;
        basis::einmal(0, this, [this] { close(); });
    };
    aktualisierung_ = new serverdienste::Aktualisierung(std::move(update), this);

    // The widget sections, in this order: each may use what the earlier ones created.
    _abschnitt_kopf();
    _abschnitt_leisten();
    _abschnitt_filter();
    _abschnitt_seiten();
    _abschnitt_tabelle();
    _abschnitt_detail();
    _abschnitt_detailkarten();
    _abschnitt_laufleiste();
    _abschnitt_statuszeile();
    _abschnitt_laufsteuerung();
    _abschnitt_befehle();
    _abschnitt_verdrahtung();

    // The first fill runs with every signal connected, once: the theme's reload of the list
    // is it, so the filter lists it needs come first.
    // Over a large store the rows and the filter choices are read beside the window, which is
    // shown meanwhile with the list's page; the quiet scheduled run reads them at once.
    if (!still_ && db->anzahl_artikel() >= artikelliste::Artikelliste::erstes_laden_nebenher_ab) {
        liste_->erstes_laden_nebenher();
        _oberflaeche_anpassen();
        // The commands on selected rows wait for the rows.
        if (!baender.isEmpty()) band_zustand();
    } else {
        liste_->_filterlisten_fuellen();
    }
    thema_anwenden();
    schrittleiste_->schritte_anzeigen();
    steuerung_->zeitplan_anzeigen();
    _zurueck_anzeigen();

    // The start's checks and upkeep that fall due while an import writes start after its end.
    const auto nach_dem_import = [this](int ms, std::function<void()> arbeit) {
        basis::einmal(ms, startplan_, [this, arbeit = std::move(arbeit)] { db::nach_dem_import(startplan_, db->pfad, arbeit); });
    };
    if (!still_) {
        nach_dem_import(2500, [this] { steuerung_->_zugang_startpruefung(); });
        nach_dem_import(3000, [this] { serverdienste_->_mitteilungen_pruefen(); });
        nach_dem_import(4500, [this] { serverdienste_->_shopregeln_pruefen(); });
        nach_dem_import(7500, [this] { serverdienste_->_agb_pruefen(); });
        nach_dem_import(8500, [this] { serverdienste_->_konfig_pruefen(); });
        basis::einmal(1200, startplan_, [this] { aktualisierung_->_versionspflicht_pruefen(); });
        _mitteilungswecker = new QTimer(this);
        _mitteilungswecker->setObjectName(QStringLiteral("mitteilungswecker"));
        _mitteilungswecker->setInterval(1800000);
        connect(_mitteilungswecker, &QTimer::timeout, this, basis::geschuetzt_ohne_argumente("Mitteilungen prüfen", [this] {
                    db::nach_dem_import(this, db->pfad, [this] { serverdienste_->_mitteilungen_pruefen(); });
                }));
        _mitteilungswecker->start();
    }
    _zeitplanwecker = new QTimer(this);
    _zeitplanwecker->setObjectName(QStringLiteral("zeitplanwecker"));
    _zeitplanwecker->setInterval(60000);
    connect(_zeitplanwecker, &QTimer::timeout, this, basis::geschuetzt_ohne_argumente("Zeitplan prüfen", [this] { steuerung_->_zeitplan_pruefen(); }));
    _zeitplanwecker->start();
    // Another Kelvaro window on the same data deletes, changes or adds articles: this list
    // follows within a few seconds.
    liste_->fremde_aenderungen_beobachten(2000);

    _ablage_einrichten();
    basis::einmal(1500, startplan_, [this] { datenpflege_->_automatische_sicherung_pruefen(); });
    nach_dem_import(11000, [this] {
        basis::geschuetzt("_automatische_speicherpflege_pruefen", [this] { datenpflege_->_automatische_speicherpflege_pruefen(); });
    });
    // Leftovers of a process that ended mid-work, once the window is up: the receipt folder
    // is walked, which must not hold the first paint.
    basis::einmal(2000, startplan_, [this] {
        if (db && schritte) datenpflege::nach_abbruch_aufraeumen(*db, *schritte);
    });

    if (const auto text = mainwindow::_wiederherstellungsmeldung(db->wiederhergestellte_preise, db->wiederhergestellte_feldwerte))
        _melden(*text);
    if (db::Datenbank::zurueckgenommene_importteile_abholen() > 0)
        _melden(t("Ein beim letzten Beenden unterbrochener Import wurde zurückgenommen; die Artikel sind wie vor dem Import."));
    // What the last quit dropped, named once; the log of a quiet run has it too.
    if (const auto verlust = mainwindow::_verlust_abholen(db->pfad)) {
        _melden(*verlust);
        if (still_) qWarning().noquote() << *verlust;
    }
    // After the restored-values message, so a takeover's message replaces it.
    if (const auto uebernahme = uebergabe::letzte_uebernahme_holen()) {
        if (!uebernahme->misslungen()) {
            _melden(uebergabe::eingespielt_meldung(*uebernahme));
        } else {
            // The start goes on with the previous data, or with what came back of them: the
            // user must learn that the package did not arrive, and where any leftovers lie.
            QString text =
                uebernahme->wiederhergestellt
                    ? t("Das Übergabe-Paket konnte beim Start nicht eingespielt werden. Ihr bisheriger Stand ist "
                        "unverändert in Gebrauch. Lesen Sie das Paket erneut ein, sobald die Ursache behoben ist.")
                    : t("Das Übergabe-Paket konnte beim Start nicht eingespielt werden, und Ihr bisheriger Stand ließ "
                        "sich nicht vollständig zurückholen. Die fehlenden Teile liegen unter: {pfad}");
            text.replace(QStringLiteral("{pfad}"), uebernahme->sicherung);
            QString ursache = t("Ursache: {grund}");
            ursache.replace(QStringLiteral("{grund}"), uebernahme->fehler);
            _melden(t("Das Übergabe-Paket konnte nicht eingespielt werden."));
            if (still_) {
                basis::fehler_melden(QStringLiteral("Übergabe-Paket"), text + QLatin1Char(' ') + ursache);
            } else {
                rueckfrage::Meldung m;
                m.art = rueckfrage::Art::kritisch;
                m.titel = t("Übergabe-Paket nicht eingespielt");
                m.text = text;
                m.informativ = ursache;
                rueckfrage::dienst().meldung(this, m);
            }
        }
    }

    _fenstergroesse_anwenden();
    // The engine's processes start now, not with the first run's first page.
    basis::einmal(0, startplan_, [] { browser::motor_vorwaermen(); });

    // The ribbon chose the remembered tab before the retailer page existed; finish that choice.
    if (!still_ && _reiter == QLatin1String("shops")) {
        _oberflaeche_anpassen();
        shopliste_laden();
        band_zustand();
    }
    if (!still_ && db->einstellung(QStringLiteral("tour_gemacht"), QStringLiteral("0")) != EIN)
        basis::einmal(1400, startplan_, [this] {
            if (tutorials_) tutorials_->_tour_beim_erststart();
        });
}

Hauptfenster::~Hauptfenster() {
    // A way out that passes no close event: the store's close below would wait
    // for the compaction's whole rebuild.
    if (datenpflege_) {
        datenpflege_->beim_beenden();
        datenpflege_->programmende();
        // A compaction that did not stop within the close's wait ends at its next look; its copy
        // and the store's log go with it, before the store below closes.
        if (!datenpflege_->verdichtung_abwarten(std::chrono::milliseconds(0))) {
            hide();
            datenpflege_->verdichtung_abwarten(std::chrono::seconds(30));
        }
    }
}

void Hauptfenster::_melden(const QString& text) {
    if (meldung) meldung->setText(text);
}

void Hauptfenster::tabelle_laden() { liste_->tabelle_laden(); }

std::optional<QString> mainwindow::_wiederherstellungsmeldung(int preise, int feldwerte) {
    if (preise == 0 && feldwerte == 0) return std::nullopt;
    QStringList teile;
    if (preise != 0) teile << sprache::t_n("{n} letzter Preis", "{n} letzte Preise", preise);
    if (feldwerte != 0) teile << sprache::t_n("{n} weiterer Feldwert", "{n} weitere Feldwerte", feldwerte);
    return t("{werte} aus dem Preisverlauf wiederhergestellt; fehlgeschlagene Abrufe bleiben gekennzeichnet.",
             {{u"werte", teile.join(QStringLiteral(", "))}});
}
