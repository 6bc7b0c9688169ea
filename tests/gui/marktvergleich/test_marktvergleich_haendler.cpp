// The comparison window's retailer column, its retailer boxes with their readiness, and the
// result area: settings read at opening, the postcode rule, bulk ticking, the box captions and
// tooltips, rebuilds that keep or reset ticks, the readiness read that never nests, the first
// show's deferred pass and start term, and the full-page mode.
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "basis/uhr.h"
#include "db/datenbank.h"
#include "haendler/katalog.h"
#include "haendler/markt.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QWebEngineView>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace marktvergleich {

using sprache::t;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// A reader that keeps every request until the test answers it.
struct HaltLeser {
    std::vector<std::function<void(const browser::Shopliste&)>> offen;
    QStringList profile;
    MarktvergleichDialog::Shopleser leser() {
        return [this](const QString& profil, QObject*, std::function<void(const browser::Shopliste&)> antwort) {
            profile << profil;
            offen.push_back(std::move(antwort));
        };
    }
    void antworten(const browser::Shopliste& shops) {
        auto a = std::move(offen.front());
        offen.erase(offen.begin());
        a(shops);
    }
};

QStringList beschriftungen(const MarktvergleichDialog& d) {
    QStringList texte;
    for (const auto& [domain, kreuz] : d.kreuze) texte << kreuz->text();
    return texte;
}

}  // namespace

class TestMarktvergleichHaendler : public QObject {
    Q_OBJECT

    std::unique_ptr<testhilfe::Umgebung> umgebung;
    db::Datenbank* datenbank = nullptr;

    std::unique_ptr<MarktvergleichDialog> dialog(MarktvergleichDialog::Shopleser leser = testhilfe::sofort(),
                                                 std::optional<db::Zeile> artikel = std::nullopt,
                                                 const QString& begriff = {}) {
        return std::make_unique<MarktvergleichDialog>(*datenbank, nullptr, std::move(artikel), false,
                                                      MarktvergleichDialog::Beschriftung{}, begriff,
                                                      MarktvergleichDialog::Suchfunktion{}, std::move(leser));
    }
    void haendler(const char* domain, const char* name, bool gross = false, bool eigen = false,
                  bool im_vergleich = true, const char* such_url = "") {
        db::Datenbank::Haendlerangaben a;
        a.name = s(name);
        if (*such_url) a.such_url = s(such_url);
        a.gross = gross ? 1 : 0;
        a.eigen = eigen ? 1 : 0;
        a.im_vergleich = im_vergleich ? 1 : 0;
        datenbank->haendler_setzen(s(domain), a);
    }
    // Three own retailers, one of them wholesale and one out of the comparison by default.
    void drei_haendler() {
        // A market gone through the onboarding without a set-up country: the seeding adds none.
        datenbank->einstellung_setzen(s("markt_onboarding"), s("1"));
        haendler("alpha.test", "Alpha", false, true, true, "https://www.alpha.test/s?q={suche}");
        haendler("beta.test", "Beta", true, true, false);
        haendler("gamma.test", "Gamma", false, true, true);
    }
    QCheckBox* kreuz(const MarktvergleichDialog& d, const QString& domain) {
        for (const auto& [dom, k] : d.kreuze)
            if (dom == domain) return k;
        return nullptr;
    }

private slots:
    void init() {
        umgebung = std::make_unique<testhilfe::Umgebung>();
        datenbank = &umgebung->datenbank;
    }
    void cleanup() {
        datenbank = nullptr;
        umgebung.reset();
    }

    // Only the exact stored "1" ticks the fallback; no stored value counts as "1".
    void suchmaschine_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<bool>("angehakt");
        QTest::newRow("ohne") << QString() << true;
        QTest::newRow("1") << s("1") << true;
        QTest::newRow("0") << s("0") << false;
        QTest::newRow("true") << s("true") << false;
        QTest::newRow("leer") << s("") << false;
    }
    void suchmaschine() {
        QFETCH(QString, wert);
        QFETCH(bool, angehakt);
        if (!wert.isNull()) datenbank->einstellung_setzen(s("vergleich_suchmaschine"), wert);
        datenbank->einstellung_setzen(s("standort_plz"), s("31134"));
        auto d = dialog();
        QCOMPARE(d->opt_suchmaschine->isChecked(), angehakt);
        QCOMPARE(d->feld_plz->text(), s("31134"));
        QCOMPARE(d->feld_plz->maxLength(), 5);
    }

    // The field keeps what it shows and the setting what the searches type in; a text that is
    // already clean is not rewritten.
    void plz_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<bool>("umgeschrieben");
        QTest::newRow("ziffern") << s("31134") << s("31134") << false;
        QTest::newRow("buchstabe") << s("3113a") << s("3113") << true;
        QTest::newRow("nur buchstaben") << s("abc") << s("") << true;
        // The field's five-character limit cuts the pasted text before the digits are taken.
        QTest::newRow("laenderkennung") << s("D-31134") << s("311") << true;
        QTest::newRow("leer") << s("") << s("") << false;
    }
    void plz() {
        QFETCH(QString, eingabe);
        QFETCH(QString, gespeichert);
        QFETCH(bool, umgeschrieben);
        datenbank->einstellung_setzen(s("standort_plz"), s("99999"));
        auto d = dialog();
        d->feld_plz->setText(eingabe);
        QSignalSpy geaendert(d->feld_plz, &QLineEdit::textChanged);
        emit d->feld_plz->editingFinished();
        QCOMPARE(d->feld_plz->text(), gespeichert);
        QCOMPARE(datenbank->einstellung(s("standort_plz"), s("x")), gespeichert);
        QCOMPARE(geaendert.size(), umgeschrieben ? 1 : 0);
    }

    void einklappen_und_vollseite() {
        auto d = dialog();
        d->show();
        QVERIFY(d->_haendler_kasten->isVisible());
        QVERIFY(!d->btn_haendler_auf->isVisible());
        d->btn_haendler_zu->click();
        QVERIFY(!d->_haendler_kasten->isVisible());
        QVERIFY(d->btn_haendler_auf->isVisible());
        QCOMPARE(d->teiler->widget(1), d->rechts);

        // Full page hides the head, the column, the arrow, the table and the footer; ending
        // it brings the column back expanded whatever it was before.
        d->btn_vollseite->click();
        QVERIFY(d->btn_vollseite->isChecked());
        QCOMPARE(d->btn_vollseite->text(), t("Ansicht verkleinern"));
        for (QWidget* w : {static_cast<QWidget*>(d->_kopf_scroll), static_cast<QWidget*>(d->_haendler_kasten),
                           static_cast<QWidget*>(d->btn_haendler_auf), static_cast<QWidget*>(d->tabelle),
                           d->_fussbereich})
            QVERIFY(!w->isVisible());
        QVERIFY(d->vorschau->isVisible());
        QVERIFY(d->feld_mindest->isVisible());
        QVERIFY(d->statusfeld->isVisible());
        d->btn_vollseite->click();
        QCOMPARE(d->btn_vollseite->text(), t("Ganze Seite"));
        QVERIFY(d->_haendler_kasten->isVisible());
        QVERIFY(!d->btn_haendler_auf->isVisible());
        QVERIFY(d->tabelle->isVisible());
        QVERIFY(d->_fussbereich->isVisible());
        d->btn_haendler_auf->click();  // hidden: nothing to do, and nothing breaks
        d->close();
    }

    // "alle"/"keine" change locked boxes too; "nur Einzelhandel" follows the wholesale flag of
    // the entry or of the catalogue, and leaves boxes without a stored retailer alone.
    void sammelknoepfe() {
        drei_haendler();
        std::optional<haendler::Haendler> katalog_gross;
        for (const haendler::Haendler& h : haendler::als_dicts())
            if (h.gross) {
                katalog_gross = h;
                break;
            }
        QVERIFY(katalog_gross);
        haendler(katalog_gross->domain.toUtf8().constData(), "", false, false, true);
        auto d = dialog();
        QCOMPARE(int(d->kreuze.size()), 4);
        d->_sperren(true);
        d->btn_keine->click();
        QVERIFY(d->_angekreuzt().isEmpty());
        d->btn_alle->click();
        QCOMPARE(int(d->_angekreuzt().size()), 4);
        d->_sperren(false);

        // A retailer whose entry went meanwhile keeps its box's state.
        datenbank->haendler_loeschen(s("gamma.test"));
        kreuz(*d, s("gamma.test"))->setChecked(false);
        d->btn_einzel->click();
        QVERIFY(kreuz(*d, s("alpha.test"))->isChecked());
        QVERIFY(!kreuz(*d, s("beta.test"))->isChecked());
        QVERIFY(!kreuz(*d, katalog_gross->domain)->isChecked());
        QVERIFY(!kreuz(*d, s("gamma.test"))->isChecked());
    }

    // Marks in their order, each after three blanks; the tooltip's seven lines.
    void beschriftung_data() {
        QTest::addColumn<bool>("ermittelt");
        QTest::addColumn<QStringList>("texte");
        QTest::addColumn<QString>("stand");
        QTest::newRow("nicht ermittelt")
            << false << QStringList{s("Alpha   ·  eigener"), s("Beta   (Großhandel)   ·  eigener"), s("Gamma   ·  eigener")}
            << t("Einrichtungsstand noch nicht ermittelt");
        QTest::newRow("ermittelt")
            << true
            << QStringList{s("Alpha   ·  eigener"), s("Beta   (Großhandel)   ·  eigener   ○"), s("Gamma   ·  eigener   ○")}
            << t("eingerichtet");
    }
    void beschriftung() {
        QFETCH(bool, ermittelt);
        QFETCH(QStringList, texte);
        QFETCH(QString, stand);
        drei_haendler();
        // Three cookies make a retailer set up; two do not.
        const browser::Shopliste shops =
            ermittelt ? browser::Shopliste{{s("alpha.test"), 3}, {s("gamma.test"), 2}} : browser::Shopliste{};
        auto d = dialog(testhilfe::sofort(shops));
        QCOMPARE(beschriftungen(*d), texte);
        QCOMPARE(d->_eingerichtet.has_value(), ermittelt);
        const QStringList zeilen = kreuz(*d, s("alpha.test"))->toolTip().split(u'\n');
        QCOMPARE(zeilen, (QStringList{s("alpha.test"), s("Endkundenpreise, brutto"), QString(),
                                      t("Stand") + s(": ") + stand, QString(), t("Suchadresse") + s(":"),
                                      s("https://www.alpha.test/s?q={suche}")}));
        if (ermittelt)
            QCOMPARE(kreuz(*d, s("beta.test"))->toolTip().split(u'\n').value(3),
                     t("Stand") + s(": ") + t("noch nicht eingerichtet – ○"));
        // A retailer without a search address ends its tooltip with an empty line.
        QCOMPARE(kreuz(*d, s("beta.test"))->toolTip().split(u'\n').value(6), QString());
        // Stored flags at the first build; the layout holds the boxes and one stretch.
        QCOMPARE(d->_angekreuzt(), (QStringList{s("alpha.test"), s("gamma.test")}));
        QCOMPARE(d->haendlerwahl->count(), int(d->kreuze.size()) + 1);
        QVERIFY(d->haendlerwahl->itemAt(d->haendlerwahl->count() - 1)->spacerItem());
    }

    void neu_aufbauen_data() {
        QTest::addColumn<bool>("mit_menge");
        QTest::addColumn<QStringList>("menge");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("gespeicherte flags") << false << QStringList{} << QStringList{s("alpha.test"), s("gamma.test")};
        QTest::newRow("leere menge") << true << QStringList{} << QStringList{};
        QTest::newRow("menge") << true << QStringList{s("beta.test"), s("unbekannt.test")} << QStringList{s("beta.test")};
    }
    void neu_aufbauen() {
        QFETCH(bool, mit_menge);
        QFETCH(QStringList, menge);
        QFETCH(QStringList, erwartet);
        drei_haendler();
        auto d = dialog();
        for (const auto& [domain, k] : d->kreuze) k->setChecked(!k->isChecked());
        d->_haendler_aufbauen(mit_menge ? std::optional<QSet<QString>>(QSet<QString>(menge.begin(), menge.end()))
                                        : std::nullopt);
        QCOMPARE(d->_angekreuzt(), erwartet);
        QCOMPARE(d->haendlerwahl->count(), 4);
    }

    // A removed retailer of the catalogue stays removed in this window: the list is read
    // without seeding after the opening.
    void ohne_nachsaeen() {
        const std::vector<haendler::Haendler> food = haendler::vorschlag(s("food"), s("DE"));
        QVERIFY(!food.empty());
        haendler::onboarding_abschliessen(*datenbank, s("DE"), s("food"), {food.front().domain});
        auto d = dialog();
        QVERIFY(kreuz(*d, food.front().domain));
        datenbank->haendler_loeschen(food.front().domain);
        d->_haendler_aufbauen();
        QVERIFY(!kreuz(*d, food.front().domain));
    }

    // The readiness read answers later: boxes come first without marks, the answer rebuilds
    // them with their ticks; a second request while one is pending waits for it; a rebuild
    // while a search runs keeps the boxes locked; the article's profile is the one read.
    void stand_spaeter() {
        drei_haendler();
        HaltLeser halt;
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("1");
        neu.bezeichnung = s("Milch");
        neu.url = s("https://www.gamma.test/p/1");
        const qint64 id = datenbank->artikel_anlegen(neu);
        datenbank->con.ausfuehren(u"UPDATE artikel SET browserprofil = 'Zweit' WHERE id = ?", {id});
        datenbank->con.commit();
        auto d = dialog(halt.leser(), datenbank->artikel(id));
        QCOMPARE(halt.profile, QStringList{s("Zweit")});
        QVERIFY(!d->_eingerichtet);
        QVERIFY(!beschriftungen(*d).join(u'|').contains(u'○'));

        d->_stand_ermitteln();
        d->_stand_nachtragen();
        QCOMPARE(int(halt.offen.size()), 1);  // no second read while one is pending

        kreuz(*d, s("beta.test"))->setChecked(true);
        d->_sperren(true);
        QCheckBox* vorher = kreuz(*d, s("alpha.test"));
        halt.antworten({{s("alpha.test"), 5}});
        QVERIFY(d->_eingerichtet);
        QCOMPARE(*d->_eingerichtet, QSet<QString>{s("alpha.test")});
        QVERIFY(kreuz(*d, s("alpha.test")) != vorher);
        QVERIFY(beschriftungen(*d).value(2).endsWith(s("   ○")));
        // The article's own retailer was unticked at opening; the user's ticks survive.
        QCOMPARE(d->_angekreuzt(), (QStringList{s("alpha.test"), s("beta.test")}));
        for (const auto& [domain, k] : d->kreuze) QVERIFY(!k->isEnabled());
        QCOMPARE(d->haendlerwahl->count(), 4);

        // The request made while pending is served now, once; an equal answer changes nothing.
        QCOMPARE(int(halt.offen.size()), 1);
        QCheckBox* gleich = kreuz(*d, s("alpha.test"));
        halt.antworten({{s("alpha.test"), 5}});
        QCOMPARE(kreuz(*d, s("alpha.test")), gleich);
        QVERIFY(halt.offen.empty());

        // An answer after the window is gone reaches nothing.
        d->_stand_ermitteln();
        d.reset();
        halt.antworten({});
    }

    // First show: the deferred readiness pass at 150 ms, the start term at once and its search
    // at 60 ms; a second show starts neither.
    void erstes_zeigen() {
        drei_haendler();
        basis::TestUhr uhr;
        HaltLeser halt;
        auto d = dialog(halt.leser(), std::nullopt, s("  Eis  "));
        QCOMPARE(d->_startbegriff, s("Eis"));
        halt.antworten({});
        QVERIFY(d->feld_begriff->text().isEmpty());
        d->show();
        QCOMPARE(d->feld_begriff->text(), s("Eis"));
        QVERIFY(d->_startbegriff.isEmpty());
        uhr.vorspulen(59);
        QVERIFY(d->status->text() != vokabular::noch_nicht_gebaut_text(t("Suchen")));
        uhr.vorspulen(1);
        QCOMPARE(d->status->text(), vokabular::noch_nicht_gebaut_text(t("Suchen")));
        QVERIFY(halt.offen.empty());
        uhr.vorspulen(90);
        QCOMPARE(int(halt.offen.size()), 1);
        halt.antworten({});

        d->hide();
        d->feld_begriff->clear();
        d->show();
        uhr.vorspulen(1000);
        QVERIFY(halt.offen.empty());
        QVERIFY(d->feld_begriff->text().isEmpty());
        d->close();
    }

    void ergebnisbereich_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("vorschau_wert");
        QTest::newRow("frei") << false << QString();
        QTest::newRow("artikel, vorschau aus") << true << s("0");
    }
    void ergebnisbereich() {
        QFETCH(bool, mit_artikel);
        QFETCH(QString, vorschau_wert);
        if (!vorschau_wert.isNull()) datenbank->einstellung_setzen(s("vergleich_vorschau"), vorschau_wert);
        std::optional<db::Zeile> artikel;
        if (mit_artikel) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("1");
            neu.bezeichnung = s("Milch");
            neu.url = s("https://www.alpha.test/p/1");
            artikel = datenbank->artikel(datenbank->artikel_anlegen(neu));
        }
        auto d = dialog(testhilfe::sofort(), artikel);
        QCOMPARE(d->opt_vorschau->isChecked(), vorschau_wert.isNull());
        QCOMPARE(d->btn_ablehnen->toolTip().contains(s("dauerhaft, dass")), mit_artikel);
        for (QPushButton* k : {d->btn_oeffnen, d->btn_uebernehmen, d->btn_neuer_artikel, d->btn_ablehnen})
            QVERIFY(!k->isEnabled());
        QCOMPARE(d->feld_mindest->value(), 45);
        QCOMPARE(d->feld_mindest->suffix(), s(" %"));
        QCOMPARE(d->balken->maximumWidth(), 320);
        QVERIFY(d->balken->isHidden());
        QCOMPARE(d->tabelle->columnCount(), 5);
        QCOMPARE(d->tabelle->horizontalHeaderItem(0)->text(), t("Händler"));
        QCOMPARE(d->tabelle->horizontalHeaderItem(4)->text(), t("Begründung"));
        QVERIFY(d->vorschau->url().isEmpty());
    }

    // The column captions follow the language at the time the table is built.
    void spalten_in_sprache() {
        sprache::waehlen(s("en"));
        auto d = dialog();
        const QString erste = d->tabelle->horizontalHeaderItem(0)->text();
        sprache::waehlen(s("de"));
        QCOMPARE(erste, s("Retailer"));
        auto deutsch = dialog();
        QCOMPARE(deutsch->tabelle->horizontalHeaderItem(0)->text(), s("Händler"));
    }
};

}  // namespace marktvergleich

QTEST_MAIN(marktvergleich::TestMarktvergleichHaendler)
#include "test_marktvergleich_haendler.moc"
