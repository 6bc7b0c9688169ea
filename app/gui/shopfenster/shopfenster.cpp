#include "shopfenster/shopfenster.h"

#include "anmeldedaten/anmeldedaten.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "fenster/rollrahmen.h"
#include "haendler/katalog.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "theme/kurzwahl.h"
#include "theme/statuszeile.h"
#include "wege/wege.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QWebEngineView>

#include <algorithm>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shopfenster {

using sprache::t;

namespace {

// Takes Enter from a line edit as its `returnPressed` and lets the key go no further.
class EnterEndetHier : public QObject {
public:
    explicit EnterEndetHier(QLineEdit* zeile) : QObject(zeile), zeile_(zeile) { zeile->installEventFilter(this); }

    bool eventFilter(QObject* ziel, QEvent* ereignis) override {
        if (ziel != zeile_ || ereignis->type() != QEvent::KeyPress) return false;
        const int taste = static_cast<QKeyEvent*>(ereignis)->key();
        if (taste != Qt::Key_Return && taste != Qt::Key_Enter) return false;
        emit zeile_->returnPressed();
        return true;
    }

private:
    QLineEdit* zeile_;
};

}  // namespace

MarktBrowserSeite::MarktBrowserSeite(QObject* eltern) : BrowserSeite(eltern) {
    connect(this, &BrowserSeite::skriptmeldung, this, &MarktBrowserSeite::marktTrainingEreignis);
}

MarktBrowserSeite::MarktBrowserSeite(QWebEngineProfile* profil, QObject* eltern) : BrowserSeite(profil, eltern) {
    connect(this, &BrowserSeite::skriptmeldung, this, &MarktBrowserSeite::marktTrainingEreignis);
}

ShopFenster::ShopFenster(QWidget* parent, const QString& start_url, db::Datenbank* datenbank,
                         const QString& profilname, std::optional<bool> dunkel)
    : QDialog(parent), db(datenbank) {
    // An absent property reads as invalid, i.e. false: a parent without the flag is light.
    const bool modus = dunkel ? *dunkel : (parent && parent->property("dunkel").toBool());
    farben = theme::palette(modus);
    _takt = new QObject(this);
    _bauen(start_url, profilname);
}

ShopFenster::~ShopFenster() {
    // A window deleted without passing done() (never shown) still ends its work.
    basis::geschuetzt("ShopFenster.abbauen", [this] {
        _beenden();
        if (ansicht) ansicht->disconnect(this);
    });
}

QList<Haendlereintrag> haendlerliste(const QList<Katalogeintrag>& katalog, const QStringList& artikel_adressen) {
    QStringList reihenfolge;
    QHash<QString, QString> namen;
    for (const Katalogeintrag& eintrag : katalog) {
        if (!namen.contains(eintrag.domain)) reihenfolge.append(eintrag.domain);
        namen.insert(eintrag.domain, eintrag.name);
    }
    for (const QString& url : artikel_adressen) {
        const QString domain = db::domain_von(url);
        if (domain.isEmpty() || namen.contains(domain)) continue;
        reihenfolge.append(domain);
        namen.insert(domain, domain);
    }
    struct Paar {
        QString schluessel;
        QString domain;
    };
    std::vector<Paar> paare;
    paare.reserve(reihenfolge.size());
    for (const QString& domain : reihenfolge) paare.push_back({basis::falten(namen.value(domain)), domain});
    // Stable: names equal after folding keep their map order (catalogue before articles).
    std::stable_sort(paare.begin(), paare.end(), [](const Paar& a, const Paar& b) { return a.schluessel < b.schluessel; });
    QList<Haendlereintrag> liste;
    for (const Paar& paar : paare)
        liste.append({namen.value(paar.domain) + QStringLiteral("  \u00b7  ") + paar.domain, paar.domain});
    return liste;
}

QList<Katalogeintrag> haendlerkatalog_eintraege() {
    QList<Katalogeintrag> liste;
    for (const haendler::Haendler& h : haendler::als_dicts()) liste.append({h.domain, h.name});
    return liste;
}

void ShopFenster::_profile_fuellen(const QString& profilname) {
    const QString standard = QStringLiteral("Standard");
    const QStringList namen = db ? db->profilnamen() : QStringList{standard};
    for (const QString& name : namen) profilwahl->addItem(name, name);
    const QString gesucht = profilname.isEmpty() ? standard : profilname;
    const int stelle = profilwahl->findData(gesucht);
    profilwahl->setCurrentIndex(stelle >= 0 ? stelle : 0);
    btn_profil_umbenennen->setEnabled(_aktuelles_profil() != standard);
    theme::klappliste_einrichten({profilwahl});
}

void ShopFenster::_shops_fuellen() {
    shopwahl->addItem(t("Händler auswählen …"), QString());
    QStringList adressen;
    if (db)
        for (const db::Zeile& artikel : db->alle_artikel()) adressen.append(db::als_text(artikel[u"url"]));
    for (const Haendlereintrag& eintrag : haendlerliste(haendlerkatalog_eintraege(), adressen))
        shopwahl->addItem(eintrag.text, eintrag.domain);
    theme::klappliste_einrichten({shopwahl});
}

void ShopFenster::_bauen(const QString& start_url, const QString& profilname) {
    setWindowTitle(t("Händler öffnen und einrichten"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1150, 860);

    // Everything but the button row scrolls on a screen too small for it; the two steps
    // stand side by side, so the shop page keeps most of the height.
    const fenster::Rollrahmen rahmen = fenster::rollrahmen(this, QMargins(14, 12, 14, 12), 6);
    QVBoxLayout* aufbau = rahmen.inhalt;

    auto* kopf = new QLabel(t("Händler öffnen und einrichten"), this);
    kopf->setProperty("rolle", QStringLiteral("ueberschrift"));
    aufbau->addWidget(kopf);
    // On a low screen the title bar names the window already: its height goes to the page.
    if (const QScreen* schirm = screen(); schirm && schirm->availableGeometry().height() < NIEDRIGER_SCHIRM) kopf->hide();

    aufbau->addWidget(picker::beschriftung(
        t("Hier alles erledigen, was der Händler einmalig verlangt: anmelden, Cookie-Hinweis bestätigen, Postleitzahl "
          "oder Markt auswählen. Sitzung und Marktauswahl werden automatisch im gewählten Profil gespeichert. "
          "Benutzername und Passwort werden nur auf Ihren ausdrücklichen Befehl im {speicher} gespeichert, nicht "
          "allein durch das Anmelden auf der Händlerseite.",
          {{u"speicher", anmeldedaten::kurzname()}}),
        QStringLiteral("hinweis")));

    schrittzeile = new QLabel(this);
    schrittzeile->setObjectName(QStringLiteral("schrittzeile"));
    schrittzeile->setTextFormat(Qt::RichText);
    schrittzeile->setWordWrap(true);
    aufbau->addWidget(schrittzeile);

    // Step 1: the profile.
    auto* schritt1 = new QGroupBox(t("Schritt 1  –  Für welchen Markt gilt das?"), this);
    auto* raster = new QGridLayout(schritt1);
    raster->setHorizontalSpacing(14);
    raster->setVerticalSpacing(4);
    // The rename button beside the caption, the list and the test button in a row that wraps
    // where the half width does not hold both: the step stays as low as step 2 beside it.
    auto* kopfzeile = new QHBoxLayout();
    kopfzeile->addWidget(picker::beschriftung(t("Markt / Anmeldung"), QStringLiteral("feldname")), 1);
    raster->addLayout(kopfzeile, 0, 0);
    // The list and the test button share one line at half the width of a small screen; a long
    // profile name is elided in the middle there.
    auto* profilzeile = new Flussbereich(schritt1, 0, 8);
    profilwahl = new theme::Kurzwahl(profilzeile);
    profilwahl->setObjectName(QStringLiteral("profilwahl"));
    profilwahl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    profilwahl->setMinimumWidth(200);
    profilzeile->addWidget(profilwahl, 1);
    raster->addWidget(profilzeile, 1, 0);
    btn_neues_profil = new QPushButton(t("Anderen Markt sicher testen …"), profilzeile);
    btn_neues_profil->setObjectName(QStringLiteral("btn_neues_profil"));
    btn_neues_profil->setToolTip(t("Kopiert die aktuelle Anmeldung in einen getrennten Zustand.") + QLatin1Char('\n') +
                                 t("Dort kann ein anderer Standort gewählt werden, ohne den bisher") +
                                 QLatin1Char('\n') + t("gespeicherten Markt zu überschreiben."));
    profilzeile->addWidget(btn_neues_profil);
    btn_profil_umbenennen = new QPushButton(t("Namen ändern …"), schritt1);
    btn_profil_umbenennen->setObjectName(QStringLiteral("btn_profil_umbenennen"));
    btn_profil_umbenennen->setToolTip(t("Benennt den Testmarkt sofort nach dem gefundenen Betrieb oder Standort um. "
                                        "Anmeldung und Marktauswahl bleiben erhalten."));
    kopfzeile->addWidget(btn_profil_umbenennen);
    _profile_fuellen(profilname);
    profilinfo = new QLabel(schritt1);
    profilinfo->setObjectName(QStringLiteral("profilinfo"));
    profilinfo->setWordWrap(true);
    profilinfo->setProperty("rolle", QStringLiteral("hinweis"));
    profilinfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    raster->addWidget(profilinfo, 2, 0);
    raster->setRowStretch(3, 1);
    auto* schritte = new QHBoxLayout();
    schritte->setSpacing(10);
    // Step 1 holds two controls side by side, step 2 one stretching line: step 1 takes the larger
    // share, so neither wraps at the width of a small screen.
    schritte->addWidget(schritt1, 3);

    // Step 2: the retailer and the address.
    auto* schritt2 = new QGroupBox(t("Schritt 2  –  Händler öffnen und Zugang herstellen"), this);
    auto* zeilen = new QVBoxLayout(schritt2);
    zeilen->setContentsMargins(10, 8, 10, 8);
    zeilen->setSpacing(6);
    auto* shopzeile = new QHBoxLayout;
    shopzeile->addWidget(picker::beschriftung(t("Händler"), QStringLiteral("feldname")));
    // A long retailer name is elided in the middle and never widens the window past a small
    // screen; the open list shows every name whole.
    shopwahl = new theme::Kurzwahl(schritt2);
    static_cast<theme::Kurzwahl*>(shopwahl)->haendler_setzen(true);
    shopwahl->setObjectName(QStringLiteral("shopwahl"));
    shopwahl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    shopwahl->setMinimumContentsLength(20);
    _shops_fuellen();
    shopzeile->addWidget(shopwahl, 1);
    zeilen->addLayout(shopzeile);
    auto* adresszeile = new QHBoxLayout;
    btn_zurueck = new QPushButton(schritt2);
    btn_zurueck->setObjectName(QStringLiteral("btn_zurueck"));
    btn_zurueck->setIcon(symbole::symbol(QStringLiteral("zurueck"), farben.at(QStringLiteral("schrift_leise")), 17));
    btn_zurueck->setIconSize(QSize(17, 17));
    btn_zurueck->setFixedSize(40, 34);
    btn_zurueck->setToolTip(t("Zurück"));
    adresszeile->addWidget(btn_zurueck);
    adresse = new QLineEdit(start_url.isEmpty() ? QStringLiteral("https://") : start_url, schritt2);
    adresse->setObjectName(QStringLiteral("adresse"));
    adresse->setPlaceholderText(t("Wird nach der Händlerauswahl automatisch eingesetzt"));
    adresszeile->addWidget(adresse, 1);
    btn_oeffnen = new QPushButton(t("Öffnen"), schritt2);
    btn_oeffnen->setObjectName(QStringLiteral("btn_oeffnen"));
    btn_oeffnen->setProperty("rolle", QStringLiteral("haupt"));
    adresszeile->addWidget(btn_oeffnen);
    zeilen->addLayout(adresszeile);
    zeilen->addStretch(1);
    schritte->addWidget(schritt2, 2);
    aufbau->addLayout(schritte);

    ansicht = new QWebEngineView(this);
    ansicht->setObjectName(QStringLiteral("ansicht"));
    // Room to log in: below it the window's content scrolls instead of squeezing the page.
    ansicht->setMinimumHeight(200);
    _browserseite_setzen(_aktuelles_profil());
    aufbau->addWidget(ansicht, 1);

    const theme::Statusfeld statuszeile = theme::statusfeld_bauen(this, QMargins(12, 7, 12, 7));
    browserstatus = statuszeile.feld;
    browserstatus->setObjectName(QStringLiteral("browserstatus"));
    browsermeldung = statuszeile.zeile;
    browsermeldung->setObjectName(QStringLiteral("browsermeldung"));
    aufbau->addWidget(browserstatus);
    _browser_melden(t("Händler auswählen. Die passende Startseite wird automatisch geöffnet."));

    // Market switch training.
    auto* training = new QGroupBox(t("Marktwechsel automatisieren"), this);
    auto* trainingzeile = new QHBoxLayout(training);
    trainingzeile->setContentsMargins(10, 7, 10, 7);
    trainingzeile->setSpacing(7);
    btn_markttraining_start = new QPushButton(t("Marktwechsel schulen"), training);
    btn_markttraining_start->setObjectName(QStringLiteral("btn_markttraining_start"));
    btn_markttraining_start->setToolTip(t("Legt eine temporäre Kopie des aktuellen Profils an und lässt dort einmal den "
                                          "Markt von Hand wechseln. Das bestehende Marktprofil bleibt unverändert; "
                                          "Passwortfelder werden niemals aufgezeichnet."));
    trainingzeile->addWidget(btn_markttraining_start);
    btn_markttraining_fertig = new QPushButton(t("Schulung abschließen"), training);
    btn_markttraining_fertig->setObjectName(QStringLiteral("btn_markttraining_fertig"));
    btn_markttraining_fertig->setEnabled(false);
    trainingzeile->addWidget(btn_markttraining_fertig);
    btn_markttraining_verwalten = new QPushButton(t("Schulung verwalten …"), training);
    btn_markttraining_verwalten->setObjectName(QStringLiteral("btn_markttraining_verwalten"));
    btn_markttraining_verwalten->setToolTip(t("Zeigt den gespeicherten Ablauf und erlaubt, diese Schulung zu löschen. "
                                              "Anmeldungen und Marktprofile bleiben dabei erhalten."));
    btn_markttraining_verwalten->setEnabled(false);
    trainingzeile->addWidget(btn_markttraining_verwalten);
    btn_markttraining_abbrechen = new QPushButton(t("Automatik abbrechen"), training);
    btn_markttraining_abbrechen->setObjectName(QStringLiteral("btn_markttraining_abbrechen"));
    btn_markttraining_abbrechen->hide();
    trainingzeile->addWidget(btn_markttraining_abbrechen);
    markttraining_info = new QLabel(t("Noch keine Schulung für den geöffneten Händler."), training);
    markttraining_info->setObjectName(QStringLiteral("markttraining_info"));
    markttraining_info->setProperty("rolle", QStringLiteral("hinweis"));
    markttraining_info->setTextFormat(Qt::PlainText);  // names a domain from the address line
    markttraining_info->setWordWrap(true);
    trainingzeile->addWidget(markttraining_info, 1);
    aufbau->addWidget(training);
    // Kept for the training's enabled state only; never placed or shown.
    btn_markttraining_anwenden = new QPushButton(t("Gelernte Auswahl anwenden …"), this);
    btn_markttraining_anwenden->setObjectName(QStringLiteral("btn_markttraining_anwenden"));
    btn_markttraining_anwenden->setProperty("rolle", QStringLiteral("haupt"));
    btn_markttraining_anwenden->hide();

    auto* hinweis = new QLabel(t("Nach dem Anmelden auf „Zugang bestätigen“ klicken. Erst die erfolgreiche Prüfung "
                                 "bestätigt den Zugang in Kelvaro; eine anschließende Artikelzuweisung ist optional "
                                 "und speichert kein Passwort."),
                               this);
    hinweis->setWordWrap(true);
    hinweis->setProperty("rolle", QStringLiteral("hinweis"));
    // The two notes on the buttons stand between them, in the row that never scrolls.
    auto* hinweise = new QVBoxLayout();
    hinweise->setSpacing(2);
    hinweise->addWidget(hinweis);

    anmeldedaten_info = new QLabel(this);
    anmeldedaten_info->setObjectName(QStringLiteral("anmeldedaten_info"));
    anmeldedaten_info->setWordWrap(true);
    anmeldedaten_info->setTextFormat(Qt::PlainText);
    anmeldedaten_info->setProperty("rolle", QStringLiteral("hinweis"));
    hinweise->addWidget(anmeldedaten_info);

    auto* knopfzeile = new QHBoxLayout;
    btn_sichern = new QPushButton(t("Zugang bestätigen"), this);
    btn_sichern->setObjectName(QStringLiteral("btn_sichern"));
    btn_sichern->setProperty("rolle", QStringLiteral("haupt"));
    btn_sichern->setToolTip(t("Prüft, ob Anmeldung oder Produktpreis sichtbar sind, und bestätigt den Zugang für dieses "
                              "Profil. Bereits zugewiesene Artikel bleiben zugewiesen. Andere Artikel müssen nicht "
                              "umgestellt werden. Benutzername und Passwort werden hier nicht gespeichert."));
    theme::beschriftung_sichern({btn_sichern, btn_neues_profil});
    knopfzeile->addWidget(btn_sichern);
    btn_anmeldedaten = new QPushButton(t("Login-Daten speichern …"), this);
    btn_anmeldedaten->setObjectName(QStringLiteral("btn_anmeldedaten"));
    // The place of the permission is named only where the settings can be opened.
    btn_anmeldedaten->setToolTip(
        wege::erreichbar(wege::Ziel::einstellungen)
            ? t("Speichert Benutzername und Passwort für die aktuell geöffnete, exakte Login-Domain im {speicher}. "
                "Diese Funktion muss zuerst unter Einstellungen → Erweitert ausdrücklich erlaubt werden.",
                {{u"speicher", anmeldedaten::speichername()}})
            : t("Speichert Benutzername und Passwort für die aktuell geöffnete, exakte Login-Domain im {speicher}. "
                "Diese Funktion muss zuerst ausdrücklich erlaubt werden.",
                {{u"speicher", anmeldedaten::speichername()}}));
    knopfzeile->addWidget(btn_anmeldedaten);
    knopfzeile->addSpacing(6);
    knopfzeile->addLayout(hinweise, 1);
    knopfzeile->addSpacing(6);
    btn_fertig = new QPushButton(t("Schließen"), this);
    btn_fertig->setObjectName(QStringLiteral("btn_fertig"));
    connect(btn_fertig, &QPushButton::clicked, this, &QDialog::accept);
    knopfzeile->addWidget(btn_fertig);
    rahmen.aussen->addLayout(knopfzeile);

    // Wiring. Every slot runs under the guard: no exception leaves a signal.
    const auto knopf = [this](QPushButton* b, const char* ort, void (ShopFenster::*slot)()) {
        connect(b, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente(ort, [this, slot] { (this->*slot)(); }));
    };
    knopf(btn_oeffnen, "ShopFenster._oeffnen", &ShopFenster::_oeffnen);
    connect(shopwahl, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_als("ShopFenster._shop_ausgewaehlt", [this](int index) { _shop_ausgewaehlt(index); }));
    knopf(btn_neues_profil, "ShopFenster._profil_anlegen", &ShopFenster::_profil_anlegen);
    knopf(btn_profil_umbenennen, "ShopFenster._profil_umbenennen", &ShopFenster::_profil_umbenennen);
    knopf(btn_sichern, "ShopFenster.anmeldung_sichern", &ShopFenster::anmeldung_sichern);
    knopf(btn_anmeldedaten, "ShopFenster._anmeldedaten_oeffnen", &ShopFenster::_anmeldedaten_oeffnen);
    knopf(btn_markttraining_start, "ShopFenster._markttraining_starten", &ShopFenster::_markttraining_starten);
    knopf(btn_markttraining_fertig, "ShopFenster._markttraining_abschliessen", &ShopFenster::_markttraining_abschliessen);
    knopf(btn_markttraining_verwalten, "ShopFenster._markttraining_verwalten", &ShopFenster::_markttraining_verwalten);
    knopf(btn_markttraining_anwenden, "ShopFenster._markttraining_anwenden", &ShopFenster::_markttraining_anwenden);
    knopf(btn_markttraining_abbrechen, "ShopFenster._marktstapel_abbrechen", &ShopFenster::_marktstapel_abbrechen);
    connect(profilwahl, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("ShopFenster._profil_wechseln", [this] { _profil_wechseln(); }));
    connect(btn_zurueck, &QPushButton::clicked, ansicht, &QWebEngineView::back);
    connect(adresse, &QLineEdit::returnPressed, this,
            basis::geschuetzt_ohne_argumente("ShopFenster._oeffnen", [this] { _oeffnen(); }));
    // Enter in the address line only loads the address. The line passes the key on to the
    // dialog, which would press its default button (in a dialog every button may become it,
    // "Anderen Markt sicher testen …" first), so the key ends at the line, and no button is one
    // that Enter presses.
    new EnterEndetHier(adresse);
    for (QPushButton* knopf : findChildren<QPushButton*>()) {
        knopf->setAutoDefault(false);
        knopf->setDefault(false);
    }
    connect(ansicht, &QWebEngineView::urlChanged, this,
            basis::geschuetzt_als("ShopFenster._browser_url_geaendert",
                                  [this](const QUrl& neu) { _browser_url_geaendert(neu); }));

    // Closing sequence.
    if (!start_url.isEmpty()) {
        // The exact start address stays in the line: no retailer start page replaces it.
        const int stelle = shopwahl->findData(db::domain_von(start_url));
        if (stelle >= 0) {
            const QSignalBlocker sperre(shopwahl);
            shopwahl->setCurrentIndex(stelle);
        }
    } else {
        _shop_aus_profilname_vorwaehlen(profilname.isEmpty() ? QStringLiteral("Standard") : profilname);
    }
    _schritte_malen(start_url.isEmpty() ? 1 : 2);
    _stand_zeigen();
    _markttraining_status();
    _anmeldedaten_knopf_aktualisieren();
    if (!start_url.isEmpty()) _oeffnen();
}

QString ShopFenster::_aktuelles_profil() const {
    const QString name = profilwahl ? profilwahl->currentData().toString() : QString();
    return name.isEmpty() ? QStringLiteral("Standard") : name;
}

void ShopFenster::_spaeter(int ms, std::function<void()> arbeit) {
    if (_beendet || !_takt) return;
    basis::einmal(ms, _takt, std::move(arbeit));
}

void ShopFenster::done(int ergebnis) {
    _beenden();
    QDialog::done(ergebnis);
}

}  // namespace shopfenster
