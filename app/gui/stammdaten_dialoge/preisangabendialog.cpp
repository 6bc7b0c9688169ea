#include "stammdaten_dialoge/preisangabendialog.h"

#include "picker/beschriftung.h"
#include "rueckfrage/rueckfrage.h"
#include "stammdaten_dialoge/rahmen.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>


namespace stammdaten_dialoge {

using sprache::t;

namespace {

// The item whose data is `wert`, `vorgabe` for no or empty value.
void auswaehlen(QComboBox* box, const std::optional<QString>& wert, const QString& vorgabe) {
    daten_waehlen(box, wert && !wert->isEmpty() ? *wert : vorgabe);
}

QHBoxLayout* zeile(QCheckBox* kasten, QWidget* wert) {
    auto* layout = new QHBoxLayout;
    layout->addWidget(kasten);
    layout->addWidget(wert, 1);
    return layout;
}

}  // namespace

PreisangabenMehrfachDialog::PreisangabenMehrfachDialog(int anzahl,
                                                       const std::optional<db::Datenbank::Preisangaben>& ausgang,
                                                       QWidget* parent)
    : QDialog(parent) {
    const db::Datenbank::Preisangaben start = ausgang.value_or(db::Datenbank::Preisangaben{});

    auto* haupt = rahmen_einrichten(this, t("Preisbasis und MwSt. gemeinsam ändern"), 610, 380);

    haupt->addWidget(picker::beschriftung(t("Preisbasis für ausgewählte Artikel"), QStringLiteral("ueberschrift")));
    auto* hinweis = picker::beschriftung(
        sprache::t_n("Die Änderung gilt für {n} ausgewählten Oberartikel und alle zugehörigen Händlerquellen. Nur "
                     "angekreuzte Angaben werden geändert; alle übrigen Werte bleiben erhalten.",
                     "Die Änderung gilt für {n} ausgewählte Oberartikel und alle zugehörigen Händlerquellen. Nur "
                     "angekreuzte Angaben werden geändert; alle übrigen Werte bleiben erhalten.",
                     anzahl),
        QStringLiteral("hinweis"));
    hinweis->setObjectName(QStringLiteral("hinweis"));
    haupt->addWidget(hinweis);
    if (!start.vk_preisbasis || !start.mwst_satz || !start.quell_preisbasis) {
        auto* gemischt = picker::beschriftung(
            t("Die Auswahl enthält unterschiedliche Werte. Die Felder zeigen einen Vorschlag; übernommen wird eine "
              "Angabe erst, wenn Sie sie ändern oder das zugehörige Kästchen anklicken."),
            QStringLiteral("hinweis"));
        gemischt->setObjectName(QStringLiteral("gemischt"));
        haupt->addWidget(gemischt);
    }

    auto* formular = new QFormLayout;
    formular->setRowWrapPolicy(QFormLayout::WrapLongRows);
    formular->setHorizontalSpacing(18);
    formular->setVerticalSpacing(12);

    vk_aendern = new QCheckBox(t("VK-Preisbasis ändern"));
    vk_basis = new QComboBox;
    vk_basis->addItem(t("Brutto"), QStringLiteral("brutto"));
    vk_basis->addItem(t("Netto"), QStringLiteral("netto"));
    auswaehlen(vk_basis, start.vk_preisbasis, QStringLiteral("brutto"));
    formular->addRow(t("Eigener VK"), zeile(vk_aendern, vk_basis));

    mwst_aendern = new QCheckBox(t("MwSt.-Satz ändern"));
    mwst = mwst_feld(QStringLiteral(" %"), start.mwst_satz.value_or(19.0));
    formular->addRow(t("Artikelsteuer"), zeile(mwst_aendern, mwst));

    quelle_aendern = new QCheckBox(t("Händlerpreisbasis ändern"));
    quell_basis = new QComboBox;
    quell_basis->addItem(t("Automatisch"), QStringLiteral("auto"));
    quell_basis->addItem(t("Brutto"), QStringLiteral("brutto"));
    quell_basis->addItem(t("Netto"), QStringLiteral("netto"));
    auswaehlen(quell_basis, start.quell_preisbasis, QStringLiteral("auto"));
    formular->addRow(t("Händlerquellen"), zeile(quelle_aendern, quell_basis));

    const std::pair<QWidget*, const char*> namen[] = {
        {vk_aendern, "vk_aendern"},     {vk_basis, "vk_basis"},         {mwst_aendern, "mwst_aendern"},
        {mwst, "mwst"},                 {quelle_aendern, "quelle_aendern"}, {quell_basis, "quell_basis"}};
    for (const auto& [widget, name] : namen) widget->setObjectName(QString::fromLatin1(name));

    haupt->addLayout(formular);
    haupt->addWidget(picker::beschriftung(
        t("„Automatisch“ erkennt bekannte Großhändler als netto, andere Händler als brutto. Ein fester Wert "
          "überschreibt diese Erkennung für alle ausgewählten Quellen."),
        QStringLiteral("hinweis")));
    haupt->addStretch();

    // Connected only now, so that the start values tick nothing. They only ever tick.
    connect(vk_basis, &QComboBox::activated, vk_aendern, [this] { vk_aendern->setChecked(true); });
    connect(mwst, &QDoubleSpinBox::valueChanged, mwst_aendern, [this] { mwst_aendern->setChecked(true); });
    connect(quell_basis, &QComboBox::activated, quelle_aendern, [this] { quelle_aendern->setChecked(true); });

    auto* knoepfe = knopfleiste(this, t("Änderungen anwenden"), "PreisangabenMehrfachDialog::_pruefen",
                                [this] { _pruefen(); });
    haupt->addWidget(knoepfe);
}

void PreisangabenMehrfachDialog::_pruefen() {
    if (!vk_aendern->isChecked() && !mwst_aendern->isChecked() && !quelle_aendern->isChecked()) {
        rueckfrage::information(this, t("Keine Änderung gewählt"),
                                t("Bitte mindestens eine Angabe ankreuzen, die geändert werden soll."));
        return;
    }
    accept();
}

db::Datenbank::Preisangaben PreisangabenMehrfachDialog::aenderungen() const {
    db::Datenbank::Preisangaben ergebnis;
    if (vk_aendern->isChecked()) ergebnis.vk_preisbasis = vk_basis->currentData().toString();
    if (mwst_aendern->isChecked()) ergebnis.mwst_satz = mwst->value();
    if (quelle_aendern->isChecked()) ergebnis.quell_preisbasis = quell_basis->currentData().toString();
    return ergebnis;
}

}  // namespace stammdaten_dialoge
