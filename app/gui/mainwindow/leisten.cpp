// The notices bar under the header, the window's find and quick-export shortcuts, and the
// hidden command buttons behind the main commands. Also the notices bar's operations (show,
// open link, mark as read).
#include "mainwindow/hauptfenster.h"
#include "mainwindow/offen.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

using sprache::t;

namespace {

// The read-notice ids kept in the settings; older ones drop out.
constexpr std::size_t GELESEN_BEHALTEN = 500;

// A field of a notice record as text: missing or null gives the empty text.
QString feld(const basis::Json& mitteilung, const char* name) {
    if (!mitteilung.is_object()) return QString();
    const auto it = mitteilung.find(name);
    return it == mitteilung.end() ? QString() : basis::json_wert_text(*it, basis::JsonStil::kompakt);
}

basis::Json kennung(const basis::Json& mitteilung) {
    if (mitteilung.is_object()) {
        const auto it = mitteilung.find("id");
        if (it != mitteilung.end()) return *it;
    }
    return nullptr;
}

}  // namespace

void Hauptfenster::_abschnitt_leisten() {
    mitteilungsleiste = new QFrame(centralWidget());
    mitteilungsleiste->setObjectName(QStringLiteral("mitteilungsleiste"));
    mitteilungsleiste->setProperty("rolle", QStringLiteral("karte"));
    auto* mitteilungszeile = new QHBoxLayout(mitteilungsleiste);
    mitteilungszeile->setContentsMargins(12, 8, 10, 8);
    mitteilungs_text = new QLabel(mitteilungsleiste);
    mitteilungs_text->setObjectName(QStringLiteral("mitteilungs_text"));
    mitteilungs_text->setWordWrap(true);
    // Notices come from outside: never interpreted as rich text.
    mitteilungs_text->setTextFormat(Qt::PlainText);
    mitteilungs_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mitteilungszeile->addWidget(mitteilungs_text, 1);
    btn_mitteilung_link = new QPushButton(t("Weitere Informationen"), mitteilungsleiste);
    btn_mitteilung_link->setObjectName(QStringLiteral("btn_mitteilung_link"));
    connect(btn_mitteilung_link, &QPushButton::clicked, this,
            basis::geschuetzt_als("_mitteilung_link_oeffnen", [this](auto&&...) { _mitteilung_link_oeffnen(); }));
    mitteilungszeile->addWidget(btn_mitteilung_link);
    btn_mitteilung_schliessen = new QPushButton(t("Gelesen"), mitteilungsleiste);
    btn_mitteilung_schliessen->setObjectName(QStringLiteral("btn_mitteilung_schliessen"));
    connect(btn_mitteilung_schliessen, &QPushButton::clicked, this,
            basis::geschuetzt_als("_mitteilung_gelesen", [this](auto&&...) { _mitteilung_gelesen(); }));
    mitteilungszeile->addWidget(btn_mitteilung_schliessen);
    mitteilungsleiste->hide();
    aufbau->addWidget(mitteilungsleiste);

    // The search field belongs to the article list, which the next section builds.
    auto* finden = new QShortcut(QKeySequence::Find, this);
    connect(finden, &QShortcut::activated, this, basis::geschuetzt_als("_suche_ansteuern", [this] {
                if (liste_) liste_->_suche_ansteuern();
            }));
    auto* export_kurz = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), this);
    connect(export_kurz, &QShortcut::activated, this,
            basis::geschuetzt_als("_export_schnell", [this] { offen_->_export_schnell(); }));

    btn_neu = _loser_knopf("btn_neu", t("Artikel anlegen"));
    btn_suchen = _loser_knopf("btn_suchen", t("Bei Händler suchen"));
    btn_marktvergleich = _loser_knopf("btn_marktvergleich", t("Marktvergleich"));
    btn_quelle = _loser_knopf("btn_quelle", t("Weitere Quelle"));
    btn_import = _loser_knopf("btn_import", t("Importieren"));
    btn_bearbeiten = _loser_knopf("btn_bearbeiten", t("Bearbeiten"));
    btn_loeschen = _loser_knopf("btn_loeschen", t("Löschen"));
    btn_vorlagen = _loser_knopf("btn_vorlagen", t("Händler-Vorlagen"));
    btn_shop = _loser_knopf("btn_shop", t("Händler öffnen"));
    btn_alle = _loser_knopf("btn_alle", t("Alle abfragen"));
    btn_auswahl = _loser_knopf("btn_auswahl", t("Auswahl abfragen"));
    btn_profil_zuweisen = _loser_knopf("btn_profil_zuweisen", t("Markt / Profil zuweisen"));
}

void Hauptfenster::_mitteilung_anzeigen() {
    if (!mitteilungsleiste) return;
    if (_mitteilungen_offen.empty()) {
        mitteilungsleiste->hide();
        _aktuelle_mitteilung.reset();
        return;
    }
    const basis::Json mitteilung = _mitteilungen_offen.front();
    _aktuelle_mitteilung = mitteilung;
    const QString wichtigkeit = feld(mitteilung, "wichtigkeit");
    const QString titel = feld(mitteilung, "titel");
    const QString text = feld(mitteilung, "text");
    const bool mit_link = !feld(mitteilung, "link").isEmpty();

    QString zeichen = QStringLiteral("ℹ");
    const char* grund = "auswahl";
    const char* rand = "akzent";
    if (wichtigkeit == QLatin1String("warnung")) {
        zeichen = QStringLiteral("⚠");
        grund = "hinweis_grund";
        rand = "warnung";
    } else if (wichtigkeit == QLatin1String("kritisch")) {
        zeichen = QStringLiteral("●");
        grund = "fehler_grund";
        rand = "fehler";
    }
    mitteilungs_text->setText(zeichen + QStringLiteral("  ") + titel + QLatin1Char('\n') + text);
    btn_mitteilung_link->setVisible(mit_link);

    const theme::Palette& f = farben();
    const QString schrift = f.at(QStringLiteral("schrift"));
    mitteilungsleiste->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 6px; }"
                       " QLabel { background: transparent; border: none; color: %3; }"
                       " QPushButton { background: transparent; color: %3; }")
            .arg(f.at(QString::fromLatin1(grund)), f.at(QString::fromLatin1(rand)), schrift));
    mitteilungsleiste->show();

    if (wichtigkeit != QLatin1String("kritisch")) return;
    const basis::Json id = kennung(mitteilung);
    auto& gezeigt = _kritische_mitteilungen_gezeigt;
    if (std::find(gezeigt.begin(), gezeigt.end(), id) != gezeigt.end()) return;
    gezeigt.push_back(id);

    rueckfrage::Meldung box;
    box.art = rueckfrage::Art::warnung;
    box.titel = t("Wichtige Mitteilung");
    box.text = titel;
    box.informativ = text;
    if (!mit_link) {
        box.knoepfe = QMessageBox::Ok;
        rueckfrage::dienst().meldung(this, box);
        return;
    }
    box.eigene_knoepfe = {{t("Weitere Informationen"), QMessageBox::ActionRole}, {t("OK"), QMessageBox::AcceptRole}};
    box.eigene_vorgabe = 1;
    if (rueckfrage::dienst().meldung_wahl(this, box) == 0) _mitteilung_link_oeffnen();
}

void Hauptfenster::_mitteilung_link_oeffnen() {
    if (!_aktuelle_mitteilung) return;
    const QString link = feld(*_aktuelle_mitteilung, "link");
    if (link.isEmpty()) return;
    // Only web addresses leave the program; a notice cannot start a local program.
    rueckfrage::web_oeffnen(link);
}

void Hauptfenster::_mitteilung_gelesen() {
    if (!_aktuelle_mitteilung) return;
    const basis::Json id = kennung(*_aktuelle_mitteilung);

    basis::Json gelesen = basis::Json::array();
    const auto gelesen_roh = basis::json_versuchen(
        db->einstellung(QStringLiteral("mitteilungen_gelesen"), QStringLiteral("[]")).toStdString());
    if (gelesen_roh && gelesen_roh->is_array()) gelesen = *gelesen_roh;

    basis::Json neu = basis::Json::array();
    for (const basis::Json& eintrag : gelesen)
        if (eintrag != id) neu.push_back(eintrag);
    neu.push_back(id);
    if (neu.size() > GELESEN_BEHALTEN) neu.erase(neu.begin(), neu.begin() + static_cast<std::ptrdiff_t>(neu.size() - GELESEN_BEHALTEN));
    db->einstellung_setzen(QStringLiteral("mitteilungen_gelesen"), basis::json_qtext(neu, basis::JsonStil::python));

    std::erase_if(_mitteilungen_offen, [&](const basis::Json& m) { return kennung(m) == id; });
    _mitteilung_anzeigen();
}
