// The local cache of product pictures. The addresses come from shop pages, so they are
// treated as outside input: only web addresses are fetched, never one that names a host of
// the local machine or network by its literal address, with a time limit and a size cap, and
// only what decodes as a picture is kept. Fetching never blocks the caller; the transfer runs
// on the application's thread through one network manager, which uses the application's
// proxy settings, and the picture is decoded and written on a worker thread.

#include "bilder/bilder.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace bilder {

namespace {

constexpr qint64 HOECHSTENS_BYTES = 5 * 1024 * 1024;
constexpr int KANTE = 600;
constexpr qint64 CACHE_BYTES = 200LL * 1024 * 1024;
constexpr int UMLEITUNGEN = 5;

QString ordner() { return db::lokal_dir() + QStringLiteral("/bildcache"); }

QString dateiname(const QString& adresse) {
    return QString::fromLatin1(QCryptographicHash::hash(adresse.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".jpg");
}

// Literal addresses of this machine or of local networks: loopback, private, link-local,
// unspecified and shared address space (100.64/10).
bool ist_lokale_ip(QHostAddress a) {
    bool ipv4 = false;
    const quint32 v4 = a.toIPv4Address(&ipv4);  // also unwraps ::ffff:a.b.c.d
    if (ipv4) a = QHostAddress(v4);
    if (a.isLoopback() || a.isLinkLocal()) return true;
    static const std::vector<std::pair<QHostAddress, int>> netze = {
        {QHostAddress(QStringLiteral("0.0.0.0")), 8},      {QHostAddress(QStringLiteral("10.0.0.0")), 8},
        {QHostAddress(QStringLiteral("100.64.0.0")), 10},  {QHostAddress(QStringLiteral("127.0.0.0")), 8},
        {QHostAddress(QStringLiteral("169.254.0.0")), 16}, {QHostAddress(QStringLiteral("172.16.0.0")), 12},
        {QHostAddress(QStringLiteral("192.168.0.0")), 16}, {QHostAddress(QStringLiteral("::")), 128},
        {QHostAddress(QStringLiteral("::1")), 128},        {QHostAddress(QStringLiteral("fc00::")), 7},
        {QHostAddress(QStringLiteral("fe80::")), 10},
    };
    for (const auto& [netz, laenge] : netze)
        if (a.isInSubnet(netz, laenge)) return true;
    return false;
}

// Whether `url` may be fetched: http or https with a host, and a host that is no literal
// local address.
bool erlaubt(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString schema = url.scheme().toLower();
    if (schema != u"http" && schema != u"https") return false;
    QString host = url.host();
    if (host.isEmpty()) return false;
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    // "127.0.0.1." names the same machine as "127.0.0.1" to a resolver.
    if (host.endsWith(u'.')) host.chop(1);
    QHostAddress adresse;
    if (adresse.setAddress(host) && ist_lokale_ip(adresse)) return false;
    return true;
}

bool adresse_erlaubt(const QString& adresse) {
    // Only addresses that begin with the scheme are fetched (case does not count).
    if (!adresse.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) &&
        !adresse.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return false;
    return erlaubt(QUrl(adresse, QUrl::StrictMode));
}

// Addresses being fetched right now, so that one picture is not fetched twice at once.
QSet<QString>& laufende() {
    static QSet<QString> menge;
    return menge;
}

QNetworkAccessManager* netz() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        // Owned by the application and living on its thread.
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    return manager;
}

// The picture decoded and shrunk, or a null image when the bytes are no picture.
QImage bild_aus(const QByteArray& daten) {
    QBuffer puffer;
    puffer.setData(daten);
    puffer.open(QIODevice::ReadOnly);
    QImageReader leser(&puffer);
    leser.setAutoTransform(true);
    QImage bild = leser.read();
    if (bild.isNull()) return bild;
    if (bild.width() > KANTE || bild.height() > KANTE)
        bild = bild.scaled(KANTE, KANTE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (bild.hasAlphaChannel()) {
        // JPEG has no transparency: transparent parts become white, as on a shop page.
        QImage flach(bild.size(), QImage::Format_RGB32);
        flach.fill(Qt::white);
        QPainter maler(&flach);
        maler.drawImage(0, 0, bild);
        maler.end();
        bild = flach;
    }
    return bild;
}

// Keeps the folder within its budget by deleting the oldest files first.
void cache_begrenzen(const QString& verzeichnis) {
    const QFileInfoList dateien =
        QDir(verzeichnis).entryInfoList(QStringList{QStringLiteral("*.jpg")}, QDir::Files, QDir::Time | QDir::Reversed);
    qint64 summe = 0;
    for (const QFileInfo& d : dateien) summe += d.size();
    for (const QFileInfo& d : dateien) {
        if (summe <= CACHE_BYTES) break;
        if (QFile::remove(d.absoluteFilePath())) summe -= d.size();
    }
}

void speichern(const QString& verzeichnis, const QString& name, const QByteArray& daten) {
    const QImage bild = bild_aus(daten);
    if (bild.isNull()) return;
    if (!QDir().mkpath(verzeichnis)) return;
    QSaveFile datei(verzeichnis + u'/' + name);
    if (!datei.open(QIODevice::WriteOnly)) return;
    if (!bild.save(&datei, "JPEG", 85)) {
        datei.cancelWriting();
        return;
    }
    if (!datei.commit()) return;
    cache_begrenzen(verzeichnis);
}

void starten(const QString& adresse, int zeitgrenze_s) {
    const QString verzeichnis = ordner();
    const QString name = dateiname(adresse);
    if (QFileInfo::exists(verzeichnis + u'/' + name) || laufende().contains(adresse)) return;
    laufende().insert(adresse);

    // The address exactly as it was checked.
    QNetworkRequest anfrage{QUrl(adresse, QUrl::StrictMode)};
    anfrage.setMaximumRedirectsAllowed(UMLEITUNGEN);
    anfrage.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* antwort = netz()->get(anfrage);
    auto daten = std::make_shared<QByteArray>();
    auto zuviel = std::make_shared<bool>(false);

    const auto abbrechen = [antwort, zuviel] {
        *zuviel = true;
        antwort->abort();
    };
    // A redirect is followed only to an address that could have been fetched itself.
    QObject::connect(antwort, &QNetworkReply::redirected, antwort, [antwort, abbrechen](const QUrl& ziel) {
        if (erlaubt(ziel))
            emit antwort->redirectAllowed();
        else
            abbrechen();
    });
    QObject::connect(antwort, &QNetworkReply::metaDataChanged, antwort, [antwort, abbrechen] {
        bool ok = false;
        const qint64 laenge = antwort->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && laenge > HOECHSTENS_BYTES) abbrechen();
    });
    QObject::connect(antwort, &QNetworkReply::readyRead, antwort, [antwort, daten, zuviel, abbrechen] {
        if (*zuviel) return;
        daten->append(antwort->readAll());
        if (daten->size() > HOECHSTENS_BYTES) abbrechen();
    });
    QObject::connect(antwort, &QNetworkReply::finished, antwort, [antwort, daten, zuviel, adresse, verzeichnis, name] {
        antwort->deleteLater();
        const int status = antwort->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!*zuviel && antwort->error() == QNetworkReply::NoError && status >= 200 && status <= 299)
            daten->append(antwort->readAll());
        if (*zuviel || antwort->error() != QNetworkReply::NoError || status < 200 || status > 299 ||
            daten->size() > HOECHSTENS_BYTES) {
            laufende().remove(adresse);
            return;
        }
        // Decoding, shrinking and writing take a while for a large picture: not on the
        // application's thread. The address counts as on its way until the file is there.
        QPointer<QCoreApplication> app(QCoreApplication::instance());
        QThreadPool::globalInstance()->start([daten, adresse, verzeichnis, name, app] {
            basis::geschuetzt("bilder::speichern", [&] { speichern(verzeichnis, name, *daten); });
            if (app) QMetaObject::invokeMethod(app, [adresse] { laufende().remove(adresse); }, Qt::QueuedConnection);
        });
    });
    // The whole transfer, not only a pause in it, is bounded.
    basis::einmal(std::max(1, zeitgrenze_s) * 1000, antwort, [antwort, zuviel] {
        if (antwort->isRunning()) {
            *zuviel = true;
            antwort->abort();
        }
    });
}

}  // namespace

void holen(const QString& adresse, int zeitgrenze_s) {
    if (!adresse_erlaubt(adresse)) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    const auto arbeit = [adresse, zeitgrenze_s] {
        basis::geschuetzt("bilder::holen", [&] { starten(adresse, zeitgrenze_s); });
    };
    if (QThread::currentThread() == app->thread())
        arbeit();
    else
        QMetaObject::invokeMethod(app, arbeit, Qt::QueuedConnection);
}

QString pfad(const QString& adresse) {
    if (adresse.isEmpty()) return QString();
    const QString datei = ordner() + u'/' + dateiname(adresse);
    return QFileInfo::exists(datei) ? datei : QString();
}

}  // namespace bilder
