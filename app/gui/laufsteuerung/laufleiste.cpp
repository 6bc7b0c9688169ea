// The run summary bar: its chips and what a chip's click asks for.
#include "laufsteuerung/laufleiste.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using sprache::t;

namespace laufsteuerung {

// Builds a row of title, chips and close button, and stays hidden until other code shows it. A
// click only carries its chip's key to _lauf_filter_setzen, which looks up the ids last handed
// over through kategorien_setzen and emits lauf_filter_gewaehlt; the list itself is filtered by
// whoever receives that signal.
Laufleiste::Laufleiste(QWidget* eltern) : QFrame(eltern) {
    setObjectName(QStringLiteral("laufzusammenfassung"));
    setProperty("rolle", QStringLiteral("statusfeld"));
    auto* lauf_aufbau = new QHBoxLayout(this);
    lauf_aufbau->setContentsMargins(12, 7, 8, 7);
    lauf_aufbau->setSpacing(8);

    titel_ = new QLabel(t("Letzte Abfrage"), this);
    titel_->setObjectName(QStringLiteral("laufzusammenfassung_titel"));
    titel_->setProperty("rolle", QStringLiteral("kartentitel"));
    lauf_aufbau->addWidget(titel_);

    chips_ = new Flussbereich(this, 0, 6);
    chips_->setObjectName(QStringLiteral("laufzusammenfassung_chips"));
    // The stretch factor of 1 gives the chips the spare width, which keeps the close button at the
    // right edge.
    lauf_aufbau->addWidget(chips_, 1);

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
        auto* knopf = new QPushButton(beschriftung, chips_);
        knopf->setProperty("rolle", QStringLiteral("filterchip"));
        // Each handler keeps its own chip's key.
        connect(knopf, &QPushButton::clicked, this, [this, schluessel] {
            basis::geschuetzt("_lauf_filter_setzen", [this, &schluessel] { _lauf_filter_setzen(schluessel); });
        });
        chips_->addWidget(knopf);
        // The pointers here do not own the buttons; chips_ is their Qt parent. Lookup goes by key
        // because captions are translated and change with the counts.
        knoepfe_.emplace_back(schluessel, knopf);
    }

    // "×" is a symbol, the same in every language.
    btn_weg_ = new QPushButton(QStringLiteral("\u00D7"), this);
    btn_weg_->setObjectName(QStringLiteral("btn_laufzusammenfassung_weg"));
    btn_weg_->setFixedSize(30, 30);
    btn_weg_->setToolTip(t("Zusammenfassung ausblenden"));
    // Closing only hides the bar: kategorien_ stays filled, and a filter already chosen is not
    // withdrawn.
    connect(btn_weg_, &QPushButton::clicked, this, &QWidget::hide);
    lauf_aufbau->addWidget(btn_weg_);

    hide();
}

Laufleiste::~Laufleiste() = default;

// Replaces the whole map. Captions and enabled states of the chips are not touched, so the caller
// has to update them through chip().
void Laufleiste::kategorien_setzen(Kategorien kategorien) { kategorien_ = std::move(kategorien); }

QPushButton* Laufleiste::chip(const QString& schluessel) const {
    for (const auto& [schl, knopf] : knoepfe_)
        if (schl == schluessel) return knopf;
    return nullptr;
}

void Laufleiste::_lauf_filter_setzen(const QString& schluessel) {
    QSet<qint64> auswahl;
    // An unknown key and a category without sources both leave the set empty, so the signal never
    // goes out with an empty id set.
    if (const auto stelle = kategorien_.find(schluessel); stelle != kategorien_.end()) auswahl = stelle->second;
    if (auswahl.isEmpty()) return;

    QString name = t("Letzte Abfrage");
    if (const QPushButton* knopf = chip(schluessel)) name = knopf->text();
    // The caption without its count: everything from the last pair of blanks on goes.
    const qsizetype schnitt = name.lastIndexOf(QStringLiteral("  "));
    // "Geprüft  4" has its last pair of blanks at index 7 and becomes "Geprüft". "Bild fehlt"
    // holds only a single blank, gives -1 and stays whole.
    if (schnitt >= 0) name.truncate(schnitt);
    emit lauf_filter_gewaehlt(auswahl, name);
}

}  // namespace laufsteuerung
