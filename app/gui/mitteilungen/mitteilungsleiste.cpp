// The notices bar: building it, showing one notice (with the one box for a critical one),
// opening a notice's link and marking a notice as read.
#include "mitteilungen/mitteilungsleiste.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

using sprache::t;

namespace mitteilungen {

namespace {

// The read-notice ids kept in the settings; older ones drop out.
constexpr std::size_t GELESEN_BEHALTEN = 500;

}  // namespace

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

basis::Json gelesene_ids(db::Datenbank& db) {
    QString roh = db.einstellung(QStringLiteral("mitteilungen_gelesen"), QStringLiteral("[]"));
    if (roh.isEmpty()) roh = QStringLiteral("[]");
    const auto gelesen = basis::json_versuchen(roh.toStdString());
    return gelesen && gelesen->is_array() ? *gelesen : basis::Json::array();
}

Mitteilungsleiste::Mitteilungsleiste(db::Datenbank& db, std::vector<basis::Json>& offen,
                                     std::function<const theme::Palette&()> farben, QWidget* eltern)
    : QFrame(eltern), db_(db), offen_(offen), farben_(std::move(farben)) {
    setObjectName(QStringLiteral("mitteilungsleiste"));
    setProperty("rolle", QStringLiteral("karte"));
    auto* zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(12, 8, 10, 8);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("mitteilungs_text"));
    text_->setWordWrap(true);
    // Notices come from outside: never interpreted as rich text.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    zeile->addWidget(text_, 1);
    link_ = new QPushButton(t("Weitere Informationen"), this);
    link_->setObjectName(QStringLiteral("btn_mitteilung_link"));
    connect(link_, &QPushButton::clicked, this,
            basis::geschuetzt_als("_mitteilung_link_oeffnen", [this](auto&&...) { _mitteilung_link_oeffnen(); }));
    zeile->addWidget(link_);
    schliessen_ = new QPushButton(t("Gelesen"), this);
    schliessen_->setObjectName(QStringLiteral("btn_mitteilung_schliessen"));
    connect(schliessen_, &QPushButton::clicked, this,
            basis::geschuetzt_als("_mitteilung_gelesen", [this](auto&&...) { _mitteilung_gelesen(); }));
    zeile->addWidget(schliessen_);
    hide();
}

void Mitteilungsleiste::_mitteilung_anzeigen() {
    if (offen_.empty()) {
        hide();
        aktuelle_.reset();
        return;
    }
    const basis::Json mitteilung = offen_.front();
    aktuelle_ = mitteilung;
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
    text_->setText(zeichen + QStringLiteral("  ") + titel + QLatin1Char('\n') + text);
    link_->setVisible(mit_link);

    const theme::Palette& f = farben_();
    const QString schrift = f.at(QStringLiteral("schrift"));
    setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 6px; }"
                                 " QLabel { background: transparent; border: none; color: %3; }"
                                 " QPushButton { background: transparent; color: %3; }")
                      .arg(f.at(QString::fromLatin1(grund)), f.at(QString::fromLatin1(rand)), schrift));
    show();

    if (wichtigkeit != QLatin1String("kritisch")) return;
    const basis::Json id = kennung(mitteilung);
    if (std::find(kritische_gezeigt_.begin(), kritische_gezeigt_.end(), id) != kritische_gezeigt_.end()) return;
    kritische_gezeigt_.push_back(id);

    // The box belongs to the main window, not to the bar.
    QWidget* fenster = window();
    rueckfrage::Meldung box;
    box.art = rueckfrage::Art::warnung;
    box.titel = t("Wichtige Mitteilung");
    box.text = titel;
    box.informativ = text;
    if (!mit_link) {
        box.knoepfe = QMessageBox::Ok;
        rueckfrage::dienst().meldung(fenster, box);
        return;
    }
    box.eigene_knoepfe = {{t("Weitere Informationen"), QMessageBox::ActionRole}, {t("OK"), QMessageBox::AcceptRole}};
    box.eigene_vorgabe = 1;
    if (rueckfrage::dienst().meldung_wahl(fenster, box) == 0) _mitteilung_link_oeffnen();
}

void Mitteilungsleiste::_mitteilung_link_oeffnen() {
    if (!aktuelle_) return;
    const QString link = feld(*aktuelle_, "link");
    if (link.isEmpty()) return;
    // Only web addresses leave the program; a notice cannot start a local program.
    rueckfrage::web_oeffnen(link);
}

void Mitteilungsleiste::_mitteilung_gelesen() {
    if (!aktuelle_ || aktuelle_->empty()) return;
    const basis::Json id = kennung(*aktuelle_);

    const basis::Json gelesen = gelesene_ids(db_);

    basis::Json neu = basis::Json::array();
    for (const basis::Json& eintrag : gelesen)
        if (eintrag != id) neu.push_back(eintrag);
    neu.push_back(id);
    if (neu.size() > GELESEN_BEHALTEN) neu.erase(neu.begin(), neu.begin() + static_cast<std::ptrdiff_t>(neu.size() - GELESEN_BEHALTEN));
    db_.einstellung_setzen(QStringLiteral("mitteilungen_gelesen"), basis::json_qtext(neu, basis::JsonStil::python));

    std::erase_if(offen_, [&](const basis::Json& m) { return kennung(m) == id; });
    _mitteilung_anzeigen();
}

}  // namespace mitteilungen
