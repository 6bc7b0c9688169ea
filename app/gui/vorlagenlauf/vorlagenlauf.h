#pragma once
// The template run: checks the stored template variants of one retailer domain against a
// list of that retailer's article sources. Each source's page is opened in a hidden page of
// its browser profile (paced by the account protection), the fields of every variant are
// read in one script call per reading round, the variants are scored, the best usable one
// is assigned and stored, and robust selector paths are learnt on the way.
//
// Records that cross the run's boundary are basis::Json objects: the per-article result
// (`artikel_fertig`, eleven keys from `artikel_id` to `grund`; a correction of an earlier
// article carries `korrektur` true) and the run summary (`fertig`, fifteen keys).
//
// Per article the caller receives one or more `fortschritt`, then `artikel_fertig`, then
// `fortschritt` with the advanced count. `fertig` comes exactly once: from `starten` when
// there is nothing to check, after the last article, after a blocked retailer, or from
// `abbrechen` while the run goes on (a later call changes nothing).
//
// Every load, script call and timer carries the step stamp of the article it belongs to
// (browser::Stempel); a late load report, a stopped load or a stale script answer never
// reaches the next article. Load reports are tied to the load the run asked for by
// counting the page's load starts. All waits go through the program's clock.
//
// The signals reach their handlers synchronously. A handler may call abbrechen(); it must
// not delete the run (use deleteLater after `fertig`).

#include "basis/json.h"
#include "basis/takt.h"
#include "browser/stempel.h"
#include "db/zeile.h"
#include "vorlagenlauf/entdeckung.h"
#include "webjs/ruhe.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace db {
class Datenbank;
}
class QWebEnginePage;

namespace browser {
class BrowserSeite;
}

namespace vorlagenlauf {

// Scoring constants.
inline constexpr int PUNKTE_PREIS = 3;
inline constexpr int PUNKTE_TEXT = 2;
inline constexpr int PUNKTE_TEXT_OHNE_ZAHL = 1;

// ---- Page-free rules (tested without a page) -------------------------------------------

// The kind of a field by its name and price flag: "grundpreis", "staffelmenge", "staffel",
// "nummer", "bezeichnung", "verfuegbar", "einheit", "preis" or "".
QString feldart(const basis::Json& feld);
// The verified number of a read hit, nullopt when none.
std::optional<double> zahl(const basis::Json& treffer);

// Robustness score of one selector path (-10000 for an unusable one).
int weg_punkte(const basis::Json& weg);
// The most robust path of a hit ("" when none scores above -1000).
QString stabiler_weg(const basis::Json& treffer);
// The ordered, repeat-free path list of a field after a hit (best path first).
QStringList ausweichwege(const basis::Json& feld, const basis::Json& treffer);

// Whether `gelesen` contradicts the stored value of the article's field of the same kind
// ("bezeichnung" or "nummer" only). `formbasis` is the article's stored field rows.
bool identitaetskonflikt(const basis::Json& feld, const basis::Json& gelesen, const basis::Json& formbasis);
// How close a variant's field names and selectors are to the article's fields, +30 when
// the variant is the article's current template `vorlage_name`.
int form_score(const basis::Json& variante, const basis::Json& formbasis, const QString& vorlage_name);

// The read job for every field of every variant (ids "v:f"), with the run paths per kind.
basis::Json auftrag(const basis::Json& varianten, const std::map<QString, QStringList>& sitzungswege);

// The checked records of a read script's answer: only a JSON list text of bounded size, at
// most one record per job key and the page facts; records whose `id` is none of `schluessel`,
// or whose values have the wrong type or size, are left out.
basis::Json antwort_pruefen(const QVariant& rohdaten, const QStringList& schluessel);
// Merges one reading into the article's best texts and hits: the longest text seen wins, of
// two equally long the earlier; a failed field only leaves an empty text where none was.
void einarbeiten(std::map<QString, QString>& bestes, std::map<QString, basis::Json>& treffer,
                 const basis::Json& liste);

// After a reading: whether it is final, and otherwise the wait before the next one. Counts
// a reading with a complete variant into `gnadenrunden`. `runde` is the reading's number
// (from 0), `rest` what is left of the follow-up window in ms.
struct Nachlese {
    bool endgueltig = false;
    qint64 warten_ms = 0;
};
Nachlese nachlese(const basis::Json& bewertung, const basis::Json& varianten, const std::map<QString, QString>& bestes,
                  int runde, int& gnadenrunden, bool entdecken, int vorsprung, qint64 rest);

// One evaluation record per variant from the best texts and hits of an article.
basis::Json bewerten(const basis::Json& varianten, const std::map<QString, QString>& bestes,
                     const std::map<QString, basis::Json>& treffer, const basis::Json& formbasis,
                     const QString& vorlage_name);

// The choice among the evaluation records: assign `beste`, hand the article to automatic
// price finding, or close it without a variant. `bekannt`: decided on a stored variant in
// a discovery run before price finding was tried.
struct Wahl {
    enum Ausgang { zuweisen, automatisch, ohne };
    Ausgang ausgang = ohne;
    basis::Json beste;
    bool bekannt = false;
};
Wahl waehlen(const basis::Json& bewertung, bool entdecken, bool auto_versucht);
// The reason text of an assigned variant (without learning messages).
QString zuweisungsgrund(const basis::Json& beste);

// The run summary from the result records and the run's counters.
basis::Json zusammenfassung(const QString& domain, const basis::Json& ergebnisse,
                            const std::set<QString>& optimierte, const QStringList& neue, int bekannte_treffer,
                            int freie_suchen, bool abgebrochen, const QString& blockiergrund);

// ---- The run ---------------------------------------------------------------------------

class Vorlagenlauf : public QObject {
    Q_OBJECT
public:
    // `artikel_liste`: rows of table `artikel` (id, eigene_nummer, bezeichnung, url,
    // browserprofil, vorlage_name); `varianten`: the domain's variant records as
    // Datenbank::varianten() gives them. Timing values are corrected, not refused: negative
    // waits become 0, a time-out under 5 s becomes 5 s.
    Vorlagenlauf(db::Datenbank& datenbank, const QString& domain, std::vector<db::Zeile> artikel_liste,
                 const basis::Json& varianten, int warte_ms = 2500, int timeout_s = 45, int pause_ms = 400,
                 int nachfassen_ms = 6000, bool entdecken = false, QObject* parent = nullptr);
    ~Vorlagenlauf() override;

    // Begins the run. Call once, after the signals are connected.
    void starten();
    // Cancels the run: stops timers and loads and emits `fertig` (once; later calls do
    // nothing). The article under way gets no result.
    void abbrechen();

    // Whether the run has ended (`fertig` sent).
    bool beendet() const { return fertig_gesendet_; }
    // Number of hidden pages the run made (one per browser profile).
    int anzahl_seiten() const { return int(_seiten.size()); }

    // Time shares for the benchmark: waiting for loads, required waits, own work.
    struct Zeitanteile {
        qint64 laden_ms = 0;
        qint64 warten_ms = 0;
        qint64 skript_us = 0;      // read scripts, from call to answer
        qint64 auswertung_us = 0;  // handling the answers, deciding, storing
        int lesungen = 0;
    };
    const Zeitanteile& zeitanteile() const { return zeitanteile_; }

    // Run state (read by the template manager and by tests).
    db::Datenbank& db;
    const QString domain;
    const std::vector<db::Zeile> artikel;
    basis::Json varianten;  // learnt paths replace a variant's `felder` during the run
    const bool entdecken;
    const int warte_ms;
    const int timeout_ms;
    const int pause_ms;
    const int nachfassen_ms;
    int index = 0;
    bool abgebrochen = false;
    basis::Json ergebnisse = basis::Json::array();
    QString blockiergrund;
    std::set<QString> _optimierte_vorlagen;
    QStringList _neue_vorlagen;
    int _bekannte_treffer = 0;
    int _freie_suchen = 0;
    int _vorpruefung_vorsprung = 0;
    std::map<QString, QStringList> _sitzungswege;

    // Path learning, also called by automatic price finding. `_lernweg_bestaetigen` counts
    // the current article (`index`) as evidence for the hit's best path and writes the path
    // into the templates once two articles have shown it; it returns the learning message.
    QString _sitzungsweg_merken(const QString& art, const basis::Json& treffer);
    QString _lernweg_bestaetigen(const QString& art, const basis::Json& treffer, const QString& variantenname = {});
    QString _aus_exaktem_treffer_lernen(const basis::Json& variante, int varianten_nummer);

    // The current article's reading: best text and hit per field key, and its stored fields.
    std::map<QString, QString> _bestes;
    std::map<QString, basis::Json> _treffer;
    basis::Json _formbasis = basis::Json::array();

signals:
    void fortschritt(int erledigt, int gesamt, const QString& text);
    void artikel_fertig(const basis::Json& ergebnis);
    void fertig(const basis::Json& zusammenfassung);

private:
    // Tests start a check as a stray second start would; nothing in the program uses it.
    friend struct Pruefzugang;

    using Lernschluessel = std::tuple<QString, QString, QString>;

    // Runs one step under the program's guard; an error there ends the run (once).
    void _schritt(const char* ort, const std::function<void()>& arbeit);
    const db::Zeile& _aktuell() const;
    bool _aktiv() const;  // not cancelled and an article under way

    // Article loop and loading.
    browser::BrowserSeite* _seite_fuer(const QString& profilname);
    void _naechster();
    void _geschuetzt_laden(quint64 marke);
    void _geladen(QWebEnginePage* von, bool erfolg);
    // The loaded page's answer whether a service worker controls it (browser/dienst.h): a
    // controlled page is loaded once more past the worker, in the pacing; one controlled all
    // the same is not read fresh.
    void _dienst_geprueft(bool gesteuert);
    void _geladen_gestartet(QWebEnginePage* von);
    void _zeitueberschreitung(quint64 marke);
    void _beenden();

    // Reading rounds.
    void _pruefen(quint64 marke);
    void _lesen_anstossen(quint64 marke);
    // A reading's answer and the answer of the question how the page's requests stood as it
    // was taken (webjs/ruhe.h).
    void _gelesen(const QVariant& rohdaten, const QVariant& ruhe_antwort);
    // The wait before a page that has not settled is read again.
    static constexpr qint64 RUHE_TAKT_MS = 250;
    basis::Json _bewerten() const;

    // Choice and assignment.
    void _entscheiden(const basis::Json& bewertung);
    void _automatisch_suchen();
    void _automatisch_gelesen(const QVariant& rohdaten);
    void _automatisch_wiederholen(quint64 marke);

    // Template discovery on the recogniser's answer. Each outcome writes its changes in one
    // unit of work; `_ergebnis_anwenden` runs one and closes the article with the error as
    // its reason when the unit fails.
    struct Abschluss {
        QString variante;
        QString grund;
        bool vollstaendig = false;
        bool automatisch = false;
        bool preis_fehlt = false;
        bool gelernt = false;
        bool vorgemerkt = false;
    };
    void _ergebnis_anwenden(const std::function<Abschluss()>& ausgang);
    Abschluss _kandidaten_anpassen(const basis::Json& ergebnis, const basis::Json& seite, const basis::Json& daten);
    Abschluss _entdeckung_auswerten(const basis::Json& ergebnis, const basis::Json& seite, const basis::Json& daten);
    // The outcome when a variant was assigned to a page without a price, or the refusal
    // (nothing written) when the page shows another product; nullopt (nothing written) when
    // no variant qualifies.
    std::optional<Abschluss> _layout_ohne_preis_zuordnen(const basis::Json& ergebnis, const basis::Json& seite,
                                                         const basis::Json& daten);
    // (name, message) of a layout learnt now, learnt earlier, or neither. `gemerkt` tells
    // whether the page's layout was noted (false when the page is no layout or is known).
    std::pair<QString, QString> _neues_layout_lernen(const basis::Json& variante, const basis::Json& beste,
                                                     const basis::Json& seite, bool* gemerkt = nullptr);

    // Completion.
    void _abschliessen(const QString& variantenname, const QString& grund, bool vollstaendig = false,
                       bool automatisch = false, bool weiter = true, bool preis_fehlt = false, bool gelernt = false,
                       bool vorgemerkt = false);

    QString _vorlage_name_aktuell() const;

    browser::Stempel stempel_;
    quint64 marke_ = 0;  // the stamp of the article under way
    std::map<QString, QPointer<browser::BrowserSeite>> _seiten;
    std::vector<QString> seitenfolge_;  // profile names in creation order
    QPointer<browser::BrowserSeite> seite;
    QString _ladeadresse;

    // Per article.
    qint64 lesestart_ms_ = 0;  // program clock at the article's first reading
    int _runde = 0;
    int _gnadenrunden = 0;
    int _auto_runde = 0;
    bool _auto_laeuft = false;
    bool _auto_versucht = false;
    bool pruefung_begonnen_ = false;
    QStringList schluessel_;  // the field keys of the current read job

    std::map<Lernschluessel, std::set<qint64>> _lernbelege;
    std::set<Lernschluessel> _dauerhaft_gelernt;

public:
    // Layouts noted or learnt in this run.
    struct Layoutbeleg {
        std::set<qint64> artikel;
        basis::Json felder;
        QString art;
        basis::Json herkunft;
        QString name;
    };
    std::map<Layoutschluessel, Layoutbeleg> _layoutbelege;
    // (variant name, kind, path) of the paths of layouts learnt in this run: fall-back path
    // learning leaves them alone.
    std::set<std::tuple<QString, QString, QString>> _eigene_layoutwege;

private:
    // Corrected results of earlier articles, emitted once the outcome's writes are stored.
    std::vector<std::pair<std::size_t, basis::Json>> korrekturen_;

    QString _erkennen_skript;

    std::unique_ptr<basis::Takt> _timeout;
    std::unique_ptr<basis::Takt> _wartetakt;
    std::unique_ptr<basis::Takt> _nachfasstakt;
    std::unique_ptr<basis::Takt> _ladetakt;

    // Load counting: the starts the current page reported since the run asked for its load.
    int ladestarts_ = 0;
    bool laden_angefordert_ = false;
    bool am_dienst_vorbei_ = false;  // the article's page was loaded past its service worker
    webjs::Ruhefolge ruhefolge_;  // the document's answers (webjs/ruhe.h)
    bool dienst_neuladen_ = false;   // the next load is that reload of the page shown
    bool fertig_gesendet_ = false;
    bool gestartet_ = false;

    Zeitanteile zeitanteile_;
    qint64 ladebeginn_ms_ = 0;
    qint64 wartebeginn_ms_ = 0;
    qint64 skriptbeginn_us_ = 0;
    QElapsedTimer echtzeit_;
};

}  // namespace vorlagenlauf
