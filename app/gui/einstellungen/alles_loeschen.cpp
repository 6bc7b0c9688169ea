/*
 * Carries out the settings dialog's command to wipe the user's data and builds the texts shown
 * before and after it. alles_loeschen questions the user step by step and returns false at each
 * refusal, so no data is deleted until the typed word matches. It then passes the same
 * AllesLoeschenUmfeld on to alles_loeschen_ausfuehren, whose Loeschbericht loeschbericht_text
 * turns into the closing box. Login errors of type basis::Fehler are collected in that report and
 * the work goes on; a failure in a later step leaves the function as an exception, with the
 * earlier steps already done.
 */
#include "einstellungen/alles_loeschen.h"

#include "anmeldedaten/anmeldedaten.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "bilder/bilder.h"
#include "browser/profile.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QDialog>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace einstellungen {

using sprache::t;

namespace {

// Shows the wait cursor for as long as the object lives. Qt keeps override cursors on a stack, so
// each set needs exactly one restore; the destructor does it even when the deletion throws, and
// copying is forbidden because a copy would restore a second time.
class Wartecursor {
public:
    Wartecursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Wartecursor() { QApplication::restoreOverrideCursor(); }
    Wartecursor(const Wartecursor&) = delete;
    Wartecursor& operator=(const Wartecursor&) = delete;
};

// The engine keeps a profile's cookies in memory and writes them back into its folder; only
// deleting them through the engine keeps them from returning after the folder is gone.
void cookies_der_profile_loeschen() {
    // A name without an open profile, or a profile without a cookie store, is skipped. The caller
    // runs this before it empties the profile folders.
    for (const QString& name : browser::profilnamen())
        if (QWebEngineProfile* profil = browser::profil(name); profil && profil->cookieStore())
            profil->cookieStore()->deleteAllCookies();
}

}  // namespace

Loeschbericht alles_loeschen_ausfuehren(const AllesLoeschenUmfeld& umfeld) {
    Loeschbericht bericht;
    try {
        // Two levels of error handling: the inner catch notes a login that could not be deleted
        // and goes on with the next, the outer one covers a failure of the listing itself. With
        // three logins of which the second fails, web_zugaenge is 2 and one message is collected.
        for (const anmeldedaten::Anmeldung& eintrag : anmeldedaten::auflisten()) {
            try {
                if (anmeldedaten::loeschen(eintrag.profil_id, eintrag.host)) ++bericht.web_zugaenge;
            } catch (const basis::Fehler& e) {
                bericht.web_zugang_fehler << e.meldung();
            }
        }
    } catch (const basis::Fehler& e) {
        bericht.web_zugang_fehler << e.meldung();
    }

    // The returned counts are kept because loeschbericht_text can no longer count rows that are
    // gone.
    bericht.datenbank = umfeld.db->alles_loeschen();
    if (umfeld.schritte) umfeld.schritte->leeren();

    cookies_der_profile_loeschen();
    bericht.uebrig = browser::alle_profile_leeren();
    bilder::platz_freigeben();
    return bericht;
}

QString loeschbericht_text(const Loeschbericht& bericht) {
    // A table that is absent from the counts is reported as 0 instead of failing.
    const auto zahl = [&](const char* schluessel) { return bericht.datenbank.value(QLatin1String(schluessel), 0); };
    const QString punkt = QStringLiteral("   •  ");
    QString text = t("Gelöscht:") + QLatin1Char('\n') +
                   QStringList{
                       // The table's rows are the sources; their articles went with them.
                       punkt + sprache::t_n("{n} Händlerquelle", "{n} Händlerquellen", zahl("artikel")),
                       punkt + sprache::t_n("{n} Vorlage", "{n} Vorlagen", zahl("vorlage_variante")),
                       punkt + sprache::t_n("{n} Verlaufseintrag", "{n} Verlaufseinträge", zahl("verlauf")),
                       punkt + sprache::t_n("{n} Preisnachweis", "{n} Preisnachweise", zahl("preisbeleg")),
                       punkt + sprache::t_n("{n} Markt", "{n} Märkte", zahl("browserprofil")),
                       punkt + sprache::t_n("{n} sicher gespeicherter Web-Zugang", "{n} sicher gespeicherte Web-Zugänge",
                                            bericht.web_zugaenge),
                   }.join(QLatin1Char('\n'));
    // Just the fact that folders stayed behind reaches the text, not their names; the same goes
    // for the collected login errors below.
    if (!bericht.uebrig.isEmpty())
        text += QStringLiteral("\n\n") +
                t("Einige Browserdateien sind noch gesperrt, weil das Programm läuft. Sie verschwinden beim nächsten "
                  "Start von selbst.");
    if (!bericht.web_zugang_fehler.isEmpty())
        text += QStringLiteral("\n\n") +
                t("⚠ Mindestens ein Web-Zugang konnte nicht aus dem {speicher} gelöscht werden. Öffnen Sie nach dem "
                  "Neustart Einstellungen → Erweitert → Gespeicherte Anmeldedaten verwalten und versuchen Sie es erneut.",
                  {{u"speicher", anmeldedaten::speichername()}});
    text += QStringLiteral("\n\n") + t("Bitte das Programm jetzt neu starten.");
    return text;
}

QString loeschwarnung_text(qint64 artikel, qint64 quellen, qint64 vorlagen) {
    // The article line is built from two nested plurals: the sources are counted first and put
    // into {quellen} of the article phrase. With 3 articles and 5 sources it reads "3 Artikel mit
    // 5 Händlerquellen samt Feldeinrichtung".
    return t("Gelöscht werden:\n   •  {artikel}\n   •  {vorlagen}\n   •  der "
             "gesamte Preisverlauf\n   •  alle Text- und Bildnachweise von Preisänderungen\n   •  alle Anmeldungen und "
             "Cookies\n   •  alle von Kelvaro im {tresor} gespeicherten Web-Zugänge\n   •  eigene Abkürzungen, Märkte "
             "und Einstellungen\n\nErhalten bleiben Sprache und Erscheinungsbild.\n\nDas lässt sich nicht rückgängig machen.",
             {{u"artikel",
               sprache::t_n("{n} Artikel mit {quellen} samt Feldeinrichtung", "{n} Artikel mit {quellen} samt Feldeinrichtung",
                            artikel, {{u"quellen", sprache::t_n("{n} Händlerquelle", "{n} Händlerquellen", quellen)}})},
              {u"vorlagen", sprache::t_n("{n} Händler-Vorlage", "{n} Händler-Vorlagen", vorlagen)},
              {u"tresor", anmeldedaten::kurzname()}});
}

bool alles_loeschen(QDialog* dialog, const AllesLoeschenUmfeld& umfeld) {
    db::Datenbank& db = *umfeld.db;
    // An empty lauf_aktiv counts as no run, so the command goes on to the questions.
    if (umfeld.lauf_aktiv && umfeld.lauf_aktiv()) {
        rueckfrage::information(dialog, t("Alle Daten löschen"),
                                t("Während ein Abruf läuft, kann nichts gelöscht werden. Bitte warten Sie, bis er "
                                  "beendet ist, oder brechen Sie ihn ab."));
        return false;
    }

    // A row of the table is a source; the articles are its own numbers.
    const qint64 quellen = db.anzahl_artikel();
    const qint64 artikel = db.anzahl_gruppen();
    const qint64 vorlagen = qint64(db.alle_vorlagen().size());

    rueckfrage::Meldung warnung;
    warnung.art = rueckfrage::Art::warnung;
    warnung.titel = t("Alle Daten löschen");
    warnung.text = t("Wirklich alles löschen?");
    warnung.informativ = loeschwarnung_text(artikel, quellen, vorlagen);
    warnung.eigene_knoepfe = {{t("Weiter"), QMessageBox::DestructiveRole}, {t("Abbrechen"), QMessageBox::RejectRole}};
    warnung.eigene_vorgabe = 1;  // Enter cancels
    // The answer is the index into eigene_knoepfe, here 0 for "Weiter". Comparing with 0 makes
    // every other result a refusal, so the order of the buttons must not change without this line.
    if (rueckfrage::dienst().meldung_wahl(dialog, warnung) != 0) return false;

    // The backup is offered when there is at least one source. With templates or settings alone
    // the command goes straight to the typed word.
    if (quellen > 0) {
        rueckfrage::Meldung angebot;
        angebot.art = rueckfrage::Art::frage;
        angebot.titel = t("Vorher sichern?");
        angebot.text = t("Vorher eine Sicherung anlegen?");
        angebot.informativ = t("Eine vollständige Sicherung lässt sich später über „Importieren → Artikelpaket "
                               "einlesen“ zurückspielen. Das dauert einen Moment und ist der einzige Weg zurück.");
        angebot.eigene_knoepfe = {{t("Ja, Sicherung anlegen"), QMessageBox::AcceptRole},
                                  {t("Nein, ohne Sicherung"), QMessageBox::DestructiveRole},
                                  {t("Abbrechen"), QMessageBox::RejectRole}};
        angebot.eigene_vorgabe = 0;
        // Index 0 asks for the backup, 1 goes on without it, and anything else ends the command.
        // The backup thus has to succeed before the typed word is asked for.
        const int wahl = rueckfrage::dienst().meldung_wahl(dialog, angebot);
        if (wahl == 0) {
            // The user chose to keep a way back: without the backup there is no deletion.
            if (!umfeld.sicherung_erstellen) {
                rueckfrage::noch_nicht_gebaut(dialog, t("Sicherung anlegen"));
                return false;
            }
            // A cancelled or failed copy is no way back either; the user who chose one is told
            // that nothing went, and why.
            if (!umfeld.sicherung_erstellen()) {
                rueckfrage::information(dialog, t("Nichts gelöscht"),
                                        t("Es wurde nichts gelöscht, weil die Sicherung nicht angelegt wurde "
                                          "(abgebrochen oder fehlgeschlagen). Legen Sie die Sicherung erneut an, oder "
                                          "wählen Sie „Nein, ohne Sicherung“."));
                return false;
            }
        } else if (wahl != 1) {
            return false;
        }
    }

    const QString wort = t("LÖSCHEN");
    rueckfrage::Eingabe eingabe;
    eingabe.titel = t("Letzte Sicherheitsfrage");
    eingabe.beschriftung = t("Zum Bestätigen bitte {wort} eintippen.\n\nDanach wird sofort gelöscht.", {{u"wort", wort}});
    const std::optional<QString> getippt = rueckfrage::dienst().text_eingabe(dialog, eingabe);
    // A cancelled input has no value and is treated like a wrong word. Spaces around the word and
    // its case do not matter: " löschen " becomes "LÖSCHEN" and passes. The comparison uses the
    // same translated word that the prompt shows, so both stay in step in each language.
    if (!getippt || basis::trimmen(*getippt).toUpper() != wort.toUpper()) {
        rueckfrage::information(dialog, t("Abgebrochen"), t("Es wurde nichts gelöscht."));
        return false;
    }

    Loeschbericht bericht;
    {
        // The inner block ends the wait cursor before the reload and the summary box, so the user
        // does not meet the box with a busy cursor.
        Wartecursor warten;
        bericht = alles_loeschen_ausfuehren(umfeld);
    }
    // The main window is reloaded before the summary opens, so that it does not go on listing
    // deleted articles behind the box.
    if (umfeld.neu_laden) umfeld.neu_laden();
    rueckfrage::information(dialog, t("Alles gelöscht"), loeschbericht_text(bericht));
    if (dialog) dialog->accept();
    return true;
}

}  // namespace einstellungen
