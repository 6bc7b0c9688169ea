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

const QString NAME = QString::fromLatin1(AUFGABENNAME);
const QString AUTOSTARTNAME = QStringLiteral("Kelvaro");

bool ist_an(db::Datenbank& db) {
    return db.einstellung(QStringLiteral("zeitplan_aktiv"), QStringLiteral("0")) == QLatin1String("1");
}

bool ist_taeglich(db::Datenbank& db) {
    return db.einstellung(QStringLiteral("zeitplan_modus"), QStringLiteral("intervall")) == QLatin1String("taeglich");
}

// The first moment at `zeit` strictly after `nach`.
QDateTime naechste_uhrzeit_nach(const QDateTime& nach, const QTime& zeit) {
    QDateTime kandidat(nach.date(), zeit);
    if (kandidat <= nach) kandidat = QDateTime(nach.date().addDays(1), zeit);
    return kandidat;
}

}  // namespace

std::optional<QTime> uhrzeit_lesen(const QString& text) {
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
    if (letzter && !letzter->isValid()) letzter.reset();
    if (letzter) letzter = letzter->toLocalTime();
    if (ist_taeglich(db)) {
        const auto zeit = uhrzeit_lesen(db.einstellung(QStringLiteral("zeitplan_uhrzeit"), QStringLiteral("06:00")));
        if (!zeit) return std::nullopt;
        if (!letzter) return QDateTime(jetzt.date(), *zeit);
        return naechste_uhrzeit_nach(*letzter, *zeit);
    }
    const auto stunden = stunden_lesen(db.einstellung(QStringLiteral("zeitplan_stunden"), QStringLiteral("24")));
    if (!stunden) return std::nullopt;
    if (!letzter) return jetzt;
    // Wall-clock hours: a run at 10:00 with 24 hours comes again at 10:00, also across a
    // change to or from summer time.
    const QDateTime wand = QDateTime(letzter->date(), letzter->time(), Qt::UTC).addSecs(qint64(*stunden) * 3600);
    return QDateTime(wand.date(), wand.time());
}

bool ist_faellig(db::Datenbank& db) {
    const auto naechster = naechster_lauf(db);
    return naechster && basis::jetzt() >= *naechster;
}

void lauf_vermerken(db::Datenbank& db) {
    db.einstellung_setzen(QStringLiteral("letzter_lauf"), basis::iso_jetzt());
}

QString beschreibung(db::Datenbank& db) {
    const auto naechster = naechster_lauf(db);
    if (!naechster) return t("Automatische Abfrage: aus");
    const QString zeit = basis::tag_monat_anzeige(naechster->date()) + u' ' + naechster->toString(QStringLiteral("HH:mm"));
    if (ist_taeglich(db))
        return t("Automatische Abfrage: täglich um ") +
               db.einstellung(QStringLiteral("zeitplan_uhrzeit"), QStringLiteral("06:00")) + t(" (nächster Lauf ") +
               zeit + QLatin1Char(')');
    return t("Automatische Abfrage: alle ") + db.einstellung(QStringLiteral("zeitplan_stunden"), QStringLiteral("24")) +
           t(" Std. (nächster Lauf ") + zeit + QLatin1Char(')');
}

Zustandstexte zustand_texte(bool aktiv, const QString& modus, const QString& stunden, const QString& uhrzeit) {
    if (!aktiv)
        return {t("Automatik aus"), t("Aus: Solange das Programm läuft, startet keine Abfrage von selbst.")};
    if (modus == QLatin1String("taeglich"))
        return {t("Täglich {zeit}", {{u"zeit", uhrzeit}}),
                t("Aktiv: Die Abfrage startet jeden Tag um {zeit} Uhr.", {{u"zeit", uhrzeit}})};
    return {t("Alle {stunden} Std.", {{u"stunden", stunden}}),
            t("Aktiv: Die Abfrage wiederholt sich alle {stunden} Stunden. Für einen festen täglichen Startzeitpunkt "
              "wählen Sie „einmal täglich“.",
              {{u"stunden", stunden}})};
}

Zustandstexte zustand_texte(db::Datenbank& db) {
    const QString stunden = db.einstellung(QStringLiteral("zeitplan_stunden"), QStringLiteral("24"));
    const std::optional<int> zahl = stunden_lesen(stunden);
    // The same reading of the switch and the mode as the schedule's own (ist_an, ist_taeglich).
    return zustand_texte(ist_an(db), ist_taeglich(db) ? QStringLiteral("taeglich") : QStringLiteral("intervall"),
                         zahl ? basis::ganz_anzeige(*zahl) : stunden,
                         db.einstellung(QStringLiteral("zeitplan_uhrzeit"), QStringLiteral("06:00")));
}

std::pair<bool, QString> aufgabe_einrichten(const QString& modus, int stunden, const QString& uhrzeit) {
    plattform::Aufgabenplan plan;
    if (modus == QLatin1String("taeglich")) plan.taeglich = true;
    else if (modus != QLatin1String("intervall"))
        return {false, t("Unbekannter Zeitplan-Modus „{modus}“.", {{u"modus", modus}})};
    const QDateTime jetzt = basis::jetzt();
    if (plan.taeglich) {
        const auto zeit = uhrzeit_lesen(uhrzeit);
        if (!zeit) return {false, t("Ungültige Uhrzeit „{zeit}“ (erwartet: HH:MM).", {{u"zeit", uhrzeit}})};
        // The task runs on whole minutes.
        plan.uhrzeit = QTime(zeit->hour(), zeit->minute());
        plan.erster_start = naechste_uhrzeit_nach(jetzt, plan.uhrzeit);
    } else {
        if (stunden < 1 || stunden > 168)
            return {false, t("Die Stundenzahl muss zwischen 1 und 168 liegen.")};
        plan.stunden = stunden;
        const QDateTime wand = QDateTime(jetzt.date(), jetzt.time(), Qt::UTC).addSecs(qint64(stunden) * 3600);
        plan.erster_start = QDateTime(wand.date(), wand.time());
    }
    plan.programm = QCoreApplication::applicationFilePath();
    if (plan.programm.isEmpty()) return {false, t("Der Programmpfad ist unbekannt.")};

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
    return {true, t("Die Aufgabe wurde eingerichtet: alle {stunden} Std., erster Start am {start}.",
                    {{u"stunden", basis::ganz_anzeige(plan.stunden)}, {u"start", start}})};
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
