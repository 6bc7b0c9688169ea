// A shop app's service worker answers the page's reads, its own and other hosts', from its own
// store, which neither the profile's missing HTTP cache nor the shop reaches. A market page it
// controls is loaded once more past it (the engine's reload past the cache), in the retailer's
// next slot of the account protection, and read only then; a document still controlled after
// that shows no price as current.
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "marktpruefung/marktpruefung.h"
#include "sprache/sprache.h"
#include "vokabular/laufzustaende.h"

#include <QPointer>
#include <QWebEnginePage>

#include <memory>

namespace marktpruefung {

using sprache::t;

namespace {

// Whether a step for `seite` and `kennung` in `phase` still applies.
bool dienstschritt_gilt(const std::optional<Marktlauf>& lauf, int token, const QWebEnginePage* seite, int kennung,
                        QStringView phase) {
    return lauf && lauf->token == token && seite && lauf->seite == seite && lauf->auto_kennung == kennung &&
           lauf->phase == phase;
}

}  // namespace

void Marktpruefung::_marktcheck_dienst_geprueft(int token, const QString& name, int index, QWebEnginePage* seite,
                                                int kennung, bool gesteuert) {
    if (!dienstschritt_gilt(_marktcheck, token, seite, kennung, u"dienst_fragen")) return;
    Marktlauf& lauf = *_marktcheck;
    if (!gesteuert) {
        _marktcheck_preisstellen_lesen(token, name, index, seite, 0, kennung);
        return;
    }
    if (lauf.dienst_vorbei_seite == seite && lauf.dienst_vorbei_kennung == kennung) {
        // Loaded past the worker, yet a worker controls the document (the page went on to a
        // document of its own, or its worker claimed it): what it shows may be an old copy.
        _marktcheck_abschliessen_profil(token, name, seite, QString(),
                                        t(vokabular::laufzustand::NICHT_FRISCH.toString()));
        return;
    }
    lauf.dienst_vorbei_seite = seite;
    lauf.dienst_vorbei_kennung = kennung;
    lauf.phase = QStringLiteral("dienst_laden");
    QPointer<QWebEnginePage> page(seite);
    // Only the end of the load sent past the worker counts; an earlier load of the page may
    // still report its end while that load waits for its slot.
    struct Verbindungen {
        QMetaObject::Connection start, ende;
        bool begonnen = false;
    };
    auto v = std::make_shared<Verbindungen>();
    const int lade_id = lauf.schutz_lade_id + 1;
    v->start = connect(seite, &QWebEnginePage::loadStarted, this, [this, token, lade_id, v] {
        if (_marktcheck && _marktcheck->token == token && _marktcheck->schutz_gesendet_id == lade_id) v->begonnen = true;
    });
    v->ende = connect(seite, &QWebEnginePage::loadFinished, this,
                      basis::geschuetzt_als("Marktpruefung.dienst_geladen",
                                            [this, token, name, index, page, kennung, v](bool erfolg) {
                                                if (!v->begonnen) return;
                                                QObject::disconnect(v->start);
                                                QObject::disconnect(v->ende);
                                                _marktcheck_dienst_geladen(token, name, index, page, kennung, erfolg);
                                            }));
    _marktcheck_geschuetzt_laden(
        token, seite, lauf.adresse,
        [this, token, name, page, kennung] {
            if (!dienstschritt_gilt(_marktcheck, token, page, kennung, u"dienst_laden")) return;
            page->triggerAction(QWebEnginePage::Stop);
            _marktcheck_abschliessen_profil(token, name, page, QString(), t("Zeitüberschreitung"));
        },
        true);
}

void Marktpruefung::_marktcheck_dienst_geladen(int token, const QString& name, int index, QWebEnginePage* seite,
                                               int kennung, bool erfolg) {
    if (!dienstschritt_gilt(_marktcheck, token, seite, kennung, u"dienst_laden")) return;
    if (!erfolg) {
        _marktcheck_abschliessen_profil(token, name, seite, QString(), t("Seite nicht erreichbar"));
        return;
    }
    // The new document's own scripts settle as after the first load; then it is asked again.
    _marktcheck->phase = QStringLiteral("dienst_warten");
    QPointer<QWebEnginePage> page(seite);
    basis::einmal(_marktcheck_lesewartezeit(), this,
                  basis::geschuetzt_ohne_argumente("Marktpruefung.dienst_lesen", [this, token, name, index, page, kennung] {
                      if (!dienstschritt_gilt(_marktcheck, token, page, kennung, u"dienst_warten")) return;
                      _marktcheck_fest_auslesen(token, name, index, page, 0, kennung);
                  }));
}

}  // namespace marktpruefung
