#include "start/start.h"

#include "agb/agb.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "db/verbindung.h"
#include "mainwindow/hauptfenster.h"
#include "plattform/instanz.h"
#include "plattform/ordner.h"
#include "plattform/taskleiste.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "uebergabe/uebernahme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

#include <cstdio>
#include <optional>
#include <system_error>

namespace start {

namespace {
QString& programmpfad_fest() {
    static QString pfad;
    return pfad;
}
}  // namespace

void programmpfad_festlegen(const QString& argument0) {
    QString pfad;
    if (!argument0.isEmpty()) {
#ifndef Q_OS_WIN
        // A bare name is what the shell looked up on PATH; resolving it against the working
        // folder would give a program that does not exist there.
        if (!argument0.contains(QLatin1Char('/'))) pfad = QStandardPaths::findExecutable(argument0);
#endif
        if (pfad.isEmpty()) pfad = QDir::cleanPath(QDir::current().absoluteFilePath(argument0));
    }
    programmpfad_fest() = pfad;
    if (!pfad.isEmpty()) sprache::programmordner_setzen(QFileInfo(pfad).absolutePath());
}

QString programmpfad() {
    if (!programmpfad_fest().isEmpty()) return programmpfad_fest();
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void umgebung_vorbereiten() {
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", CHROMIUM_FLAGS_STANDARD);
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES")) qputenv("QT_LOGGING_RULES", LOGGING_RULES_STANDARD);
}

bool uebernahme_beim_start(const plattform::Instanzmarke& marke) {
    if (marke.andere_instanz_laeuft()) return false;
    try {
        uebergabe::uebernahme_anwenden();
    } catch (...) {
        // Recorded by the take-over itself for the main window.
    }
    return true;
}

void cachereste_beim_start(const plattform::Instanzmarke& marke) {
    browser::cachereste_entfernen(marke.andere_instanz_laeuft());
}

QString sprache_festlegen() {
    QString wert = QStringLiteral("auto");
    try {
        db::Datenbank kurz;
        wert = kurz.einstellung(QStringLiteral("sprache"), QStringLiteral("auto"));
        try {
            kurz.schliessen();
        } catch (...) {
            // The value read stays; a failed close changes nothing about the language.
        }
    } catch (...) {
        // No readable database yet: the system language.
    }
    return sprache::waehlen(wert);
}

QString sprache_lesend_festlegen() {
    QString wert = QStringLiteral("auto");
    // The file where the data folder keeps it; a folder still under an earlier program name
    // is moved only by a start that may touch the data, so until then the system language
    // applies.
    const QString datei = QDir(QDir(plattform::daten_basis()).filePath(basis::PROGRAMM))
                              .filePath(basis::PROGRAMM.toLower() + QStringLiteral(".db"));
    if (QFileInfo(datei).isFile()) {
        try {
            db::Verbindung con = db::Verbindung::nur_lesen(datei, 500);
            const db::Wert gelesen = con.wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'sprache'");
            if (!db::ist_null(gelesen)) wert = db::als_text(gelesen);
            con.schliessen();
        } catch (...) {
            // Locked, damaged or foreign: the system language.
        }
    }
    return sprache::waehlen(wert);
}

QString fehler_fuer_nutzer(const std::exception& fehler) {
    const auto mit_satz = [](const char* satz, const QString& roh) {
        const QString text = sprache::t(satz);
        return roh.isEmpty() ? text : text + QLatin1Char('\n') + roh;
    };
    // SQLite's text is a basis::Fehler too, but in SQLite's words.
    if (const auto* sql = dynamic_cast<const db::SqlFehler*>(&fehler))
        return sql->deutsch() ? sql->meldung() : mit_satz("Die Datenbank hat einen Fehler gemeldet:", sql->meldung());
    if (const auto* eigen = dynamic_cast<const basis::Fehler*>(&fehler)) return eigen->meldung();
    const QString roh = QString::fromLocal8Bit(fehler.what());
    if (dynamic_cast<const std::system_error*>(&fehler))
        return mit_satz("Das Betriebssystem hat einen Fehler gemeldet:", roh);
    return mit_satz("Ein unerwarteter Fehler ist aufgetreten:", roh);
}

QString fehler_fuer_nutzer(std::exception_ptr fehler) {
    try {
        if (fehler) std::rethrow_exception(fehler);
    } catch (const std::exception& e) {
        return fehler_fuer_nutzer(e);
    } catch (...) {
    }
    return sprache::t("Unbekannter Fehler.");
}

void fehlerwortlaut_einrichten() {
    basis::fehlerwortlaut_setzen([](const std::exception& e) { return fehler_fuer_nutzer(e); });
}

namespace {

// Set once the main window's quit ends the program.
std::atomic<bool> programm_endet{false};

}  // namespace

void fehlermelder_einrichten(bool still) {
    fehlerwortlaut_einrichten();
    programm_endet.store(false);
    if (still) return;  // the default reporter writes to standard error
    basis::fehlermelder_setzen([](const QString& ort, const QString& meldung) {
        QCoreApplication* anwendung = QCoreApplication::instance();
        if (!anwendung || QThread::currentThread() != anwendung->thread() || programm_endet.load()) {
            const QByteArray zeile = (basis::PROGRAMM + QStringLiteral(": ") + ort + QStringLiteral(": ") + meldung).toUtf8();
            std::fprintf(stderr, "%s\n", zeile.constData());
            std::fflush(stderr);
            return;
        }
        rueckfrage::warnung(QApplication::activeWindow(), basis::PROGRAMM, meldung);
    });
}

void programmende_beachten(Hauptfenster& fenster) {
    // What fails from here on, in the quit's other slots or later, is on the way out.
    QObject::connect(&fenster, &Hauptfenster::beenden_angefordert, &fenster, [] { programm_endet.store(true); });
}

void startfehler_melden(std::exception_ptr fehler, bool still) {
    const QString meldung = fehler_fuer_nutzer(fehler);
    if (still) {
        // The log of the scheduled run.
        const QByteArray zeile = (basis::PROGRAMM + QStringLiteral(": ") + meldung).toUtf8();
        std::fputs(zeile.constData(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        return;
    }
    // No program name in the title: the desktop adds the application's name to every title
    // that does not end with it.
    rueckfrage::kritisch(nullptr, sprache::t("Start nicht möglich"), meldung);
}

QString datenbank_beim_start() {
    return QDir(db::data_dir()).filePath(basis::PROGRAMM.toLower() + QStringLiteral(".db"));
}

bool auf_import_warten(const QString& pfad, int takt_ms) {
    if (!db::import_schreibt(pfad)) return true;
    QDialog fenster;
    fenster.setObjectName(QStringLiteral("importwarten"));
    fenster.setWindowTitle(basis::PROGRAMM);
    auto* text = new QLabel(sprache::t("Ein Import in einem anderen Kelvaro-Fenster schreibt gerade in die Datenbank. "
                                       "Kelvaro startet, sobald der Import beendet ist."),
                            &fenster);
    text->setWordWrap(true);
    auto* abbrechen = new QPushButton(sprache::t("Start abbrechen"), &fenster);
    abbrechen->setObjectName(QStringLiteral("start_abbrechen"));
    QObject::connect(abbrechen, &QPushButton::clicked, &fenster, &QDialog::reject);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(abbrechen);
    auto* aufbau = new QVBoxLayout(&fenster);
    aufbau->addWidget(text);
    aufbau->addLayout(knoepfe);
    fenster.setMinimumWidth(420);
    fenster.setMaximumWidth(560);
    QTimer takt;
    QObject::connect(&takt, &QTimer::timeout, &fenster, [&] {
        if (!db::import_schreibt(pfad)) fenster.accept();
    });
    takt.start(std::max(10, takt_ms));
    return fenster.exec() == QDialog::Accepted;
}

bool import_hielt_den_start(std::exception_ptr fehler, const QString& pfad) {
    try {
        if (fehler) std::rethrow_exception(fehler);
    } catch (const std::exception& e) {
        return db::besetzt(e) && db::import_schreibt(pfad);
    } catch (...) {
    }
    return false;
}

QString taskleisten_kennung() {
    return QStringLiteral("Orsenhald.") + basis::PROGRAMM + QStringLiteral(".Anwendung.") + basis::VERSION;
}

void taskleiste_vorbereiten() {
    try {
        plattform::taskleiste_identitaet_setzen(taskleisten_kennung());
    } catch (...) {
        // Only cosmetics of the taskbar; the start goes on.
    }
}

bool still_erkennen(const QStringList& argumente) {
    return argumente.contains(QLatin1String(STILL_SCHALTER), Qt::CaseSensitive);
}

bool _agb_zustimmung(Hauptfenster& fenster) {
    db::Datenbank& datenbank = *fenster.db;
    try {
        std::optional<agb::Dokument> dokument;
        bool erneut = false;
        try {
            if (!agb::braucht_zustimmung(datenbank)) return true;
            dokument = agb::aktuelle(datenbank);
            erneut = agb::zugestimmte_version(datenbank) > 0;
        } catch (...) {
            // Whatever went wrong while deciding, the shipped terms are shown.
            try {
                erneut = agb::zugestimmte_version(datenbank) > 0;
            } catch (...) {
                erneut = false;
            }
            dokument = agb::mitgeliefert();
        }

        const QString& text = dokument->text;
        if (basis::trimmen(text).isEmpty() || basis::falten(text).contains(QLatin1String("konnten nicht geladen")))
            throw basis::Eingabefehler(sprache::t("Die mitgelieferte AGB-Datei ist nicht lesbar."));

        agb::AGBDialog dialog(*dokument, erneut, &fenster);
        if (dialog.exec() != QDialog::Accepted) return false;
        agb::zustimmung_speichern(datenbank, *dokument);
        return true;
    } catch (...) {
        rueckfrage::kritisch(&fenster, sprache::t("AGB konnten nicht geöffnet werden"),
                             sprache::t("Die erforderlichen AGB konnten nicht sicher angezeigt werden. "
                                        "Kelvaro wird deshalb nicht gestartet.") +
                                 QStringLiteral("\n\n") + fehler_fuer_nutzer(std::current_exception()));
    }
    return false;
}

}  // namespace start
