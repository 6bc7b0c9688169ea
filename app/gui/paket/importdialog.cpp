// The package import window: its widgets from top to bottom and their start state.
#include "paket/importdialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"

#include <QSet>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

using sprache::t;

namespace paket {

QStringList VORSCHAU_SPALTEN() {
    return {t("Nummer"), t("Bezeichnung"), t("Bereich"), t("Händler"), t("Felder"), t("Status")};
}

namespace {

constexpr int SPALTE_BEZEICHNUNG = 1;
const QString TRENNER = QStringLiteral("   \u00b7   ");

// The number of entries of an array or object member; 0 for anything else.
qint64 anzahl(const basis::Json& daten, const char* schluessel) {
    if (!daten.is_object()) return 0;
    const auto it = daten.find(schluessel);
    if (it == daten.end() || !(it->is_array() || it->is_object())) return 0;
    return qint64(it->size());
}

// The package's records are sources; an own article may have several of them. Numbers count
// through their key, as everywhere.
QString artikel_und_quellen(const basis::Json& daten) {
    const qint64 quellen = anzahl(daten, "artikel");
    QSet<QString> nummern;
    if (quellen > 0 && daten.at("artikel").is_array())
        for (const basis::Json& satz : daten.at("artikel"))
            nummern.insert(db::nummer_schluessel(basis::json_feld_text(satz, "eigene_nummer")));
    const QString artikel = sprache::t_n("{n} Artikel", "{n} Artikel", nummern.size());
    if (qint64(nummern.size()) == quellen) return artikel;
    return artikel + TRENNER + sprache::t_n("{n} Händlerquelle", "{n} Händlerquellen", quellen);
}

bool gesetzt(const basis::Json& daten, const char* schluessel) {
    if (!daten.is_object()) return false;
    const auto it = daten.find(schluessel);
    return it != daten.end() && basis::json_wahr(*it);
}

}  // namespace

QString kopfzeile_text(const basis::Json& daten, const QString& pfad) {
    // Only the date and the minute of the stored time, the wall time as the file gives it. The
    // text comes from outside: what does not read as a time is shown cut, as it stands.
    const QString erstellt = basis::json_feld_text(daten, "erstellt");
    QString zeit;
    if (const std::optional<QDateTime> wann = basis::iso_lesen(erstellt); wann && wann->isValid())
        zeit = erstellt.contains(u'T') || erstellt.contains(u' ')
                   ? t("{datum} um {uhrzeit}", {{u"datum", basis::datum_anzeige(wann->date())},
                                                {u"uhrzeit", wann->time().toString(QStringLiteral("HH:mm"))}})
                   : basis::datum_anzeige(wann->date());
    else
        zeit = erstellt.left(16);
    if (zeit.isEmpty()) zeit = t("unbekannt");
    QString absender = basis::json_feld_text(daten, "absender");
    if (absender.isEmpty()) absender = t("ohne Angabe");
    return t("Datei: {pfad}", {{u"pfad", pfad}}) + u'\n' + t("Erstellt: {zeit}", {{u"zeit", zeit}}) + TRENNER +
           t("Von: {absender}", {{u"absender", absender}}) + TRENNER +
           artikel_und_quellen(daten) + TRENNER +
           sprache::t_n("{n} Händler-Vorlage", "{n} Händler-Vorlagen", anzahl(daten, "shop_vorlagen"));
}

PaketImportDialog::PaketImportDialog(db::Datenbank& datenbank, const Paketinhalt& inhalt, const QString& pfad,
                                     QWidget* parent, Beschriftung beschriftung)
    : QDialog(parent), db(datenbank), paket(inhalt), einspielen(&paket_einspielen) {
    if (!beschriftung)
        beschriftung = [](const QString& text, const QString& rolle) { return picker::beschriftung(text, rolle); };
    const basis::Json& daten = paket.daten;

    setWindowTitle(t("Artikelpaket einlesen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The full size where the screen holds it, else as large as the screen allows.
    const QSize groesse = theme::auf_bildschirm(QSize(1000, 680), parent);
    const QScreen* schirm = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Title bar and borders come on top of the window's own height.
    const bool knapp = schirm && schirm->availableGeometry().height() < 680 + 40;
    resize(groesse);

    auto* aufbau = new QVBoxLayout(this);
    aufbau->setContentsMargins(16, knapp ? 8 : 14, 16, knapp ? 8 : 14);
    // A small screen gives the gaps to the preview.
    aufbau->setSpacing(knapp ? 5 : 10);

    auto* ueberschrift = new QLabel(t("Artikelpaket einlesen"), this);
    ueberschrift->setTextFormat(Qt::PlainText);
    ueberschrift->setProperty("rolle", QStringLiteral("ueberschrift"));
    aufbau->addWidget(ueberschrift);

    // Path, time and sender come from the file: never read as markup, whatever the factory does.
    kopfzeile = beschriftung(kopfzeile_text(daten, pfad), QStringLiteral("hinweis"));
    kopfzeile->setTextFormat(Qt::PlainText);
    kopfzeile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    aufbau->addWidget(kopfzeile);

    auto* optionen_kasten = new QGroupBox(t("Wie soll übernommen werden?"), this);
    auto* kasten = new QVBoxLayout(optionen_kasten);
    kasten->setSpacing(knapp ? 3 : 6);
    if (knapp) kasten->setContentsMargins(9, 6, 9, 6);

    opt_aktualisieren = new QCheckBox(t("Artikel mit bereits vorhandener Nummer überschreiben"), optionen_kasten);
    opt_aktualisieren->setToolTip(t("Ohne Haken werden vorhandene Nummern übersprungen."));
    kasten->addWidget(opt_aktualisieren);

    // A package that carries variants takes them over in place of its shop templates.
    vorlagen_frei_ = gesetzt(daten, "shop_vorlagen") || gesetzt(daten, "shop_varianten");
    opt_vorlagen = new QCheckBox(t("Händler-Vorlagen mit übernehmen"), optionen_kasten);
    opt_vorlagen->setChecked(vorlagen_frei_);
    opt_vorlagen->setEnabled(vorlagen_frei_);
    kasten->addWidget(opt_vorlagen);

    const basis::Json enthaelt =
        daten.is_object() && daten.contains("enthaelt") ? daten.at("enthaelt") : basis::Json::object();
    preise_frei_ = gesetzt(enthaelt, "preise") || gesetzt(enthaelt, "verlauf");
    opt_preise = new QCheckBox(t("Gelesene Preise und Verlauf mit übernehmen"), optionen_kasten);
    opt_preise->setChecked(preise_frei_);
    opt_preise->setEnabled(preise_frei_);
    if (!preise_frei_) opt_preise->setToolTip(t("In diesem Paket sind keine Preise enthalten."));
    kasten->addWidget(opt_preise);

    einstellungen_frei_ = gesetzt(daten, "einstellungen");
    opt_einstellungen = new QCheckBox(t("Einstellungen übernehmen"), optionen_kasten);
    opt_einstellungen->setEnabled(einstellungen_frei_);
    // Settings that belong to this computer, its accounts or its consents are never taken
    // over (einstellung_uebernehmbar); the user learns so before choosing the box.
    const QString ausgenommen =
        t("Nicht übernommen werden die Einstellungen dieses Computers: Sicherungs- und Exportordner, Mail-Zugang, "
          "Zustimmungen zu den Nutzungsbedingungen, abgerufene Dokumente, Laufmarken und Fensterzustand.");
    opt_einstellungen->setToolTip(einstellungen_frei_ ? ausgenommen
                                                      : t("In diesem Paket sind keine Einstellungen enthalten."));
    kasten->addWidget(opt_einstellungen);
    einstellungen_hinweis = beschriftung(ausgenommen, QStringLiteral("hinweis"));
    einstellungen_hinweis->setParent(optionen_kasten);
    einstellungen_hinweis->setVisible(einstellungen_frei_);
    kasten->addWidget(einstellungen_hinweis);

    auto* profilzeile = new QHBoxLayout;
    profilzeile->addWidget(beschriftung(t("Markt / Profil"), QStringLiteral("feldname")));
    profilwahl = new QComboBox(optionen_kasten);
    profilwahl->addItem(t("wie im Paket angegeben"), QVariant());
    // Profile names are the user's own; a combo box shows them as plain text.
    for (const QString& name : db.profilnamen()) profilwahl->addItem(t("alle auf: {name}", {{u"name", name}}), name);
    profilwahl->setCurrentIndex(0);
    profilwahl->setMinimumWidth(280);
    theme::klappliste_einrichten({profilwahl});
    profilzeile->addWidget(profilwahl);
    profilzeile->addStretch();
    kasten->addLayout(profilzeile);
    kasten->addWidget(beschriftung(t("Profile aus dem Paket, die es hier noch nicht gibt, werden leer angelegt. "
                                     "Anmeldung und Marktauswahl müssen darin einmal von Hand erledigt werden – "
                                     "Zugangsdaten sind aus gutem Grund nicht im Paket enthalten."),
                                   QStringLiteral("hinweis")));
    aufbau->addWidget(optionen_kasten);

    aufbau->addWidget(beschriftung(t("Vorschau"), QStringLiteral("feldname")));
    tabelle = new QTableWidget(0, int(VORSCHAU_SPALTEN().size()), this);
    tabelle->setHorizontalHeaderLabels(VORSCHAU_SPALTEN());
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setAlternatingRowColors(true);
    tabelle->setShowGrid(false);
    tabelle->verticalHeader()->hide();
    tabelle->horizontalHeader()->setSectionResizeMode(SPALTE_BEZEICHNUNG, QHeaderView::Stretch);
    aufbau->addWidget(tabelle, 1);

    statusfeld = new QFrame(this);
    statusfeld->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* status_aufbau = new QVBoxLayout(statusfeld);
    status_aufbau->setContentsMargins(12, 8, 12, 8);
    status = new QLabel(statusfeld);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status_aufbau->addWidget(status);
    fortschritt = new QProgressBar(statusfeld);
    fortschritt->setVisible(false);
    status_aufbau->addWidget(fortschritt);
    aufbau->addWidget(statusfeld);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btn_ok = knoepfe->button(QDialogButtonBox::Ok);
    btn_ok->setText(t("Übernehmen"));
    btn_ok->setProperty("rolle", QStringLiteral("haupt"));
    btn_abbrechen = knoepfe->button(QDialogButtonBox::Cancel);
    btn_abbrechen->setText(t("Abbrechen"));
    aufbau->addWidget(knoepfe);

    connect(knoepfe, &QDialogButtonBox::accepted, this,
            basis::geschuetzt_ohne_argumente("uebernehmen", [this] { uebernehmen(); }));
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both decide which stored source an article meets, so both rebuild the preview.
    connect(opt_aktualisieren, &QCheckBox::stateChanged, this,
            basis::geschuetzt_ohne_argumente("vorschau_aufbauen", [this] { vorschau_aufbauen(); }));
    connect(profilwahl, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("vorschau_aufbauen", [this] { vorschau_aufbauen(); }));
    connect(opt_vorlagen, &QCheckBox::stateChanged, this,
            basis::geschuetzt_ohne_argumente("knopf_pruefen", [this] { knopf_pruefen(); }));

    vorschau_aufbauen();
}

PaketImportDialog::~PaketImportDialog() = default;

Einspieloptionen PaketImportDialog::optionen() const {
    Einspieloptionen o;
    // A box the package has nothing for hands false on.
    o.aktualisieren = opt_aktualisieren->isChecked();
    o.vorlagen_uebernehmen = vorlagen_frei_ && opt_vorlagen->isChecked();
    o.preise_uebernehmen = preise_frei_ && opt_preise->isChecked();
    o.einstellungen_uebernehmen = einstellungen_frei_ && opt_einstellungen->isChecked();
    const QVariant ziel = profilwahl->currentData();
    if (ziel.isValid()) o.profil_ziel = ziel.toString();
    return o;
}

void PaketImportDialog::knopf_pruefen() {
    // A record the import would stop at blocks it as a whole: nothing of it would stay.
    btn_ok->setEnabled(!laeuft_ && fehlerhaft_ == 0 &&
                       (neu_ + ueberschreiben_ > 0 || (vorlagen_frei_ && opt_vorlagen->isChecked())));
}

}  // namespace paket
