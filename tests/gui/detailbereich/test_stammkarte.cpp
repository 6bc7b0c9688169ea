// The master card of the detail pane: empty and filled card, group and single source, the
// promotion line, the product-hint line, which picture is chosen and how it is shown, and
// the enlarged popup. No network: picture addresses here are cached files, refused
// addresses, or loads that are dropped before they start.
#include "basis/uhr.h"
#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/einfarbig_png.h"
#include "bib/ersatzdekoder.h"
#include "bib/kindprozess.h"
#include "bib/werte.h"
#include "bilder/bilder.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "messnachweise_dialog/messnachweise_dialog.h"
#include "produktintelligenz/identitaet.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

class Pruefbereich : public detailbereich::Detailbereich {
public:
    using Detailbereich::Detailbereich;
    using Detailbereich::_aktion_anzeigen;
    using Detailbereich::_bild_setzen;
    using Detailbereich::_bild_zeigen;
    using Detailbereich::_bildquelle;
    using Detailbereich::_produkthinweis_anzeigen;
    using Detailbereich::_stammkarte_fuellen;
    using Detailbereich::a_;
    // The click handler is private: reached through the label's mouse press, as the user does.
    void klick() { QTest::mouseClick(findChild<QLabel*>(QStringLiteral("artikelbild")), Qt::LeftButton); }
};

const db::Wert NULL_WERT = std::monostate{};

struct Stand {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/karte.db")));
    std::unique_ptr<Pruefbereich> bereich = std::make_unique<Pruefbereich>(*datenbank, theme::palette(false));
    QString ansicht = s("gruppe");

    Stand() {
        detailbereich::Detailbereich::Anbindung a;
        a.ansicht = [this] { return ansicht; };
        bereich->anbinden(std::move(a));
    }
    // A source with the given columns (names as in table artikel).
    qint64 quelle(const QString& nummer, const QString& url, const std::vector<std::pair<QString, db::Wert>>& mehr = {}) {
        QStringList spalten{s("eigene_nummer"), s("url")};
        std::vector<db::Wert> werte{nummer, url};
        for (const auto& [name, wert] : mehr) {
            spalten << name;
            werte.push_back(wert);
        }
        QStringList fragen;
        for (int i = 0; i < spalten.size(); ++i) fragen << s("?");
        datenbank->con.ausfuehren(s("INSERT INTO artikel (%1) VALUES (%2)").arg(spalten.join(u','), fragen.join(u',')), werte);
        datenbank->con.commit();
        return db::als_ganz(datenbank->con.wert(u"SELECT MAX(id) FROM artikel")).value_or(0);
    }
    db::Zeile zeile(qint64 id) const { return *datenbank->artikel(id); }
    void feld(qint64 artikel, const QString& name, const db::Wert& zahl, const db::Wert& wert) {
        datenbank->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, letzte_zahl, letzter_wert) VALUES (?, ?, ?, ?)",
                                  {artikel, name, zahl, wert});
        datenbank->con.commit();
    }
    void ereignis(qint64 artikel, const QString& zeit, const QString& schwere, const QString& titel, const QString& details) {
        datenbank->con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel, "
                                  u"details) VALUES (?, ?, 'inhalt', ?, ?, ?, ?)",
                                  {artikel, zeit, schwere, titel + zeit, titel, details});
        datenbank->con.commit();
    }
    // A snapshot as a reading writes it: its values came from the page, and so its evidence.
    void schnappschuss(qint64 artikel, const QString& ean, const QString& bezeichnung) {
        const QString nachweis = produktintelligenz::identitaetsnachweis(produktintelligenz::Felder(
                                                                            std::map<QString, QString>{{s("ean"), ean}, {s("bezeichnung"), bezeichnung}}))
                                     .second;
        datenbank->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean, bezeichnung, "
                                  u"nachweis, nachweis_seite) VALUES (?, '2026-01-01T10:00:00', '2026-01-01T10:00:00', ?, ?, ?, 1)",
                                  {artikel, ean, bezeichnung, nachweis});
        datenbank->con.commit();
    }
    QLabel* marke(const char* name) const { return bereich->findChild<QLabel*>(QString::fromLatin1(name)); }
    QString wert(const char* schluessel) const { return bereich->stammwert(QString::fromLatin1(schluessel))->text(); }
    QStringList werte() const {
        return {wert("nummer"), wert("bereich"), wert("ean"), wert("marke"), wert("prioritaet")};
    }
    // A picture in the cache under the address's file name.
    QString zwischenspeichern(const QString& adresse, QSize groesse = QSize(40, 20)) {
        QImage b(groesse, QImage::Format_RGB32);
        b.fill(Qt::darkCyan);
        const QString datei = bilder::_dateiname(adresse);
        b.save(datei);
        return datei;
    }
};

}  // namespace

class TestStammkarte : public QObject {
    Q_OBJECT

private slots:
    void leere_karte() {
        Stand st;
        const qint64 id = st.quelle(s("A-1"), s("https://www.shop-a.test/p"), {{s("letzte_aktion"), qint64(1)}});
        st.ereignis(id, s("2026-01-02T10:00:00"), s("fehler"), s("Inhalt"), s("x"));
        // Filled first, so that the empty card has something to clear.
        st.bereich->_stammkarte_fuellen(st.zeile(id));
        QVERIFY(!st.marke("aktionszeile")->isHidden());

        db::Datenbank::Stammdaten stamm;
        stamm.ids = {id};
        st.bereich->_stammkarte_fuellen(std::nullopt, stamm);
        QCOMPARE(st.marke("artikeltitel")->text(), s("Kein Artikel ausgewählt"));
        QCOMPARE(st.marke("artikelshop")->text(), s("Eine Zeile in der Liste anklicken."));
        QCOMPARE(st.werte(), QStringList(5, s("—")));
        QVERIFY(st.marke("aktionszeile")->isHidden());
        QVERIFY(st.marke("produkthinweiszeile")->isHidden());
        QLabel* bild = st.marke("artikelbild");
        QCOMPARE(bild->text(), s("kein\nBild"));
        QVERIFY(bild->pixmap().isNull());
        QCOMPARE(bild->cursor().shape(), Qt::ArrowCursor);
    }

    void einzelne_quelle_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<qint64>("wichtig");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QStringList>("werte");
        QTest::newRow("voll") << s("https://www.shop-a.test/p/1") << s("Kaffee 1 kg") << qint64(1) << s("Kaffee 1\u00a0kg")
                              << s("shop-a.test") << QStringList{s("A-1"), s("Lebensmittel"), s("4001234567890"), s("Röster"), s("Wichtig")};
        QTest::newRow("ohne name und domain") << s("") << s("") << qint64(0) << s("ohne Bezeichnung") << s("")
                                              << QStringList{s("A-1"), s("Lebensmittel"), s("4001234567890"), s("Röster"), s("Normal")};
        // Page texts are shown literally.
        QTest::newRow("markup") << s("https://www.shop-a.test/p/1") << s("<b>x</b>") << qint64(0) << s("<b>x</b>")
                                << s("shop-a.test") << QStringList{s("A-1"), s("Lebensmittel"), s("4001234567890"), s("Röster"), s("Normal")};
    }
    void einzelne_quelle() {
        QFETCH(QString, url);
        QFETCH(QString, bezeichnung);
        QFETCH(qint64, wichtig);
        Stand st;
        const qint64 id = st.quelle(s("A-1"), url,
                                    {{s("bezeichnung"), bezeichnung}, {s("bereich"), s("Lebensmittel")},
                                     {s("ean"), s("4001234567890")}, {s("marke"), s("Röster")}, {s("wichtig"), wichtig}});
        st.bereich->_stammkarte_fuellen(st.zeile(id));
        QTEST(st.marke("artikeltitel")->text(), "titel");
        QCOMPARE(st.marke("artikeltitel")->textFormat(), Qt::PlainText);
        QTEST(st.marke("artikelshop")->text(), "shop");
        QTEST(st.werte(), "werte");
    }

    // The group's record wins; what it lacks comes from the source handed in. An empty
    // record is no group.
    void gruppe() {
        Stand st;
        const qint64 a = st.quelle(s("G-1"), s("https://www.shop-a.test/1"), {{s("bezeichnung"), s("Quelle A")}, {s("marke"), s("M")}});
        const qint64 b = st.quelle(s("G-1"), s("https://www.shop-b.test/2"), {{s("wichtig"), qint64(1)}});
        st.quelle(s("G-1"), s("https://www.shop-c.test/3"));
        db::Datenbank::Stammdaten stamm = *st.datenbank->gruppen_stammdaten(s("G-1"));
        stamm.bezeichnung = s("Gruppe");
        stamm.ean = QString();
        st.bereich->_stammkarte_fuellen(st.zeile(a), stamm);
        QCOMPARE(st.marke("artikeltitel")->text(), s("Gruppe"));
        QCOMPARE(st.marke("artikelshop")->text(), s("Oberartikel · 3 Händlerquellen"));
        // Source a is not important, source b is: the group is.
        QCOMPARE(st.werte(), (QStringList{s("G-1"), s("—"), s("—"), s("M"), s("Wichtig")}));

        st.bereich->_stammkarte_fuellen(st.zeile(a), db::Datenbank::Stammdaten{});
        QCOMPARE(st.marke("artikeltitel")->text(), s("Quelle A"));
        QCOMPARE(st.marke("artikelshop")->text(), s("shop-a.test"));
        QCOMPARE(st.wert("prioritaet"), s("Normal"));
        Q_UNUSED(b);
    }

    void aktionszeile_data() {
        QTest::addColumn<db::Wert>("preis");
        QTest::addColumn<qint64>("markiert");
        QTest::addColumn<QString>("art");
        QTest::addColumn<db::Wert>("statt_zahl");
        QTest::addColumn<db::Wert>("statt_text");
        QTest::addColumn<QString>("aktionstext");
        QTest::addColumn<QString>("pruefung");
        QTest::addColumn<QString>("waehrung");
        QTest::addColumn<QString>("zeile");  // empty: hidden
        const db::Wert nichts = NULL_WERT;
        QTest::newRow("coupon ohne alles") << db::Wert(1.99) << qint64(1) << s("coupon") << nichts << nichts << s("") << s("") << s("€")
                                           << s("· Coupon-/App-Preis");
        QTest::newRow("streichpreis ohne markierung") << db::Wert(1.99) << qint64(0) << s("regulaer") << db::Wert(2.49) << nichts
                                                       << s("") << s("") << s("€") << s("· Aktion · 1,99 € statt 2,49  (−20 %)");
        QTest::newRow("streichpreis aus text, leere waehrung")
            << db::Wert(1.99) << qint64(0) << s("kundenpreis") << nichts << db::Wert(s("statt 2,49 €")) << s("") << s("") << s("")
            << s("· Kundenkartenpreis · 1,99 € statt 2,49  (−20 %)");
        QTest::newRow("kaum darueber") << db::Wert(1.99) << qint64(0) << s("aktion") << db::Wert(1.9905) << nichts << s("")
                                       << s("") << s("€") << s("");
        QTest::newRow("preis 0, text") << db::Wert(0.0) << qint64(1) << s("aktion") << db::Wert(2.49) << nichts << s("Nur heute")
                                       << s("") << s("€") << s("· Aktion · Nur heute");
        QTest::newRow("kein preis, leere art") << nichts << qint64(1) << s("") << db::Wert(2.49) << nichts << s("<b>x</b>")
                                               << s("") << s("€") << s("· Aktion · <b>x</b>");
        QTest::newRow("zahlen schlagen text") << db::Wert(8.0) << qint64(1) << s("aktion") << db::Wert(10.0) << nichts
                                              << s("Nur heute") << s("Vergleichspreis passt") << s("CHF")
                                              << s("· Aktion · 8,00 CHF statt 10,00  (−20 %) · Vergleichspreis passt");
        QTest::newRow("zu wenige") << db::Wert(1.0) << qint64(1) << s("staffel") << nichts << nichts << s("")
                                   << s("Zu wenige eigene 30-Tage-Beobachtungen") << s("€") << s("· Aktion");
        // 12.5 % rounds to the even neighbour.
        QTest::newRow("halb zu gerade") << db::Wert(7.0) << qint64(0) << s("aktion") << db::Wert(8.0) << nichts << s("") << s("")
                                        << s("€") << s("· Aktion · 7,00 € statt 8,00  (−12 %)");
        QTest::newRow("nichts") << db::Wert(1.99) << qint64(0) << s("aktion") << nichts << nichts << s("Text") << s("") << s("€")
                                << s("");
        // A shop's badge that only repeats the label is said once.
        QTest::newRow("abzeichen wie die marke") << db::Wert(0.0) << qint64(1) << s("aktion") << nichts << nichts << s("AKTION!")
                                                 << s("") << s("€") << s("· Aktion");
        QTest::newRow("abzeichen wie der kundenpreis") << db::Wert(0.0) << qint64(1) << s("kundenpreis") << nichts << nichts
                                                       << s(" Kundenkartenpreis ") << s("") << s("€") << s("· Kundenkartenpreis");
        QTest::newRow("abzeichen mit mehr") << db::Wert(0.0) << qint64(1) << s("aktion") << nichts << nichts << s("Aktion -30 %")
                                            << s("") << s("€") << s("· Aktion · Aktion -30 %");
    }
    void aktionszeile() {
        QFETCH(db::Wert, preis);
        QFETCH(qint64, markiert);
        QFETCH(QString, art);
        QFETCH(db::Wert, statt_zahl);
        QFETCH(db::Wert, statt_text);
        QFETCH(QString, aktionstext);
        QFETCH(QString, pruefung);
        QFETCH(QString, waehrung);
        QFETCH(QString, zeile);
        Stand st;
        const qint64 id = st.quelle(s("A"), s("https://www.shop-a.test/p"),
                                    {{s("letzter_preis"), preis}, {s("letzte_aktion"), markiert}, {s("letzte_aktionsart"), art},
                                     {s("letzter_aktion_text"), aktionstext}, {s("letzte_aktionspruefung"), pruefung},
                                     {s("letzte_waehrung"), waehrung}});
        st.feld(id, s("Preis"), db::Wert(99.0), NULL_WERT);
        if (!db::ist_null(statt_zahl) || !db::ist_null(statt_text)) st.feld(id, s("Originalpreis"), statt_zahl, statt_text);
        // Only the first field of that name counts.
        st.feld(id, s("Originalpreis"), db::Wert(500.0), NULL_WERT);
        if (db::ist_null(statt_zahl) && db::ist_null(statt_text)) {
            st.datenbank->con.ausfuehren(u"DELETE FROM feld WHERE name = 'Originalpreis'");
            st.datenbank->con.commit();
        }
        st.bereich->_aktion_anzeigen(st.zeile(id));
        QLabel* z = st.marke("aktionszeile");
        QCOMPARE(z->isHidden(), zeile.isEmpty());
        QCOMPARE(z->text(), zeile);
        QCOMPARE(z->textFormat(), Qt::PlainText);
        if (!zeile.isEmpty()) QCOMPARE(z->styleSheet(), s("color: #12703f; font-weight: 600; padding-top: 4px;"));
    }

    // The promotion line's own words follow the interface language; the figures are filled in.
    void aktionszeile_englisch() {
        Stand st;
        const qint64 id = st.quelle(s("A"), s("https://www.shop-a.test/p"),
                                    {{s("letzter_preis"), db::Wert(12.99)}, {s("letzte_aktion"), qint64(1)},
                                     {s("letzte_aktionsart"), s("aktion")}, {s("letzte_waehrung"), s("EUR")}});
        st.feld(id, s("Originalpreis"), db::Wert(17.49), NULL_WERT);
        sprache::programmordner_setzen(QString());
        sprache::waehlen(s("en"));
        st.bereich->_aktion_anzeigen(st.zeile(id));
        const QStringList fehlend = sprache::fehlende();
        sprache::waehlen(s("de"));
        QCOMPARE(st.marke("aktionszeile")->text(), s("· Promotion · 12.99 EUR instead of 17.49  (−26 %)"));
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'|')));
    }

    // In English the German badge is the same word as the label: said once, in the language
    // of the screen.
    void aktionszeile_englisch_abzeichen() {
        Stand st;
        const qint64 id = st.quelle(s("A"), s("https://www.shop-a.test/p"),
                                    {{s("letzter_preis"), db::Wert(0.0)}, {s("letzte_aktion"), qint64(1)},
                                     {s("letzte_aktionsart"), s("aktion")}, {s("letzter_aktion_text"), s("Aktion")}});
        sprache::programmordner_setzen(QString());
        sprache::waehlen(s("en"));
        st.bereich->_aktion_anzeigen(st.zeile(id));
        sprache::waehlen(s("de"));
        QCOMPARE(st.marke("aktionszeile")->text(), s("· Promotion"));
    }

    // A title wraps between words, never between a quantity and its unit.
    void titel_haelt_mengen_zusammen() {
        Stand st;
        const qint64 id = st.quelle(s("A"), s("https://www.shop-a.test/p"), {{s("bezeichnung"), s("Rapsöl 5 l Kanister")}});
        st.bereich->_stammkarte_fuellen(st.zeile(id));
        QCOMPARE(st.marke("artikeltitel")->text(), s("Rapsöl 5\u00a0l Kanister"));
    }

    void produkthinweise() {
        Stand st;
        const qint64 a = st.quelle(s("G"), s("https://www.shop-a.test/1"));
        const qint64 b = st.quelle(s("G"), s("https://www.shop-b.test/2"));
        const qint64 c = st.quelle(s("G"), s("https://www.shop-c.test/3"));
        QLabel* z = st.marke("produkthinweiszeile");

        // Nothing to say: hidden and empty.
        st.bereich->_produkthinweis_anzeigen({a, b, c});
        QVERIFY(z->isHidden());
        QCOMPARE(z->text(), QString());

        // Snapshots: only the first two are rated.
        st.schnappschuss(a, s("4001234567890"), s("Kaffee"));
        st.schnappschuss(b, s(""), s("<b>x</b>"));
        st.schnappschuss(c, s("4009999999999"), s("Tee"));
        st.bereich->_produkthinweis_anzeigen({a, b, c});
        const auto uebersetzen = [](const QString& t) { return sprache::t(t); };
        std::vector<produktintelligenz::Identitaetsanzeige> erwartet;
        for (const db::Zeile& z : st.datenbank->produkt_zuordnungen({db::Wert(a), db::Wert(b)}))
            erwartet.push_back(produktintelligenz::identitaetsanzeige(produktintelligenz::Felder(z), std::nullopt, uebersetzen));
        QCOMPARE(erwartet.size(), std::size_t(2));
        const bool warnen = erwartet[0].warnen || erwartet[1].warnen;
        QVERIFY(!z->isHidden());
        QCOMPARE(z->text(), (warnen ? s("⚠ ") : s("✓ ")) + erwartet[0].kurz + s(" / ") + erwartet[1].kurz);
        const QString c_farbe = warnen ? s("#96580a") : s("#12703f");
        QCOMPARE(z->styleSheet(), s("color: %1; border: 1px solid %1; border-radius: 5px; padding: 3px 7px; font-weight: 600;").arg(c_farbe));
        QVERIFY(z->toolTip().contains(erwartet[1].erklaerung.toHtmlEscaped()));

        // Open events win over the badge: the severe one first, then the newest.
        st.ereignis(b, s("2026-01-05T10:00:00"), s("warnung"), s("Neuere Warnung"), s("d"));
        st.ereignis(c, s("2026-01-01T10:00:00"), s("fehler"), s("<b>x</b>"), s(""));
        st.ereignis(a, s("2026-01-03T10:00:00"), s("warnung"), s("Dritte"), s("e"));
        st.bereich->_produkthinweis_anzeigen({a, b, c});
        QCOMPARE(z->text(), s("⚠ <b>x</b>:  · +1 weiterer Hinweis"));
        QCOMPARE(z->textFormat(), Qt::PlainText);
        QCOMPARE(z->styleSheet(), s("color: #c0342a; font-weight: 600; padding-top: 4px;"));
        QVERIFY(z->toolTip().contains(s("Produkt- und Packungsänderungen")));

        // One event alone, of a milder kind.
        st.bereich->_produkthinweis_anzeigen({b});
        QCOMPARE(z->text(), s("⚠ Neuere Warnung: d"));
        QCOMPARE(z->styleSheet(), s("color: #96580a; font-weight: 600; padding-top: 4px;"));
    }

    // Two sources recognised by the same kind of proof name it once, in the badge and its tip.
    void produkthinweis_einmal() {
        Stand st;
        const qint64 a = st.quelle(s("G"), s("https://www.shop-a.test/1"));
        const qint64 b = st.quelle(s("G"), s("https://www.shop-b.test/2"));
        st.schnappschuss(a, s("4001234567890"), s("Kaffee"));
        st.schnappschuss(b, s("4001234567890"), s("Kaffee"));
        st.bereich->_produkthinweis_anzeigen({a, b});
        const auto uebersetzen = [](const QString& t) { return sprache::t(t); };
        const std::vector<db::Zeile> zuordnungen = st.datenbank->produkt_zuordnungen({db::Wert(a), db::Wert(b)});
        QCOMPARE(zuordnungen.size(), std::size_t(2));
        const auto erste = produktintelligenz::identitaetsanzeige(produktintelligenz::Felder(zuordnungen[0]), std::nullopt, uebersetzen);
        const auto zweite = produktintelligenz::identitaetsanzeige(produktintelligenz::Felder(zuordnungen[1]), std::nullopt, uebersetzen);
        QCOMPARE(zweite.kurz, erste.kurz);
        QLabel* z = st.marke("produkthinweiszeile");
        QCOMPARE(z->text(), (erste.warnen ? s("⚠ ") : s("✓ ")) + erste.kurz);
        QCOMPARE(z->toolTip().count(erste.kurz.toHtmlEscaped()), 1);
    }

    // The badge names what the page gave, as the evidence viewer of the same reading does: an
    // EAN filled in from the article's master data stays in the snapshot for later readings
    // but is no evidence from the page.
    void produkthinweis_aus_der_seite_data() {
        QTest::addColumn<QString>("seiten_ean");  // empty: the page shows none
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("nachweis");
        QTest::addColumn<QString>("zelle");       // the viewer's cell
        QTest::addColumn<QString>("zuordnung");   // the viewer's "Produktzuordnung" line
        QTest::newRow("seite ohne ean") << s("") << s("⚠ Nicht eindeutig zugeordnet")
                                        << s("keine eindeutige Produktkennung") << s("Zuordnung offen")
                                        << s("Nicht eindeutig zugeordnet");
        QTest::newRow("seite mit ean") << s("4001234567890") << s("✓ Eindeutig über EAN erkannt") << s("EAN/GTIN")
                                       << s("EAN eindeutig") << s("Eindeutig über EAN zugeordnet");
    }
    void produkthinweis_aus_der_seite() {
        QFETCH(QString, seiten_ean);
        QFETCH(QString, badge);
        QFETCH(QString, nachweis);
        QFETCH(QString, zelle);
        QFETCH(QString, zuordnung);
        Stand st;
        const qint64 a = st.quelle(s("G"), s("https://www.shop-a.test/1"),
                                   {{s("ean"), s("4001234567890")}, {s("bezeichnung"), s("Kaffee")}});
        std::map<QString, QString> werte{{s("Bezeichnung beim Händler"), s("Kaffee Crema")}, {s("Preis"), s("2,50 €")}};
        if (!seiten_ean.isEmpty()) werte[s("EAN")] = seiten_ean;
        // The reading as the run stores it: the history row with its evidence, then the identity.
        db::Datenbank::Lesung lesung;
        lesung.artikel_id = a;
        lesung.preis = 2.5;
        lesung.waehrung = s("EUR");
        lesung.status = s("ok");
        lesung.werte = basis::Json::object();
        for (const auto& [name, wert] : werte) lesung.werte[name.toStdString()] = wert.toStdString();
        st.datenbank->ergebnis_speichern(lesung);
        st.datenbank->produktbeobachtung_speichern(a, werte, 2.5);

        const auto basis = st.datenbank->produkt_zuordnungen({db::Wert(a)});
        QCOMPARE(basis.size(), std::size_t(1));
        QCOMPARE(basis[0][u"ean"], db::Wert(s("4001234567890")));
        QCOMPARE(basis[0][u"nachweis"], db::Wert(nachweis));

        st.bereich->_produkthinweis_anzeigen({a});
        QCOMPARE(st.marke("produkthinweiszeile")->text(), badge);

        messnachweise_dialog::MessnachweiseDialog betrachter(*st.datenbank, {a});
        auto* tabelle = betrachter.findChild<QTableWidget*>(s("messnachweise_tabelle"));
        QCOMPARE(tabelle->rowCount(), 1);
        QCOMPARE(tabelle->item(0, 5)->text(), zelle);
        const QString details = betrachter.findChild<QPlainTextEdit*>(s("messnachweise_details"))->toPlainText();
        QVERIFY2(details.contains(s("Produktzuordnung: ") + zuordnung + u'\n'), qPrintable(details));
        const auto eintrag = st.datenbank->messnachweise({db::Wert(a)}, 1);
        QCOMPARE(eintrag.size(), std::size_t(1));
        const basis::Json satz = basis::json_lesen(db::als_text(eintrag[0][u"nachweis_json"]).toStdString());
        QCOMPARE(QString::fromStdString(satz["zuordnung"]["grund"].get<std::string>()), nachweis);
    }

    // A snapshot from before the page's evidence was kept apart cannot tell the page's values
    // from filled-in ones: it names no evidence until the source's next reading writes it.
    void produkthinweis_aelterer_schnappschuss() {
        Stand st;
        const qint64 a = st.quelle(s("G"), s("https://www.shop-a.test/1"), {{s("ean"), s("4001234567890")}});
        const qint64 b = st.quelle(s("G"), s("https://www.shop-b.test/2"));
        st.datenbank->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean, bezeichnung, "
                                     u"nachweis) VALUES (?, '2026-01-01T10:00:00', '2026-01-01T10:00:00', '4001234567890', "
                                     u"'Kaffee', 'EAN/GTIN')",
                                     {a});
        st.datenbank->con.commit();
        QLabel* z = st.marke("produkthinweiszeile");
        st.bereich->_produkthinweis_anzeigen({a});
        QVERIFY(z->isHidden());
        QCOMPARE(z->text(), QString());
        // Beside a source with evidence only that one is named.
        st.schnappschuss(b, s("4009999999999"), s("Tee"));
        st.bereich->_produkthinweis_anzeigen({a, b});
        QCOMPARE(z->text(), s("✓ Eindeutig über EAN erkannt"));

        st.datenbank->produktbeobachtung_speichern(a, {{s("Bezeichnung beim Händler"), s("Kaffee")}}, 2.0);
        st.bereich->_produkthinweis_anzeigen({a});
        QCOMPARE(z->text(), s("⚠ Nicht eindeutig zugeordnet"));
    }

    // Confirming the basis of a source that no page reading rated marks nothing as the page's
    // word: confirmed twice without a reading (the second confirmation finds the first one's
    // basis, which holds the master data's rating) or over a snapshot from before the mark, the
    // new basis keeps the mark unset and the card names no evidence.
    void bestaetigt_ohne_seitenlesung_data() {
        QTest::addColumn<bool>("alter_schnappschuss");
        QTest::addColumn<int>("bestaetigungen");
        QTest::newRow("nie gelesen, einmal") << false << 1;
        QTest::newRow("nie gelesen, zweimal") << false << 2;
        QTest::newRow("schnappschuss vor der marke") << true << 1;
        QTest::newRow("schnappschuss vor der marke, zweimal") << true << 2;
    }
    void bestaetigt_ohne_seitenlesung() {
        QFETCH(bool, alter_schnappschuss);
        QFETCH(int, bestaetigungen);
        Stand st;
        const qint64 a = st.quelle(s("G"), s("https://www.shop-a.test/1"),
                                   {{s("ean"), s("4001234567890")}, {s("bezeichnung"), s("Kaffee")}});
        if (alter_schnappschuss) {
            st.datenbank->con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean, "
                                         u"bezeichnung, nachweis, bestaetigt) VALUES (?, '2026-01-01T10:00:00', "
                                         u"'2026-01-01T10:00:00', '4001234567890', 'Kaffee', 'EAN/GTIN', 1)",
                                         {a});
            st.datenbank->con.commit();
        }
        for (int i = 0; i < bestaetigungen; ++i) QVERIFY(st.datenbank->produktbasis_bestaetigen(a));

        const auto basis = st.datenbank->produkt_zuordnungen({db::Wert(a)});
        QCOMPARE(basis.size(), std::size_t(1));
        QCOMPARE(basis[0][u"nachweis_seite"], db::Wert(qint64(0)));
        QCOMPARE(db::als_ganz(st.datenbank->con.wert(
                     u"SELECT COUNT(*) FROM produkt_snapshot WHERE artikel_id = ? AND nachweis_seite = 1", {a})),
                 std::optional<qint64>(0));
        QLabel* z = st.marke("produkthinweiszeile");
        st.bereich->_produkthinweis_anzeigen({a});
        QVERIFY(z->isHidden());
        QCOMPARE(z->text(), QString());
    }

    void bildquelle_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<bool>("mit_geschwistern");
        QTest::addColumn<bool>("eigenes_bild");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("herkunft");
        QTest::newRow("eigenes") << s("gruppe") << true << true << s("https://img.test/y.jpg") << s("");
        QTest::newRow("geborgt vom guenstigsten guten") << s("gruppe") << true << false << s("https://img.test/x.jpg") << s("shop-x.test");
        QTest::newRow("einzelansicht borgt nicht") << s("einzeln") << true << false << s("") << s("");
        QTest::newRow("ohne ansicht wie gruppe") << s("") << true << false << s("https://img.test/x.jpg") << s("shop-x.test");
        QTest::newRow("allein") << s("gruppe") << false << false << s("") << s("");
    }
    void bildquelle() {
        QFETCH(QString, ansicht);
        QFETCH(bool, mit_geschwistern);
        QFETCH(bool, eigenes_bild);
        Stand st;
        st.ansicht = ansicht;
        if (ansicht.isEmpty()) st.bereich->a_.ansicht = nullptr;
        const qint64 y = st.quelle(s("N"), s("https://www.shop-y.test/1"),
                                   {{s("letzter_status"), s("ok")}, {s("letzter_preis"), 4.0},
                                    {s("bild_url"), eigenes_bild ? s("https://img.test/y.jpg") : s("")}});
        if (mit_geschwistern) {
            // W is cheapest, but has no picture; Z is cheaper than X but not read well; V has
            // a picture but no price.
            st.quelle(s("N"), s("https://www.shop-v.test/v"), {{s("letzter_status"), s("ok")}, {s("bild_url"), s("https://img.test/v.jpg")}});
            st.quelle(s("n "), s("https://www.shop-w.test/w"), {{s("letzter_status"), s("ok")}, {s("letzter_preis"), 1.0}});
            st.quelle(s("N"), s("https://www.shop-x.test/x"),
                      {{s("letzter_status"), s("ok")}, {s("letzter_preis"), 10.0}, {s("faktor"), 0.5}, {s("bild_url"), s("https://img.test/x.jpg")}});
            st.quelle(s("N"), s("https://www.shop-z.test/z"),
                      {{s("letzter_status"), s("Fehler")}, {s("letzter_preis"), 3.0}, {s("bild_url"), s("https://img.test/z.jpg")}});
        }
        const auto [adresse, herkunft] = st.bereich->_bildquelle(st.zeile(y));
        QTEST(adresse, "adresse");
        QTEST(herkunft, "herkunft");
    }

    // Cached: shown at once, with the address (and the lending retailer) as tooltip.
    void bild_aus_dem_cache() {
        Stand st;
        const QString url = s("https://img.test/<b>x</b>.png");
        st.zwischenspeichern(url, QSize(136, 68));
        st.bereich->_bild_zeigen(url, s("shop-x.test"));
        QLabel* bild = st.marke("artikelbild");
        QTRY_VERIFY(!bild->pixmap().isNull());
        QCOMPARE(bild->pixmap().size(), QSize(68, 34));
        QCOMPARE(bild->text(), QString());
        QCOMPARE(bild->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(bild->toolTip().contains(s("Produktbild von shop-x.test")));
        QVERIFY(bild->toolTip().contains(s("&lt;b&gt;x&lt;/b&gt;")));
        QVERIFY(!bild->toolTip().contains(s("<b>")));

        // A new picture request clears the old picture first; without address: "kein Bild".
        st.bereich->_bild_zeigen(QString(), QString());
        QVERIFY(bild->pixmap().isNull());
        QCOMPARE(bild->text(), s("kein\nBild"));
        QCOMPARE(bild->toolTip(), QString());
        QCOMPARE(bild->cursor().shape(), Qt::ArrowCursor);
    }

    // The pane waits for one picture at a time: a held one (the stand-in keeps it until it is
    // released, which never happens here) is withdrawn as soon as the pane asks for another,
    // also for none at all; its helper is ended within moments, and the picture asked for
    // last is shown.
    void bild_zuletzt_gefragt_zuerst() {
        Stand st;
        testbib::Ersatzdekoder ersatz("kennung:HALTEN=halten");
        QLabel* bild = st.marke("artikelbild");
        const QString gehalten = s("https://img.test/gehalten.png");
        QFile f(bilder::_dateiname(gehalten));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(testbib::bilddatei("PNG", 40, 20) + "HALTEN");
        f.close();
        const QString schlicht = s("https://img.test/schlicht.png");
        st.zwischenspeichern(schlicht, QSize(136, 68));
        st.bereich->_bild_zeigen(gehalten, QString());
        QTRY_VERIFY(ersatz.auftraege().size() == 1 && bilder::in_arbeit() == 1);
        const qint64 erster = bilder::helfer_pid();
        st.bereich->_bild_zeigen(QString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(testbib::prozess_beendet(erster), 1000);
        QCOMPARE(bild->text(), s("kein\nBild"));

        st.bereich->_bild_zeigen(gehalten, QString());
        QTRY_VERIFY(ersatz.auftraege().size() == 2 && bilder::in_arbeit() == 1);
        const qint64 zweiter = bilder::helfer_pid();
        st.bereich->_bild_zeigen(schlicht, QString());
        QTRY_VERIFY_WITH_TIMEOUT(!bild->pixmap().isNull(), 1000);
        QVERIFY(testbib::prozess_beendet(zweiter));
    }

    // A cached file that is no picture, and a refused address, end in "kein Bild".
    void bild_fehler() {
        Stand st;
        basis::TestUhr uhr;
        QLabel* bild = st.marke("artikelbild");
        const QString kaputt = s("https://img.test/kaputt.jpg");
        QFile f(bilder::_dateiname(kaputt));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kein bild");
        f.close();
        st.bereich->_bild_zeigen(kaputt, QString());
        QTRY_COMPARE(bild->text(), s("kein\nBild"));
        QCOMPARE(bild->cursor().shape(), Qt::ArrowCursor);
        // The decoder's verdict: no picture, and no file kept for it.
        QVERIFY(!QFileInfo::exists(bilder::_dateiname(kaputt)));

        st.bereich->_bild_zeigen(s("ftp://img.test/a.jpg"), QString());
        QCOMPARE(bild->text(), s("lädt …"));
        QCOMPARE(uhr.registrierte(), QList<int>{60});
        uhr.vorspulen(60);
        QTRY_COMPARE(bild->text(), s("kein\nBild"));
    }

    // A hostile file put into the cache folder (a small PNG whose texts inflate to 60 MB, which
    // a reader keeps twice over) is decoded in the helper, never on the window's thread: the
    // call returns before any answer, the window keeps its events flowing, and the program
    // stays within its bounds.
    void feindliche_datei_im_cache() {
        Stand st;
        QLabel* bild = st.marke("artikelbild");
        const QString adresse = s("https://img.test/texte.png");
        const QByteArray feindlich = testbib::png_mit_texten(testbib::bilddatei("PNG", 40, 20), 10, 6000000);
        QVERIFY(feindlich.size() < 300 * 1024);
        QFile f(bilder::_dateiname(adresse));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(feindlich);
        f.close();
        const auto spitze_kb = [] {
            QFile status(QStringLiteral("/proc/self/status"));
            status.open(QIODevice::ReadOnly);
            for (const QByteArray& zeile : status.readAll().split('\n'))
                if (zeile.startsWith("VmHWM:")) return zeile.mid(6).trimmed().split(' ').value(0).toLongLong();
            return -1LL;
        };
        QFile zuruecksetzen(QStringLiteral("/proc/self/clear_refs"));
        QVERIFY(zuruecksetzen.open(QIODevice::WriteOnly));
        QCOMPARE(zuruecksetzen.write("5"), qint64(1));
        zuruecksetzen.close();
        const qint64 vorher = spitze_kb();

        st.bereich->_bild_zeigen(adresse, QString());
        // The call returned before any answer; the answer comes through the event loop: the
        // picture without its texts.
        QVERIFY(bild->pixmap().isNull());
        QCOMPARE(bild->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!bild->pixmap().isNull(), 15000);
        QVERIFY2(spitze_kb() - vorher < 48 * 1024, qPrintable(QString::number(spitze_kb() - vorher)));

        // While the helper holds the file's decode, the window's loop turns: its timer ticks
        // before the answer is let through, and the picture follows the release.
        testbib::Ersatzdekoder ersatz("*=halten");
        QFile wieder(bilder::_dateiname(adresse));
        QVERIFY(wieder.open(QIODevice::WriteOnly));
        wieder.write(feindlich);
        wieder.close();
        int takte = 0;
        QTimer takt;
        QObject::connect(&takt, &QTimer::timeout, [&] { ++takte; });
        takt.start(5);
        st.bereich->_bild_zeigen(adresse, QString());
        QVERIFY(bild->pixmap().isNull());
        QTRY_VERIFY(ersatz.auftraege().size() == 1 && bilder::in_arbeit() == 1);
        const int vor_der_freigabe = takte;
        QTRY_VERIFY(takte > vor_der_freigabe);
        QVERIFY(bild->pixmap().isNull());
        ersatz.freigeben();
        QTRY_VERIFY_WITH_TIMEOUT(!bild->pixmap().isNull(), 5000);
    }

    // A load asked for A is dropped when B is shown within the 60 ms; also when the card
    // empties. No request is made: the dropped load never starts.
    void verspaetetes_laden_verworfen() {
        Stand st;
        basis::TestUhr uhr;
        QLabel* bild = st.marke("artikelbild");
        const qint64 a = st.quelle(s("A"), s("https://www.shop-a.test/1"), {{s("bild_url"), s("http://www.bild-shop.test/a.png")}});
        const qint64 b = st.quelle(s("B"), s("https://www.shop-b.test/2"), {{s("bild_url"), s("https://img.test/b.png")}});
        st.zwischenspeichern(s("https://img.test/b.png"));
        st.bereich->_stammkarte_fuellen(st.zeile(a));
        QCOMPARE(bild->text(), s("lädt …"));
        st.bereich->_stammkarte_fuellen(st.zeile(b));
        QTRY_VERIFY(!bild->pixmap().isNull());
        uhr.vorspulen(100);
        QTest::qWait(50);
        QVERIFY(!bild->pixmap().isNull());
        QCOMPARE(bild->text(), QString());

        st.bereich->_stammkarte_fuellen(st.zeile(a));
        st.bereich->_stammkarte_fuellen(std::nullopt);
        uhr.vorspulen(100);
        QTest::qWait(50);
        QCOMPARE(bild->text(), s("kein\nBild"));
        QCOMPARE(QDir(bilder::_ordner()).entryList(QDir::Files).size(), qsizetype(1));
    }

    // The popup: edge 560 at most, else the screen height minus 140; a second click closes
    // it; showing another picture closes it too.
    void vergroessern() {
        Stand st;
        st.bereich->resize(400, 500);
        st.bereich->show();
        QVERIFY(QTest::qWaitForWindowExposed(st.bereich.get()));
        const QString url = s("https://img.test/gross.jpg");
        st.zwischenspeichern(url, QSize(300, 150));
        st.bereich->_bild_zeigen(url, QString());
        QTRY_VERIFY(!st.marke("artikelbild")->pixmap().isNull());

        const QPoint ecke = st.marke("artikelbild")->mapToGlobal(st.marke("artikelbild")->rect().topRight());
        st.bereich->klick();
        QLabel* popup = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowFlags().testFlag(Qt::Popup) && w->isVisible()) popup = qobject_cast<QLabel*>(w);
        QVERIFY(popup);
        const QRect flaeche = st.bereich->screen()->availableGeometry();
        const int kante = std::min(560, flaeche.height() - 140);
        QCOMPARE(popup->pixmap().size(), QSize(kante, kante / 2));
        QCOMPARE(popup->toolTip(), s("Zum Schließen klicken"));
        // Beside the picture, kept 8 px inside the screen's right and top edges.
        // Beside the picture, kept 8 px inside the screen's right and top edges. The
        // offscreen platform shifts a shown window by its simulated 2 px frame.
        const auto nah = [](int ist, int soll) { return qAbs(ist - soll) <= 2; };
        QVERIFY(nah(popup->x(), std::min(ecke.x() + 10, flaeche.right() - popup->width() - 8)));
        QVERIFY(nah(popup->y(), std::min(std::max(ecke.y(), flaeche.top() + 8), flaeche.bottom() - popup->height() - 8)));
        QPointer<QLabel> erstes(popup);

        // Second click closes it.
        st.bereich->klick();
        QTRY_VERIFY(!erstes || !erstes->isVisible());

        // Open again, then another picture: closed.
        st.bereich->klick();
        QLabel* zweites = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowFlags().testFlag(Qt::Popup) && w->isVisible()) zweites = qobject_cast<QLabel*>(w);
        QVERIFY(zweites);
        QPointer<QLabel> zweites_p(zweites);
        st.bereich->_bild_zeigen(QString(), QString());
        QTRY_VERIFY(!zweites_p || !zweites_p->isVisible());

        // Near the screen's right edge the popup stays inside it.
        st.bereich->move(flaeche.right() - 150, flaeche.top());
        QTest::qWait(20);
        st.bereich->_bild_zeigen(url, QString());
        QTRY_VERIFY(!st.marke("artikelbild")->pixmap().isNull());
        st.bereich->klick();
        QLabel* rechts = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowFlags().testFlag(Qt::Popup) && w->isVisible()) rechts = qobject_cast<QLabel*>(w);
        QVERIFY(rechts);
        QVERIFY(nah(rechts->x(), flaeche.right() - rechts->width() - 8));
        QPointer<QLabel> rechts_p(rechts);
        st.bereich->_bild_zeigen(QString(), QString());
        QTRY_VERIFY(!rechts_p || !rechts_p->isVisible());

        // Without a picture a click does nothing.
        st.bereich->klick();
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!(w->windowFlags().testFlag(Qt::Popup) && w->isVisible()));
    }
};

QTEST_MAIN(TestStammkarte)
#include "test_stammkarte.moc"
