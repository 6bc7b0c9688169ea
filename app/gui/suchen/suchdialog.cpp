#include "suchen/suchdialog.h"
#include "suchen/suchdialog_felder.h"
#include "theme/statuszeile.h"

#include "abkuerzungen/bearbeiten.h"
#include "basis/fehler.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "einheiten/einheiten.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "suchen/einrichten.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "matcher/vergleichssatz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace suchen {

using sprache::t;

namespace {

QString oder_strich(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

}  // namespace

SuchDialog::SuchDialog(db::Datenbank& datenbank, const db::Zeile& artikel_zeile, QWidget* parent,
                       std::optional<bool> dunkel)
    : QDialog(parent),
      db(datenbank),
      artikel(artikel_zeile),
      farben(theme::palette(dunkel.value_or(theme::ist_dunkel()))),
      einrichten(suchvorlage_einrichten),
      woerterbuch(abkuerzungen::woerterbuch_bearbeiten) {
    setWindowTitle(t("Artikel beim Händler suchen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1280, 900);

    auto* wurzel = new QVBoxLayout(this);
    wurzel->setContentsMargins(12, 10, 12, 10);
    wurzel->setSpacing(8);

    // Article card.
    auto* kasten = new QGroupBox(t("Gesuchter Artikel"), this);
    auto* gitter = new QGridLayout(kasten);
    gitter->setVerticalSpacing(4);
    gitter->setHorizontalSpacing(14);
    QString inhalt_quelle = db::text_oder(artikel, "inhalt");
    std::optional<einheiten::Inhaltsangabe> inhalt = einheiten::inhalt_lesen(inhalt_quelle);
    if (!inhalt) inhalt = einheiten::inhalt_lesen(db::text_oder(artikel, "bezeichnung"));
    const std::array<std::pair<QString, QString>, 6> angaben = {{
        {t("Nummer"), db::text_oder(artikel, "eigene_nummer")},
        {t("Bezeichnung"), oder_strich(db::text_oder(artikel, "bezeichnung"))},
        {t("Marke"), oder_strich(db::text_oder(artikel, "marke"))},
        {t("EAN"), oder_strich(db::text_oder(artikel, "ean"))},
        {t("Hersteller-Nr."), oder_strich(db::text_oder(artikel, "hersteller_nr"))},
        {t("Inhalt"), oder_strich(einheiten::als_text(inhalt))},
    }};
    for (int i = 0; i < static_cast<int>(angaben.size()); ++i) {
        QLabel* titel = picker::beschriftung(angaben[i].first, QStringLiteral("hinweis"));
        titel->setParent(kasten);
        auto* wert = new QLabel(kasten);
        wert->setTextFormat(Qt::PlainText);
        wert->setText(angaben[i].second);
        wert->setStyleSheet(QStringLiteral("font-weight: 600;"));
        wert->setWordWrap(true);
        gitter->addWidget(titel, 0, i);
        gitter->addWidget(wert, 1, i);
    }
    wurzel->addWidget(kasten);

    // Search row.
    auto* leistenbereich = new Flussbereich(nullptr, 0, 8);
    shopwahl = new QComboBox(leistenbereich);
    shopwahl->setMinimumWidth(190);
    feld_suche = new QLineEdit(leistenbereich);
    feld_suche->setMinimumWidth(300);
    btn_begriff = new QPushButton(t("Nächster Vorschlag"), leistenbereich);
    btn_begriff->setToolTip(t("Wechselt zwischen EAN, Herstellernummer, Marke + Bezeichnung und kürzeren Fassungen"));
    btn_suchen = new QPushButton(t("Suchen"), leistenbereich);
    btn_suchen->setProperty("rolle", QStringLiteral("haupt"));
    btn_woerterbuch = new QPushButton(t("Abkürzungen …"), leistenbereich);
    btn_woerterbuch->setToolTip(t("Kürzel eintragen, die das Programm noch nicht kennt –\nverbessert die Treffer sofort"));
    btn_einrichten = new QPushButton(t("Suche einrichten …"), leistenbereich);
    btn_einrichten->setToolTip(t("Einmalig je Händler: Suchadresse festlegen und eine Trefferkarte markieren"));
    for (QPushButton* knopf : {btn_begriff, btn_suchen, btn_woerterbuch, btn_einrichten}) knopf->setAutoDefault(false);
    leistenbereich->addWidget(picker::beschriftung(t("Händler"), QStringLiteral("feldname")));
    leistenbereich->addWidget(shopwahl);
    leistenbereich->addWidget(picker::beschriftung(t("Suchbegriff"), QStringLiteral("feldname")));
    leistenbereich->addWidget(feld_suche);
    leistenbereich->addWidget(btn_begriff);
    leistenbereich->addWidget(btn_suchen);
    leistenbereich->addWidget(btn_woerterbuch);
    leistenbereich->addWidget(btn_einrichten);
    theme::klappliste_einrichten({shopwahl});
    wurzel->addWidget(leistenbereich);

    const theme::Statusfeld statuszeile = theme::statusfeld_bauen(this, QMargins(10, 6, 10, 6));
    statusfeld = statuszeile.feld;
    status = statuszeile.zeile;
    wurzel->addWidget(statusfeld);

    auto* teiler = new QSplitter(Qt::Vertical, this);
    auto* oben = new QWidget(teiler);
    auto* oben_aufbau = new QVBoxLayout(oben);
    oben_aufbau->setContentsMargins(0, 0, 0, 0);
    oben_aufbau->setSpacing(6);

    tabelle = new QTableWidget(0, static_cast<int>(TREFFER_SPALTEN.size()), oben);
    QStringList koepfe;
    for (const char* spalte : TREFFER_SPALTEN) koepfe << t(spalte);
    tabelle->setHorizontalHeaderLabels(koepfe);
    // Before the first hits the captions alone set the widths, so none is cut.
    tabelle->resizeColumnsToContents();
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setAlternatingRowColors(true);
    tabelle->setShowGrid(false);
    tabelle->verticalHeader()->hide();
    tabelle->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    tabelle->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    oben_aufbau->addWidget(tabelle);

    auto* knopfbereich = new Flussbereich(nullptr, 0, 8);
    btn_uebernehmen = new QPushButton(t("Treffer übernehmen"), knopfbereich);
    btn_uebernehmen->setEnabled(false);
    btn_uebernehmen->setProperty("rolle", QStringLiteral("haupt"));
    btn_ablehnen = new QPushButton(t("Treffer ablehnen"), knopfbereich);
    btn_ablehnen->setToolTip(t("Merkt sich, dass dieser Treffer nicht passt – er wird künftig nach unten gesetzt"));
    btn_pruefen = new QPushButton(t("Top-Treffer genau prüfen"), knopfbereich);
    btn_pruefen->setToolTip(t("Öffnet die Produktseiten der besten Treffer im Hintergrund und\n"
                              "liest dort EAN, Artikelnummer und Marke – danach wird neu bewertet"));
    btn_pruefen->setEnabled(false);
    btn_oeffnen = new QPushButton(t("Produktseite öffnen"), knopfbereich);
    btn_keiner = new QPushButton(t("Kein passender Artikel"), knopfbereich);
    btn_keiner->setToolTip(t("Schließt die Suche, ohne eine Quelle anzulegen"));
    opt_abgelehnte = new QCheckBox(t("Abgelehnte mitzeigen"), knopfbereich);
    for (QPushButton* knopf : {btn_uebernehmen, btn_ablehnen, btn_pruefen, btn_oeffnen, btn_keiner}) {
        knopf->setAutoDefault(false);
        knopfbereich->addWidget(knopf);
    }
    knopfbereich->addStretch(1);
    knopfbereich->addWidget(opt_abgelehnte);
    theme::beschriftung_sichern({opt_abgelehnte});
    oben_aufbau->addWidget(knopfbereich);

    ansicht = new QWebEngineView(this);
    ansicht->setPage(browser::bedienseite(ansicht, db::Datenbank::profil_von(artikel)));
    ansicht->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ansicht->setMinimumHeight(150);
    teiler->addWidget(oben);
    teiler->addWidget(ansicht);
    teiler->setStretchFactor(0, 1);
    teiler->setStretchFactor(1, 1);
    wurzel->addWidget(teiler, 1);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* schliessen = knoepfe->button(QDialogButtonBox::Close);
    schliessen->setText(t("Schließen"));
    // Return in the term field searches; as the dialog's default button it would close it too.
    schliessen->setAutoDefault(false);
    schliessen->setDefault(false);
    wurzel->addWidget(knoepfe);

    const auto ohne = [this](const char* ort, void (SuchDialog::*methode)()) {
        return basis::geschuetzt_ohne_argumente(ort, [this, methode] { (this->*methode)(); });
    };
    connect(btn_suchen, &QPushButton::clicked, this, ohne("SuchDialog.suchen", &SuchDialog::suchen));
    connect(feld_suche, &QLineEdit::returnPressed, this, ohne("SuchDialog.suchen", &SuchDialog::suchen));
    connect(btn_begriff, &QPushButton::clicked, this, ohne("SuchDialog.naechster_begriff", &SuchDialog::naechster_begriff));
    connect(btn_einrichten, &QPushButton::clicked, this, ohne("SuchDialog.suche_einrichten", &SuchDialog::suche_einrichten));
    connect(btn_woerterbuch, &QPushButton::clicked, this,
            ohne("SuchDialog.woerterbuch_pflegen", &SuchDialog::woerterbuch_pflegen));
    connect(btn_uebernehmen, &QPushButton::clicked, this,
            ohne("SuchDialog.treffer_uebernehmen", &SuchDialog::treffer_uebernehmen));
    connect(btn_ablehnen, &QPushButton::clicked, this, ohne("SuchDialog.treffer_ablehnen", &SuchDialog::treffer_ablehnen));
    connect(btn_oeffnen, &QPushButton::clicked, this, ohne("SuchDialog.treffer_oeffnen", &SuchDialog::treffer_oeffnen));
    connect(btn_pruefen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("SuchDialog.top_treffer_pruefen", [this] { top_treffer_pruefen(); }));
    connect(btn_keiner, &QPushButton::clicked, this, &QDialog::reject);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tabelle, &QTableWidget::itemSelectionChanged, this,
            ohne("SuchDialog._auswahl_geaendert", &SuchDialog::_auswahl_geaendert));
    connect(tabelle, &QTableWidget::doubleClicked, this, ohne("SuchDialog.treffer_oeffnen", &SuchDialog::treffer_oeffnen));
    connect(shopwahl, &QComboBox::currentIndexChanged, this,
            ohne("SuchDialog._shop_gewechselt", &SuchDialog::_shop_gewechselt));
    connect(opt_abgelehnte, &QCheckBox::stateChanged, this, ohne("SuchDialog._tabelle_fuellen", &SuchDialog::_tabelle_fuellen));
    connect(ansicht, &QWebEngineView::loadFinished, this,
            basis::geschuetzt_als("SuchDialog._geladen", [this](bool ok) { _geladen(ok); }));

    _begriffe_bilden();
    _shops_fuellen();
}

void SuchDialog::_melden(const QString& text, const QString& art) {
    theme::status_melden(statusfeld, status, farben, text, art);
}

basis::Json* SuchDialog::_gewaehlter_treffer() {
    const QModelIndexList zeilen = tabelle->selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return nullptr;
    const int zeile = zeilen.first().row();
    if (zeile < 0 || zeile >= static_cast<int>(_sichtbar.size())) return nullptr;
    const int stelle = _sichtbar[static_cast<size_t>(zeile)];
    if (stelle < 0 || stelle >= static_cast<int>(treffer.size())) return nullptr;
    return &treffer[static_cast<size_t>(stelle)];
}

void SuchDialog::_auswahl_geaendert() {
    const basis::Json* gewaehlt = _gewaehlter_treffer();
    const bool hat_url = gewaehlt && !feld_text(*gewaehlt, "url").isEmpty();
    btn_uebernehmen->setEnabled(hat_url && !bei_anderem_haendler(feld_text(*gewaehlt, "url"), treffer_domain));
    btn_oeffnen->setEnabled(hat_url && !pruefung_);
    btn_ablehnen->setEnabled(gewaehlt != nullptr);
}

basis::Json SuchDialog::vergleichsdatensatz() const { return matcher::vergleichssatz(artikel); }

void SuchDialog::done(int ergebnis) {
    // Whatever closes the dialog (accept, Close, Escape, the window's box): nothing of a
    // search or check may run on afterwards.
    stempel_.neu();
    _warte_auf_treffer = false;
    _warte_auf_detail = false;
    pruefung_ = false;
    if (ansicht) ansicht->stop();
    QDialog::done(ergebnis);
}

}  // namespace suchen
