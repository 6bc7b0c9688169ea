#pragma once
// A price file a shop serves from another of its hosts, as a plain file server serves it: the
// time of its version is its Last-Modified, a request naming that time gets a short 304, and the
// shop's pages may read it with their login (CORS with credentials). The tests of fresh readings
// and the test web tool serve it alike.

#include "bib/testweb.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <functional>

namespace testbib {

// The HTTP time of version `stand`: a second per version, on a day weeks back, so that a cache
// keeps the file long by its age alone; the same times in every process.
inline QString preisdatei_zeit(int stand) {
    const QDateTime zeit = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(stand);
    return QLocale::c().toString(zeit, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

// The answer to `a` for version `stand`: 304 when the request names the version's time, else
// what `inhalt` builds. Readable by pages of `ursprung` with their cookies; `cache` is the
// Cache-Control line, empty for none at all.
inline Antwort preisdatei(const Anfrage& a, int stand, const std::function<Antwort()>& inhalt, const QString& ursprung,
                          const QString& cache) {
    const QString zeit = preisdatei_zeit(stand);
    Antwort antwort = a.kopf.wert(QStringLiteral("If-Modified-Since")) == zeit ? Antwort::status_nur(304) : inhalt();
    antwort.kopf.setzen(QStringLiteral("Last-Modified"), zeit);
    antwort.kopf.setzen(QStringLiteral("Access-Control-Allow-Origin"), ursprung);
    antwort.kopf.setzen(QStringLiteral("Access-Control-Allow-Credentials"), QStringLiteral("true"));
    if (cache.isEmpty())
        antwort.ohne_cache_zeile = true;
    else
        antwort.kopf.setzen(QStringLiteral("Cache-Control"), cache);
    return antwort;
}

// A shop app's service worker script: it takes the pages it may at once and answers every read
// of a path with "/preis-" from its own Cache Storage, asking the shop only for what it does
// not hold yet.
inline Antwort preisdienst_skript() {
    Antwort antwort = Antwort::text(
        QStringLiteral("self.addEventListener('install', () => self.skipWaiting());"
                       "self.addEventListener('activate', e => e.waitUntil(self.clients.claim()));"
                       "self.addEventListener('fetch', e => {"
                       "  if (!e.request.url.includes('/preis-')) return;"
                       "  e.respondWith(caches.open('preise').then(c => c.match(e.request).then(r => r || "
                       "fetch(e.request).then(a => { c.put(e.request, a.clone()); return a; }))));"
                       "});"));
    antwort.kopf.setzen(QStringLiteral("Content-Type"), QStringLiteral("application/javascript"));
    return antwort;
}

}  // namespace testbib
