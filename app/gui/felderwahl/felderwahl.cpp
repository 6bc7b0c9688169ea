#include "felderwahl/felderwahl.h"

#include "db/feldliste.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace felderwahl {

namespace {

const char* const IST_PREIS = "ist_preis";

QLabel* eigene_beschriftung(const QString& text, const QString& rolle) {
    auto* marke = new QLabel(text);
    marke->setTextFormat(Qt::PlainText);
    marke->setWordWrap(true);
    marke->setProperty("rolle", rolle);
    return marke;
}

}  // namespace

FelderWaehlenDialog::FelderWaehlenDialog(QWidget* parent, const QStringList& vorhanden, Beschriftung beschriftung)
    : QDialog(parent) {
    if (!beschriftung) beschriftung = eigene_beschriftung;
    for (const QString& name : vorhanden) vorhanden_klein_ << name.toLower();
    setWindowTitle(sprache::t("Felder hinzufügen"));

    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(beschriftung(sprache::t("Welche Felder sollen von der Seite gelesen werden?"), QStringLiteral("feldname")));

    for (const auto& [name, ist_preis] : db::FELD_VORSCHLAEGE()) {
        auto* k = new QCheckBox(name, this);
        k->setProperty(IST_PREIS, ist_preis);
        if (vorhanden_klein_.contains(name.toLower())) {
            k->setChecked(true);
            k->setEnabled(false);
            k->setToolTip(sprache::t("Dieses Feld ist bereits angelegt. Entfernen lässt es sich in der Feldliste über „Feld entfernen“."));
        } else if (name == QLatin1String("Preis")) {
            k->setChecked(true);
        }
        aussen->addWidget(k);
        kaestchen_.push_back(k);
    }
    // A tier price is useless without its quantities.
    if (QCheckBox* staffelpreis = kaestchen_von(QStringLiteral("Staffelpreis"))) {
        connect(staffelpreis, &QCheckBox::toggled, this, [this](bool an) {
            QCheckBox* menge = kaestchen_von(QStringLiteral("Staffelmenge"));
            if (an && menge && menge->isEnabled()) menge->setChecked(true);
        });
    }

    auto* alle = new QPushButton(sprache::t("Alle auswählen"), this);
    auto* keine = new QPushButton(sprache::t("Auswahl aufheben"), this);
    auto* preise = new QPushButton(sprache::t("Nur Preisfelder"), this);
    connect(alle, &QPushButton::clicked, this, &FelderWaehlenDialog::alle_waehlen);
    connect(keine, &QPushButton::clicked, this, &FelderWaehlenDialog::keine_waehlen);
    connect(preise, &QPushButton::clicked, this, &FelderWaehlenDialog::nur_preisfelder);
    auto* reihe = new QHBoxLayout;
    reihe->addWidget(alle);
    reihe->addWidget(keine);
    reihe->addWidget(preise);
    reihe->addStretch(1);
    aussen->addLayout(reihe);

    aussen->addWidget(beschriftung(sprache::t("Eigene Felder (durch Kommas getrennt):"), QStringLiteral("feldname")));
    eigene_ = new QLineEdit(this);
    eigene_->setPlaceholderText(sprache::t("z. B. Mindestbestellmenge, Lieferzeit"));
    aussen->addWidget(eigene_);

    auto* knoepfe = new QDialogButtonBox(this);
    knoepfe->addButton(sprache::t("Hinzufügen"), QDialogButtonBox::AcceptRole);
    knoepfe->addButton(sprache::t("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    aussen->addWidget(knoepfe);
}

QCheckBox* FelderWaehlenDialog::kaestchen_von(const QString& name) const {
    for (QCheckBox* k : kaestchen_)
        if (k->text() == name) return k;
    return nullptr;
}

void FelderWaehlenDialog::alle_waehlen() {
    for (QCheckBox* k : kaestchen_)
        if (k->isEnabled()) k->setChecked(true);
}

void FelderWaehlenDialog::keine_waehlen() {
    for (QCheckBox* k : kaestchen_)
        if (k->isEnabled()) k->setChecked(false);
}

void FelderWaehlenDialog::nur_preisfelder() {
    // Unticking first: ticking "Staffelpreis" ticks its quantities, which are no price.
    keine_waehlen();
    for (QCheckBox* k : kaestchen_)
        if (k->isEnabled() && k->property(IST_PREIS).toBool()) k->setChecked(true);
    for (QCheckBox* k : kaestchen_)
        if (k->isEnabled() && !k->property(IST_PREIS).toBool()) k->setChecked(false);
}

basis::Json FelderWaehlenDialog::auswahl() const {
    basis::Json liste = basis::Json::array();
    QStringList gewaehlt;
    for (QCheckBox* k : kaestchen_) {
        if (!k->isEnabled() || !k->isChecked()) continue;
        liste.push_back({{"name", k->text().toStdString()}, {"selektor", ""}, {"ist_preis", k->property(IST_PREIS).toBool()}});
        gewaehlt << k->text().toLower();
    }
    for (const QString& teil : eigene_->text().split(QLatin1Char(','))) {
        const QString name = teil.trimmed();
        const QString klein = name.toLower();
        if (name.isEmpty() || vorhanden_klein_.contains(klein) || gewaehlt.contains(klein)) continue;
        liste.push_back({{"name", name.toStdString()}, {"selektor", ""}, {"ist_preis", false}});
        gewaehlt << klein;
    }
    return liste;
}

}  // namespace felderwahl
