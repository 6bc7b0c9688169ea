/*
 * Works out from the stored settings and the last run's stamp when the next automatic run is due,
 * and words that for the window. `ist_faellig` and `anzeige` both rest on `naechster_lauf`, which
 * computes afresh from the settings and the clock at each call. The due time moves on once
 * `lauf_vermerken` writes a new stamp. The system task is a separate path: `aufgabe_einrichten`
 * works from its arguments, not from the store, and hands a checked plan to the platform layer.
 * Task functions report failures as a value, while the autostart functions let exceptions through.
 */
#include "zeitplan/zeitplan.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "plattform/aufgabe.h"
#include "sprache/sprache.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace zeitplan {

using sprache::t;

namespace {

// Creating, removing and looking up the task share this one name, so they always address the same
// task.
const QString NAME = QString::fromLatin1(AUFGABENNAME);
const QString AUTOSTARTNAME = QStringLiteral("Kelvaro");

// Exactly "1" means on; a missing setting falls back to "0", so a fresh store plans no runs.
bool ist_an(db::Datenbank& db) {
    return db.einstellung(QStringLiteral("zeitplan_aktiv"), QStringLiteral("0")) == QLatin1String("1");
}

// Returned untrimmed; callers pass it through `taeglich_lesen`, which ignores blanks around it.
QString modus_roh(db::Datenbank& db) {
    return db.einstellung(QStringLiteral("zeitplan_modus"), QStringLiteral("intervall"));
}

}  // namespace

bool taeglich_lesen(const QString& modus) { return modus.trimmed() == QLatin1String("taeglich"); }

namespace {

// The first moment at `zeit` strictly after `nach`.
QDateTime naechste_uhrzeit_nach(const QDateTime& nach, const QTime& zeit) {
    // Going on by calendar day instead of 24 hours keeps the wall-clock time when the clocks
    // change. Equality counts as past: after a run stamped 06:00:00, the next 06:00 is tomorrow's,
    // otherwise the same moment would fall due again.
    QDateTime kandidat(nach.date(), zeit);
    if (kandidat <= nach) kandidat = QDateTime(nach.date().addDays(1), zeit);
    return kandidat;
}

}  // namespace

std::optional<QTime> uhrzeit_lesen(const QString& text) {
    // The pattern checks the shape only: "6:00" and "06:00:30" pass, and so does "24:00", which
    // the range test below rejects.
    static const QRegularExpression muster(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = muster.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (h > 23 || min > 59 || s > 59) return std::nullopt;
    return QTime(h, min, s);
}

std::optional<int> stunden_lesen(const QString& text) {
    // At most three digits, so `toInt` cannot overflow. "+24" reads as 24, while "0" and "169"
    // match but fall outside the range.
    static const QRegularExpression muster(QStringLiteral("^\\+?\\d{1,3}$"));
    const QString sauber = text.trimmed();
    if (!muster.match(sauber).hasMatch()) return std::nullopt;
    const int n = sauber.toInt();
    if (n < 1 || n > 168) return std::nullopt;
    return n;
}

std::optional<QDateTime> naechster_lauf(db::Datenbank& db) {
    if (!ist_an(db)) return std::nullopt;
    const QDateTime jetzt = basis::jetzt();
    std::optional<QDateTime> letzter = basis::iso_lesen(db.einstellung(QStringLiteral("letzter_lauf")).trimmed());
    // An unreadable stamp counts as no run at all, so it cannot block the schedule.
    if (letzter && !letzter->isValid()) letzter.reset();
    // Date and time are taken apart below as local wall-clock values, so a stamp with another
    // offset has to be converted first.
    if (letzter) letzter = letzter->toLocalTime();
    if (taeglich_lesen(modus_roh(db))) {
        const auto zeit = uhrzeit_lesen(db.einstellung(QStringLiteral("zeitplan_uhrzeit"), QStringLiteral("06:00")));
        if (!zeit) return std::nullopt;
        // This may already be past: at 14:00 with 06:00 set, the first run is due at once.
        if (!letzter) return QDateTime(jetzt.date(), *zeit);
        // Counted from the last run, not from now. After three days without a run the result is
        // one moment in the past, so a single run is due, not three.
        return naechste_uhrzeit_nach(*letzter, *zeit);
    }
    const auto stunden = stunden_lesen(db.einstellung(QStringLiteral("zeitplan_stunden"), QStringLiteral("24")));
    if (!stunden) return std::nullopt;
    if (!letzter) return jetzt;
    // Wall-clock hours: a run at 10:00 with 24 hours comes again at 10:00, also across a
    // change to or from summer time.
    const QDateTime wand = QDateTime(letzter->date(), letzter->time(), Qt::UTC).addSecs(qint64(*stunden) * 3600);
    // Drops the UTC label, which served only for the addition. Kept, it would shift the moment by
    // the zone's offset: 10:00 would mean 12:00 local at UTC+2.
    return QDateTime(wand.date(), wand.time());
}

// Only asks and records nothing, so it stays true on repeated calls until a new stamp or changed
// settings move the next run.
bool ist_faellig(db::Datenbank& db) {
    const auto naechster = naechster_lauf(db);
    return naechster && basis::jetzt() >= *naechster;
}

void lauf_vermerken(db::Datenbank& db, const QString& zeitpunkt) {
    db.einstellung_setzen(QStringLiteral("letzter_lauf"), zeitpunkt.isEmpty() ? basis::iso_jetzt() : zeitpunkt);
}

namespace {

// The stored schedule read once, for the label and its tool tip alike.
struct Gelesen {
    bool an = false;
    bool taeglich = false;
    // The raw texts are kept beside the parsed values because the messages quote what is stored,
    // even when it cannot be read.
    QString stunden_roh;
    QString uhrzeit_roh;
    std::optional<int> stunden;
    std::optional<QTime> uhrzeit;
};

Gelesen lesen(db::Datenbank& db) {
    Gelesen g;
    g.an = ist_an(db);
    g.taeglich = taeglich_lesen(modus_roh(db));
    // The fallbacks here and below must equal those in `naechster_lauf`, or the label would
    // describe another rhythm than the one that runs.
    g.stunden_roh = db.einstellung(QStringLiteral("zeitplan_stunden"), QStringLiteral("24"));
    g.uhrzeit_roh = db.einstellung(QStringLiteral("zeitplan_uhrzeit"), QStringLiteral("06:00"));
    g.stunden = stunden_lesen(g.stunden_roh);
    g.uhrzeit = uhrzeit_lesen(g.uhrzeit_roh);
    return g;
}

QString intervall_kurz(int stunden) {
    return sprache::t_n("Jede Stunde", "Alle {n} Std.", stunden);
}

}  // namespace

Anzeige anzeige(db::Datenbank& db) {
    const Gelesen g = lesen(db);
    if (!g.an) return {t("Automatik aus"), t("Automatische Abfrage: aus")};
    // A value the schedule cannot read plans no run (a restored backup, an older store): the
    // label says off, and the tool tip why, instead of a rhythm that never comes.
    QString grund;
    // Only the setting the chosen rhythm uses is judged; an unreadable interval does not matter
    // while the schedule is daily.
    if (g.taeglich && !g.uhrzeit)
        grund = t("Automatische Abfrage: aus – die gespeicherte Uhrzeit „{wert}“ ist keine Uhrzeit (erwartet: HH:MM). "
                  "Bitte in den Einstellungen unter „Automatik“ neu wählen.",
                  {{u"wert", g.uhrzeit_roh}});
    else if (!g.taeglich && !g.stunden)
        grund = t("Automatische Abfrage: aus – der gespeicherte Abstand „{wert}“ ist keine Stundenzahl von 1 bis 168. "
                  "Bitte in den Einstellungen unter „Automatik“ neu wählen.",
                  {{u"wert", g.stunden_roh}});
    // Past this point the value of the active rhythm is present, which the dereference of
    // `g.stunden` below relies on.
    if (!grund.isEmpty()) return {t("Automatik aus: ungültig"), grund};
    const auto naechster = naechster_lauf(db);
    const QString zeit = naechster ? basis::tag_monat_anzeige(naechster->date()) + u' ' +
                                         naechster->toString(QStringLiteral("HH:mm"))
                                   : QString();
    if (g.taeglich)
        return {t("Täglich {zeit}", {{u"zeit", g.uhrzeit_roh}}),
                t("Automatische Abfrage: täglich um {uhrzeit} (nächster Lauf {zeit})",
                  {{u"uhrzeit", g.uhrzeit_roh}, {u"zeit", zeit}})};
    return {intervall_kurz(*g.stunden),
            sprache::t_n("Automatische Abfrage: jede Stunde (nächster Lauf {zeit})",
                         "Automatische Abfrage: alle {n} Std. (nächster Lauf {zeit})", *g.stunden, {{u"zeit", zeit}})};
}

QString beschreibung(db::Datenbank& db) {
    return anzeige(db).tipp;
}

// Takes the values as passed, without checks: `modus` is compared exactly, blanks included, and
// `uhrzeit` goes into the text unread.
Zustandstexte zustand_texte(bool aktiv, const QString& modus, int stunden, const QString& uhrzeit) {
    if (!aktiv)
        return {t("Automatik aus"), t("Aus: Solange das Programm läuft, startet keine Abfrage von selbst.")};
    if (modus == QLatin1String("taeglich"))
        return {t("Täglich {zeit}", {{u"zeit", uhrzeit}}),
                t("Aktiv: Die Abfrage startet jeden Tag um {zeit} Uhr.", {{u"zeit", uhrzeit}})};
    return {intervall_kurz(stunden),
            sprache::t_n("Aktiv: Die Abfrage wiederholt sich jede Stunde. Für einen festen täglichen Startzeitpunkt "
                         "wählen Sie „einmal täglich“.",
                         "Aktiv: Die Abfrage wiederholt sich alle {n} Stunden. Für einen festen täglichen Startzeitpunkt "
                         "wählen Sie „einmal täglich“.",
                         stunden)};
}

std::pair<bool, QString> aufgabe_einrichten(const QString& modus, int stunden, const QString& uhrzeit) {
    plattform::Aufgabenplan plan;
    // Stricter than `taeglich_lesen`: an unknown mode is refused here instead of being taken as an
    // interval.
    if (modus == QLatin1String("taeglich")) plan.taeglich = true;
    else if (modus != QLatin1String("intervall"))
        return {false, t("Unbekannter Zeitplan-Modus „{modus}“.", {{u"modus", modus}})};
    const QDateTime jetzt = basis::jetzt();
    if (plan.taeglich) {
        const auto zeit = uhrzeit_lesen(uhrzeit);
        if (!zeit) return {false, t("Ungültige Uhrzeit „{zeit}“ (erwartet: HH:MM).", {{u"zeit", uhrzeit}})};
        // The task runs on whole minutes.
        plan.uhrzeit = QTime(zeit->hour(), zeit->minute());
        // Uses the time already cut to the minute, so "08:30:45" gives a first start at 08:30:00
        // and matches the message below.
        plan.erster_start = naechste_uhrzeit_nach(jetzt, plan.uhrzeit);
    } else {
        if (stunden < 1 || stunden > 168)
            return {false, t("Die Stundenzahl muss zwischen 1 und 168 liegen.")};
        plan.stunden = stunden;
        // The first start lies one full interval ahead: set up at 10:15 with 6 hours, it is 16:15.
        // The UTC detour keeps wall-clock hours, as in `naechster_lauf`.
        const QDateTime wand = QDateTime(jetzt.date(), jetzt.time(), Qt::UTC).addSecs(qint64(stunden) * 3600);
        plan.erster_start = QDateTime(wand.date(), wand.time());
    }
    plan.programm = QCoreApplication::applicationFilePath();
    if (plan.programm.isEmpty()) return {false, t("Der Programmpfad ist unbekannt.")};

    // Everything has been checked by now, so a refused argument never touches an existing task.
    try {
        const auto [ok, fehler] = plattform::aufgabe_anlegen(NAME, plan);
        if (!ok) return {false, fehler};
    } catch (const std::exception& e) {
        return {false, basis::fehlertext(e)};
    }
    const QString start = basis::anzeige_zeit(plan.erster_start);
    if (plan.taeglich)
        return {true, t("Die Aufgabe wurde eingerichtet: täglich um {zeit} Uhr, erster Start am {start}.",
                        {{u"zeit", plan.uhrzeit.toString(QStringLiteral("HH:mm"))}, {u"start", start}})};
    return {true, sprache::t_n("Die Aufgabe wurde eingerichtet: jede Stunde, erster Start am {start}.",
                               "Die Aufgabe wurde eingerichtet: alle {n} Std., erster Start am {start}.", plan.stunden,
                               {{u"start", start}})};
}

std::pair<bool, QString> aufgabe_entfernen() {
    try {
        const auto [ok, fehler] = plattform::aufgabe_loeschen(NAME);
        if (!ok) return {false, fehler};
        return {true, t("Die Aufgabe wurde entfernt.")};
    } catch (const std::exception& e) {
        return {false, basis::fehlertext(e)};
    }
}

// A failed query also answers false, so callers cannot tell it from a missing task.
bool aufgabe_vorhanden() {
    try {
        return plattform::aufgabe_existiert(NAME);
    } catch (...) {
        return false;
    }
}

bool autostart_gesetzt() {
    return plattform::autostart_vorhanden(AUTOSTARTNAME);
}

void autostart_setzen(bool an) {
    if (an) plattform::autostart_schreiben(AUTOSTARTNAME, QCoreApplication::applicationFilePath());
    else plattform::autostart_loeschen(AUTOSTARTNAME);
}

QString aufgabe_kurzhinweis() {
    return t(plattform::aufgabe_kurzhinweis());
}

QString aufgabe_hinweis() {
    return t(plattform::aufgabe_hinweis());
}

}  // namespace zeitplan
