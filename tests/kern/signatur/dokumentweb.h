#pragma once
// The maker's document service on the local test web, for the fetch tests of every document
// kind: one https host whose answer at one path the test sets, documents signed with a key
// pair of the test's own, and bodies padded to an exact size.
#include "kern/shopregeln/test_shopregeln_signatur.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "bib/netzweb.h"

#include <QString>

#include <memory>
#include <mutex>

namespace testdokumente {

inline const QString HOST = QStringLiteral("dienste.test");
inline const QString BASIS = QStringLiteral("https://dienste.test");

class Dokumentweb {
public:
    explicit Dokumentweb(const QString& pfad) : pfad_(pfad) {
        auftraege::netz_vorbereiten();
        netz.web.handler(HOST, pfad, [this](const testbib::Anfrage&) {
            std::lock_guard<std::mutex> g(sperre_);
            return antwort_;
        });
    }
    void antworten(const testbib::Antwort& a) {
        std::lock_guard<std::mutex> g(sperre_);
        antwort_ = a;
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
};

// The document's text with blanks after the opening brace, to exactly `laenge` bytes.
inline QByteArray auf_laenge(const basis::Json& dokument, qsizetype laenge) {
    QByteArray text = QByteArray::fromStdString(dokument.dump());
    text.insert(1, QByteArray(laenge - text.size(), ' '));
    return text;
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
