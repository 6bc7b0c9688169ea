// The command components at their point of the construction (undo, shop windows, article
// and evaluation commands), with what they need of the window (undo steps, work windows,
// list, run start), and the window's calls that hand over to them.
#include "mainwindow/hauptfenster.h"

#include "ablage/ablage.h"
#include "arbeitsfenster/arbeitsfenster.h"
#include "artikelbefehle/artikelbefehle.h"
#include "artikelliste/artikelliste.h"
#include "auswertungsbefehle/auswertungsbefehle.h"
#include "benachrichtigungen/mail_einstellungen.h"
#include "benachrichtigungen/mailauftrag.h"
#include "benachrichtigungen/smtp_versand.h"
#include "befehlsmenues/befehlsmenues.h"
#include "datenpflegebefehle/datenpflegebefehle.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "einstellungen/befehl.h"
#include "exportbefehle/exportbefehle.h"
#include "konfig/konfig.h"
#include "haendlerseite/haendlerseite.h"
#include "hilfebefehle/hilfebefehle.h"
#include "laufsteuerung/laufsteuerung.h"
#include "markt_onboarding/markt_onboarding.h"
#include "marktsuche/marktsuche_dialog.h"
#include "pruefmatrix/pruefmatrix.h"
#include "picker/beschriftung.h"
#include "schrittbefehle/schrittbefehle.h"
#include "schrittleiste/schrittleiste.h"
#include "serverdienste/aktualisierung.h"
#include "shopbefehle/shopbefehle.h"
#include "tabellen/zoomtabelle.h"
#include "tutorials/tutorials.h"

// Builds the window's command components one after another and hands them, in a struct of
// callbacks, what they may use of the window. A command that needs another component calls back
// into a lambda, which reads the window's member at that moment and passes the call on. This lets
// a component refer to one that is built further down, as long as its constructor does not make
// the call. The database, the undo steps, the work windows and the back button are fetched right
// here, so they have to exist before this section runs. The short methods at the end close the
// circle: callbacks for backups and packages call them on the window, and they forward to the data
// maintenance commands.
void Hauptfenster::_abschnitt_befehle() {
    datenpflegebefehle::Datenpflegebefehle::Anbindung dp;
    dp.fenster = this;
    dp.still = still_;
    dp.melden = [this](const QString& text) { _melden(text); };
    dp.schritte = schritte.get();
    // Without a run control the answer is false, so a command asking early is told that no run is
    // active instead of dereferencing a null pointer.
    dp.lauf_aktiv = [this] { return steuerung_ && steuerung_->laeuft(); };
    dp.arbeitsfenster_schliessen = [this] { arbeitsfenster_->alle_schliessen(); };
    dp.filterlisten_fuellen = [this] { liste_->_filterlisten_fuellen(); };
    dp.tabelle_laden = [this] { tabelle_laden(); };
    // The retailer list is reloaded whichever page is shown, as long as its table exists. The undo
    // commands further down get a narrower version that also looks at the current page.
    dp.shopliste_laden = [this] {
        if (shoptabelle) shopliste_laden();
    };
    dp.detail_anzeigen = [this] {
        if (detail_) detail_->detail_anzeigen();
    };
    dp.zeitplan_anzeigen = [this] {
        if (steuerung_) steuerung_->zeitplan_anzeigen();
    };
    dp.schritte_anzeigen = [this] {
        if (schrittleiste_) schrittleiste_->schritte_anzeigen();
    };
    dp.zurueck_anzeigen = [this] { _zurueck_anzeigen(); };
    dp.markierte_ids = [this] { return liste_->markierte_quellen(); };
    dp.beschriftung = [](const QString& text, const QString& rolle) { return picker::beschriftung(text, rolle); };
    // The arguments after the description are ids, alle, mit_vorlagen and nur_artikel, in the
    // order of the artikelbefehle callback below. No id list plus two times true records a step
    // over everything including the templates, because data maintenance can touch more than the
    // marked rows.
    dp.schritt_merken = [this](const QString& beschreibung) {
        return schrittbefehle_->_schritt_merken(beschreibung, std::nullopt, true, true);
    };
    dp.schritt_abschliessen = [this](const rueckgaengig::Eintrag& e) { schrittbefehle_->_schritt_abschliessen(e); };
    dp.schritt_verwerfen = [this](const rueckgaengig::Eintrag& e) { schrittbefehle_->_schritt_verwerfen(e); };
    // The permission is looked up in the database at every call and not kept here, so a changed
    // setting counts from the next question on.
    dp.vollpaket_erlaubt = [this] { return konfig::vollpaket_erlaubt(*db); };
    // After the command has returned: the close ends this window and its components.
    dp.beenden = [this] {
        // Queued, so the lambda runs once control is back in the event loop, when the calling
        // command has left the stack. With the window as context object, Qt drops the pending call
        // if the window is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Set before close(), because close() delivers the close event before it returns
                // and whoever asks during it must already see the flag. The tutorials read it
                // through their own beenden_erzwungen callback.
                beenden_erzwungen = true;
                close();
            },
            Qt::QueuedConnection);
    };
    // The struct is moved into the component, so dp must not be used after this line; a further
    // callback has to be assigned above it. The same holds for the other structs in this method.
    datenpflege_ = new datenpflegebefehle::Datenpflegebefehle(*db, std::move(dp), this);
    connect(datenpflege_, &datenpflegebefehle::Datenpflegebefehle::ruhig, this, [this] { _still_fortsetzen(); });

    einstellungen::Einstellungsbefehl::Anbindung e;
    e.eltern = this;
    e.zeitplan_anzeigen = [this] {
        if (steuerung_) steuerung_->zeitplan_anzeigen();
    };
    e.schritte_anzeigen = [this] {
        if (schrittleiste_) schrittleiste_->schritte_anzeigen();
    };
    e.lauf_aktiv = [this] { return steuerung_ && steuerung_->laeuft(); };
    // Goes through the window's own method to datenpflege_, which is why data maintenance is built
    // before the settings command. The result is returned here, so the caller learns whether the
    // backup worked.
    e.sicherung_erstellen = [this] { return sicherung_erstellen(); };
    e.schritte = schritte.get();
    e.neu_laden = [this] {
        tabelle_laden();
        if (detail_) detail_->detail_anzeigen();
    };
    e.update_suchen = [this](QWidget* dialog, QPushButton* ausloeser) { aktualisierung_->nach_updates_suchen(dialog, ausloeser); };
    // The folder and the maximum become filled optionals on the way into the window's method. An
    // empty folder text therefore arrives as a present but empty value, not as std::nullopt.
    e.sicherung.sicherung_jetzt = [this](QWidget* dialog, const QString& ordner, int maximum) {
        return sicherung_jetzt(dialog, ordner, maximum);
    };
    e.sicherung.sicherung_wiederherstellen = [this](QWidget* dialog, const QString& ordner) {
        return sicherung_wiederherstellen(dialog, ordner);
    };
    e.sicherung.sicherungsordner_oeffnen = [this](const QString& ordner) { sicherungsordner_oeffnen(ordner); };
    e.sicherung.datenbank_wiederherstellen = [this](const QString& pfad, QWidget* dialog) {
        return datenbank_wiederherstellen(pfad, dialog);
    };
    einstellungsbefehl_ = new einstellungen::Einstellungsbefehl(*db, std::move(e), this);

    schrittbefehle::Schrittbefehle::Anbindung u;
    u.eltern = this;
    u.melden = [this](const QString& text) { _melden(text); };
    u.filterlisten_fuellen = [this] { liste_->_filterlisten_fuellen(); };
    u.tabelle_laden = [this] { tabelle_laden(); };
    // The continuation is moved along, not copied, and belongs to the load from here on. The
    // article commands get a variant without one, which asks the list directly.
    u.tabelle_laden_nebenher = [this](std::function<void()> danach) { tabelle_laden_nebenher(std::move(danach)); };
    u.nebenher_zurueckhalten = [this] { return liste_->nebenher_zurueckhalten(); };
    u.detail_anzeigen = [this] {
        if (detail_) detail_->detail_anzeigen();
    };
    u.lauf_aktiv = [this] { return steuerung_ && steuerung_->laeuft(); };
    u.db = db.get();
    u.markierte_ids = [this] { return liste_->markierte_quellen(); };
    u.sicherung_anlegen = [this](QWidget* eltern) { return datenpflege_->sicherung_vor_aenderung(eltern); };
    // The page reloads its list when it is chosen: while another page is shown, a discard need
    // not read every retailer's sources now.
    u.shopliste_laden = [this] {
        if (shoptabelle && _reiter == QLatin1String("shops")) shopliste_laden();
    };
    u.schritte_anzeigen = [this] {
        if (schrittleiste_) schrittleiste_->schritte_anzeigen();
    };
    // The evaluation commands are built last in this method, after the undo commands that use this
    // callback. Until then the pointer is empty and a reload request has nothing to do.
    u.auswertungen_neu_laden = [this] {
        if (auswertungsbefehle_) auswertungsbefehle_->auswertungen_neu_laden();
    };
    u.laufzusammenfassung_verwerfen = [this] {
        if (steuerung_) steuerung_->_laufzusammenfassung_verwerfen();
    };
    // The back button is looked up once, now, and its pointer handed over, so the ribbon must
    // already hold it. The export button, by contrast, is looked up again whenever it is needed.
    schrittbefehle_ = new schrittbefehle::Schrittbefehle(*schritte, knopf("btn_zurueck"), std::move(u), this);

    shopbefehle::Shopbefehle::Anbindung s;
    s.eltern = this;
    s.arbeitsfenster = arbeitsfenster_;
    s.startpruefung_abbrechen = [this] { steuerung_->_zugang_startpruefung_abbrechen(); };
    s.filterlisten_fuellen = [this] { liste_->_filterlisten_fuellen(); };
    s.tabelle_laden = [this] { tabelle_laden(); };
    s.shopliste_laden = [this] {
        if (shoptabelle) shopliste_laden();
    };
    s.meldung = [this](const QString& text) { _melden(text); };
    s.reiter = [this] { return _reiter; };
    // With no retailer page there is no selected retailer: the caller gets std::nullopt and must
    // handle it just like an empty selection.
    s.gewaehlter_shop = [this] { return haendlerseite_ ? haendlerseite_->gewaehlter_shop() : std::nullopt; };
    s.shoptabelle = [this] { return shoptabelle; };
    s.markierte_ids = [this] { return liste_->markierte_quellen(); };
    // While a price run holds the lock, band_zustand() returns early, so this call then refreshes
    // the retailer page's step button and leaves the selection label and the row buttons alone.
    s.band_zustand = [this] { band_zustand(); };
    s.profilstand_verwerfen = [this] {
        if (haendlerseite_) haendlerseite_->_profilstand_verwerfen();
    };
    s.schritt_merken = [this](const QString& beschreibung) {
        return schrittbefehle_->_schritt_merken(beschreibung, std::nullopt, true, true);
    };
    s.schritt_abschliessen = [this](const rueckgaengig::Eintrag& e) { schrittbefehle_->_schritt_abschliessen(e); };
    s.schritt_verwerfen = [this](const rueckgaengig::Eintrag& e) { schrittbefehle_->_schritt_verwerfen(e); };
    // The narrow counterpart to schritt_merken above: the given ids, alle and mit_vorlagen false,
    // nur_artikel true. Swapping the flags would still compile, since they are all plain booleans,
    // but would record a different extent for the undo.
    s.artikelschritt_merken = [this](const QString& beschreibung, const QList<qint64>& ids) {
        return schrittbefehle_->_schritt_merken(beschreibung, ids, false, false, true);
    };
    s.detail_anzeigen = [this] {
        if (detail_) detail_->detail_anzeigen();
    };
    // befehle_ is created further down. This works because the lambda captures the window and
    // reads the member when called; capturing the pointer's value here would keep the one from
    // before the article commands existed.
    s.haendlerquelle_bearbeiten = [this](qint64 artikel_id, QDialog* dialog_parent) {
        return befehle_->haendlerquelle_bearbeiten(artikel_id, dialog_parent);
    };
    s.beschriftung = [](const QString& text, const QString& rolle) { return picker::beschriftung(text, rolle); };
    shopbefehle_ = new shopbefehle::Shopbefehle(*db, std::move(s), this);

    pruefmatrix::Pruefmatrix::Anbindung p;
    p.eltern = this;
    p.meldung = [this](const QString& text) { _melden(text); };
    p.shopliste_laden = [this] {
        // Returns false when there is no retailer page, otherwise the outcome of the load.
        // Laden::sofort asks for the load at once, because the caller goes on to use the result.
        return haendlerseite_ && haendlerseite_->shopliste_laden(haendlerseite::Haendlerseite::Laden::sofort);
    };
    p.shoptabelle = [this] { return shoptabelle; };
    // Prompts through the program's prompt service, whichever is installed when they ask.
    pruefmatrix_ = new pruefmatrix::Pruefmatrix(*db, std::move(p), this);

    artikelbefehle::Artikelbefehle::Dienste d;
    d.eltern = this;
    d.melden = [this](const QString& text) { _melden(text); };
    // The article commands choose the extent of a step themselves, so the arguments pass through
    // unchanged. An empty optional and an optional holding an empty list are different values and
    // stay so.
    d.schritt_merken = [this](const QString& beschreibung, const std::optional<QList<qint64>>& ids, bool alle,
                              bool mit_vorlagen, bool nur_artikel) {
        return schrittbefehle_->_schritt_merken(beschreibung, ids, alle, mit_vorlagen, nur_artikel);
    };
    d.schritt_abschliessen = [this](const rueckgaengig::Eintrag& e) { schrittbefehle_->_schritt_abschliessen(e); };
    d.schritt_verwerfen = [this](const rueckgaengig::Eintrag& e) { schrittbefehle_->_schritt_verwerfen(e); };
    // Goes straight to the undo store and bypasses schrittbefehle_, unlike the two callbacks
    // above.
    d.schritt_aufnehmen = [this](const rueckgaengig::Eintrag& e) { schritte->aufnehmen(e); };
    d.filterlisten_fuellen = [this] { liste_->_filterlisten_fuellen(); };
    d.tabelle_laden = [this] { tabelle_laden(); };
    d.tabelle_laden_nebenher = [this] { liste_->tabelle_laden_nebenher(); };
    d.detail_anzeigen = [this] {
        if (detail_) detail_->detail_anzeigen();
    };
    d.schritte_anzeigen = [this] {
        if (schrittleiste_) schrittleiste_->schritte_anzeigen();
    };
    d.vorlagen_verwalten = [this](const QString& domain) { shopbefehle_->vorlagen_verwalten(domain); };
    d.shopliste_nach_artikelaenderung = [this](const QString& url) {
        if (haendlerseite_) haendlerseite_->_shopliste_nach_artikelaenderung(url);
    };
    d.arbeitsfenster = arbeitsfenster_;
    d.markierte_ids = [this] { return liste_->markierte_quellen(); };
    d.gewaehlte_gruppe = [this] { return liste_->_gewaehlte_gruppe(); };
    d.quelle_zeigen = [this](qint64 artikel_id) { return liste_->quelle_waehlen(artikel_id); };
    d.marktzuordnung_gespeichert = [this](qint64 artikel_id) { steuerung_->_marktzuordnung_gespeichert(artikel_id); };
    // Reports whether this request led to a run. If one is already active, nothing is started and
    // the answer is false. Otherwise the state is read again after the start, so a run that was
    // declined, or was over before abfragen() returned, also gives false.
    d.abfragen = [this](const QList<qint64>& ids) {
        if (steuerung_->laeuft()) return false;
        steuerung_->abfragen(false, false, ids);
        return steuerung_->laeuft();
    };
    d.onboarding = [this](const QString& startland, std::optional<bool> dunkel) {
        markt_onboarding::oeffnen(this, *db, startland, dunkel);
    };
    // The dialog is handed out as a plain QDialog, so the article commands need not know its
    // class. The next callback takes the same pointer back and finds out the real type.
    d.marktsuche = [this](QWidget* eltern, const std::optional<db::Zeile>& artikel, std::optional<bool> dunkel,
                          const QString& begriff) -> QDialog* {
        return new marktsuche::MarktSucheDialog(*db, eltern, artikel, dunkel, {}, begriff);
    };
    // Reads the number of accepted results from the dialog. A null pointer or a dialog of another
    // class fails the cast and counts as 0, so the caller needs no check of its own.
    d.marktsuche_uebernommen = [](QDialog* fenster) {
        auto* dialog = qobject_cast<marktsuche::MarktSucheDialog*>(fenster);
        return dialog ? dialog->uebernommen : 0;
    };
    d.start_begriff = [this] { return start_begriff; };
    d.dunkel = [this] { return dunkel_; };
    befehle_ = new artikelbefehle::Artikelbefehle(*db, std::move(d), this);

    tutorials::Tutorials::Anbindung tu;
    tu.fenster = this;
    tu.db = db.get();
    tu.still = still_;
    tu.beenden_erzwungen = [this] { return beenden_erzwungen; };
    // The help commands are built after the tutorials, so until then the answer is that no guide
    // is open.
    tu.anleitung_offen = [this] { return hilfebefehle_ && hilfebefehle_->einrichtungshilfe(); };
    tu.farben = [this] { return farben(); };
    // A page name without an entry gives nullptr, and the tutorials must cope with a missing
    // target. The return type is spelled out because the callback deals in plain widgets, not
    // buttons.
    tu.reiterknopf = [this](const QString& seite) -> QWidget* { return reiter.value(seite, nullptr); };
    tu.bandknopf = [this](const QString& name) -> QWidget* { return _bandknopf(name); };
    tu.tabelle = [this]() -> QWidget* { return liste_ ? liste_->tabelle() : nullptr; };
    tu.shoptabelle = [this]() -> QWidget* { return shoptabelle; };
    tu.reiter_waehlen = [this](const QString& seite) { reiter_waehlen(seite); };
    tu.artikel_anlegen = [this](bool tutorial) { befehle_->artikel_anlegen(tutorial); };
    tutorials_ = new tutorials::Tutorials(std::move(tu), this);

    exportbefehle::Exportbefehle::Anbindung x;
    x.fenster = this;
    x.still = still_;
    x.melden = [this](const QString& text) { _melden(text); };
    x.tabelle = [this]() -> QTableWidget* { return liste_->tabelle(); };
    x.aktuelle_spalten = [this] { return liste_->_aktuelle_spalten(); };
    x.ansicht = [this] { return liste_->_ansicht(); };
    x.reiter_waehlen = [this](const QString& schluessel) { reiter_waehlen(schluessel); };
    x.btn_export = [this] { return knopf("btn_export"); };
    x.ablage = [this] { return ablage.data(); };
    x.sichtbar = [this] { return isVisible(); };
    x.lauf_fertig_beenden = [this] { return lauf_fertig_beenden; };
    x.still_beenden = [this](int ms, int code) { _still_beenden(ms, code); };
    x.paket_erzeugen = [this](bool sicherung) { paket_erzeugen(sicherung); };
    // The success value is dropped here, unlike in the settings callback of the same name: the
    // export commands cannot tell from this call whether the backup was made.
    x.sicherung_erstellen = [this] { sicherung_erstellen(); };
    x.vollpaket_erlaubt = [this] { return konfig::vollpaket_erlaubt(*db); };
    x.vollpaket_erzeugen = [this] { vollpaket_erzeugen(); };
    // The preparation, including the data directory, is evaluated when a dispatch is prepared, not
    // while the window is being built.
    x.versand_vorbereiten = [this] { return benachrichtigungen::versand_vorbereiten(*db, db::data_dir()); };
    exportbefehle_ = new exportbefehle::Exportbefehle(*db, std::move(x), this);

    befehlsmenues::Befehlsmenues::Anbindung m;
    m.fenster = this;
    m.db = db.get();
    m.melden = [this](const QString& text) { _melden(text); };
    m.knopf = [this](const QString& name) { return _bandknopf(name); };
    m.tabelle = [this]() -> QTableWidget* { return liste_->tabelle(); };
    m.markierte_ids = [this] { return liste_->markierte_quellen(); };
    // This and the next callback apply the same tests as _band_markierung(), so a menu entry and
    // the ribbon button for the same action judge the selection alike.
    m.eine_zeile_gewaehlt = [this] { return liste_->_eine_auswahlzeile().has_value(); };
    m.gruppe_gewaehlt = [this] { return liste_->_gewaehlte_gruppe().has_value(); };
    // Any view key other than "gruppe" counts as ungrouped, so a new grouped view would have to be
    // added here.
    m.gruppiert = [this] { return liste_->_ansicht() == QLatin1String("gruppe"); };
    m.detail_anzeigen = [this] {
        if (detail_) detail_->detail_anzeigen();
    };
    m.tabelle_alles_markieren = [this] { liste_->tabelle_alles_markieren(); };
    m.auswahl_aufheben = [this] { liste_->auswahl_aufheben(); };
    m.markierung_umkehren = [this] { liste_->markierung_umkehren(); };
    m.lauf_aktiv = [this] { return steuerung_ && steuerung_->laeuft(); };
    // A restore point exists when the undo store can describe the last price query; the
    // description itself is not needed for the menu.
    m.ruecksetzpunkt_da = [this] { return schritte->abruf_info().has_value(); };
    m.abfragen = [this](bool alle) { abfragen(alle); };
    m.aenderungen_quittieren = [this] { schrittbefehle_->aenderungen_quittieren(); };
    m.letzten_abruf_verwerfen = [this] { schrittbefehle_->letzten_abruf_verwerfen(); };
    m.artikel_anlegen = [this] { befehle_->artikel_anlegen(); };
    m.marktvergleich = [this] { befehle_->marktvergleich(); };
    m.quelle_hinzufuegen = [this] { befehle_->quelle_hinzufuegen(); };
    m.artikel_suchen = [this] { befehle_->artikel_suchen(); };
    m.artikel_importieren = [this] { befehle_->artikel_importieren(); };
    m.paket_einlesen = [this] { paket_einlesen(); };
    m.vollpaket_einlesen = [this] { datenpflege_->vollpaket_einlesen(); };
    m.artikel_bearbeiten = [this] { befehle_->artikel_bearbeiten(); };
    m.preisangaben_sammelbearbeiten = [this] { befehle_->preisangaben_sammelbearbeiten(); };
    m.profil_zuweisen = [this] { shopbefehle_->profil_zuweisen(); };
    m.artikel_loeschen = [this] { befehle_->artikel_loeschen(); };
    m.shop_oeffnen = [this] { shopbefehle_->shop_oeffnen(); };
    m.maerkte_verwalten = [this] { shopbefehle_->maerkte_verwalten(); };
    m.vorlagen_verwalten = [this] { shopbefehle_->vorlagen_verwalten(); };
    befehlsmenues_ = new befehlsmenues::Befehlsmenues(std::move(m), this);

    hilfebefehle::Hilfebefehle::Anbindung h;
    h.fenster = this;
    h.db = db.get();
    h.arbeitsfenster = arbeitsfenster_;
    h.hilfeknopf = [this]() -> QWidget* { return knopf("btn_hilfe"); };
    // The help menu is drawn by the menu component, which is created just above. The entries use
    // its type, so both kinds of menu share one way of showing them.
    h.menue_zeigen = [this](QWidget* knopf, const befehlsmenues::Eintraege& eintraege) {
        befehlsmenues_->_menue_zeigen(knopf, eintraege);
    };
    h.artikel_anlegen = [this] { befehle_->artikel_anlegen(); };
    h.shop_oeffnen = [this] { shopbefehle_->shop_oeffnen(); };
    h.marktvergleich = [this] { befehle_->marktvergleich(); };
    h.reiter_waehlen = [this](const QString& seite) { reiter_waehlen(seite); };
    h.abfragen = [this](bool alle) { abfragen(alle); };
    h.nach_updates_suchen = [this] { aktualisierung_->nach_updates_suchen(); };
    h.schritte_anzeigen = [this] {
        if (schrittleiste_) schrittleiste_->schritte_anzeigen();
    };
    h.tutorial_hub = [this] { tutorial_hub(); };
    hilfebefehle_ = new hilfebefehle::Hilfebefehle(std::move(h), this);

    auswertungsbefehle::Auswertungsbefehle::Anbindung w;
    w.fenster = this;
    w.arbeitsfenster = arbeitsfenster_;
    w.dunkel = [this] { return dunkel_; };
    w.melden = [this](const QString& text) { _melden(text); };
    w.reiter_waehlen = [this](const QString& schluessel) { reiter_waehlen(schluessel); };
    w.nach_vorne = [this] { nach_vorne(); };
    w.shoptabelle = [this] { return shoptabelle; };
    w.vorlagen_verwalten = [this](const QString& domain) { shopbefehle_->vorlagen_verwalten(domain); };
    w.shopsuchvorlage_bearbeiten = [this] { haendlerseite_->shopsuchvorlage_bearbeiten(); };
    w.shop_oeffnen = [this] { shopbefehle_->shop_oeffnen(); };
    w.shopfenster_zeigen = [this](const QString& profil, const QString& adresse) { _shop_fenster_zeigen(profil, adresse); };
    w.suchfeld = [this] { return liste_->suchfeld(); };
    w.zeile_waehlen = [this](const QString& kennung) { return liste_->zeile_waehlen(kennung); };
    w.einstellungen = [this](const std::optional<QString>& reiter, QWidget* ueber) {
        einstellungsbefehl_->einstellungen(reiter, ueber);
    };
    // Filled by position: first the function that supplies the mail configuration, then the one
    // that sends the PDF report.
    w.berichtversand = {benachrichtigungen::konfiguration, benachrichtigungen::pdf_bericht_senden};
    // Without a parent: the window destroys it before the database (see the member).
    auswertungsbefehle_ = std::make_unique<auswertungsbefehle::Auswertungsbefehle>(*db, std::move(w));
}

// Does nothing before the tutorials exist. The help commands come through here instead of holding
// the component themselves.
void Hauptfenster::tutorial_hub() {
    if (tutorials_) tutorials_->tutorial_hub();
}

// The check matters during construction: datenpflege_ gets a callback to this method before
// schrittbefehle_ is created.
void Hauptfenster::_zurueck_anzeigen() {
    if (schrittbefehle_) schrittbefehle_->_zurueck_anzeigen();
}

// No null check, so shopbefehle_ must exist. The evaluation commands reach the shop windows this
// way.
void Hauptfenster::_shop_fenster_zeigen(const QString& profilname, const QString& start_url) {
    shopbefehle_->_shop_fenster_zeigen(profilname, start_url);
}

// This and the following forwarders expect datenpflege_ to be set, so they may be called only
// after _abschnitt_befehle() has created it. The optionals pass on unchanged; what a missing
// folder or maximum means is decided there.
std::optional<QString> Hauptfenster::sicherung_jetzt(QWidget* dialog_eltern, const std::optional<QString>& zielordner,
                                                     std::optional<int> maximum) {
    return datenpflege_->sicherung_jetzt(dialog_eltern, zielordner, maximum);
}

bool Hauptfenster::sicherung_wiederherstellen(QWidget* dialog_eltern, const std::optional<QString>& zielordner) {
    return datenpflege_->sicherung_wiederherstellen(dialog_eltern, zielordner);
}

void Hauptfenster::sicherungsordner_oeffnen(const std::optional<QString>& zielordner) {
    datenpflege_->sicherungsordner_oeffnen(zielordner);
}

// The path comes first and the dialog second, the reverse of the two backup methods above.
bool Hauptfenster::datenbank_wiederherstellen(const QString& pfad, QWidget* dialog_eltern) {
    return datenpflege_->datenbank_wiederherstellen(pfad, dialog_eltern);
}

void Hauptfenster::vollpaket_erzeugen() { datenpflege_->vollpaket_erzeugen(); }
void Hauptfenster::paket_erzeugen(bool sicherung) { datenpflege_->paket_erzeugen(sicherung); }
// Hands the result back, which the settings command passes on and the export callback ignores.
bool Hauptfenster::sicherung_erstellen() { return datenpflege_->sicherung_erstellen(); }
void Hauptfenster::paket_einlesen() { datenpflege_->paket_einlesen(); }
