#pragma once
// The state of one market check: one article's product address read in every saved market
// profile of its retailer, then in the markets of the retailer's trained market list. The
// check that owns it (Marktpruefung) keeps at most one; every later step of the run reads it
// and falls silent when it is gone or belongs to another run (`token`).

#include "basis/json.h"
#include "webjs/ruhe.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWebEnginePage>
#include <QWidget>

#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>

class QPushButton;

namespace marktpruefung {

class MarktPruefDialog;

// (market or profile name, text): a price of at most 60 characters, or a reason.
using Eintrag = std::pair<QString, QString>;

struct Marktlauf {
    int token = 0;
    QString adresse;       // the normalised product address, opened in every profile and market
    QStringList profile;   // saved market profiles to check, in this order; never empty
    int index = 0;         // entries of `profile` already taken up
    bool begonnen = false;  // its first market is under way
    QList<Eintrag> treffer;           // price finds of the saved-profile pass
    QList<Eintrag> nicht_verfuegbar;  // product shown without a usable price
    QList<Eintrag> fehler;            // the check failed there
    QPointer<QWebEnginePage> seite;   // hidden page of the profile or market being checked
    QPointer<QWidget> ansicht;        // its off-screen view
    QString phase;                    // the current step; "" at creation
    basis::Json bestes = basis::Json::object();  // last recogniser answer on the current page
    QString fester_preis;    // price read at the saved price locations on the current page
    QString preisnachweis;   // evidence of the price decided on the current page
    basis::Json rezept = basis::Json::object();  // the retailer's market-switch recipe
    bool auto_scan_gestartet = false;
    bool auto_modus = false;  // outcomes belong to the market-list pass
    QStringList auto_maerkte;
    int auto_index = 0;
    int auto_kennung = 0;     // step counter of the market-list pass; always tested
    bool auto_artikel_neu_geladen = false;
    int auto_bestaetigungsversuch = 0;
    QList<Eintrag> auto_fehler;
    QList<Eintrag> auto_nicht_verfuegbar;
    basis::Json auto_treffer = basis::Json::array();  // records {markt, preis, nachweis, verfuegbar}
    QString temp_profil;      // temporary profile of the market-list pass
    QString basisprofil;      // profile the temporary one is copied from
    double gestartet = 0;     // monotonic seconds at creation
    bool ergebnis_bearbeitet = false;
    QString ausgewaehlter_markt;
    std::optional<basis::Json> final_auswahl;  // the chosen find while it is set up again
    bool auswahl_vorhandenes_profil = false;

    // Set later in the run.
    bool fortgesetzt = false;
    QPointer<QPushButton> fundknopf;
    QPointer<MarktPruefDialog> dialog;
    bool vorzeitig_beendet = false;
    std::optional<basis::Json> preis_kandidat;
    QString artikelpreis;
    int schutz_lade_id = 0;
    int schutz_gesendet_id = 0;  // the protected load last handed to the engine
    // The page and step whose document was loaded once more past a shop's service worker.
    QPointer<QWebEnginePage> dienst_vorbei_seite;
    int dienst_vorbei_kennung = 0;
    // The document whose reading waits for its own requests to end (page, step, loaded past
    // its worker), since when on the program's clock, and its previous answer (webjs/ruhe.h).
    std::tuple<QPointer<QWebEnginePage>, int, bool> ruhe_dokument;
    qint64 ruhe_seit_ms = -1;
    webjs::Ruhefolge ruhefolge;
    QString auto_ziel;
    bool zuordnung_gespeichert = false;
    QString zuordnungsfehler;

    // The recipe's recorded steps; an empty list when the recipe has none.
    basis::Json schritte() const {
        const auto it = rezept.is_object() ? rezept.find("schritte") : rezept.end();
        return it != rezept.end() && it->is_array() ? *it : basis::Json::array();
    }
};

// Whether a step scheduled for one load of the market-list pass still applies: the run with
// `token`, this very page, the load generation `kennung` and one of `phasen`.
inline bool listenschritt_gilt(const std::optional<Marktlauf>& lauf, int token, const QWebEnginePage* seite,
                               int kennung, std::initializer_list<QStringView> phasen) {
    if (!lauf || lauf->token != token) return false;
    if (!seite || lauf->seite != seite) return false;
    if (lauf->auto_kennung != kennung) return false;
    for (const QStringView phase : phasen)
        if (lauf->phase == phase) return true;
    return false;
}

}  // namespace marktpruefung
