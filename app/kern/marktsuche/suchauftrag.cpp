/*
 * Searches the chain once per distinct cookie set on a pool thread and delivers one hit list to
 * the receiver's thread. Candidates are first chosen from the profiles' cookies, then the job
 * tries them in order and stops at the first list with a price. The result travels as a JSON array
 * inside a QVariant through the job's signal and is unpacked again just before the callback runs.
 */
#include "marktsuche/suchauftrag.h"

#include "auftraege/auftraege.h"
#include "marktsuche/diagnose.h"
#include "rewe_http/rewe_http.h"

#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <exception>

namespace marktsuche {

namespace {

const QString RDFA = QStringLiteral("_rdfa");

// Counts hits that carry the price key at all, whatever type its value has.
int mit_preis(const std::vector<basis::Json>& treffer) {
    int n = 0;
    for (const basis::Json& t : treffer)
        if (t.is_object() && t.contains("preis")) ++n;
    return n;
}

QString cookie_wert(const http::Kopfliste& cookies, const QString& name) {
    for (const auto& [n, wert] : cookies)
        if (n == name) return wert;
    return QString();
}

}  // namespace

Kandidat platzhalter_kandidat() { return Kandidat{QStringLiteral("(keine)"), std::nullopt}; }

std::vector<Kandidat> kandidaten_waehlen(const QStringList& profile, const QHash<QString, http::Kopfliste>& cookies) {
    std::vector<Kandidat> kandidaten;
    QSet<QString> gesehen;
    for (const QString& name : profile) {
        const http::Kopfliste paare = cookies.value(name);
        if (paare.isEmpty()) {
            _rewe_diag(zeile_kandidat_ohne(name));
            continue;
        }
        const QString rdfa = cookie_wert(paare, RDFA);
        // The prefix keeps a profile name apart from cookie values in the shared set. Profiles A
        // and B with the same cookie value yield only A, while C and D without that cookie both
        // stay.
        const QString schluessel = rdfa.isEmpty() ? QStringLiteral("__profil__") + name : rdfa;
        if (gesehen.contains(schluessel)) continue;
        gesehen.insert(schluessel);
        kandidaten.push_back(Kandidat{name, paare});
    }
    if (kandidaten.empty()) kandidaten.push_back(platzhalter_kandidat());
    return kandidaten;
}

namespace {

// Guarantees at least one entry, so the job makes at least one attempt even when constructed with
// an empty list.
std::vector<Kandidat> mindestens_einer(const std::vector<Kandidat>& kandidaten) {
    if (kandidaten.empty()) return {platzhalter_kandidat()};
    return kandidaten;
}

ReweAuftrag::Suche echte_suche() {
    return [](const QString& begriff, const http::Kopfliste& cookies) { return rewe_http::suche(begriff, 12, 40, cookies); };
}

}  // namespace

// An empty search function is replaced by the real one here, so the job never calls an empty
// std::function.
ReweAuftrag::ReweAuftrag(QString begriff, const std::vector<Kandidat>& kandidaten, Suche suche)
    : _begriff(std::move(begriff)),
      _kandidaten(mindestens_einer(kandidaten)),
      signale(auftraege::detail::signale_neu<ReweSignale>()),
      suche_(suche ? std::move(suche) : echte_suche()) {
    // The network library's global set-up must not happen first on a pool thread.
    auftraege::netz_vorbereiten();
}

void ReweAuftrag::run() {
    std::vector<basis::Json> beste;
    try {
        _rewe_diag(zeile_suche_kopf(_begriff, uhrzeit_jetzt()));
        for (const Kandidat& k : _kandidaten) {
            std::vector<basis::Json> treffer;
            // The inner block confines a failure to one candidate, so the loop goes on with the
            // next; the outer one catches failures elsewhere, such as in the logging.
            try {
                treffer = suche_(_begriff, k.cookies.value_or(http::Kopfliste()));
            } catch (...) {
                // A damaged answer or any other failure: this candidate found nothing.
                treffer.clear();
            }
            const int preise = mit_preis(treffer);
            const http::Kopfliste cookies = k.cookies.value_or(http::Kopfliste());
            // Logged before the list is moved away below, since its size is needed here.
            _rewe_diag(zeile_suche_profil(k.profil, int(cookies.size()), rdfa_kurz(cookies), int(treffer.size()), preise));
            if (preise > 0) {
                beste = std::move(treffer);
                break;
            }
            // Reached only without a price. Unpriced lists of 3, 5 and 5 hits leave the second one
            // as best; a later list with a single priced hit would still replace it and end the
            // loop.
            if (treffer.size() > beste.size()) beste = std::move(treffer);
        }
    } catch (...) {
        // Nothing here may keep the answer from going out.
    }
    basis::Json liste = basis::Json::array();
    for (basis::Json& t : beste) liste.push_back(std::move(t));
    // Stands outside the try block and runs after every outcome, so the receiver also hears of a
    // search without hits, as an empty array.
    emit signale->fertig(QVariant::fromValue(liste));
}

std::vector<basis::Json> treffer_aus(const QVariant& wert) {
    std::vector<basis::Json> treffer;
    if (!wert.canConvert<basis::Json>()) return treffer;
    const basis::Json liste = wert.value<basis::Json>();
    if (!liste.is_array()) return treffer;
    for (const basis::Json& t : liste) treffer.push_back(t);
    return treffer;
}

// The connection is made before the job is handed to the pool, because a fast job could otherwise
// emit before anyone listens. Without a receiver or callback the job still runs, and its attempts
// reach only the log.
void starten(ReweAuftrag* auftrag, QObject* empfaenger,
             std::function<void(const std::vector<basis::Json>& treffer)> antwort, QThreadPool* pool) {
    if (!auftrag) return;
    if (empfaenger && antwort) {
        const QPointer<QObject> ziel(empfaenger);
        // Queued on the receiver: the connection goes with it, and the pointer is checked once
        // more when the answer is delivered.
        QObject::connect(
            auftrag->signale.get(), &ReweSignale::fertig, empfaenger,
            [ziel, antwort = std::move(antwort)](const QVariant& wert) {
                if (ziel) antwort(treffer_aus(wert));
            },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    (pool ? pool : QThreadPool::globalInstance())->start(auftrag);
}

}  // namespace marktsuche
