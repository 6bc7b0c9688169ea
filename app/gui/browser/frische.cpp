#include "browser/frische.h"

#include "browser/profile.h"

#include <QSet>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>

#include <atomic>

namespace browser {

namespace {

// The addresses of the documents that have read from another origin in this process, in any
// run. A later load of one may take such a read from the renderer's own memory of an earlier
// load, which no interceptor sees: it is loaded past the cache all the same.
QSet<QString>& bekannt() {
    static QSet<QString> adressen;
    return adressen;
}

QString schluessel(const QUrl& adresse) { return adresse.adjusted(QUrl::RemoveFragment).toString(); }

std::atomic<int> insgesamt{0};

}  // namespace

Frischwache::Frischwache(QWebEnginePage* seite) : QWebEngineUrlRequestInterceptor(seite), seite_(seite) {
    seite->setUrlRequestInterceptor(this);
    // Every document starts with a load start; only the one the reload past the cache brings
    // is such a document, whatever else the page loads by itself.
    connect(seite, &QWebEnginePage::loadStarted, this, [this] { neues_dokument(erwartet_); });
}

void Frischwache::neues_dokument(bool am_cache_vorbei) {
    am_cache_vorbei_ = am_cache_vorbei;
    erwartet_ = false;
    zurueckgehalten_ = 0;
    unsicher_ = false;
}

int Frischwache::zurueckgehalten_insgesamt() { return insgesamt.load(); }

bool Frischwache::veraltet_moeglich() const {
    if (am_cache_vorbei_) return false;
    return zurueckgehalten_ > 0 || (seite_ && bekannt().contains(schluessel(seite_->url())));
}

void Frischwache::am_cache_vorbei_laden() {
    if (!seite_) return;
    // Nothing of this document is held back any more: the reload replaces it. Its address
    // stays known as one that reads from another origin.
    bekannt().insert(schluessel(seite_->url()));
    erwartet_ = true;
    seite_->triggerAction(QWebEnginePage::ReloadAndBypassCache);
}

void Frischwache::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!detail::fremde_lesung(info)) return;
    if (seite_) bekannt().insert(schluessel(seite_->url()));
    // A worker reads as it likes: the reload past the cache reaches only the document and what
    // it loads itself, and a read from another origin cannot tell whose it is.
    if (am_cache_vorbei_ && seite_ && startet_worker(seite_->url())) unsicher_ = true;
    if (am_cache_vorbei_ || erwartet_) return;
    info.block(true);
    ++insgesamt;
    if (++zurueckgehalten_ == 1) QMetaObject::invokeMethod(this, &Frischwache::gesperrt, Qt::QueuedConnection);
}

}  // namespace browser
