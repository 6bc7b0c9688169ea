#include "einstellungen/zeitplanbereich.h"

#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "zeitplan/zeitplan.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace einstellungen {

using sprache::t;

namespace {

QString modus_von(const Zeitfelder& f) { return f.modus ? f.modus->currentData().toString() : QString(); }
QString uhrzeit_von(const Zeitfelder& f) {
    return f.uhrzeit ? f.uhrzeit->time().toString(QStringLiteral("HH:mm")) : QString();
}

void zeigen(QWidget* w) {
    if (!w) return;
    w->setVisible(true);
    w->setEnabled(true);
}

}  // namespace

// Whole sentences per system: the German article and the verb differ with the component.
QString aufgabe_name() {
#ifdef Q_OS_WIN
    return t("Windows-Aufgabe");
#else
    return t("systemd-Timer");
#endif
}

QString aufgabe_knopftext() {
#ifdef Q_OS_WIN
    return t("Windows-Aufgabe einrichten");
#else
    return t("systemd-Timer einrichten");
#endif
}

void zeitfelder_zeigen(const Zeitfelder& f) {
    zeigen(f.beschriftung_abstand);
    zeigen(f.beschriftung_uhrzeit);
    zeigen(f.stunden);
    zeigen(f.uhrzeit);
    if (!f.rhythmus_hinweis) return;
    const bool an = !f.an || f.an->isChecked();
    f.rhythmus_hinweis->setText(
        zeitplan::zustand_texte(an, modus_von(f), f.stunden ? f.stunden->value() : 0, uhrzeit_von(f)).hinweis);
}

void aufgabe_status_aktualisieren(const Zeitfelder& f, std::optional<bool> vorhanden) {
    const bool da = vorhanden ? *vorhanden : zeitplan::aufgabe_vorhanden();
    if (f.aufgabe_status) {
#ifdef Q_OS_WIN
        f.aufgabe_status->setText(da ? t("Windows-Aufgabe eingerichtet. Änderungen am Rhythmus erst mit "
                                         "„Windows-Aufgabe einrichten“ übernehmen.")
                                     : t("Keine Windows-Aufgabe eingerichtet. Der Zeitplan im Programm ist davon unabhängig."));
#else
        f.aufgabe_status->setText(da ? t("systemd-Timer eingerichtet. Änderungen am Rhythmus erst mit "
                                         "„systemd-Timer einrichten“ übernehmen.")
                                     : t("Kein systemd-Timer eingerichtet. Der Zeitplan im Programm ist davon unabhängig."));
#endif
    }
    if (f.btn_aufgabe_weg) f.btn_aufgabe_weg->setEnabled(da);
}

void aufgabe_einrichten(QWidget* eltern, const Zeitfelder& f) {
    std::pair<bool, QString> ergebnis;
    {
        QPointer<QPushButton> knopf = f.btn_aufgabe;
        if (knopf) knopf->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Zurueck {
            QPointer<QPushButton>& knopf;
            ~Zurueck() {
                QApplication::restoreOverrideCursor();
                if (knopf) knopf->setEnabled(true);
            }
        } zurueck{knopf};
        ergebnis = zeitplan::aufgabe_einrichten(modus_von(f), f.stunden ? f.stunden->value() : 0, uhrzeit_von(f));
    }
    if (ergebnis.first) {
        aufgabe_status_aktualisieren(f, true);
        rueckfrage::information(eltern, aufgabe_name(), ergebnis.second);
    } else {
        rueckfrage::warnung(eltern, aufgabe_name(), ergebnis.second);
    }
}

void aufgabe_entfernen(QWidget* eltern, const Zeitfelder& f) {
    const auto [ok, meldung] = zeitplan::aufgabe_entfernen();
    if (ok) {
        aufgabe_status_aktualisieren(f, false);
        rueckfrage::information(eltern, aufgabe_name(), meldung);
    } else {
        rueckfrage::warnung(eltern, aufgabe_name(), meldung);
    }
}

}  // namespace einstellungen
