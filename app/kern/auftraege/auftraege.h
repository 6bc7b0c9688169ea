#pragma once
// Background jobs of the main window: mail report, update check and download, logo, notices,
// VAT rates with shop rules, terms and remote configuration; and the evaluations window's
// report mail. Each job is a QRunnable for Qt's global thread pool plus a signal holder that
// declares nothing but the job's signals.
//
// Generic values travel as QVariant: a record or list as QVariant::fromValue(basis::Json),
// the logo bytes as QVariant(QByteArray), and "no value" as the invalid QVariant() (test
// with isValid(); an empty record or list is a valid variant).
//
// Ownership: a job auto-deletes after run() (Qt's default). Its signal holder is shared
// between the job and the starter (`signale`, a std::shared_ptr), so it stays alive until the
// starter drops it, normally in the handler. The holder belongs to the GUI thread; when the
// last reference goes on a pool thread it is deleted later on its own thread.
//
//   auto* auftrag = new auftraege::LogoAuftrag(url);
//   _logo_auftrag = auftrag->signale;
//   connect(auftrag->signale.get(), &auftraege::LogoSignale::fertig, this, &Serverdienste::_logo_server_fertig);
//   QThreadPool::globalInstance()->start(auftrag);
//
// Always connect with a context object (`this`): a closed window then never gets the
// completion, and the job still ends normally.

#include "basis/json.h"

#include <QByteArray>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QThread>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace auftraege {

// The services the jobs call. They run on a pool thread and touch neither widgets nor the
// database; they throw basis::Fehler (or any std::exception) with the finished message.
// The defaults are the real services (mail, update manifest, notices, VAT refresh,
// configuration); the others say that the service is not part of this version. The units
// that provide them, and tests, put their own functions in on the GUI thread. A job takes its copy of the table when it is built (on the GUI thread too), so a
// pool thread never reads the table while the GUI thread replaces it, and a job already
// built keeps the services it was built with.
struct Auftragsdienste {
    // Sends the report mail of one mail order record; returns the number of price changes.
    std::function<int(const basis::Json& auftrag)> mail_senden;
    // The verified update manifest; throws when nothing is published.
    std::function<basis::Json()> manifest_laden;
    // Downloads the installer named by the manifest, calling `melden(gelesen, gesamt)` after
    // every chunk written; returns the installer's path.
    std::function<QString(const basis::Json& manifest, const std::function<void(qint64, qint64)>& melden)>
        herunterladen;
    // The active notices (a JSON array), an empty array when none are published.
    std::function<basis::Json()> mitteilungen_laden;
    // Fetches and applies the VAT rates; the verified document when it was applied, nullopt
    // otherwise. Never throws by contract, but the job tolerates it.
    std::function<std::optional<basis::Json>()> steuersaetze_aktualisieren;
    // The verified shop-rule catalogue, nullopt when none is published.
    std::function<std::optional<basis::Json>()> shopregeln_laden;
    // The verified terms document, nullopt when none is published.
    std::function<std::optional<basis::Json>()> agb_laden;
    // The verified configuration document, nullopt when none is published.
    std::function<std::optional<basis::Json>()> konfig_laden;
};

// The one table of services. GUI thread only.
Auftragsdienste& auftragsdienste();
// A table with the defaults only (tests restore it with auftragsdienste() = standard_auftragsdienste()).
Auftragsdienste standard_auftragsdienste();

// Prepares the network library for the whole process (curl_global_init), once; every later
// call returns the first call's result. The program's start calls it on the main thread
// before any job can start; each job's constructor calls it too, so jobs built without the
// program's start (tests, the benchmark) find it done. The library's global set-up must not
// run beside other threads, so never call it first on a pool thread.
bool netz_vorbereiten();

// Progress of a download in whole percent: gelesen * 100 / max(1, gesamt), at most 100,
// fraction cut off.
int melden_prozent(qint64 gelesen, qint64 gesamt);

namespace detail {
// Deletes a signal holder on its own thread, whichever thread drops the last reference.
struct SignaleLoeschen {
    void operator()(QObject* o) const;
};
template <typename S>
std::shared_ptr<S> signale_neu() {
    return std::shared_ptr<S>(new S, SignaleLoeschen{});
}
}  // namespace detail

// --- signal holders -------------------------------------------------------------------------

class MailSignale : public QObject {
    Q_OBJECT
signals:
    void fertig(bool erfolg, const QString& fehler, int anzahl, const QString& zeitpunkt);
};

class PdfBerichtSignale : public QObject {
    Q_OBJECT
signals:
    void fertig(bool erfolg, const QString& fehler, int anzahl);
};

class UpdatePruefSignale : public QObject {
    Q_OBJECT
signals:
    void fertig(bool erfolg, const QVariant& manifest, const QString& fehler);
};

class UpdateDownloadSignale : public QObject {
    Q_OBJECT
signals:
    void fortschritt(int prozent);
    void fertig(bool erfolg, const QString& pfad, const QString& fehler);
};

class MitteilungsSignale : public QObject {
    Q_OBJECT
signals:
    void fertig(bool erfolg, const QVariant& eintraege, const QString& fehler);
};

class LogoSignale : public QObject {
    Q_OBJECT
signals:
    void fertig(const QVariant& daten, const QString& typ);
};

class ShopRegelnSignale : public QObject {
    Q_OBJECT
signals:
    // `mwst`: the VAT document the job applied, for the handler to keep; no value when none was
    // applied. It says nothing about the shop rules.
    void fertig(bool erfolg, const QVariant& dokument, const QString& fehler, const QVariant& mwst);
};

class AGBSignale : public QObject {
    Q_OBJECT
signals:
    void fertig(const QVariant& dokument);
};

class KonfigSignale : public QObject {
    Q_OBJECT
signals:
    void fertig(const QVariant& dokument);
};

// --- jobs -----------------------------------------------------------------------------------
// Construct on the GUI thread (the constructor copies the services and prepares the network
// library); run() is called once by the pool, catches every error and emits `fertig` exactly
// once.

// Sends one mail order record (complete, workbook included). fertig(true, "", count,
// record's "zeitpunkt") or fertig(false, error text, 0, "").
class MailAuftrag : public QRunnable {
public:
    explicit MailAuftrag(basis::Json auftrag);
    void run() override;

    const basis::Json auftrag;
    const std::shared_ptr<MailSignale> signale;

private:
    const Auftragsdienste dienste_;
};

// Sends the evaluation report as a PDF attachment: the mail settings record, subject, text,
// the PDF's bytes and the attachment's file name. Returns the number of recipients; throws
// with the message to show.
using PdfBerichtSenden = std::function<int(const basis::Json& konfiguration, const QString& betreff,
                                           const QString& text, const QByteArray& pdf, const QString& dateiname)>;

// One report mail, complete: built on the GUI thread, read only by the job afterwards.
struct PdfBerichtMail {
    basis::Json konfiguration;
    QString betreff;
    QString text;
    QByteArray pdf;
    QString dateiname;
};

// Sends one report mail through `senden`. fertig(true, "", recipients) or
// fertig(false, error text, 0).
class PdfBerichtAuftrag : public QRunnable {
public:
    PdfBerichtAuftrag(PdfBerichtSenden senden, PdfBerichtMail mail);
    void run() override;

    const std::shared_ptr<PdfBerichtSignale> signale;

private:
    const PdfBerichtSenden senden_;
    const PdfBerichtMail mail_;
};

// fertig(true, manifest, "") or fertig(false, no value, error text).
class UpdatePruefAuftrag : public QRunnable {
public:
    UpdatePruefAuftrag();
    void run() override;

    const std::shared_ptr<UpdatePruefSignale> signale;

private:
    const Auftragsdienste dienste_;
};

// fortschritt(percent) per chunk, then fertig(true, path, "") or fertig(false, "", error text).
class UpdateDownloadAuftrag : public QRunnable {
public:
    explicit UpdateDownloadAuftrag(basis::Json manifest);
    void run() override;

    const basis::Json manifest;
    const std::shared_ptr<UpdateDownloadSignale> signale;

private:
    const Auftragsdienste dienste_;
};

// fertig(true, list, "") or fertig(false, empty list, error text).
class MitteilungsAuftrag : public QRunnable {
public:
    MitteilungsAuftrag();
    void run() override;

    const std::shared_ptr<MitteilungsSignale> signale;

private:
    const Auftragsdienste dienste_;
};

// One HTTPS GET of the logo address (https also on every redirect). When the body (at most
// 1 MiB) has a type the logo cache takes (ressourcen::endung_fuer) and decodes in the picture
// helper (bilder::dekodieren, within its bounds) as a picture of at most MAX_KANTE a side:
// fertig(the program's own PNG of it, at most BILD_KANTE a side, "image/png"). Else
// fertig(no value, the content type as far as it was read).
class LogoAuftrag : public QRunnable {
public:
    static constexpr qsizetype MAX_BYTES = 1'048'576;
    static constexpr int MAX_KANTE = 4096;  // largest accepted width and height in pixels
    static constexpr int BILD_KANTE = 256;  // largest edge of the logo handed on

    explicit LogoAuftrag(QString url);
    void run() override;

    const QString _url;
    // Time-out of the whole request; tests shorten it.
    long zeitlimit_ms = 8000;
    const std::shared_ptr<LogoSignale> signale;
};

// Refreshes the VAT rates (errors ignored), then fetches the shop rules:
// fertig(true, catalogue or no value, "", VAT) or fertig(false, no value, error text, VAT),
// VAT being the applied VAT document or no value, whatever the shop rules did.
class ShopRegelnAuftrag : public QRunnable {
public:
    ShopRegelnAuftrag();
    void run() override;

    const std::shared_ptr<ShopRegelnSignale> signale;

private:
    const Auftragsdienste dienste_;
};

// fertig(terms document), or fertig(no value) when none is published or on any failure.
class AGBAuftrag : public QRunnable {
public:
    AGBAuftrag();
    void run() override;

    const std::shared_ptr<AGBSignale> signale;

private:
    const Auftragsdienste dienste_;
};

// fertig(configuration document), or fertig(no value) when none is published or on any failure.
class KonfigAuftrag : public QRunnable {
public:
    KonfigAuftrag();
    void run() override;

    const std::shared_ptr<KonfigSignale> signale;

private:
    const Auftragsdienste dienste_;
};

}  // namespace auftraege
