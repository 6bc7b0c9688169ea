// Construction of the dialog, its top row and step 1.
#include "picker/artikeldialog.h"

#include "basis/json.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/feldliste.h"
#include "db/stammdatengrenzen.h"
#include "db/wert.h"
#include "layouthilfe/layouthilfe.h"
#include "picker/beschriftung.h"
#include "preise/preistext.h"
#include "ressourcen/ressourcen.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"
#include "theme/fluss.h"
#include "theme/platzhalter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QWebEngineView>
#include <QVBoxLayout>

#include <cmath>

using sprache::t;

namespace picker {

namespace {

// Shared by the small tool buttons and the full-page button, so their icons look alike in both
// rows.
const QString SYMBOLFARBE = QStringLiteral("#8a94a6");

// A column of the article row as text; the empty text without row or column.
QString spalte_text(const std::optional<db::Zeile>& artikel, const char* name) {
    if (!artikel || !artikel->hat(name)) return QString();
    return db::als_text(artikel->wert(name));
}

// A column of the article row as a number; nullopt without row or column, for NULL and for
// a text that is no plain decimal number.
std::optional<double> spalte_zahl(const std::optional<db::Zeile>& artikel, const char* name) {
    if (!artikel || !artikel->hat(name)) return std::nullopt;
    return db::als_zahl(artikel->wert(name));
}

// A field entry's value as text: a text as it is, anything else as its compact JSON.
QString json_text_von(const basis::Json& feld, const char* schluessel) {
    if (!feld.contains(schluessel)) return QString();
    return basis::json_wert_text(feld.at(schluessel), basis::JsonStil::kompakt);
}

// One entry of the dialog's field list from a stored field row or a field entry.
basis::Json feldeintrag(const basis::Json& feld) {
    const QString selektor = json_text_von(feld, "selektor");
    // The stored fallbacks exactly as they were: the automatic data ways the reader adds by
    // the field's kind are added at every reading anyway, and saving untouched must not
    // write them into the field.
    const basis::Json alt = basis::json_liste(db::wegliste(feld, "selektor_alt"));
    QString wert = json_text_von(feld, "letzter_wert");
    // "letzter_wert" wins whenever it is present and not null, even if its text is empty. A row
    // with "letzter_wert" "3,49" and "wert" "2,99" gives "3,49"; with a null "letzter_wert" it
    // gives "2,99".
    if (!feld.contains("letzter_wert") || feld.at("letzter_wert").is_null()) wert = json_text_von(feld, "wert");
    basis::Json eintrag = basis::Json::object();
    eintrag["name"] = json_text_von(feld, "name").toStdString();
    eintrag["selektor"] = selektor.toStdString();
    eintrag["selektor_alt"] = alt;
    eintrag["ist_preis"] = basis::json_wahr(feld.value("ist_preis", basis::Json()));
    eintrag["wert"] = wert.toStdString();
    return eintrag;
}

// The button shows an icon without text, so the tooltip is what tells the user its purpose. The
// parent widget owns it; the caller still has to add it to a layout.
QToolButton* kleiner_knopf(QWidget* eltern, const char* symbolname, const QString& tipp) {
    auto* knopf = new QToolButton(eltern);
    knopf->setIcon(symbole::symbol(QString::fromLatin1(symbolname), SYMBOLFARBE, 15));
    knopf->setIconSize(QSize(15, 15));
    knopf->setToolTip(tipp);
    knopf->setFixedSize(32, 30);
    return knopf;
}

}  // namespace

// Step 1 copies what it needs from the Vorgaben into members such as db, farben, nur_quelle and
// felder. Step 2 gets no arguments, so whatever it uses of them must be in place before it runs.
ArtikelDialog::ArtikelDialog(const Vorgaben& vorgaben) : QDialog(vorgaben.parent) {
    _schritt1_aufbauen(vorgaben);
    _schritt2_aufbauen();
}

ArtikelDialog::~ArtikelDialog() {
    // A dying page still answers its pending scripts. Those answers must find the dialog
    // whole and marked as gone, so the view and its pages go first.
    _seite_geloest = true;
    // Left to the base class, child widgets would die only after this class's own members are
    // destroyed, too late for an answer that still reads them. The pointer is cleared so that a
    // later check finds no view. Deleting is also fine when no view was made, since delete on null
    // does nothing.
    delete ansicht;
    ansicht = nullptr;
}

// Runs in a fixed order: first the members taken from the Vorgaben, then the window, the field
// list and the start state, and last the widgets. The helper methods read db, farben, nur_quelle,
// _artikel and s1 as members, so each of these must be set before the helper that uses it is
// called.
void ArtikelDialog::_schritt1_aufbauen(const Vorgaben& vorgaben) {
    const bool dunkel = vorgaben.dunkel.value_or(theme::ist_dunkel());
    farben = theme::palette(dunkel);
    db = vorgaben.datenbank;
    nur_quelle = vorgaben.nur_quelle;
    _tutorial = vorgaben.tutorial;
    // A row without columns counts as no article: _artikel is then not assigned and the title
    // speaks of creating. The widgets below need no such distinction, because spalte_text gives
    // the empty text when there is no row.
    const bool mit_artikel = vorgaben.artikel && vorgaben.artikel->groesse() > 0;
    if (mit_artikel) _artikel = vorgaben.artikel;
    artikel_id.reset();
    // artikel_id stays empty when the row has no id column or its value is no whole number, so a
    // set artikel_id always comes from the row that was passed in.
    if (_artikel && _artikel->hat("id")) {
        if (auto id = db::als_ganz(_artikel->wert("id"))) artikel_id = *id;
    }
    springe_zu.reset();
    aktualisiere_id.reset();
    weitere_quelle = false;

    if (nur_quelle)
        setWindowTitle(mit_artikel ? t("Händlerquelle bearbeiten") : t("Händlerquelle anlegen"));
    else
        setWindowTitle(mit_artikel ? t("Artikel bearbeiten") : t("Artikel anlegen"));
    setWindowIcon(ressourcen::programm_icon());
    // Changing the window flags hides a window that is already visible, so this belongs in the
    // construction, before the dialog is shown. The existing flags are kept and only the buttons
    // are added.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The default size comes first. Set after the next call, it would override any size which that
    // call restores.
    resize(1280, 940);
    layouthilfe::fenster_groesse_merken(this, db, QStringLiteral("picker_fenster"));

    // The field list: every entry with its five keys, the image field always present.
    basis::Json liste = basis::Json::array();
    if (vorgaben.felder.is_array() && !vorgaben.felder.empty()) {
        // Entries that are no objects are skipped. A list such as [3, {"name": "Preis"}] therefore
        // yields one entry from here. The default price field below is used only when the input is
        // no array or is empty, not when all its entries were skipped.
        for (const auto& feld : vorgaben.felder)
            if (feld.is_object()) liste.push_back(feldeintrag(feld));
    } else {
        // The default has the same five keys that feldeintrag writes, so code reading the list
        // finds one shape whether the fields were stored or not. The empty selector means that no
        // place on the page has been chosen yet.
        liste.push_back({{"name", "Preis"}, {"selektor", ""}, {"selektor_alt", basis::Json::array()},
                         {"ist_preis", true}, {"wert", ""}});
    }
    felder = db::produktbild_ergaenzen(liste);

    _ziel.reset();
    _vorlage_geprueft = false;
    _vorlage_name.clear();
    _vorlagen_kandidaten = basis::Json::array();
    _sperre = false;
    _auto_lauf = 0;
    _auto_aktiv = false;
    _auto_bestes = basis::Json::object();
    _auto_signatur.clear();
    _auto_stabil = 0;
    // Taken from the stored row and not from the address field, so typing another address does not
    // change it by itself. It is empty for a new article.
    _produkt_ziel_url = spalte_text(_artikel, "url");
    _login_rueckkehr_ausstehend = false;
    _login_rueckkehr_laeuft = false;
    _markt_einrichtung_aktiv = false;

    auto* wurzel = new QVBoxLayout(this);
    wurzel->setSpacing(7);
    wurzel->setContentsMargins(12, 10, 12, 10);
    _kopfzeile_aufbauen(wurzel);

    auto* kasten = new QGroupBox(t("Schritt 1  –  Artikel benennen und Seite laden"), this);
    // s1 has to exist before the helpers run: _block adds its rows to it, and
    // _profilzeile_aufbauen finds the group box through s1->parentWidget().
    s1 = new QVBoxLayout(kasten);
    s1->setSpacing(8);

    // These four fields are only created here. Number, name and area are placed by
    // _profilzeile_aufbauen, the address by _preise_und_details_aufbauen. Until then the group box
    // owns them, but they have no position in the form.
    feld_nummer = new QLineEdit(spalte_text(_artikel, "eigene_nummer"), kasten);
    layouthilfe::textgrenze_setzen(feld_nummer, u"eigene_nummer");
    feld_nummer->setPlaceholderText(t("z. B. 100482"));
    feld_bezeichnung = new QLineEdit(spalte_text(_artikel, "bezeichnung"), kasten);
    layouthilfe::textgrenze_setzen(feld_bezeichnung, u"bezeichnung");
    feld_bezeichnung->setPlaceholderText(t("z. B. Pflanzenmargarine 2,5 kg"));
    feld_url = new QLineEdit(spalte_text(_artikel, "url"), kasten);
    layouthilfe::textgrenze_setzen(feld_url, u"url");
    feld_url->setPlaceholderText(t("https://www.beispiel-shop.de/produkt/12345"));
    feld_bereich = new QLineEdit(spalte_text(_artikel, "bereich"), kasten);
    layouthilfe::textgrenze_setzen(feld_bereich, u"bereich");
    feld_bereich->setPlaceholderText(t("z. B. Molkerei"));
    layouthilfe::anfang_zeigen({feld_nummer, feld_bezeichnung, feld_url, feld_bereich});
    for (QLineEdit* feld : {feld_nummer, feld_bezeichnung, feld_url, feld_bereich}) theme::platzhalter_ganz(feld);
    if (db) {
        const QStringList bereiche = db->alle_bereiche();
        // The completer only suggests; an area that is not in the list can still be typed. Case is
        // ignored, so "mol" offers "Molkerei". Without a database or without stored areas the
        // field stays a plain text field.
        if (!bereiche.isEmpty()) {
            auto* vervollstaendigung = new QCompleter(bereiche, this);
            vervollstaendigung->setCaseSensitivity(Qt::CaseInsensitive);
            feld_bereich->setCompleter(vervollstaendigung);
            // A click into the next field while the list is open must land there.
            theme::vervollstaendigung_einrichten(vervollstaendigung);
        }
    }

    // The two helpers append to s1 in the order they are called, so this call puts number, name,
    // area and profile above the address and the price details.
    _profilzeile_aufbauen();
    // _preise_und_details_aufbauen takes the parent of its widgets from kasten1, so this
    // assignment must come before that call. With a null parent those widgets would start out
    // without an owner.
    kasten1 = kasten;
    _preise_und_details_aufbauen();
    // The fields were made before their places were settled: Tab follows the form as it stands.
    layouthilfe::tabfolge_wie_angeordnet(s1);
}

// Lays out the top row from left to right. The browser, rename and product-page buttons are
// created hidden and are only shown later; the full-page and tour buttons get their handlers right
// here.
void ArtikelDialog::_kopfzeile_aufbauen(QVBoxLayout* wurzel) {
    auto* kopfzeile = new QHBoxLayout();
    kurzinfo = new QLabel(this);
    kurzinfo->setProperty("rolle", QStringLiteral("hinweis"));
    kurzinfo->setTextFormat(Qt::PlainText);  // it shows names and domains from outside
    // The stretch factor of 1 gives the label all spare width, which pushes the buttons to the
    // right edge. Hidden buttons take no space, so the label also fills their place until they are
    // shown.
    kopfzeile->addWidget(kurzinfo, 1);

    btn_browser_zurueck = kleiner_knopf(this, "pfeil_links", t("Eine Seite zurück"));
    btn_browser_vor = kleiner_knopf(this, "pfeil_rechts", t("Eine Seite vor"));
    btn_browser_neu = kleiner_knopf(this, "abfragen", t("Seite neu laden"));
    for (QToolButton* knopf : {btn_browser_zurueck, btn_browser_vor, btn_browser_neu}) {
        knopf->hide();
        kopfzeile->addWidget(knopf);
    }

    btn_profil_umbenennen = new QPushButton(t("Marktname ändern …"), this);
    btn_profil_umbenennen->setToolTip(t("Benennt das aktuell gewählte Marktprofil direkt um, sobald der tatsächliche "
                                        "Betrieb oder Standort feststeht."));
    btn_profil_umbenennen->hide();
    kopfzeile->addWidget(btn_profil_umbenennen);

    btn_browser_artikel = new QPushButton(t("Zur Artikelseite"), this);
    btn_browser_artikel->setToolTip(
        t("Lädt nach Anmeldung oder Marktauswahl wieder die gespeicherte Produktseite dieses Artikels."));
    btn_browser_artikel->hide();
    kopfzeile->addWidget(btn_browser_artikel);

    btn_vollseite = new QPushButton(t("Händler groß anzeigen"), this);
    btn_vollseite->setIcon(symbole::symbol(QStringLiteral("vollbild"), SYMBOLFARBE, 16));
    btn_vollseite->setIconSize(QSize(16, 16));
    btn_vollseite->setCheckable(true);
    btn_vollseite->setToolTip(t("Blendet nur die Bearbeitungsfelder aus und vergrößert die Händlerseite. Die "
                                "Ladegeschwindigkeit ändert sich dadurch nicht. Währenddessen läuft keine "
                                "automatische Felderkennung."));
    // toggled also fires when code changes the checked state, while clicked fires only on the
    // user's action. Leaving the large view with setChecked(false) thus runs _browsermodus as
    // well, and button and view cannot drift apart.
    connect(btn_vollseite, &QPushButton::toggled, this,
            basis::geschuetzt_als("ArtikelDialog::_browsermodus", [this](bool an) { _browsermodus(an); }));
    kopfzeile->addWidget(btn_vollseite);

    btn_tour = new QPushButton(QStringLiteral("?"), this);
    btn_tour->setFixedWidth(30);
    btn_tour->setToolTip(t("Geführte Tour durch dieses Fenster – hebt die Felder Schritt für Schritt hervor."));
    connect(btn_tour, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("ArtikelDialog::_tutorial_starten", [this] { _tutorial_starten(); }));
    // The default "1" keeps the tour button visible as long as the setting was never stored. Any
    // stored value other than "1" hides it. Without a database there is nothing to ask, and the
    // button stays visible.
    if (db && db->einstellung(QStringLiteral("hilfe_knoepfe"), QStringLiteral("1")) != QStringLiteral("1"))
        btn_tour->hide();
    kopfzeile->addWidget(btn_tour);

    wurzel->addLayout(kopfzeile);
}

// Builds the profile choice with its buttons and then places the first four blocks of the form,
// because the profile row belongs directly below number, name and area.
void ArtikelDialog::_profilzeile_aufbauen() {
    QWidget* kasten = s1->parentWidget();
    feld_profil = new QComboBox(kasten);
    QString aktuelles = QStringLiteral("Standard");
    if (!db) {
        feld_profil->addItem(QStringLiteral("Standard"), QStringLiteral("Standard"));
    } else {
        // Each name is stored as the visible text and as the item data. The lookup below goes by
        // the data, and _profil_umbenennen in marktprofil.cpp rewrites both, so they must stay
        // equal.
        for (const QString& name : db->profilnamen()) feld_profil->addItem(name, name);
        if (_artikel) aktuelles = db::Datenbank::profil_von(*_artikel);
    }
    // findData returns -1 for a name that is not in the list, for example when the article's
    // profile is no longer among the stored ones; the first entry is then chosen. The box was
    // created just above and has no handler yet, so setting the start choice triggers no profile
    // switch.
    const int nummer = feld_profil->findData(aktuelles);
    feld_profil->setCurrentIndex(nummer >= 0 ? nummer : 0);
    feld_profil->setToolTip(t("Legt fest, mit welcher Anmeldung und welcher Marktauswahl dieser\n"
                              "Artikel abgefragt wird. Ein neuer Markt kann direkt daneben\n"
                              "angelegt und anschließend auf der geöffneten Händlerseite gewählt\n"
                              "werden."));

    // The row is created without a parent. It gets one when _block hands it to s1 further down;
    // the widgets in it already belong to the group box.
    auto* profil_zeile = new QHBoxLayout();
    profil_zeile->setContentsMargins(0, 0, 0, 0);
    profil_zeile->setSpacing(6);
    profil_zeile->addWidget(feld_profil, 1);
    btn_profil_umbenennen_klein = kleiner_knopf(kasten, "bearbeiten", t("Das ausgewählte Marktprofil umbenennen."));
    profil_zeile->addWidget(btn_profil_umbenennen_klein);
    btn_profil_neu = new QPushButton(t("Anderen Markt sicher testen …"), kasten);
    btn_profil_neu->setToolTip(t("Erstellt zuerst eine Kopie der aktuellen Anmeldung. In dieser Kopie kann ein anderer "
                                 "Betrieb oder Standort gesucht werden, ohne den gespeicherten Markt des bisherigen "
                                 "Profils zu verändern."));
    profil_zeile->addWidget(btn_profil_neu);
    btn_profile_pruefen = new QPushButton(t("Märkte prüfen …"), kasten);
    btn_profile_pruefen->setToolTip(
        t("Öffnet die Produktseite nacheinander in allen vorhandenen Marktprofilen und sucht eindeutig lesbare "
          "Preise. Anschließend wird eine geschulte Marktliste vollständig und nur temporär durchsucht. Mehrere "
          "Funde werden mit ihrem jeweiligen Marktpreis verglichen. Ein dauerhaftes Profil wird erst nach Ihrer "
          "Auswahl angelegt. Nach dem ersten Preisfund kann die Restprüfung weiterlaufen oder direkt mit den "
          "bisherigen Funden beendet werden."));
    profil_zeile->addWidget(btn_profile_pruefen);
    btn_marktberichte = kleiner_knopf(kasten, "bericht", t("Protokolle der letzten Marktprüfungen anzeigen."));
    profil_zeile->addWidget(btn_marktberichte);
    // The casts are needed because a braced list in a range-for must have elements of one type,
    // and these are QPushButton and QToolButton pointers. The commands behind them work on stored
    // profiles and reports, so they are disabled without a database.
    for (QWidget* knopf : {static_cast<QWidget*>(btn_profil_neu), static_cast<QWidget*>(btn_profile_pruefen),
                           static_cast<QWidget*>(btn_marktberichte)})
        knopf->setEnabled(db != nullptr);
    theme::klappliste_einrichten({feld_profil});

    // The last argument only adds the star to the title. It checks nothing, so a required field
    // must be verified elsewhere when the article is saved.
    _block(t("Eigene Artikelnummer"), feld_nummer, t("Ihre Nummer aus dem eigenen System"), true);
    _block(t("Bezeichnung"), feld_bezeichnung, t("Optional, zur Wiedererkennung in der Liste"));
    _block(t("Bereich"), feld_bereich, t("Optional, z. B. Warengruppe"));
    _block(t("Markt / Anmeldung"), profil_zeile,
           t("Wichtig: Eine Marktauswahl auf der Händlerseite wird sofort im gewählten Profil gespeichert. Für einen "
             "anderen Standort deshalb zuerst „Anderen Markt sicher testen“ verwenden."));
}

// For price, tax rate, factor and tiers the stored value is kept beside what the field first
// shows. The two can differ, because the display rounds or replaces values. With both at hand an
// untouched field can be told from an edited one, and the stored value need not be rebuilt from
// its shown form.
void ArtikelDialog::_preise_und_details_aufbauen() {
    QWidget* kasten = kasten1;

    // Own price tile.
    feld_vk = new QLineEdit(kasten);
    feld_vk->setPlaceholderText(t("z. B. 12,49"));
    feld_vk->setMaximumWidth(120);
    // A missing column and NULL both leave the field empty and the two remembered values at their
    // defaults, so "no price" is never shown as a price of zero.
    if (_artikel && _artikel->hat("eigener_preis") && !db::ist_null(_artikel->wert("eigener_preis"))) {
        const db::Wert& preis = _artikel->wert("eigener_preis");
        _vk_gespeichert = db::als_zahl(preis);
        // A stored text that is no number is shown as it is, so saving reports it.
        _vk_anfangstext = _vk_gespeichert ? preise::betrag_anzeige(*_vk_gespeichert) : db::als_text(preis);
        feld_vk->setText(_vk_anfangstext);
    }
    feld_vk->setToolTip(t("Optional. Damit zeigt die Übersicht den Abstand zum günstigsten\n"
                          "Wettbewerber. Lässt sich auch über den Import pflegen."));

    feld_vk_basis = new QComboBox(kasten);
    // The visible text is translated, the item data is not. The stored keys "brutto" and "netto"
    // are therefore the same in every language, and lookups have to go by the data.
    feld_vk_basis->addItem(t("Brutto"), QStringLiteral("brutto"));
    feld_vk_basis->addItem(t("Netto"), QStringLiteral("netto"));
    QString vk_basis = spalte_text(_artikel, "vk_preisbasis");
    if (vk_basis.isEmpty()) vk_basis = QStringLiteral("brutto");
    // An unknown stored value gives -1 from findData, which max raises to 0, the first entry. An
    // empty or missing value was already replaced by "brutto", so both cases end at "Brutto".
    feld_vk_basis->setCurrentIndex(std::max(0, feld_vk_basis->findData(vk_basis)));
    feld_vk_basis->setToolTip(t("Ist der eigene VK netto oder inklusive MwSt. eingetragen?"));

    feld_mwst = new QDoubleSpinBox(kasten);
    // Range and decimals must be set before the value: setValue clamps and rounds to whatever
    // applies at that moment, and the box starts with defaults of its own.
    feld_mwst->setRange(0.0, db::MWST_HOECHSTENS);
    feld_mwst->setDecimals(1);
    feld_mwst->setSingleStep(1.0);
    feld_mwst->setSuffix(QStringLiteral(" %"));
    // Three cases are kept apart: a number is remembered as a number, a text that is no number as
    // that text, and anything else as null. A stored "abc" is thus remembered as "abc" while the
    // box shows 0.0. Only a row without the column, or no row at all, starts at 19.
    _mwst_vorhanden = _artikel && _artikel->hat("mwst_satz");
    if (_mwst_vorhanden) {
        const db::Wert& satz = _artikel->wert("mwst_satz");
        const auto zahl = db::als_zahl(satz);
        if (zahl)
            _mwst_gespeichert = *zahl;
        else if (db::ist_text(satz))
            _mwst_gespeichert = db::als_text(satz).toStdString();
        else
            _mwst_gespeichert = nullptr;
        // NaN and infinity cannot be shown sensibly in the box and appear as 0.0. The remembered
        // value is not changed by this.
        feld_mwst->setValue(zahl && std::isfinite(*zahl) ? *zahl : 0.0);
    } else {
        feld_mwst->setValue(19.0);
    }
    // Read back from the box and not from the row, because the box may have rounded or clamped the
    // value. A stored 7.04 is shown with one decimal as 7.0; compared with 7.04, the untouched box
    // would look edited.
    _mwst_anfangswert = feld_mwst->value();
    feld_mwst->setToolTip(t("MwSt.-Satz dieses Artikels für den Brutto-Marktvergleich."));

    // Price, basis and rate share one container, so they enter the flowing row below as a single
    // item and are not torn apart there.
    auto* vk_kachel = new QWidget(kasten);
    auto* vk_zeile = new QHBoxLayout(vk_kachel);
    vk_zeile->setContentsMargins(0, 0, 0, 0);
    vk_zeile->setSpacing(4);
    vk_zeile->addWidget(beschriftung(t("Eigener VK"), QStringLiteral("feldname")));
    vk_zeile->addWidget(feld_vk);
    vk_zeile->addWidget(feld_vk_basis);
    vk_zeile->addWidget(feld_mwst);

    // Identity details and note.
    feld_ean = new QLineEdit(spalte_text(_artikel, "ean"), kasten);
    layouthilfe::textgrenze_setzen(feld_ean, u"ean");
    feld_ean->setPlaceholderText(t("z. B. 8710426110126"));
    feld_ean->setMaximumWidth(150);
    feld_ean->setToolTip(t("Verbessert die Artikelsuche erheblich – eine übereinstimmende EAN\n"
                           "gilt als sicherster Treffer."));
    feld_marke = new QLineEdit(spalte_text(_artikel, "marke"), kasten);
    layouthilfe::textgrenze_setzen(feld_marke, u"marke");
    feld_marke->setPlaceholderText(t("z. B. Markenname"));
    feld_marke->setMaximumWidth(130);
    feld_inhalt = new QLineEdit(spalte_text(_artikel, "inhalt"), kasten);
    layouthilfe::textgrenze_setzen(feld_inhalt, u"inhalt");
    feld_inhalt->setPlaceholderText(t("z. B. 2,5 kg"));
    feld_inhalt->setMaximumWidth(110);
    feld_notiz = new QLineEdit(spalte_text(_artikel, "notiz"), kasten);
    layouthilfe::textgrenze_setzen(feld_notiz, u"notiz");
    feld_notiz->setPlaceholderText(t("frei, z. B. „Aktionsware bis KW 12“"));
    feld_notiz->setMinimumWidth(200);
    // Each field at least as wide as its whole example; a maximum width above gives way.
    for (QLineEdit* feld : {feld_vk, feld_ean, feld_marke, feld_inhalt, feld_notiz}) theme::platzhalter_ganz(feld);

    // This source's price basis and conversion factor.
    feld_quell_basis = new QComboBox(kasten);
    feld_quell_basis->addItem(t("Automatisch (bekannter Großhandel netto)"), QStringLiteral("auto"));
    feld_quell_basis->addItem(t("Brutto"), QStringLiteral("brutto"));
    feld_quell_basis->addItem(t("Netto"), QStringLiteral("netto"));
    // The same pattern as for the own price, but with "auto" as the fallback: an empty value is
    // replaced by it, and an unknown one lands on index 0, which is also "auto".
    QString quell_basis = spalte_text(_artikel, "quell_preisbasis");
    if (quell_basis.isEmpty()) quell_basis = QStringLiteral("auto");
    feld_quell_basis->setCurrentIndex(std::max(0, feld_quell_basis->findData(quell_basis)));
    feld_quell_basis->setToolTip(t("Automatisch erkennt bekannte Großhändler als Nettoquelle. Für Sonderfälle kann die "
                                   "Angabe je Händlerquelle überschrieben werden."));

    feld_faktor = new QLineEdit(kasten);
    feld_faktor->setPlaceholderText(QStringLiteral("1"));
    feld_faktor->setMaximumWidth(80);
    _faktor_gespeichert = spalte_zahl(_artikel, "faktor");
    // A factor within 0.0001 of 1 counts as 1 and leaves the field empty, where the placeholder
    // shows "1". So 1.00005 is not displayed, while 0.5 is. A factor that is not finite also
    // leaves the field empty; _faktor_gespeichert keeps the value in each case.
    if (_faktor_gespeichert && std::isfinite(*_faktor_gespeichert) && std::abs(*_faktor_gespeichert - 1.0) > 0.0001)
        _faktor_anfangstext = basis::zahl_anzeige(*_faktor_gespeichert, 2);
    feld_faktor->setText(_faktor_anfangstext);
    feld_faktor->setToolTip(t("Nur nötig, wenn dieser Händler eine andere Gebindegröße führt.\n\n"
                              "Beispiel: Sie vergleichen auf 1 kg, dieser Händler verkauft 2 kg.\n"
                              "Dann hier 0,5 eintragen – die zusammengefasste Ansicht rechnet\n"
                              "den Preis damit um, statt dass Sie jedes Mal selbst rechnen.\n\n"
                              "Der gelesene Preis bleibt unverändert; umgerechnet wird nur für\n"
                              "den Vergleich."));
    theme::klappliste_einrichten({feld_vk_basis, feld_quell_basis});

    // Address row.
    btn_laden = new QPushButton(t("Seite laden"), kasten);
    btn_laden->setProperty("rolle", QStringLiteral("haupt"));
    btn_websuche = new QPushButton(t("Im Web suchen …"), kasten);
    btn_websuche->setToolTip(t("Artikelnamen eintippen statt die Adresse zu suchen.\n"
                               "Die Treffer werden aufgelistet; ein Klick übernimmt die Adresse."));
    btn_adresse_uebernehmen = new QPushButton(t("Adresse übernehmen"), kasten);
    btn_adresse_uebernehmen->setToolTip(t("Übernimmt die Adresse der Seite, die gerade rechts im Fenster steht.\n"
                                          "Nützlich, wenn man sich von Hand zur Produktseite durchgeklickt hat."));
    // The address gets the row's width with the load button beside it; the two ways to find
    // an address stand below, so a narrow form column leaves the address readable.
    auto* zeile_url = new QVBoxLayout();
    zeile_url->setSpacing(6);
    auto* zeile_laden = new QHBoxLayout();
    zeile_laden->addWidget(feld_url, 1);
    zeile_laden->addWidget(btn_laden);
    zeile_url->addLayout(zeile_laden);
    zeile_url->addWidget(theme::knopfzeile({btn_websuche, btn_adresse_uebernehmen}, 6));
    // _block appends at once, so the address lands directly below the profile row. The rows for
    // details, tiers and source are built next but only added to s1 after the tier loop.
    _block(t("Adresse der Produktseite"), zeile_url,
           t("Die Seite des Artikels beim Händler – nicht die Suchergebnisseite. Adresse unbekannt? „Im Web "
             "suchen“ drücken."),
           true);

    auto* zeile_extra = new Flussbereich(nullptr, 0, 10);
    zeile_extra->addWidget(vk_kachel);
    zeile_extra->addWidget(_paar(t("EAN"), feld_ean));
    zeile_extra->addWidget(_paar(t("Marke"), feld_marke));
    zeile_extra->addWidget(_paar(t("Inhalt"), feld_inhalt));
    zeile_extra->addWidget(_paar(t("Notiz"), feld_notiz));
    auto* zeile_quelle = new Flussbereich(nullptr, 0, 10);
    zeile_quelle->addWidget(_paar(t("Händlerpreis"), feld_quell_basis));
    zeile_quelle->addWidget(_paar(t("Umrechnung"), feld_faktor));

    // Own tiers.
    btn_staffel = new QToolButton(kasten);
    btn_staffel->setText(t("Eigene VK-Staffel (optional)"));
    btn_staffel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btn_staffel->setArrowType(Qt::RightArrow);
    btn_staffel->setCheckable(true);
    // Flat, with a ring while it has the focus.
    btn_staffel->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 4px; padding: 1px; } "
                                              "QToolButton:focus { border-color: %1; }")
                                   .arg(farben.at(QStringLiteral("akzent"))));
    btn_staffel->setToolTip(t("Ihre eigenen mengenabhängigen Verkaufspreise (z. B. ab 6 Stück günstiger). "
                              "Händler-Staffelpreise und Staffelmenge werden dagegen unten als Seitenfelder "
                              "automatisch erkannt."));
    staffel_bereich = new QWidget(kasten);
    auto* staffel_box = new QVBoxLayout(staffel_bereich);
    staffel_box->setContentsMargins(14, 2, 0, 2);
    staffel_box->setSpacing(4);
    staffel_felder.clear();
    std::vector<std::pair<int, double>> vorhandene_staffel;
    const QString nummer = basis::trimmen(spalte_text(_artikel, "eigene_nummer"));
    // Tiers are looked up by the own article number, not by the row's id, so a blank number has
    // nothing to look up. When only a source is edited they are not read at all, because the tier
    // area is hidden in that mode.
    if (db && _artikel && !nur_quelle && !nummer.isEmpty()) {
        try {
            vorhandene_staffel = db->eigene_staffel_holen(nummer);
        } catch (...) {
            // The tiers are an extra; the dialog opens without them.
            vorhandene_staffel.clear();
        }
    }
    _staffel_anfangstexte.clear();
    _staffel_gespeichert.clear();
    // Row i shows stored tier i. With two stored tiers the third row stays blank, and
    // _staffel_anfangstexte and _staffel_gespeichert hold two entries while staffel_felder holds
    // three. Code that walks the rows must check the index against the shorter lists.
    for (int i = 0; i < 3; ++i) {
        auto* reihe = new QHBoxLayout();
        reihe->setSpacing(6);
        auto* menge = new QSpinBox(staffel_bereich);
        menge->setRange(0, db::STAFFELMENGE_HOECHSTENS);
        // The special text replaces the lowest value, so quantity 0, meaning no tier, looks blank.
        // It has to be a space, because Qt treats an empty special text as none and would show 0
        // again.
        menge->setSpecialValueText(QStringLiteral(" "));
        menge->setMaximumWidth(90);
        menge->setToolTip(t("Ab welcher Menge dieser Preis gilt (leer = keine Stufe)."));
        auto* preis = new QLineEdit(staffel_bereich);
        preis->setPlaceholderText(t("z. B. 5,99"));
        preis->setMaximumWidth(120);
        theme::platzhalter_ganz(preis);
        if (i < static_cast<int>(vorhandene_staffel.size())) {
            menge->setValue(vorhandene_staffel[i].first);
            preis->setText(preise::betrag_anzeige(vorhandene_staffel[i].second));
            // Taken from the field after it was filled, so it is exactly the text the user sees at
            // the start. The unrounded price goes into the parallel list at the same index.
            _staffel_anfangstexte.push_back(preis->text());
            _staffel_gespeichert.push_back(vorhandene_staffel[i].second);
        }
        reihe->addWidget(beschriftung(t("ab"), QStringLiteral("feldname")));
        reihe->addWidget(menge);
        reihe->addWidget(beschriftung(t("Stück  →"), QStringLiteral("feldname")));
        reihe->addWidget(preis);
        reihe->addStretch();
        staffel_box->addLayout(reihe);
        staffel_felder.emplace_back(menge, preis);
    }

    // These calls settle the order on the form: details, tier button, tier area, source row. They
    // also give the flowing rows, created without a parent, their owner.
    s1->addWidget(zeile_extra);
    s1->addWidget(btn_staffel);
    s1->addWidget(staffel_bereich);
    s1->addWidget(zeile_quelle);

    staffel_bereich->hide();
    connect(btn_staffel, &QToolButton::toggled, this,
            basis::geschuetzt_als("ArtikelDialog::_staffel_umschalten", [this](bool an) { _staffel_umschalten(an); }));
    // Must follow the connect above: checking the button fires toggled, and _staffel_umschalten
    // then opens the area and turns the arrow. Checked earlier, the button would be on while the
    // area stayed hidden. Without stored tiers the button remains unchecked, which matches the
    // hidden area.
    if (!vorhandene_staffel.empty()) btn_staffel->setChecked(true);

    // In this mode the address, the profile, the source's price basis and the factor stay
    // editable, because they belong to the source. Everything that belongs to the article is
    // locked, and the same explanation is used for the tooltips and the visible hint.
    if (nur_quelle) {
        const QString erklaerung =
            t("Grau dargestellte Angaben gehören zum Oberartikel und gelten für alle Quellen. Hier bearbeiten Sie nur "
              "Händleradresse, Marktprofil, Umrechnung und Preisstellen.");
        // A combo box has no read-only mode, so it is disabled, unlike the text fields below,
        // which stay readable as read-only fields.
        feld_vk_basis->setEnabled(false);
        feld_mwst->setEnabled(false);
        // Buttons to step a value that cannot change would invite a click.
        feld_mwst->setButtonSymbols(QAbstractSpinBox::NoButtons);
        for (QLineEdit* feld :
             {feld_nummer, feld_bezeichnung, feld_bereich, feld_vk, feld_ean, feld_marke, feld_inhalt, feld_notiz}) {
            feld->setReadOnly(true);
            // Nothing to type here: the keyboard passes it by.
            feld->setFocusPolicy(Qt::NoFocus);
            // Replaces the earlier tooltips, which explain how to fill in a field that cannot be
            // filled in here.
            feld->setToolTip(erklaerung);
        }
        btn_staffel->hide();
        staffel_bereich->hide();
        QLabel* quellhinweis = beschriftung(erklaerung, QStringLiteral("hinweis"));
        quellhinweis->setStyleSheet(QStringLiteral("color: ") + farben.at(QStringLiteral("akzent")) +
                                    QStringLiteral("; font-weight: 600;"));
        s1->addWidget(quellhinweis);
    }
}

// Appends title, content and, if there is one, the hint to s1, so the order of calls is the order
// on the form. An empty hint adds no empty row.
void ArtikelDialog::_block(const QString& titel, QWidget* inhalt, const QString& hinweis, bool pflicht) {
    s1->addWidget(beschriftung(pflicht ? titel + QStringLiteral("  *") : titel, QStringLiteral("feldname")));
    s1->addWidget(inhalt);
    if (!hinweis.isEmpty()) s1->addWidget(beschriftung(hinweis, QStringLiteral("hinweis")));
}

// The same for content that is itself a row of widgets. A QLayout is no QWidget and needs
// addLayout; s1 then takes ownership, so the layout passed in must not belong to another one
// already.
void ArtikelDialog::_block(const QString& titel, QLayout* inhalt, const QString& hinweis, bool pflicht) {
    s1->addWidget(beschriftung(pflicht ? titel + QStringLiteral("  *") : titel, QStringLiteral("feldname")));
    s1->addLayout(inhalt);
    if (!hinweis.isEmpty()) s1->addWidget(beschriftung(hinweis, QStringLiteral("hinweis")));
}

// The container has no parent when it is returned, so the caller must add it to a layout or it is
// never deleted. Adding the widget to the inner row moves it from its former parent into the
// container, and from then on it is shown, hidden and deleted together with its label.
QWidget* ArtikelDialog::_paar(const QString& label, QWidget* widget, const QString& tooltip) {
    auto* behaelter = new QWidget();
    auto* z = new QHBoxLayout(behaelter);
    z->setContentsMargins(0, 0, 0, 0);
    z->setSpacing(4);
    QLabel* k = beschriftung(label, QStringLiteral("feldname"));
    if (!tooltip.isEmpty()) k->setToolTip(tooltip);
    z->addWidget(k);
    z->addWidget(widget);
    return behaelter;
}

// Handler of the tier button's toggled signal. Arrow and area are both derived from the same flag,
// so they always agree after a call. Only the visibility changes: values typed into the tier
// fields survive closing the area.
void ArtikelDialog::_staffel_umschalten(bool an) {
    btn_staffel->setArrowType(an ? Qt::DownArrow : Qt::RightArrow);
    staffel_bereich->setVisible(an);
}

}  // namespace picker
