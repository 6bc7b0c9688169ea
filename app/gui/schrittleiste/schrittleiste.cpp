// The step bar: its row, the stage it shows, the stages' actions and hiding it for good.
#include "schrittleiste/schrittleiste.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "sprache/sprache.h"
#include "wege/wege.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using sprache::t;

namespace schrittleiste {

Schrittleiste::Schrittleiste(db::Datenbank& db, std::function<void(const QString&)> melden, QWidget* eltern)
    : QFrame(eltern), db_(db), melden_(std::move(melden)) {
    if (!melden_) melden_ = [](const QString&) {};
    setObjectName(QStringLiteral("schrittleiste"));
    setProperty("rolle", QStringLiteral("statusfeld"));
    auto* aufbau = new QHBoxLayout(this);
    aufbau->setContentsMargins(12, 7, 12, 7);
    aufbau->setSpacing(10);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("schritt_text"));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::RichText);
    aufbau->addWidget(text_, 1);
    schritt_ = new QPushButton(this);
    schritt_->setObjectName(QStringLiteral("btn_schritt"));
    schritt_->setProperty("rolle", QStringLiteral("haupt"));
    schritt_->setMinimumWidth(200);
    aufbau->addWidget(schritt_);
    auto* weg = new QPushButton(t("Ausblenden"), this);
    weg->setObjectName(QStringLiteral("btn_schritt_weg"));
    // The way back is named only where the settings can be opened.
    weg->setToolTip(wege::erreichbar(wege::Ziel::einstellungen)
                        ? t("Blendet die Schrittleiste dauerhaft aus. Zurückholen lässt sie sich über Einstellungen.")
                        : t("Blendet die Schrittleiste dauerhaft aus."));
    aufbau->addWidget(weg);
    connect(weg, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("schrittleiste_ausblenden", [this] { schrittleiste_ausblenden(); }));
    // Until the first refresh shows it, there is nothing to show.
    hide();
}

void Schrittleiste::anbinden(Anbindung anbindung) { a_ = std::move(anbindung); }

Schrittleiste::Gelesen Schrittleiste::_lesen() {
    // What the article list has just read, not one query per source: the bar follows every
    // reload of the list.
    Gelesen g;
    g.quellen = a_.quellen ? a_.quellen() : std::make_shared<const std::vector<db::Zeile>>(db_.alle_artikel());
    g.felder = a_.felder ? a_.felder() : std::make_shared<const db::Datenbank::Felderkarte>(db_.felder_je_quelle());
    if (!g.quellen) g.quellen = std::make_shared<const std::vector<db::Zeile>>();
    if (!g.felder) g.felder = std::make_shared<const db::Datenbank::Felderkarte>();
    return g;
}

Schrittleiste::Stufenstand Schrittleiste::_stand_ermitteln() {
    std::shared_ptr<const Stufenzahlen> zahlen = a_.zahlen ? a_.zahlen() : nullptr;
    if (!zahlen) {
        const Gelesen g = _lesen();
        zahlen = std::make_shared<const Stufenzahlen>(stufen_zaehlen(*g.quellen, *g.felder));
    }
    Stufenstand ergebnis{stand_aus(*zahlen), {}};
    switch (ergebnis.stand.stufe) {
        case Stufe::artikel_anlegen:
            ergebnis.aktion = a_.artikel_anlegen;
            break;
        case Stufe::preis_festlegen:
            ergebnis.aktion = [this] { _ersten_offenen_oeffnen(); };
            break;
        case Stufe::abfragen:
            ergebnis.aktion = a_.alle_abfragen;
            break;
        case Stufe::pflegen:
            ergebnis.aktion = [this] { _problemfilter(); };
            break;
        case Stufe::eingerichtet:
            ergebnis.aktion = a_.einstellungen;
            break;
    }
    return ergebnis;
}

void Schrittleiste::schritte_anzeigen() {
    // Hidden for good once the user hid it, across restarts; then nothing else is read.
    if (db_.einstellung(QStringLiteral("schrittleiste"), QStringLiteral("1")) != QLatin1String("1")) {
        hide();
        return;
    }
    if (a_.liste_laedt && a_.liste_laedt()) {
        hide();
        return;
    }
    Stufenstand stufe = _stand_ermitteln();
    // Without articles (the first stage) the window shows its start page instead of the list,
    // and once everything is set up there is no next step to offer.
    if (stufe.stand.stufe == Stufe::artikel_anlegen || stufe.stand.stufe == Stufe::eingerichtet) {
        hide();
        return;
    }
    show();
    const theme::Palette& farben = a_.farben ? a_.farben() : theme::aktuelle_palette();
    text_->setText(kompakt_ ? leistentext_kurz(stufe.stand) : leistentext(stufe.stand, farben));
    setToolTip(stufe.stand.hinweis);
    text_->setToolTip(stufe.stand.hinweis);
    schritt_->setText(stufe.stand.knopf);
    schritt_aktion_ = std::move(stufe.aktion);
    if (!schritt_verdrahtet_) {
        connect(schritt_, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("schritt_ausfuehren", [this] {
                    // A copy: the action may refresh the bar (the problem filter reloads the
                    // list), which replaces the stored one while it runs.
                    const std::function<void()> aktion = schritt_aktion_;
                    if (aktion) aktion();
                }));
        schritt_verdrahtet_ = true;
    }
}

void Schrittleiste::kompakt_setzen(bool kompakt) {
    if (kompakt_ == kompakt) return;
    kompakt_ = kompakt;
    layout()->setContentsMargins(kompakt ? QMargins(10, 3, 10, 3) : QMargins(12, 7, 12, 7));
    // Shown or about to be shown with its window: the text follows at once.
    if (!isHidden()) schritte_anzeigen();
}

void Schrittleiste::_ersten_offenen_oeffnen() {
    const Gelesen g = _lesen();
    // The source the title counts, by its own test.
    for (const db::Zeile& quelle : *g.quellen) {
        const std::optional<qint64> id = db::als_ganz(quelle[u"id"]);
        if (!id || !preisstelle_offen(quelle, *g.felder)) continue;
        if (a_.zu_artikel_springen) a_.zu_artikel_springen(*id);
        return;
    }
    melden_(t("Es gibt keinen offenen Artikel mehr."));
}

void Schrittleiste::_problemfilter() {
    QComboBox* filter = a_.filter_zustand ? a_.filter_zustand() : nullptr;
    if (!filter) return;
    const int stelle = filter->findData(QStringLiteral("fehler"));
    // Choosing the item that is already current changes nothing and reloads nothing.
    if (stelle >= 0) filter->setCurrentIndex(stelle);
}

void Schrittleiste::schrittleiste_ausblenden() {
    // "Dauerhaft" is the button's promise: a bar that would come back at the next start stays.
    try {
        db_.einstellung_setzen(QStringLiteral("schrittleiste"), QStringLiteral("0"));
    } catch (const std::exception& e) {
        melden_(t("Die Schrittleiste konnte nicht dauerhaft ausgeblendet werden: {fehler}",
                  {{u"fehler", basis::fehlertext(e)}}));
        return;
    }
    hide();
    melden_(wege::erreichbar(wege::Ziel::einstellungen)
                ? t("Schrittleiste ausgeblendet – unter Einstellungen → Erweitert → Oberfläche wieder einschaltbar.")
                : t("Schrittleiste ausgeblendet."));
}

}  // namespace schrittleiste
