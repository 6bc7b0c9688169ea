#include "einstellungen/testmail.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "benachrichtigungen/mail_passwort.h"
#include "bibliotheken/bibliotheken.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "fenster/fenster.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QWidget>

#include <memory>

using sprache::t;

namespace einstellungen {

namespace {

const QString LAUF_NAME = QStringLiteral("testmail_lauf");

QString fehlgeschlagen_text(const QString& fehler) {
    return t("Die Testmail konnte nicht versendet werden:") + QStringLiteral("\n\n") + fehler;
}

// One test under way, a child of its dialog: destroying the dialog destroys it and so cuts
// the connection to the job's completion signal, which then reaches nobody. The job keeps its
// own share of the signal holder and ends normally.
class Testmaillauf : public QObject {
public:
    Testmaillauf(QWidget* dialog, QPushButton* knopf, db::Datenbank& db)
        : QObject(dialog), dialog_(dialog), knopf_(knopf), db_(db) {
        setObjectName(LAUF_NAME);
    }

    void starten(basis::Json auftrag) {
        auto* job = new auftraege::MailAuftrag(std::move(auftrag));
        signale_ = job->signale;
        connect(signale_.get(), &auftraege::MailSignale::fertig, this,
                [this](bool erfolg, const QString& fehler, int, const QString&) { fertig(erfolg, fehler); });
        QThreadPool::globalInstance()->start(job);
    }

private:
    void fertig(bool erfolg, const QString& fehler) {
        signale_.reset();
        setObjectName(QString());  // a new test may start at once
        // Quitting closed the database while the mail was under way: the dialog is going
        // away with the program, so nothing is shown or touched any more.
        if (!db_.con.offen()) {
            deleteLater();
            return;
        }
        if (knopf_) {
            knopf_->setEnabled(true);
            knopf_->setText(t("Testmail mit Excel-Anhang senden"));
        }
        // A dialog the user has closed shows nothing any more.
        if (dialog_ && dialog_->isVisible()) {
            if (erfolg)
                rueckfrage::information(dialog_, t("Testmail"), t("Die Testmail wurde erfolgreich versendet."));
            else
                rueckfrage::warnung(dialog_, t("Testmail fehlgeschlagen"), fehlgeschlagen_text(fehler));
        }
        deleteLater();
    }

    QPointer<QWidget> dialog_;
    QPointer<QPushButton> knopf_;
    db::Datenbank& db_;
    std::shared_ptr<auftraege::MailSignale> signale_;
};

}  // namespace

bool testmail_laeuft(const QWidget* dialog) {
    return dialog && dialog->findChild<QObject*>(LAUF_NAME, Qt::FindDirectChildrenOnly);
}

void testmail_senden(QWidget* dialog, QPushButton* knopf, db::Datenbank& db,
                     const benachrichtigungen::Mailfelder& felder, const QString& datenordner) {
    if (testmail_laeuft(dialog)) return;
    if (!benachrichtigungen::testmail_vollstaendig(felder)) {
        rueckfrage::warnung(dialog, t("Testmail unvollständig"),
                            t("Für die Testmail werden SMTP-Server, Empfänger und Absender oder Benutzername "
                              "benötigt."));
        return;
    }
    // The password only from the field or the protected store; it goes into the job record
    // and nowhere else.
    QString passwort = felder.passwort;
    if (passwort.isEmpty()) {
        try {
            passwort = benachrichtigungen::passwort_laden(datenordner.isEmpty() ? db::data_dir() : datenordner);
        } catch (const std::exception& e) {
            rueckfrage::warnung(dialog, t("Kennwort"), basis::fehlertext(e));
            return;
        }
    }
    if (benachrichtigungen::testmail_kennwort_fehlt(felder, passwort)) {
        rueckfrage::warnung(dialog, t("Testmail unvollständig"), t("Bitte das SMTP- oder App-Kennwort eingeben."));
        return;
    }
    if (!bibliotheken::sicherstellen(bibliotheken::XLSX, dialog, t("Excel-Anhang erstellen"))) return;

    basis::Json auftrag;
    try {
        const fenster::Sanduhr sanduhr;
        auftrag = benachrichtigungen::testmail_auftrag(db, felder, passwort, basis::jetzt());
    } catch (const std::exception& e) {
        // Nothing is sent; the button was not touched yet.
        rueckfrage::warnung(dialog, t("Testmail fehlgeschlagen"), fehlgeschlagen_text(basis::fehlertext(e)));
        return;
    }

    if (knopf) {
        knopf->setEnabled(false);
        knopf->setText(t("Testmail wird versendet …"));
    }
    (new Testmaillauf(dialog, knopf, db))->starten(std::move(auftrag));
}

}  // namespace einstellungen
