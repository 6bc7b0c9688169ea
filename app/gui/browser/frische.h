#pragma once
// A price run's page reads every price fresh from its server, whatever host serves it.
//
// What a document reads from its own origin is confirmed with the shop at every load (the
// profiles' interceptor, browser/profile.h). A read from another origin cannot be asked so: a
// header more would bring a CORS preflight that many shop interfaces refuse. The engine's
// reload past the cache makes the document and everything it loads skip the cache on every
// host without such a header, and renews nothing of the profile: no cookie, no login is
// touched. It needs a document to reload, so a page that reads from another origin loads
// twice; all others load once, as before.
//
// The watch of one run page: while the page shows a document that was not loaded past the
// cache, each read from another origin that can carry a price is held back (the cache could
// answer it with an old copy, and it would cost the shop a request for nothing) and counted.
// The run then reloads the page past the cache and reads that document. A worker's reads are
// not reached by that reload: a read from another origin after a worker started leaves the
// document's reading unsure where pages at its address start workers.

#include <QPointer>
#include <QWebEngineUrlRequestInterceptor>

class QWebEnginePage;

namespace browser {

class Frischwache : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    // Watches `seite` from now on; it lives as long as the page.
    explicit Frischwache(QWebEnginePage* seite);

    // Whether the current document was loaded past the cache.
    bool am_cache_vorbei() const { return am_cache_vorbei_; }
    // Whether the current document is one whose readings may be stale: it was loaded through the
    // cache and has read from another origin (or, its address known to read so, may have).
    bool veraltet_moeglich() const;
    // Whether the current document, loaded past the cache, read from another origin while pages
    // at its address start workers: that read may be a worker's, which the reload does not reach.
    bool unsicher() const { return unsicher_; }
    // Reads held back since the document began.
    int zurueckgehalten() const { return zurueckgehalten_; }
    // Reads held back in this process, by every watch (for those who count a page's requests).
    static int zurueckgehalten_insgesamt();
    // Reloads the page past the cache; the document it brings counts as such.
    void am_cache_vorbei_laden();

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    // The first read held back of a document.
    void gesperrt();

private:
    void neues_dokument(bool am_cache_vorbei);

    QPointer<QWebEnginePage> seite_;
    bool am_cache_vorbei_ = false;
    bool erwartet_ = false;  // the reload past the cache was asked for and has not started
    int zurueckgehalten_ = 0;
    bool unsicher_ = false;
};

}  // namespace browser
