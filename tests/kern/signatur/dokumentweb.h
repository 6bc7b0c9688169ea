#pragma once
// The maker's document service on the local test web, for the fetch tests of every document
// kind: one https host whose answer at one path the test sets, documents signed with a key
// pair of the test's own, and bodies padded to an exact size.
#include "kern/shopregeln/test_shopregeln_signatur.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "bib/netzweb.h"

#include <QMetaType>
#include <QString>

#include <functional>

#include <memory>
#include <mutex>
#include <optional>

namespace testdokumente {

inline const QString HOST = QStringLiteral("dienste.test");
inline const QString BASIS = QStringLiteral("https://dienste.test");

class Dokumentweb {
public:
    explicit Dokumentweb(const QString& pfad) : pfad_(pfad) {
        auftraege::netz_vorbereiten();
        netz.web.handler(HOST, pfad, [this](const testbib::Anfrage& r) {
            std::lock_guard<std::mutex> g(sperre_);
            if (!r.tls && klar_) return *klar_;
            return antwort_;
        });
    }
    void antworten(const testbib::Antwort& a) {
        std::lock_guard<std::mutex> g(sperre_);
        antwort_ = a;
    }
    // Plain http at the same address answers with this document (a valid one, so that only
    // the transport can be the reason for a refusal).
    void ueber_http_anbieten(const basis::Json& dokument) {
        std::lock_guard<std::mutex> g(sperre_);
        klar_ = testbib::Antwort::json(QByteArray::fromStdString(dokument.dump()));
    }
    // Requests for the document that came over plain http.
    int http_abrufe() {
        int n = 0;
        for (const testbib::Anfrage& r : netz.web.anfragen())
            if (!r.tls && r.host == HOST && r.pfad == pfad_) ++n;
        return n;
    }
    void antworten(const basis::Json& dokument) { antworten(testbib::Antwort::json(QByteArray::fromStdString(dokument.dump()))); }
    int abrufe() { return netz.web.anzahl(HOST, pfad_); }
    testbib::Anfrage letzte() { return netz.web.anfragen().back(); }
    QString url() const { return BASIS + pfad_; }

    testbib::Netzweb netz;

private:
    QString pfad_;
    std::mutex sperre_;
    testbib::Antwort antwort_;
    std::optional<testbib::Antwort> klar_;
};

// A change to a document, for tables of cases.
using Aenderung = std::function<void(basis::Json&)>;

// The expected results of fehlerart() for a fixed message.
inline QString eingabe(const char* meldung) { return QStringLiteral("Eingabe: ") + QString::fromUtf8(meldung); }
inline QString laufzeit(const char* meldung) { return QStringLiteral("Laufzeit: ") + QString::fromUtf8(meldung); }

// The document's text with blanks after the opening brace, to exactly `laenge` bytes.
inline QByteArray auf_laenge(const basis::Json& dokument, qsizetype laenge) {
    QByteArray text = QByteArray::fromStdString(dokument.dump());
    text.insert(1, QByteArray(laenge - text.size(), ' '));
    return text;
}

// The answers that every document fetch is tested against; `eigen` and above are a test's own
// cases, which start from the document.
enum Fall : int { gueltig, nicht_da, status_500, genau_grenze, grenze_plus_eins, angekuendigt_plus_eins, langsam,
                  abgebrochen, mit_bom, umleitung_http, eigen };

inline testbib::Antwort antwort_fuer(int fall, const basis::Json& dokument, qint64 grenze, const QString& pfad) {
    testbib::Antwort a = testbib::Antwort::json(QByteArray::fromStdString(dokument.dump()));
    switch (fall) {
    case nicht_da: return testbib::Antwort::status_nur(404);
    case status_500: return testbib::Antwort::json("{}", 500);
    case genau_grenze: a.koerper = auf_laenge(dokument, grenze); break;
    case grenze_plus_eins: a.koerper = auf_laenge(dokument, grenze + 1); break;
    case angekuendigt_plus_eins: a.angekuendigt = grenze + 1; break;
    case langsam: a.verzoegerung_ms = 3500; break;  // the tests' time-out is one second
    case abgebrochen: a.abbrechen = true; break;
    case mit_bom: a.koerper.prepend("\xef\xbb\xbf"); break;
    case umleitung_http: return testbib::Antwort::umleitung(QStringLiteral("http://") + HOST + pfad);
    default: break;
    }
    return a;
}

// The kind of error `arbeit` throws and its message: "Eingabe: ...", "Laufzeit: ...", or
// "<kein Fehler>".
template <typename F>
QString fehlerart(F arbeit) {
    try {
        arbeit();
    } catch (const basis::Eingabefehler& f) {
        return QStringLiteral("Eingabe: ") + f.meldung();
    } catch (const basis::Laufzeitfehler& f) {
        return QStringLiteral("Laufzeit: ") + f.meldung();
    }
    return QStringLiteral("<kein Fehler>");
}

}  // namespace testdokumente

Q_DECLARE_METATYPE(testdokumente::Aenderung)
