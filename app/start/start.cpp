/*
 * Fixes the program path, the environment defaults, the interface language and the taskbar
 * identity, and asks for consent to the terms in front of the main window. The path is kept in one
 * function-local string that the setter writes and the getter reads. Failures in the language and
 * taskbar steps are swallowed, while a failure in the consent step shows a message and counts as
 * refusal. The environment defaults take effect only if they are set before Qt reads the
 * variables.
 */
#include "start/start.h"

#include "agb/agb.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "plattform/taskleiste.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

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
        // Made absolute now, so a later change of the working folder does not alter it: "./bin/x"
        // started in /opt gives /opt/bin/x.
        if (pfad.isEmpty()) pfad = QDir::cleanPath(QDir::current().absoluteFilePath(argument0));
    }
    programmpfad_fest() = pfad;
    if (!pfad.isEmpty()) sprache::programmordner_setzen(QFileInfo(pfad).absolutePath());
}

QString programmpfad() {
    // The path fixed at the start wins; Qt's own answer needs the application object, so before
    // that exists the result is empty.
    if (!programmpfad_fest().isEmpty()) return programmpfad_fest();
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void umgebung_vorbereiten() {
    // A variable already set from outside is kept, even when its value is empty.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", CHROMIUM_FLAGS_STANDARD);
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES")) qputenv("QT_LOGGING_RULES", LOGGING_RULES_STANDARD);
}

QString sprache_festlegen() {
    QString wert = QStringLiteral("auto");
    try {
        db::Datenbank kurz;
        // If opening or reading throws, the assignment never happens and "auto" stays.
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
    // Matches a whole argument in exact case; an argument that merely contains the switch does not
    // count.
    return argumente.contains(QLatin1String(STILL_SCHALTER), Qt::CaseSensitive);
}

// True when no consent is needed or it was given and stored. The window's database must be set,
// since it is dereferenced ahead of the try block.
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
                // The failure may have struck before this was determined, so it is read again; its
                // own guard keeps a second failure from skipping the shipped terms.
                erneut = agb::zugestimmte_version(datenbank) > 0;
            } catch (...) {
                erneut = false;
            }
            dokument = agb::mitgeliefert();
        }

        const QString& text = dokument->text;
        // The text is case-folded first, so the search phrase must stay in lower case.
        if (basis::trimmen(text).isEmpty() || basis::falten(text).contains(QLatin1String("konnten nicht geladen")))
            throw basis::Eingabefehler(sprache::t("Die mitgelieferte AGB-Datei ist nicht lesbar."));

        agb::AGBDialog dialog(*dokument, erneut, &fenster);
        if (dialog.exec() != QDialog::Accepted) return false;
        // If storing throws, the handlers below turn the acceptance into false.
        agb::zustimmung_speichern(datenbank, *dokument);
        return true;
    } catch (const std::exception& e) {
        rueckfrage::kritisch(&fenster, sprache::t("AGB konnten nicht geöffnet werden"),
                             sprache::t("Die erforderlichen AGB konnten nicht sicher angezeigt werden. "
                                        "Kelvaro wird deshalb nicht gestartet.") +
                                 QStringLiteral("\n\n") + basis::fehlertext(e));
    } catch (...) {
        rueckfrage::kritisch(&fenster, sprache::t("AGB konnten nicht geöffnet werden"),
                             sprache::t("Die erforderlichen AGB konnten nicht sicher angezeigt werden. "
                                        "Kelvaro wird deshalb nicht gestartet.") +
                                 QStringLiteral("\n\n") + sprache::t("Unbekannter Fehler."));
    }
    return false;
}

}  // namespace start
