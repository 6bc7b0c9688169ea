// The step bar: its row, when it shows, and hiding it for good.
#include "schrittleiste/schrittleiste.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "wege/wege.h"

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
}

void Schrittleiste::schritte_anzeigen() {
    // Hidden for good once the user hid it, across restarts. Without a step to show it would
    // be a blank button taking a row of the list's height: then it waits hidden too.
    const bool gewuenscht =
        db_.einstellung(QStringLiteral("schrittleiste"), QStringLiteral("1")) == QLatin1String("1");
    const bool hat_schritt = !text_->text().isEmpty() || !schritt_->text().isEmpty();
    setVisible(gewuenscht && hat_schritt);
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
