#include "auftraege/auftraege.h"

#include "agbdienst/agbdienst.h"
#include "basis/fehler.h"
#include "benachrichtigungen/smtp_versand.h"
#include "bilder/dekoder.h"
#include "http/http.h"
#include "konfig/konfig.h"
#include "mitteilungen/mitteilungen.h"
#include "ressourcen/ressourcen.h"
#include "sprache/sprache.h"
#include "steuersaetze/steuersaetze.h"
#include "updater/herunterladen.h"
#include "updater/updater.h"

#include <QBuffer>
#include <QImage>

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <mutex>

namespace auftraege {

namespace {

[[noreturn]] void nicht_verfuegbar(const char* meldung) { throw basis::Laufzeitfehler(sprache::t(meldung)); }

// The finished text of whatever the work threw.
QString fehler_von(std::exception_ptr fehler) {
    try {
        std::rethrow_exception(fehler);
    } catch (const std::exception& e) {
        return basis::fehlertext(e);
    } catch (...) {
        return sprache::t("Unbekannter Fehler.");
    }
}

QVariant als_variant(const std::optional<basis::Json>& wert) {
    return wert ? QVariant::fromValue(*wert) : QVariant();
}

// --- logo download ---------------------------------------------------------------------------

struct Logoantwort {
    bool ok = false;
    QByteArray daten;
    QString typ;
};

Logoantwort logo_holen(const QString& url, long zeitlimit_ms) {
    http::Anfrage anfrage;
    anfrage.url = url;
    anfrage.kopf = {{QStringLiteral("User-Agent"), QStringLiteral("Kelvaro-Icon/1.0")}};
    anfrage.max_bytes = LogoAuftrag::MAX_BYTES;
    anfrage.gesamt_ms = int(zeitlimit_ms);
    anfrage.max_umleitungen = 5;
    // The bytes become the program's icon: only from the document service over https,
    // never from a plain-http hop of a redirect.
    anfrage.nur_https = true;
    Logoantwort a;
    try {
        http::Antwort antwort = http::abrufen(anfrage);
        a.typ = antwort.kopfwert(QStringLiteral("Content-Type")).value_or(QString());
        a.daten = std::move(antwort.koerper);
        a.ok = true;
    } catch (const basis::Laufzeitfehler&) {
        // Not an address of the web, no answer, no 2xx: no logo, and no type read.
    }
    return a;
}

// The logo as the program keeps it: decoded in the picture helper, at most MAX_KANTE a side
// as it came, and written as the program's own PNG of at most BILD_KANTE a side, so that the
// icon never decodes outside bytes. Empty when there is none.
QByteArray logo_bild(const QByteArray& daten) {
    const bilder::Dekodiert d = bilder::dekodieren(daten, LogoAuftrag::BILD_KANTE);
    const auto passt = [](QSize s) {
        return s.width() >= 1 && s.height() >= 1 && s.width() <= LogoAuftrag::MAX_KANTE &&
               s.height() <= LogoAuftrag::MAX_KANTE;
    };
    if (d.bild.isNull() || !passt(d.roh)) return {};
    QByteArray png;
    QBuffer puffer(&png);
    if (!puffer.open(QIODevice::WriteOnly) || !d.bild.save(&puffer, "PNG")) return {};
    return png;
}

// What every job does while it is built on the GUI thread: the network library is ready
// before any pool thread can use it, and the job keeps its own copy of the services.
Auftragsdienste beim_bau() {
    netz_vorbereiten();
    return auftragsdienste();
}

}  // namespace

bool netz_vorbereiten() {
    static std::once_flag einmal;
    static bool bereit = false;
    std::call_once(einmal, [] { bereit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return bereit;
}

// --- services ---------------------------------------------------------------------------------

Auftragsdienste standard_auftragsdienste() {
    Auftragsdienste d;
    d.mail_senden = [](const basis::Json& auftrag) { return benachrichtigungen::senden(auftrag); };
    d.manifest_laden = [] { return updater::manifest_laden(); };
    d.herunterladen = [](const basis::Json& manifest, const std::function<void(qint64, qint64)>& melden) {
        // The record the update check verified, checked again before its fields are used.
        const updater::Manifest m = updater::manifest_lesen(updater::manifest_pruefen(manifest));
        return updater::herunterladen({m.datei, m.url, m.groesse, m.sha256}, melden);
    };
    d.mitteilungen_laden = [] { return mitteilungen::laden(); };
    d.steuersaetze_aktualisieren = [] { return steuersaetze::aktualisieren_dokument(); };
    d.shopregeln_laden = []() -> std::optional<basis::Json> {
        nicht_verfuegbar("Die Händler-Regeln sind in dieser Programmversion nicht verfügbar.");
    };
    d.agb_laden = [] { return agb::laden(); };
    d.konfig_laden = [] { return konfig::laden(); };
    return d;
}

Auftragsdienste& auftragsdienste() {
    static Auftragsdienste dienste = standard_auftragsdienste();
    return dienste;
}

int melden_prozent(qint64 gelesen, qint64 gesamt) {
    const double anteil = static_cast<double>(gelesen) * 100.0 / static_cast<double>(std::max<qint64>(1, gesamt));
    return static_cast<int>(std::min(100.0, anteil));
}

void detail::SignaleLoeschen::operator()(QObject* o) const {
    if (!o) return;
    if (o->thread() == QThread::currentThread())
        delete o;
    else
        o->deleteLater();
}

// --- jobs -------------------------------------------------------------------------------------
// Every run() works inside try/catch and emits once, after the work, outside of it.

MailAuftrag::MailAuftrag(basis::Json auftrag_)
    : auftrag(std::move(auftrag_)), signale(detail::signale_neu<MailSignale>()), dienste_(beim_bau()) {}

void MailAuftrag::run() {
    bool erfolg = false;
    QString fehler;
    int anzahl = 0;
    QString zeitpunkt;
    try {
        anzahl = dienste_.mail_senden(auftrag);
        if (auftrag.is_object()) {
            const auto it = auftrag.find("zeitpunkt");
            if (it != auftrag.end() && it->is_string())
                zeitpunkt = QString::fromStdString(it->get_ref<const std::string&>());
        }
        erfolg = true;
    } catch (...) {
        fehler = fehler_von(std::current_exception());
        anzahl = 0;
        zeitpunkt.clear();
    }
    emit signale->fertig(erfolg, erfolg ? QString() : fehler, anzahl, zeitpunkt);
}

PdfBerichtAuftrag::PdfBerichtAuftrag(PdfBerichtSenden senden, PdfBerichtMail mail)
    : signale(detail::signale_neu<PdfBerichtSignale>()), senden_(std::move(senden)), mail_(std::move(mail)) {
    netz_vorbereiten();
}

void PdfBerichtAuftrag::run() {
    bool erfolg = false;
    QString fehler;
    int anzahl = 0;
    try {
        if (!senden_) nicht_verfuegbar("Der Mailversand ist in dieser Programmversion nicht verfügbar.");
        anzahl = senden_(mail_.konfiguration, mail_.betreff, mail_.text, mail_.pdf, mail_.dateiname);
        erfolg = true;
    } catch (...) {
        fehler = fehler_von(std::current_exception());
        anzahl = 0;
    }
    emit signale->fertig(erfolg, fehler, anzahl);
}

UpdatePruefAuftrag::UpdatePruefAuftrag() : signale(detail::signale_neu<UpdatePruefSignale>()), dienste_(beim_bau()) {}

void UpdatePruefAuftrag::run() {
    bool erfolg = false;
    QVariant manifest;
    QString fehler;
    try {
        manifest = QVariant::fromValue(dienste_.manifest_laden());
        erfolg = true;
    } catch (...) {
        manifest = QVariant();
        fehler = fehler_von(std::current_exception());
    }
    emit signale->fertig(erfolg, manifest, fehler);
}

UpdateDownloadAuftrag::UpdateDownloadAuftrag(basis::Json manifest_)
    : manifest(std::move(manifest_)), signale(detail::signale_neu<UpdateDownloadSignale>()), dienste_(beim_bau()) {}

void UpdateDownloadAuftrag::run() {
    bool erfolg = false;
    QString pfad;
    QString fehler;
    UpdateDownloadSignale* s = signale.get();
    const auto melden = [s](qint64 gelesen, qint64 gesamt) { emit s->fortschritt(melden_prozent(gelesen, gesamt)); };
    try {
        pfad = dienste_.herunterladen(manifest, melden);
        erfolg = true;
    } catch (...) {
        pfad.clear();
        fehler = fehler_von(std::current_exception());
    }
    emit signale->fertig(erfolg, pfad, fehler);
}

MitteilungsAuftrag::MitteilungsAuftrag() : signale(detail::signale_neu<MitteilungsSignale>()), dienste_(beim_bau()) {}

void MitteilungsAuftrag::run() {
    bool erfolg = false;
    QVariant eintraege;
    QString fehler;
    try {
        eintraege = QVariant::fromValue(dienste_.mitteilungen_laden());
        erfolg = true;
    } catch (...) {
        eintraege = QVariant::fromValue(basis::Json::array());
        fehler = fehler_von(std::current_exception());
    }
    emit signale->fertig(erfolg, eintraege, fehler);
}

LogoAuftrag::LogoAuftrag(QString url) : _url(std::move(url)), signale(detail::signale_neu<LogoSignale>()) {
    netz_vorbereiten();
}

void LogoAuftrag::run() {
    QVariant daten;
    QString typ = QStringLiteral("");
    try {
        const Logoantwort a = logo_holen(_url, zeitlimit_ms);
        typ = a.typ.isNull() ? QStringLiteral("") : a.typ;
        // Only a type the logo cache takes is worth decoding.
        const QByteArray png = a.ok && !ressourcen::endung_fuer(typ).isEmpty() ? logo_bild(a.daten) : QByteArray();
        if (!png.isEmpty()) {
            daten = QVariant(png);
            typ = QStringLiteral("image/png");
        }
    } catch (...) {
        daten = QVariant();
    }
    emit signale->fertig(daten, typ);
}

ShopRegelnAuftrag::ShopRegelnAuftrag() : signale(detail::signale_neu<ShopRegelnSignale>()), dienste_(beim_bau()) {}

void ShopRegelnAuftrag::run() {
    // A failed VAT refresh must not keep the catalogue from being fetched.
    QVariant mwst;
    try {
        mwst = als_variant(dienste_.steuersaetze_aktualisieren());
    } catch (...) {
        mwst = QVariant();
    }
    bool erfolg = false;
    QVariant dokument;
    QString fehler;
    try {
        dokument = als_variant(dienste_.shopregeln_laden());
        erfolg = true;
    } catch (...) {
        dokument = QVariant();
        fehler = fehler_von(std::current_exception());
    }
    emit signale->fertig(erfolg, dokument, fehler, mwst);
}

AGBAuftrag::AGBAuftrag() : signale(detail::signale_neu<AGBSignale>()), dienste_(beim_bau()) {}

void AGBAuftrag::run() {
    QVariant dokument;
    try {
        dokument = als_variant(dienste_.agb_laden());
    } catch (...) {
        dokument = QVariant();  // reported like a document that is not published
    }
    emit signale->fertig(dokument);
}

KonfigAuftrag::KonfigAuftrag() : signale(detail::signale_neu<KonfigSignale>()), dienste_(beim_bau()) {}

void KonfigAuftrag::run() {
    QVariant dokument;
    try {
        dokument = als_variant(dienste_.konfig_laden());
    } catch (...) {
        dokument = QVariant();
    }
    emit signale->fertig(dokument);
}

}  // namespace auftraege
