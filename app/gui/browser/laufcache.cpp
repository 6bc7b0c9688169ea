#include "browser/laufcache.h"

#include "basis/reste.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace browser {

namespace {

// How long the step waits at most for the profile's loads under way, and for the engine to
// report the cookies. Real time, not the program's clock: both are waits for the engine,
// which works on its own threads meanwhile; each ends as a rule with the engine's report.
int laden_hoechstens_ms = 15000;
int cookies_hoechstens_ms = 5000;
// The step's own cookie, whose report tells that the store reported all before it.
const QByteArray SCHRANKE_NAME = QByteArrayLiteral("kelvaro_schranke");
const QString SCHRANKE_HOST = QStringLiteral("schranke.kelvaro.invalid");
// How often a page still reading its document in is asked again, and how long the pages the
// user works with have to say whether they hold input.
constexpr int NACHFRAGE_MS = 50;
constexpr int ANTWORT_HOECHSTENS_MS = 3000;
// The prefix of the folders "lauf-…" that runs give a cache; each has a lock beside it while
// its process uses it, so that another instance on the same data keeps it.
const QString LAUFORDNER = QStringLiteral("lauf-");

bool ist_web(const QUrl& adresse) {
    return adresse.scheme().compare(u"http", Qt::CaseInsensitive) == 0 ||
           adresse.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

// The profile's cache base "cache" in its storage folder, or nothing when that is a link.
std::optional<QDir> cachebasis(const QString& speicherpfad) {
    const QString pfad = QDir(speicherpfad).filePath(QStringLiteral("cache"));
    if (QFileInfo(pfad).isSymLink()) return std::nullopt;
    return QDir(pfad);
}

// The run folder a profile uses now, with its lock; a child of the profile object.
class Laufordner : public QObject {
public:
    using QObject::QObject;
    // The engine may still write into it as the profile goes: the next step or start
    // removes it once its lock is free.
    ~Laufordner() override {
        if (rest) rest->behalten();
    }
    std::unique_ptr<basis::Arbeitsrest> rest;
};

Laufordner& laufordner_von(QWebEngineProfile* objekt) {
    for (QObject* kind : objekt->children())
        if (auto* da = dynamic_cast<Laufordner*>(kind)) return *da;
    return *new Laufordner(objekt);
}

// Deletes the profile's first cache, the entries of the cache base that are no run folder;
// links are removed, never followed.
void erste_cache_loeschen(const QDir& basis) {
    for (const QFileInfo& eintrag : basis.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (eintrag.fileName().startsWith(LAUFORDNER)) continue;
        if (eintrag.isSymLink() || !eintrag.isDir())
            QFile::remove(eintrag.filePath());
        else
            QDir(eintrag.filePath()).removeRecursively();
    }
}

// Run folders whose lock no running process holds: left by a killed or quit program, or by
// a step whose engine still wrote into the folder as it left it.
void freie_laufordner_loeschen(const QDir& basis) { basis::reste_entfernen(basis.path(), {LAUFORDNER + u'*'}); }

// The change of one profile's cache, shared by every run that asks for it while it is under way.
class Schritt : public QObject {
public:
    Schritt(QWebEngineProfile* objekt, const QString& name, Anlass anlass)
        : QObject(objekt), objekt_(objekt), schluessel_(objekt), name_(name), anlass_(anlass) {}
    // A profile discarded meanwhile takes its step along; whoever waited goes on.
    ~Schritt() override {
        if (!wartende_.empty()) beenden();
    }

    void warten_lassen(std::function<void()> fertig) { wartende_.push_back(std::move(fertig)); }

    void beginnen() {
        seit_.start();
        begonnen_ms_ = detail::jetzt_ms();
        QTimer::singleShot(laden_hoechstens_ms, this, [this] {
            frist_um_ = true;
            // A page that does not answer about its requests does not hold the step longer.
            if (anfragen_warten_) anfragen_abwarten();
            ladungen_pruefen();
        });
        ladungen_pruefen();
    }

private:
    // While a page of the profile is at a load, the step waits until its document has been
    // read in; what the document still loads after it (a picture, a poll) is not waited for.
    void ladungen_pruefen() {
        if (gefragt_) return;
        bool laedt = false;
        for (const QPointer<BrowserSeite>& seite : detail::seiten_von(objekt_)) {
            if (!detail::am_laden(*seite)) continue;
            laedt = true;
            // Its document is asked after once its load has begun, until it answers as read in.
            if (seite->isLoading()) dokument_fragen(seite);
            if (!beobachtet_.insert(seite.data()).second) continue;
            // Looked at again once its load has ended, or the page has gone without one.
            const auto nochmal = [this] { QTimer::singleShot(0, this, [this] { ladungen_pruefen(); }); };
            connect(seite, &QWebEnginePage::loadStarted, this, nochmal);
            connect(seite, &QWebEnginePage::loadFinished, this, nochmal);
            connect(seite, &QObject::destroyed, this, nochmal);
        }
        if (laedt && !frist_um_) return;
        eingaben_pruefen();
    }

    void dokument_fragen(BrowserSeite* seite) {
        if (!fragend_.insert(seite).second) return;
        QPointer<BrowserSeite> gefragt(seite);
        detail::stand_abfragen(seite, this, [this, seite, gefragt] {
            // Asked again a moment later while it still reads its document in.
            const bool weiter = gefragt && detail::am_laden(*gefragt);
            QTimer::singleShot(weiter ? NACHFRAGE_MS : 0, this, [this, seite] {
                fragend_.erase(seite);
                ladungen_pruefen();
            });
        });
    }

    // Each page the user works with is asked once more: whether it holds input, so that none
    // with pasted text or a choice made is loaded again; its answer comes once the cookies
    // its document set have reached the store. (A page to keep is not loaded again anyway;
    // the program's own pages set cookies only through their loads, which the step waited for.)
    void eingaben_pruefen() {
        if (gefragt_) return;
        gefragt_ = true;
        std::vector<QPointer<BrowserSeite>> seiten;
        for (const QPointer<BrowserSeite>& seite : detail::seiten_von(objekt_))
            if (!seite->stumm() && !seite->behalten() && ist_web(seite->url())) seiten.push_back(seite);
        // Without such a page nobody set a cookie a moment ago that the mirror has not heard of.
        if (seiten.empty()) {
            schranke_gesetzt_ = true;
            wechseln();
            return;
        }
        offene_antworten_ = static_cast<int>(seiten.size()) + 1;
        for (const QPointer<BrowserSeite>& seite : seiten)
            detail::stand_abfragen(seite, this, [this, seite] {
                if (seite) beantwortet_.insert(seite.data());
                antwort_da();
            });
        // A page that did not answer keeps what it shows: its input may be there. The wait
        // ends with the step's bound at the latest, which holds for the step's whole wait.
        const qint64 rest = std::max<qint64>(0, laden_hoechstens_ms - seit_.elapsed());
        QTimer::singleShot(int(std::min<qint64>(ANTWORT_HOECHSTENS_MS, rest)), this, [this, seiten] {
            if (offene_antworten_ <= 0) return;
            for (const QPointer<BrowserSeite>& seite : seiten)
                if (seite && !beantwortet_.count(seite.data())) ohne_antwort_.insert(seite.data());
            qWarning("Browserprofil „%s“: %d Seiten ohne Antwort zu ihren Eingaben; sie werden nicht neu geladen.",
                     qPrintable(name_), int(ohne_antwort_.size()));
            offene_antworten_ = 0;
            schranke_vor_dem_wechsel();
        });
        antwort_da();
    }

    void antwort_da() {
        if (offene_antworten_ <= 0) return;
        if (--offene_antworten_ == 0) anfragen_abwarten();
    }

    // A request of a page's scripts that changes something at the shop ("add to cart", a
    // login) and is still under way would be cut by the change, with its answer and the
    // cookies it sets: the step asks again a moment later until none is left, within the
    // bound on the loads. Those begun after the step began are not waited for, so that a page
    // that keeps posting holds it no longer than the writes it had under way; nor are those
    // begun more than that bound before it: the page never sees the end of a write that
    // failed, and one such would hold every later step to its bound.
    void anfragen_abwarten() {
        if (schranke_gesetzt_) return;
        std::vector<QPointer<BrowserSeite>> offen;
        for (const QPointer<BrowserSeite>& seite : detail::seiten_von(objekt_))
            if (detail::anfragen_offen(*seite, begonnen_ms_, laden_hoechstens_ms)) offen.push_back(seite);
        if (offen.empty() || frist_um_) {
            if (!offen.empty())
                qWarning("Browserprofil „%s“: Anfragen einer Seite noch unterwegs beim Cachewechsel.", qPrintable(name_));
            schranke_vor_dem_wechsel();
            return;
        }
        anfragen_warten_ = true;
        QTimer::singleShot(NACHFRAGE_MS, this, [this, offen] {
            auto rest = std::make_shared<int>(static_cast<int>(offen.size()));
            for (const QPointer<BrowserSeite>& seite : offen)
                detail::stand_abfragen(seite, this, [this, rest] {
                    if (--*rest == 0) anfragen_abwarten();
                });
        });
    }

    // The store reports its changes in their order: once it reported a cookie of the step's
    // own, set now, the mirror holds every change made before it, a cookie a page set a
    // moment ago and one it deleted. The step's cookie is then removed on this side as well,
    // and the change waits for that report: the side's last word on it in the cookie file is
    // its removal, whenever the engine writes the file.
    void schranke_vor_dem_wechsel() {
        if (schranke_gesetzt_) return;
        schranke_gesetzt_ = true;
        QWebEngineCookieStore* speicher = objekt_ ? objekt_->cookieStore() : nullptr;
        if (!speicher) return wechseln();
        offen_.clear();
        schranke_setzen(*speicher);
        connect(speicher, &QWebEngineCookieStore::cookieAdded, this, [this, speicher](const QNetworkCookie& cookie) {
            if (bestaetigt(cookie)) schranke_entfernen(*speicher);
        });
        connect(speicher, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& cookie) {
            if (schranke_entfernt(cookie)) vor_wechsel_fertig();
        });
        QTimer::singleShot(cookies_hoechstens_ms, this, [this] {
            if (!gewechselt_) qWarning("Browserprofil „%s“: Cookiespeicher ohne Antwort vor dem Cachewechsel.", qPrintable(name_));
            vor_wechsel_fertig();
        });
    }

    void vor_wechsel_fertig() {
        if (gewechselt_) return;
        if (objekt_) {
            disconnect(objekt_->cookieStore(), nullptr, this, nullptr);
            if (!schranke_weg_) schranke_entfernen(*objekt_->cookieStore());
        }
        wechseln();
    }

    // A session cookie of a host no shop has, with a value of this step's own.
    void schranke_setzen(QWebEngineCookieStore& speicher) {
        static quint64 folge = 0;
        schranke_ = QNetworkCookie(SCHRANKE_NAME, QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '-' +
                                                      QByteArray::number(++folge));
        schranke_.setDomain(SCHRANKE_HOST);
        schranke_.setPath(QStringLiteral("/"));
        offen_[cookieschluessel(schranke_)] = schranke_.value();
        cookie_einsetzen(speicher, schranke_);
    }

    // Removes the step's cookie just as it was set: the same cookie, expired, replaces it.
    void schranke_entfernen(QWebEngineCookieStore& speicher) {
        if (schranke_weg_) return;
        schranke_weg_ = true;
        cookie_einsetzen(speicher, abgelaufen(schranke_));
    }

    bool schranke_entfernt(const QNetworkCookie& cookie) const {
        return schranke_weg_ && ist_schranke(cookie) && cookie.value() == schranke_.value();
    }

    // The cookie as one whose life has ended: set, it removes exactly the cookie of its domain,
    // path and name, and no other of that name.
    static QNetworkCookie abgelaufen(QNetworkCookie cookie) {
        cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(86400, Qt::UTC));
        return cookie;
    }

    // Takes a report of the store off the cookies still to be confirmed; whether none is left.
    bool bestaetigt(const QNetworkCookie& cookie) {
        const auto da = offen_.find(cookieschluessel(cookie));
        if (da != offen_.end() && da->second == cookie.value()) offen_.erase(da);
        return offen_.empty();
    }

    static bool ist_schranke(const QNetworkCookie& cookie) {
        return cookie.name() == SCHRANKE_NAME && cookie.domain() == SCHRANKE_HOST;
    }

    void wechseln() {
        if (gewechselt_) return;
        gewechselt_ = true;
        const std::optional<QDir> basis = cachebasis(objekt_->persistentStoragePath());
        if (!basis) {
            // A link could lead anywhere: nothing is deleted or made there.
            beenden();
            return;
        }
        std::unique_ptr<basis::Arbeitsrest> neu;
        try {
            neu = std::make_unique<basis::Arbeitsrest>(basis->path(), LAUFORDNER, QString());
        } catch (const std::exception& fehler) {
            // Without its lock the folder would be another instance's to delete: the run goes
            // on with the cache as it is.
            qWarning("Browserprofil „%s“: kein neuer Cacheordner: %s", qPrintable(name_), fehler.what());
            beenden();
            return;
        }
        // The cookies of the mirror, whatever their remaining life. The mirror follows each
        // change the store reports; it also asks for all cookies as the profile is made, but the
        // store does not report those it read from the cookie file (seen with Qt 6.4, for a
        // later ask too). So those untouched since are as a rule not in it, and the new side
        // reads them from the file as they are; any that are there are set again as last reported.
        const QDateTime jetzt = QDateTime::currentDateTimeUtc();
        if (const std::shared_ptr<Cookieobjekte> objekte = cookieobjekte_von(name_))
            for (const auto& [schluessel, cookie] : *objekte)
                if (!ist_schranke(cookie) && (cookie.isSessionCookie() || cookie.expirationDate() > jetzt))
                    cookies_.push_back(cookie);
        // What needs loading again once the new side is up: a page still at a load (the wait
        // ran out) at the address asked for, a page the user works with at the address shown.
        for (const QPointer<BrowserSeite>& seite : detail::seiten_von(objekt_)) {
            // A load cut by the change goes on at its address, also on a page to keep: it is
            // that page's own load.
            const bool behalten = seite->behalten() || ohne_antwort_.count(seite.data());
            if (detail::am_laden(*seite)) {
                if (ist_web(seite->requestedUrl())) neu_laden_.push_back({seite, seite->requestedUrl()});
            } else if (!seite->stumm() && ist_web(seite->url())) {
                if (seite->eingabe_offen() || behalten)
                    ohne_neuladen_.push_back(seite);
                else
                    neu_laden_.push_back({seite, seite->url()});
            }
        }

        Laufordner& ordner = laufordner_von(objekt_);
        std::unique_ptr<basis::Arbeitsrest> alt = std::move(ordner.rest);
        ordner.rest = std::move(neu);
        objekt_->setCachePath(ordner.rest->pfad());
        // The folder left goes now, so the profile's cache keeps within one cache's cap; the
        // engine may still write a few files there as it closes it. Another instance's run
        // folders on the same data stay: their locks are held.
        if (alt)
            alt.reset();
        else
            erste_cache_loeschen(*basis);
        freie_laufordner_loeschen(*basis);

        cookies_zurueckgeben();
    }

    // The new side reads the cookie file, which the engine writes only now and then: a cookie
    // changed since may be there with an older value. So the cookies this process set or
    // changed are set again, each over its own domain, path and name. Nothing is deleted: every
    // other cookie of the file stays as it is (logins from an earlier start, another instance's).
    // The step's own cookie after them is confirmed last, as the store works its requests in
    // order, and removed again.
    void cookies_zurueckgeben() {
        QWebEngineCookieStore* speicher = objekt_->cookieStore();
        // Without a cookie to set nothing needs confirming: the step changes no other.
        if (!speicher || cookies_.empty()) {
            seiten_neu_laden();
            return;
        }
        offen_.clear();
        for (const QNetworkCookie& cookie : cookies_) offen_[cookieschluessel(cookie)] = cookie.value();
        // The engine reports each cookie it took as added.
        schranke_weg_ = false;
        connect(speicher, &QWebEngineCookieStore::cookieAdded, this, [this, speicher](const QNetworkCookie& cookie) {
            if (bestaetigt(cookie)) schranke_entfernen(*speicher);
        });
        connect(speicher, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& cookie) {
            if (schranke_entfernt(cookie)) seiten_neu_laden();
        });
        QTimer::singleShot(cookies_hoechstens_ms, this, [this] {
            if (!offen_.empty())
                qWarning("Browserprofil „%s“: %d Cookies nach dem Cachewechsel nicht bestätigt.", qPrintable(name_),
                         int(offen_.size()));
            seiten_neu_laden();
        });
        for (const QNetworkCookie& cookie : cookies_) cookie_einsetzen(*speicher, cookie);
        schranke_setzen(*speicher);
    }

    void seiten_neu_laden() {
        if (neu_geladen_) return;
        neu_geladen_ = true;
        if (objekt_) {
            disconnect(objekt_->cookieStore(), nullptr, this, nullptr);
            if (!schranke_.name().isEmpty() && !schranke_weg_) schranke_entfernen(*objekt_->cookieStore());
        }
        for (const auto& [seite, adresse] : neu_laden_)
            if (seite) seite->load(adresse);
        for (const QPointer<BrowserSeite>& seite : ohne_neuladen_)
            if (seite) emit seite->neu_laden_noetig(anlass_);
        beenden();
    }

    void beenden();

    QPointer<QWebEngineProfile> objekt_;
    const QWebEngineProfile* schluessel_;
    QString name_;
    Anlass anlass_;
    std::vector<std::function<void()>> wartende_;
    std::set<const BrowserSeite*> beobachtet_;
    std::set<const BrowserSeite*> fragend_;  // asked about their document, answer or next ask due
    std::set<const BrowserSeite*> beantwortet_;
    std::set<const BrowserSeite*> ohne_antwort_;
    int offene_antworten_ = 0;
    std::vector<QNetworkCookie> cookies_;
    std::map<Cookieschluessel, QByteArray> offen_;  // not confirmed yet, with the value expected
    std::vector<std::pair<QPointer<BrowserSeite>, QUrl>> neu_laden_;
    std::vector<QPointer<BrowserSeite>> ohne_neuladen_;
    bool frist_um_ = false;
    bool gefragt_ = false;  // the loads are done with, the pages' input is asked for
    bool schranke_gesetzt_ = false;
    bool anfragen_warten_ = false;  // waiting for requests of the pages still under way
    QNetworkCookie schranke_;  // the step's own cookie set last
    bool schranke_weg_ = false;  // its removal is asked for
    QElapsedTimer seit_;  // since the step began
    qint64 begonnen_ms_ = 0;  // its start on the clock of the pages' requests
    bool gewechselt_ = false;
    bool neu_geladen_ = false;
};

// The steps under way, by profile object.
std::map<const QWebEngineProfile*, QPointer<Schritt>>& laufende() {
    static std::map<const QWebEngineProfile*, QPointer<Schritt>> karte;
    return karte;
}

void Schritt::beenden() {
    laufende().erase(schluessel_);
    std::vector<std::function<void()>> wartende;
    wartende.swap(wartende_);
    deleteLater();
    for (const auto& fertig : wartende) fertig();
}

}  // namespace

void lauf_cache_leeren(const QStringList& namen, QObject* kontext, std::function<void()> weiter, Anlass anlass) {
    // One call of `weiter` once every profile's step is done: at once when nothing had to
    // wait, else through the event loop, out of the engine's signal that ended the wait.
    struct Stand {
        int rest = 1;
        bool im_aufruf = true;
    };
    auto stand = std::make_shared<Stand>();
    QPointer<QObject> ziel(kontext);
    auto eins_fertig = [stand, ziel, weiter] {
        if (--stand->rest > 0 || !ziel) return;
        if (stand->im_aufruf)
            weiter();
        else
            QTimer::singleShot(0, ziel.data(), weiter);
    };
    std::set<QString> erledigt;
    const QStringList offen = profilnamen();
    for (const QString& eingabe : namen) {
        const QString name = eingabe.isEmpty() ? STANDARD : eingabe;
        if (!erledigt.insert(name).second) continue;
        if (offen.contains(name))
            if (QWebEngineProfile* objekt = profil(name); detail::hatte_seiten(objekt)) {
                QPointer<Schritt>& schritt = laufende()[objekt];
                const bool neu = !schritt;
                if (neu) schritt = new Schritt(objekt, name, anlass);
                ++stand->rest;
                schritt->warten_lassen(eins_fertig);
                if (neu) schritt->beginnen();
                continue;
            }
        // A profile without a page has not opened its cache folder: deleting it is the whole
        // emptying.
        const auto eintrag = ordnerzuordnung().find(name);
        const QString ordner = eintrag == ordnerzuordnung().end() ? STANDARD_ORDNER : eintrag->second;
        const std::optional<QString> pfad = profilpfad(ordner);
        if (!pfad) continue;
        if (const std::optional<QDir> basis = cachebasis(*pfad)) QDir(*basis).removeRecursively();
    }
    eins_fertig();
    stand->im_aufruf = false;
}

namespace detail {

void fristen_setzen(int laden_ms, int cookies_ms) {
    laden_hoechstens_ms = laden_ms;
    cookies_hoechstens_ms = cookies_ms;
}

}  // namespace detail

void cachereste_entfernen() {
    // Every profile folder of the data folder, also one whose record has gone; a run folder
    // in use, by this process or another instance, is locked and stays.
    const QDir daten(db::data_dir());
    for (const QString& eintrag : daten.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const std::optional<QString> pfad = profilpfad(eintrag);
        if (!pfad) continue;
        if (const std::optional<QDir> basis = cachebasis(*pfad)) freie_laufordner_loeschen(*basis);
    }
}

}  // namespace browser
