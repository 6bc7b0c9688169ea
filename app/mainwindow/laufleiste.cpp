// The run summary bar below the main splitter: one chip per result category of the last
// price run. A chip restricts the article list to that category's sources; the bar itself
// starts hidden and is filled and shown at the end of a run.
#include "mainwindow/hauptfenster.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using sprache::t;

void Hauptfenster::_abschnitt_laufleiste() {
    laufzusammenfassung = new QFrame;
    laufzusammenfassung->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* lauf_aufbau = new QHBoxLayout(laufzusammenfassung);
    lauf_aufbau->setContentsMargins(12, 7, 8, 7);
    lauf_aufbau->setSpacing(8);

    laufzusammenfassung_titel = new QLabel(t("Letzte Abfrage"));
    laufzusammenfassung_titel->setProperty("rolle", QStringLiteral("kartentitel"));
    lauf_aufbau->addWidget(laufzusammenfassung_titel);

    laufzusammenfassung_chips = new Flussbereich(nullptr, 0, 6);
    lauf_aufbau->addWidget(laufzusammenfassung_chips, 1);

    laufzusammenfassung_knopfe.clear();
    const std::pair<const char*, QString> kategorien[] = {
        {"alle", t("Geprüft")},
        {"erfolgreich", t("Erfolgreich")},
        {"geaendert", t("Preis/Wert geändert")},
        {"auffaellig", t("Auffällig")},
        {"probleme", t("Mit Problemen")},
        {"bild_fehlt", t("Bild fehlt")},
    };
    for (const auto& [schluessel_latin, beschriftung] : kategorien) {
        const QString schluessel = QString::fromLatin1(schluessel_latin);
        auto* chip = new QPushButton(beschriftung);
        chip->setProperty("rolle", QStringLiteral("filterchip"));
        // Each handler keeps its own chip's key.
        connect(chip, &QPushButton::clicked, this, [this, schluessel] {
            basis::geschuetzt("_lauf_filter_setzen", [this, &schluessel] { _lauf_filter_setzen(schluessel); });
        });
        laufzusammenfassung_chips->addWidget(chip);
        laufzusammenfassung_knopfe.emplace_back(schluessel, chip);
    }

    // "×" is a symbol, the same in every language.
    btn_laufzusammenfassung_weg = new QPushButton(QStringLiteral("\u00D7"));
    btn_laufzusammenfassung_weg->setFixedSize(30, 30);
    btn_laufzusammenfassung_weg->setToolTip(t("Zusammenfassung ausblenden"));
    connect(btn_laufzusammenfassung_weg, &QPushButton::clicked, laufzusammenfassung, &QWidget::hide);
    lauf_aufbau->addWidget(btn_laufzusammenfassung_weg);

    laufzusammenfassung->hide();

    _letzte_lauf_kategorien.clear();
    _aktiver_lauffilter_ids.reset();
    _aktiver_lauffilter_name.clear();

    if (aufbau) {
        aufbau->addWidget(laufzusammenfassung);
    } else {
        laufzusammenfassung->setParent(this);
    }
}

void Hauptfenster::_lauf_filter_setzen(const QString& schluessel) {
    QSet<qint64> auswahl;
    if (const auto stelle = _letzte_lauf_kategorien.find(schluessel); stelle != _letzte_lauf_kategorien.end())
        auswahl = stelle->second;
    if (auswahl.isEmpty()) return;

    // Under the lock the intermediate changes do not reload the list.
    _filter_sperre = true;
    if (suche) suche->clear();
    for (QComboBox* feld : {filter_shop, filter_bereich, filter_profil, filter_zustand})
        if (feld) feld->setCurrentIndex(0);
    _aktiver_lauffilter_ids = auswahl;

    QString name = t("Letzte Abfrage");
    for (const auto& [schl, chip] : laufzusammenfassung_knopfe) {
        if (schl == schluessel) {
            name = chip->text();
            break;
        }
    }
    // The caption without its count: everything from the last pair of blanks on goes.
    const qsizetype schnitt = name.lastIndexOf(QStringLiteral("  "));
    if (schnitt >= 0) name.truncate(schnitt);
    _aktiver_lauffilter_name = name;

    _filter_sperre = false;
    reiter_waehlen(QStringLiteral("artikel"));
    tabelle_laden();
    if (meldung) meldung->setText(t("Ergebnis der letzten Abfrage gefiltert: ") + _aktiver_lauffilter_name);
}

void Hauptfenster::_lauf_filter_entfernen() {
    _aktiver_lauffilter_ids.reset();
    _aktiver_lauffilter_name.clear();
    tabelle_laden();
}
