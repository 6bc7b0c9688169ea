#pragma once
// The market check of one article: its product address opened in every saved market profile
// of the retailer, one after another in hidden pages paced by the shared account protection,
// each page read and its outcome recorded, then the single end. The article dialog creates
// one of these, forwards its command, close and reject to it, and asks it whether a run is
// adopting a market.
//
// One class, one file per concern: start (start.cpp), matching profiles (profilwahl.cpp), the
// saved-profile pass (durchgang.cpp), protected loading (laden.cpp), the field-reading job
// (auftrag.cpp), reading a page (lesen.cpp, erkennung.cpp) once loaded past a shop's service
// worker where one controls it (dienst.cpp), recording an outcome
// (ausgang.cpp), the finds button and the early choice (fundwahl.cpp), the continued run
// (fortsetzung_start.cpp), the chosen market loaded again (uebernahme.cpp) and adopted
// (zuordnung.cpp), the loads of that step (listenpass.cpp), the end (ende.cpp) and its
// outcome (ergebnis.cpp, auslistung.cpp).
//
// Every asynchronous step carries the run token (and the page it works on, the load number or
// the step counter `auto_kennung` where it matters) and checks them first: a step of an ended
// or replaced run, or for a page that is no longer the run's, does nothing.

#include "basis/json.h"
#include "browser/stempel.h"
#include "marktpreis/antwort.h"
#include "marktpruefung/lauf.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QWebEnginePage;
class QWidget;

namespace picker {
class ArtikelDialog;
class TestArtikeldialogRahmen;
class TestWebArtikeldialogMarktprofil;
}

class TestWebMarktpruefungLauf;
class TestWebMarktpruefungEnde;
class TestWebMarktpruefungLesen;
class TestWebMarktlisteWechsel;
class TestWebMarktlisteStart;

namespace marktpruefung {

class Marktpruefung : public QObject {
    Q_OBJECT
public:
    // How long a reading waits for the page's own requests to end before the market's price
    // counts as not read fresh, and the wait between two questions (program clock).
    static constexpr qint64 RUHE_FRIST_MS = 9000;
    static constexpr int RUHE_TAKT_MS = 250;
    // Bound to `dialog` for its whole life (a child of it).
    explicit Marktpruefung(picker::ArtikelDialog& dialog);

    // The command "Märkte prüfen …": starts a run, or ends the running one as cancelled.
    void _profile_pruefen();
    // The single end of a run; nothing without one.
    void _marktcheck_beenden(bool abgebrochen = false);

    bool laeuft() const { return _marktcheck.has_value(); }
    // A run is adopting the chosen market: the dialog must neither close nor be rejected.
    bool zuordnung_laeuft() const;
    const std::optional<Marktlauf>& lauf() const { return _marktcheck; }

    // The saved market profiles of the retailer of `adresse`, in the store's order.
    QStringList _passende_marktprofile(const QString& adresse);
    // The field-reading job of the article's and the retailer's templates' price fields.
    basis::Json _marktcheck_feste_auftrag();
    // The result choice over every find of `lauf` (ergebniswahl.cpp): the chosen candidate
    // record, or none. No finds: none at once, no dialog. A request for a new product address
    // opens the article dialog's web search after 0 ms.
    std::optional<basis::Json> _marktcheck_auto_ergebnis_waehlen(const Marktlauf& lauf);

    // Makes the article dialog use the saved market profile `profil`: selected in the profile
    // box, last values cleared, the pane switched; written into the stored article when it is
    // stored with the address the run read. False when the box has no such profile.
    bool _marktcheck_profil_zuweisen(const QString& profil, Marktlauf& lauf);

private:
    // Its first market, as the run starts.
    void _marktcheck_beginnen(int token);
    // The saved-profile pass.
    void _marktcheck_naechstes(int token);
    void _marktcheck_geladen(bool erfolg, int token, const QString& profil, int nr, QWebEnginePage* seite);
    void _marktcheck_timeout(int token, const QString& name, int index, QWebEnginePage* seite);
    // How long a loaded page's own scripts settle before it is read: 1.2 s and the dialog's wait.
    int _marktcheck_lesewartezeit() const;
    void _marktcheck_marktliste_starten(int token);

    // Protected loading. `am_dienst_vorbei`: the page's document again, past its service worker.
    bool _marktcheck_geschuetzt_laden(int token, QWebEnginePage* seite, const QString& adresse,
                                      std::function<void()> timeout_funktion, bool am_dienst_vorbei = false);
    void _marktcheck_kontoschutz_sperren(int token, const QString& grund);
    QWidget* _marktcheck_renderansicht(QWebEnginePage* seite);
    void _marktcheck_seite_entsorgen(Marktlauf& lauf);

    // Reading a page: the saved price locations (lesen.cpp), then the page recogniser and the
    // market's decision (erkennung.cpp), in up to three attempts. `kennung` is the step
    // counter `auto_kennung` the step belongs to.
    void _marktcheck_fest_auslesen(int token, const QString& name, int index, QWebEnginePage* seite, int versuch,
                                   int kennung);
    // A shop's service worker may answer the page's reads from its own store (dienst.cpp): a
    // document it controls is loaded once more past it before it is read, and one still
    // controlled then shows no price as current.
    void _marktcheck_dienst_geprueft(int token, const QString& name, int index, QWebEnginePage* seite, int kennung,
                                     bool gesteuert);
    void _marktcheck_dienst_geladen(int token, const QString& name, int index, QWebEnginePage* seite, int kennung,
                                    bool erfolg);
    void _marktcheck_preisstellen_lesen(int token, const QString& name, int index, QWebEnginePage* seite, int versuch,
                                        int kennung);
    // The answer to the question asked at every reading (webjs/ruhe.h): a worker that controls
    // the document now, or requests of the page still open, come before the reading.
    void _marktcheck_ruhe_geprueft(int token, const QString& name, int index, QWebEnginePage* seite, int versuch,
                                   int kennung, const QVariant& antwort);
    void _marktcheck_fest_ergebnis(int token, const QString& name, int index, QWebEnginePage* seite,
                                   const QVariant& rohdaten, int versuch, int kennung);
    void _marktcheck_auto_auslesen(int token, const QString& name, int index, QWebEnginePage* seite, int versuch);
    void _marktcheck_auto_ergebnis(int token, const QString& name, int index, QWebEnginePage* seite, int versuch,
                                   const QVariant& rohdaten, int kennung);
    // Whether `seite` still shows the run's product address (same retailer, same path).
    static bool _marktcheck_ist_produktseite(const Marktlauf& lauf, const QWebEnginePage* seite);
    // The article as the page judges see it: the dialog's fields and form texts, the run's address.
    marktpreis::Artikelangaben _marktcheck_artikelangaben() const;

    // Recording an outcome.
    void _marktcheck_abschliessen_profil(int token, const QString& name, QWebEnginePage* seite,
                                         const QString& preis = QString(), const QString& grund = QString(),
                                         bool nicht_verfuegbar = false);
    void _marktcheck_fundknopf_aktualisieren(Marktlauf& lauf);
    void _marktcheck_funde_jetzt_waehlen();
    void _marktcheck_auto_markt_naechster(int token);
    void _marktcheck_auto_markt_fehler(int token, const QString& grund);
    // The chosen market could not be set again: the run stops acting on it, the reason goes
    // into the report and a warning box. False when the dialog went during the box.
    bool _marktcheck_auswahl_gescheitert(Marktlauf& lauf, const QString& grund);
    void _marktcheck_auto_final_speichern(int token);

    // The finds button and the early choice.
    // (declared above: _marktcheck_fundknopf_aktualisieren, _marktcheck_funde_jetzt_waehlen)

    // The continued run: the market-list pass taken up at its first open market.
    void _marktcheck_fortsetzung_starten(int token);
    bool _marktcheck_temp_profil_anlegen(Marktlauf& lauf);

    // Taking over the chosen market: set again in a fresh hidden page, read again, adopted.
    bool _marktcheck_auto_auswahl_starten(Marktlauf& lauf, const basis::Json& fund);
    void _marktcheck_temp_profil_aufraeumen(Marktlauf* lauf);
    bool _marktcheck_auto_fund_uebernehmen(Marktlauf& lauf, const basis::Json& fund);
    void _marktcheck_auto_seite_geladen(int token, QWebEnginePage* seite, bool erfolg);

    // The market-list pass: its start in a temporary copy of the base profile
    // (marktliste.cpp), reading the shop's market list (marktliste_lesen.cpp), switching to
    // each market (marktwechsel.cpp), reloading and confirming the article page there
    // (bestaetigung.cpp). Load dispatch, failures and time-outs: listenpass.cpp.
    void _marktcheck_marktliste_auslesen(int token, QWebEnginePage* seite);
    // Polls of the list reader's answer (attempts 0 to 80, 250 ms apart), and the answer.
    void _marktcheck_marktliste_poll(int token, QWebEnginePage* seite, int kennung, int versuch);
    void _marktcheck_marktliste_poll_ergebnis(int token, QWebEnginePage* seite, int kennung, int versuch,
                                              const QVariant& ergebnis);
    void _marktcheck_marktliste_ergebnis(int token, QWebEnginePage* seite, const basis::Json& ergebnis);
    void _marktcheck_auto_markt_waehlen(int token, QWebEnginePage* seite, int kennung);
    void _marktcheck_auto_artikel_neu_laden(int token, QWebEnginePage* seite, int kennung);
    void _marktcheck_auto_preis_starten(int token, QWebEnginePage* seite, int kennung);
    void _marktcheck_auto_timeout(int token, QWebEnginePage* seite, int kennung);
    // Switching and confirming: the replay's polls and answer, the confirmation script's
    // runs and answer. Each checks run, page, load generation and phase first.
    void _marktcheck_auto_wiedergabe_poll(int token, QWebEnginePage* seite, int kennung, int versuch);
    void _marktcheck_auto_wiedergabe_poll_ergebnis(int token, QWebEnginePage* seite, int kennung, int versuch,
                                                   const QVariant& ergebnis);
    void _marktcheck_auto_wiedergabe_ergebnis(int token, QWebEnginePage* seite, int kennung,
                                              const basis::Json& ergebnis);
    void _marktcheck_auto_pruefung_laufen(int token, QWebEnginePage* seite, int kennung);
    void _marktcheck_auto_markt_bestaetigt(int token, QWebEnginePage* seite, int kennung, const QVariant& ergebnis);
    void _marktcheck_auto_markt_nochmals_bestaetigen(int token, QWebEnginePage* seite, int kennung);

    // The outcome after the run has ended, on its local state.
    void _marktcheck_ergebnis_zeigen(Marktlauf& lauf, bool abgebrochen, bool vergleich_anzeigen);
    void _marktcheck_nichts_gefunden(const Marktlauf& lauf);

    // The end's stores, filled in by the continuation and report stores.
    void _fortsetzung_sichern_oder_loeschen(bool abgebrochen);
    void _bericht_schreiben(const QString& status);

    QString _zeittext(int erledigt, int gesamt) const;
    void _melden(const QString& text, const QString& art = QStringLiteral("neutral"));

    picker::ArtikelDialog& _dialog;
    std::optional<Marktlauf> _marktcheck;
    int _marktcheck_token = 0;
    // True while the end runs: a second end reached from inside it (a box's event loop, a
    // signal of the closing dialog) is ignored.
    bool _beenden_laeuft = false;
    // Script answers of the page readings; each reading takes a new mark.
    browser::Stempel _lesestempel;
    // The field list the running recogniser script was built from: its answer's indexes
    // address this list.
    basis::Json _erkennung_felder = basis::Json::array();

    friend class ::TestWebMarktpruefungLauf;
    friend class ::TestWebMarktpruefungEnde;
    friend class ::TestWebMarktpruefungLesen;
    friend class ::TestWebMarktlisteWechsel;
    friend class ::TestWebMarktlisteStart;
    friend class picker::TestArtikeldialogRahmen;
    friend class picker::TestWebArtikeldialogMarktprofil;
};

}  // namespace marktpruefung
