#include "websuche_fenster/websuche_fenster.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "layouthilfe/layouthilfe.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <array>

namespace websuche_fenster {

using sprache::t;

namespace {

// The engines whose own pages are never a product page, by the first label of their
// registrable domain (google.de, google.co.uk, ...).
constexpr std::array<QStringView, 5> MASCHINEN = {u"duckduckgo", u"google", u"bing", u"ecosia", u"startpage"};

Lauf& lauf() {
    static Lauf l;
    return l;
}

}  // namespace

WebsucheDialog::WebsucheDialog(const Vorgaben& v)
    : QDialog(v.parent), farben(v.farben ? *v.farben : theme::aktuelle_palette()), db(v.db) {
    setWindowTitle(t("Im Web nach der Produktseite suchen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1180, 820);
    layouthilfe::fenster_groesse_merken(this, db, QStringLiteral("websuche_fenster_groesse"));

    auto* wurzel = new QVBoxLayout(this);
    auto* zeile = new QHBoxLayout;
    feld_suche = new QLineEdit(v.vorgabe, this);
    feld_suche->setPlaceholderText(t("Artikelname, Marke oder Nummer"));
    feld_shop = new QLineEdit(v.shop_vorgabe, this);
    nur_shop = new QCheckBox(t("Treffer auf den Shop oben beschränken"), this);
    nur_shop->setChecked(!v.shop_vorgabe.isEmpty());
    btn_suchen = new QPushButton(t("Suchen"), this);
    btn_suchen->setAutoDefault(false);
    auto* shop_marke = new QLabel(t("nur Shop:"), this);
    zeile->addWidget(feld_suche, 1);
    zeile->addWidget(shop_marke);
    zeile->addWidget(feld_shop);
    zeile->addWidget(btn_suchen);
    wurzel->addLayout(zeile);
    wurzel->addWidget(nur_shop);

    status = new QLabel(this);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    wurzel->addWidget(status);

    ansicht = new QWebEngineView(this);
    ansicht->setPage(browser::bedienseite(ansicht, v.profil.isEmpty() ? QStringLiteral("Standard") : v.profil));
    ansicht->setMinimumHeight(240);
    wurzel->addWidget(ansicht, 1);

    auto* unten = new QHBoxLayout;
    btn_diese_seite = new QPushButton(t("Diese Seite übernehmen"), this);
    btn_diese_seite->setAutoDefault(false);
    btn_abbrechen = new QPushButton(t("Abbrechen"), this);
    btn_abbrechen->setAutoDefault(false);
    unten->addWidget(btn_diese_seite);
    unten->addStretch(1);
    unten->addWidget(btn_abbrechen);
    wurzel->addLayout(unten);

    connect(ansicht, &QWebEngineView::loadStarted, this, [this] { fehlerseite_ = false; });
    connect(ansicht, &QWebEngineView::loadFinished, this, [this](bool ok) { fehlerseite_ = !ok; });
    connect(btn_suchen, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("Websuche.suchen", [this] { suchen(); }));
    connect(feld_suche, &QLineEdit::returnPressed, this,
            basis::geschuetzt_ohne_argumente("Websuche.suchen", [this] { suchen(); }));
    connect(btn_diese_seite, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Websuche.uebernehmen", [this] { diese_seite_uebernehmen(); }));
    connect(btn_abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    if (!basis::trimmen(v.vorgabe).isEmpty()) basis::einmal(250, this, [this] { suchen(); });
}

void WebsucheDialog::_melden(const QString& text, const QString& art) {
    const auto da = farben.find(art == QLatin1String("neutral") ? QStringLiteral("akzent") : art);
    status->setStyleSheet(da == farben.end() ? QString() : QStringLiteral("color: %1;").arg(da->second));
    status->setText(text);
}

QString WebsucheDialog::suchadresse(const QString& begriff, const QString& shop) {
    QString frage = basis::trimmen(begriff);
    const QString domain = basis::trimmen(shop);
    if (!domain.isEmpty()) frage += QStringLiteral(" site:") + domain;
    return QStringLiteral("https://duckduckgo.com/?q=") + basis::form_kodieren(frage);
}

bool WebsucheDialog::brauchbar(const QString& adresse) {
    if (!basis::ist_web_adresse(adresse)) return false;
    const QString domain = db::domain_von(adresse);
    if (domain.isEmpty()) return false;
    const QString erstes = domain.section(u'.', 0, 0);
    for (QStringView maschine : MASCHINEN)
        if (erstes == maschine) return false;
    return true;
}

void WebsucheDialog::suchen() {
    const QString begriff = basis::trimmen(feld_suche->text());
    if (begriff.isEmpty()) {
        _melden(t("Bitte einen Suchbegriff eintragen."), QStringLiteral("warnung"));
        feld_suche->setFocus();
        return;
    }
    const QString shop = nur_shop->isChecked() ? db::domain_von(basis::trimmen(feld_shop->text())) : QString();
    _melden(t("Suche läuft …"), QStringLiteral("neutral"));
    ansicht->load(QUrl(suchadresse(begriff, shop)));
}

void WebsucheDialog::diese_seite_uebernehmen() {
    const QString gezeigt = ansicht->url().toString();
    if (fehlerseite_ || !brauchbar(gezeigt)) {
        _melden(t("Rechts steht noch die Trefferliste der Suchmaschine. Bitte zuerst den gewünschten Treffer anklicken."),
                QStringLiteral("warnung"));
        return;
    }
    adresse = gezeigt;
    titel = basis::trimmen(ansicht->title());
    // Without a <title> the engine reports the address itself.
    if (titel == gezeigt || QUrl(titel) == ansicht->url()) titel.clear();
    accept();
}

Ergebnis ausfuehren(const Vorgaben& vorgaben) {
    if (lauf()) return lauf()(vorgaben);
    // On the heap: the parent may be closed and delete its children while the window runs.
    QPointer<WebsucheDialog> fenster = new WebsucheDialog(vorgaben);
    const int antwort = fenster->exec();
    Ergebnis e;
    if (!fenster) return e;
    e.angenommen = antwort == QDialog::Accepted;
    if (e.angenommen) {
        e.adresse = fenster->adresse;
        e.titel = fenster->titel;
    }
    delete fenster.data();
    return e;
}

void lauf_setzen(Lauf l) { lauf() = std::move(l); }

}  // namespace websuche_fenster
