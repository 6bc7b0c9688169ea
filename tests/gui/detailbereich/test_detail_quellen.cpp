// The detail pane's sources table, its tier comparison row and the evidence button: order and
// texts of the sources, the comparison's lines and height, the count on the button and the
// evidence windows it opens.
#include "bib/datenordner.h"
#include "bib/sprache.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "detailbereich/detailbereich.h"
#include "messnachweise_dialog/messnachweise_dialog.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const db::Wert NULL_WERT = std::monostate{};

using Spalten = std::vector<std::pair<QString, db::Wert>>;

// Opens the protected steps the refresh calls.
class Pruefbereich : public detailbereich::Detailbereich {
public:
    using Detailbereich::Detailbereich;
    using Detailbereich::_quellen_anzeigen;
    using Detailbereich::_staffelvergleich_detail;
    using Detailbereich::_staffelvergleich_zeile_setzen;
    using Detailbereich::Staffeldetail;
};

// What a tool tip shows: its rich text as plain text, without the invisible break chances.
QString sichtbar(const QString& tooltip) {
    QTextDocument dokument;
    dokument.setHtml(tooltip);
    return dokument.toPlainText().remove(QChar(0x200B));
}

struct Stand {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/quellen.db")));
    std::unique_ptr<Pruefbereich> bereich = std::make_unique<Pruefbereich>(*datenbank, theme::palette(false));
    QList<qint64> markiert;
    std::optional<std::pair<QString, QList<qint64>>> gruppe;
    QString heim;

    Stand() {
        detailbereich::Detailbereich::Anbindung a;
        a.markierte_ids = [this] { return markiert; };
        a.gewaehlte_gruppe = [this] { return gruppe; };
        a.ansicht = [] { return s("gruppe"); };
        a.aktuelle_zeile_ist_quelle = [] { return false; };
        a.heim_waehrung = [this] { return heim; };
        bereich->anbinden(std::move(a));
    }
    // A source with a fixed VAT rate of 19 %; `werte` adds or overrides columns.
    qint64 quelle(const QString& nummer, const QString& url, const Spalten& werte = {}) {
        Spalten alle{{s("eigene_nummer"), nummer}, {s("url"), url}, {s("mwst_auto"), qint64(0)}, {s("mwst_satz"), 19.0}};
        for (const auto& w : werte) {
            auto gleich = std::find_if(alle.begin(), alle.end(), [&](const auto& x) { return x.first == w.first; });
            if (gleich != alle.end()) gleich->second = w.second;
            else alle.push_back(w);
        }
        QStringList namen, fragen;
        std::vector<db::Wert> parameter;
        for (const auto& [name, wert] : alle) {
            namen << name;
            fragen << s("?");
            parameter.push_back(wert);
        }
        datenbank->con.ausfuehren(
            s("INSERT INTO artikel (%1) VALUES (%2)").arg(namen.join(u','), fragen.join(u',')), parameter);
        datenbank->con.commit();
        return db::als_ganz(datenbank->con.wert(u"SELECT MAX(id) FROM artikel")).value_or(0);
    }
    void feld(qint64 artikel, const QString& name, const db::Wert& wert) {
        datenbank->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, letzter_wert, letzter_status) "
                                  u"VALUES (?, ?, '.x', ?, 'ok')",
                                  {artikel, name, wert});
        datenbank->con.commit();
    }
    void lesung(qint64 artikel) {
        datenbank->con.ausfuehren(
            u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, '2026-01-02T10:00:00', 1.0, 'ok')",
            {artikel});
        datenbank->con.commit();
    }
    // A source whose best price is the tier price 10,00 at a regular price of 12,00.
    qint64 staffelquelle(const QString& nummer, const db::Wert& menge, const QString& url = s("https://www.metro.test/p")) {
        const qint64 id = quelle(nummer, url,
                                 {{s("letzter_preis"), 12.0}, {s("letzter_status"), s("ok")}, {s("quell_preisbasis"), s("brutto")}});
        feld(id, s("Staffelpreis"), s("10,00"));
        feld(id, s("Staffelmenge"), menge);
        return id;
    }
    QTableWidget* quellen() const { return bereich->findChild<QTableWidget*>(s("quellentabelle")); }
    QTableWidget* felder() const { return bereich->findChild<QTableWidget*>(s("feldtabelle")); }
    QPushButton* knopf() const { return bereich->findChild<QPushButton*>(s("btn_messnachweise")); }
    QStringList spalte(int nummer) const {
        QStringList aus;
        for (int r = 0; r < quellen()->rowCount(); ++r) aus << quellen()->item(r, nummer)->text();
        return aus;
    }
    int offene_fenster() const {
        const QObject* liste = bereich->findChild<QObject*>(s("_messnachweis_dialoge"));
        return liste ? int(liste->property("fenster").value<QObjectList>().size()) : 0;
    }
};

}  // namespace

class TestDetailQuellen : public QObject {
    Q_OBJECT

private slots:
    void quellen_reihenfolge_und_zustand() {
        Stand st;
        st.heim = s("€");
        const qint64 ohne = st.quelle(s("A"), s("https://www.ohne.test/x"), {{s("letzter_status"), s("")}});
        const qint64 b = st.quelle(s("A"), s("https://www.b-shop.test/x"),
                                   {{s("letzter_preis"), 10.0}, {s("letzte_waehrung"), s("€")}, {s("letzter_status"), s("ok")}});
        const qint64 netto = st.quelle(s("A"), s("https://www.netto.test/x"),
                                       {{s("letzter_preis"), 10.0}, {s("letzte_waehrung"), s("€")},
                                        {s("quell_preisbasis"), s("netto")}, {s("letzter_status"), s("Timeout")}});
        const qint64 a = st.quelle(s("A"), s("https://www.a-shop.test/x"),
                                   {{s("letzter_preis"), 10.0}, {s("letzte_waehrung"), s("€")},
                                    {s("letzter_status"), s("prüfen")}});
        const qint64 leer = st.quelle(s("A"), s(""), {{s("letzter_preis"), 10.0}, {s("letzter_status"), s("ok")}});
        const qint64 weg = st.quelle(s("A"), s("https://www.weg.test/x"));
        st.datenbank->artikel_loeschen(weg);

        st.bereich->_quellen_anzeigen({ohne, b, weg, netto, a, leer});
        QTableWidget* t = st.quellen();
        QCOMPARE(t->rowCount(), 5);
        // Equal prices by domain, an address without domain first among them; the failed
        // source sorts by its old price, the unpriced one comes last.
        QCOMPARE(st.spalte(0), (QStringList{s("—"), s("a-shop.test"), s("b-shop.test"), s("netto.test"), s("ohne.test")}));
        QCOMPARE(st.spalte(1), (QStringList{s("10,00 €"), s("10,00 €"), s("10,00 €"), s("11,90 €"), s("—")}));
        QCOMPARE(st.spalte(2), (QStringList{vokabular::status_mit_symbol(s("ok")), vokabular::status_mit_symbol(s("prüfen")),
                                            vokabular::status_mit_symbol(s("ok")), s("!  Timeout"),
                                            vokabular::status_mit_symbol(s("neu"))}));
        QCOMPARE(t->item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        const QColor fehler(theme::palette(false).at(s("fehler")));
        QCOMPARE(t->item(1, 2)->foreground().color(), fehler);
        QCOMPARE(t->item(3, 2)->foreground().color(), fehler);
        QVERIFY(t->item(2, 2)->foreground().color() != fehler);
        QVERIFY(t->item(4, 2)->foreground().color() != fehler);

        // Tool tips: the same on all three cells, naming retailer and state whole first; the
        // price lines only with a price.
        st.datenbank->con.ausfuehren(u"UPDATE artikel SET letzte_pruefung = '2026-03-01T08:15:00' WHERE id = ?", {netto});
        st.datenbank->con.commit();
        st.bereich->_quellen_anzeigen({netto, ohne});
        QCOMPARE(sichtbar(t->item(0, 0)->toolTip()),
                 s("netto.test\n!  Timeout\nMarkt / Profil: Standard\nLetzte Abfrage: 01.03.2026 08:15\n"
                   "Gelesen: 10,00 € (netto)\nVergleich brutto: 11,90 €"));
        QCOMPARE(t->item(0, 1)->toolTip(), t->item(0, 0)->toolTip());
        QCOMPARE(t->item(0, 2)->toolTip(), t->item(0, 0)->toolTip());
        QCOMPARE(sichtbar(t->item(1, 2)->toolTip()),
                 s("ohne.test\n") + vokabular::status_mit_symbol(s("neu")) +
                     s("\nMarkt / Profil: Standard\nLetzte Abfrage: noch nicht abgefragt"));

        // English: the time in the English form, the price basis in English words.
        {
            const testbib::Sprache englisch(s("en"));
            st.bereich->_quellen_anzeigen({netto});
            QCOMPARE(sichtbar(t->item(0, 0)->toolTip()),
                     s("netto.test\n!  Timeout\nMarket / profile: Standard\nLast check: 2026-03-01 08:15\n"
                       "Read: 10.00 € (net)\nComparison gross: 11.90 €"));
        }

        st.bereich->_quellen_anzeigen({});
        QCOMPARE(t->rowCount(), 0);
    }

    void quellen_preis_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<double>("preis");
        QTest::addColumn<QVariant>("faktor");
        QTest::addColumn<QString>("waehrung");
        QTest::addColumn<QString>("zelle");
        QTest::addColumn<QString>("gelesen");
        QTest::addColumn<QString>("vergleich");
        const QString shop = s("https://www.shop.test/p");
        QTest::newRow("netto") << shop << s("netto") << 10.0 << QVariant(1.0) << s("€") << s("11,90 €")
                               << s("Gelesen: 10,00 € (netto)") << s("Vergleich brutto: 11,90 CHF");
        QTest::newRow("brutto") << shop << s("brutto") << 10.0 << QVariant(1.0) << s("€") << s("10,00 €")
                                << s("Gelesen: 10,00 € (brutto)") << s("Vergleich brutto: 10,00 CHF");
        QTest::newRow("halbe Packung") << shop << s("brutto") << 20.0 << QVariant(0.5) << s("€") << s("10,00 €")
                                       << s("Gelesen: 20,00 € (brutto)") << s("Vergleich brutto: 10,00 CHF");
        QTest::newRow("Faktor 0") << shop << s("auto") << 10.0 << QVariant(0.0) << s("€") << s("10,00 €")
                                  << s("Gelesen: 10,00 € (brutto)") << s("Vergleich brutto: 10,00 CHF");
        QTest::newRow("kein Faktor") << shop << s("auto") << 10.0 << QVariant() << s("€") << s("10,00 €")
                                     << s("Gelesen: 10,00 € (brutto)") << s("Vergleich brutto: 10,00 CHF");
        QTest::newRow("Nettohändler") << s("https://www.metro.de/p") << s("auto") << 10.0 << QVariant(1.0) << s("€")
                                      << s("11,90 €") << s("Gelesen: 10,00 € (netto)") << s("Vergleich brutto: 11,90 CHF");
        QTest::newRow("ohne Währung") << shop << s("brutto") << 1234.5 << QVariant(1.0) << s("") << s("1.234,50 €")
                                      << s("Gelesen: 1.234,50 CHF (brutto)") << s("Vergleich brutto: 1.234,50 CHF");
        QTest::newRow("Dollar") << shop << s("brutto") << 10.0 << QVariant(1.0) << s("$") << s("10,00 $")
                                << s("Gelesen: 10,00 $ (brutto)") << s("Vergleich brutto: 10,00 CHF");
    }
    void quellen_preis() {
        QFETCH(QString, url);
        QFETCH(QString, basis);
        QFETCH(double, preis);
        QFETCH(QVariant, faktor);
        QFETCH(QString, waehrung);
        QFETCH(QString, zelle);
        QFETCH(QString, gelesen);
        QFETCH(QString, vergleich);
        Stand st;
        st.heim = s("CHF");
        const db::Wert f = faktor.isValid() ? db::Wert(faktor.toDouble()) : NULL_WERT;
        const qint64 id = st.quelle(s("A"), url,
                                    {{s("letzter_preis"), preis}, {s("letzte_waehrung"), waehrung},
                                     {s("quell_preisbasis"), basis}, {s("faktor"), f}, {s("letzter_status"), s("ok")}});
        st.bereich->_quellen_anzeigen({id});
        QCOMPARE(st.quellen()->item(0, 1)->text(), zelle);
        const QStringList zeilen = sichtbar(st.quellen()->item(0, 1)->toolTip()).split(u'\n');
        QCOMPARE(zeilen.size(), 6);
        QCOMPARE(zeilen[0], db::domain_von(url));
        QCOMPARE(zeilen[4], gelesen);
        QCOMPARE(zeilen[5], vergleich);
    }

    // At the pane's least width on a narrow screen and on a wide one, and wider, in German and
    // in English (whose price caption is much longer): the columns fill the table without a
    // sideways scroll bar, the retailer keeps the start of its name, the prices stay whole,
    // and where the room holds it every caption and state shows whole. Where it does not, the
    // state stands under the retailer's name, in its own colour, rather than cut to its mark.
    void quellenspalten_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<int>("breite");
        QTest::addColumn<bool>("alles_ganz");
        QTest::addColumn<bool>("darunter");
        for (const char* sprache : {"de", "en"}) {
            QTest::addRow("%s schmaler Schirm", sprache)
                << s(sprache) << detailbereich::Detailbereich::MINDESTBREITE_SCHMAL << false << true;
            QTest::addRow("%s schmal", sprache) << s(sprache) << detailbereich::Detailbereich::MINDESTBREITE << false << true;
            QTest::addRow("%s breit", sprache) << s(sprache) << 900 << true << false;
        }
    }
    void quellenspalten() {
        QFETCH(QString, sprache);
        QFETCH(int, breite);
        QFETCH(bool, alles_ganz);
        QFETCH(bool, darunter);
        sprache::programmordner_setzen(QString());
        const testbib::Sprache gewaehlt(sprache);
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        const auto ohne_stil = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Stand st;
        st.heim = s("€");
        const QString lang = s("gastro-einkaufsgemeinschaft-grosshandel-nord.de");
        QList<qint64> ids;
        ids << st.quelle(s("A"), s("https://www.%1/p/1").arg(lang),
                         {{s("letzter_preis"), 1234.5}, {s("letzter_status"), s("Zeitüberschreitung beim Laden")}});
        ids << st.quelle(s("A"), s("https://www.kuechenprofi-grosshandel.test/p"),
                         {{s("letzter_preis"), 9.99}, {s("letzter_status"), s("ok")}});
        ids << st.quelle(s("A"), s("https://www.b.test/p"));
        // A state of many words, as the account protection writes one: under the retailer where
        // the pane is narrow (beside it no pane holds it whole).
        const QString lang_zustand = s("Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: Die Seite "
                                       "des Händlers hat eine Sicherheitsabfrage gezeigt; der nächste Versuch folgt "
                                       "frühestens in sechs Stunden.");
        if (darunter)
            ids << st.quelle(s("A"), s("https://www.c.test/p"), {{s("letzter_preis"), 19.99}, {s("letzter_status"), lang_zustand}});
        // The least width is the window's to set (by the screen); here the row's width.
        st.bereich->setMinimumWidth(0);
        st.bereich->resize(breite, 900);
        st.bereich->show();
        QVERIFY(QTest::qWaitForWindowExposed(st.bereich.get()));
        st.bereich->findChild<QTabWidget*>(s("detail_reiter"))->setCurrentIndex(1);
        st.bereich->_quellen_anzeigen(ids);
        QTableWidget* t = st.quellen();
        // The widest cell of a column (public in the view base only).
        const auto zellen = [view = static_cast<const QAbstractItemView*>(t)](int spalte) { return view->sizeHintForColumn(spalte); };
        QTRY_VERIFY(t->isVisible() && t->viewport()->width() > 0);
        QCoreApplication::processEvents();
        const QHeaderView* kopf = t->horizontalHeader();
        // The price's caption whole: the full one where the room holds it, else the short one.
        QCOMPARE(t->horizontalHeaderItem(1)->text(), alles_ganz ? sprache::t("Preis (brutto Vgl.)") : sprache::t("Preis brutto"));
        QVERIFY2(t->columnWidth(1) >= kopf->sectionSizeHint(1),
                 qPrintable(s("price %1 px for a caption of %2").arg(t->columnWidth(1)).arg(kopf->sectionSizeHint(1))));
        const auto lage = [&] {
            return s("columns %1 + %2 + %3%4 in a viewport of %5 px")
                .arg(t->columnWidth(0))
                .arg(t->columnWidth(1))
                .arg(t->columnWidth(2))
                .arg(t->isColumnHidden(2) ? s(" (hidden)") : QString())
                .arg(t->viewport()->width());
        };
        QTRY_COMPARE(t->horizontalScrollBar()->maximum(), 0);
        QVERIFY2(kopf->length() == t->viewport()->width(), qPrintable(lage()));
        // The retailer's first characters, beside its cell's padding.
        const QString anfang = lang.left(detailbereich::Detailbereich::QUELLEN_HAENDLER_ZEICHEN - 4);
        QVERIFY2(t->columnWidth(0) >= t->fontMetrics().horizontalAdvance(anfang) + 22, qPrintable(lage()));
        // A cut price says nothing: the values keep their width, only the caption may shorten.
        QVERIFY2(t->columnWidth(1) >= zellen(1), qPrintable(lage()));
        QCOMPARE(t->isColumnHidden(2), darunter);
        // The retailer's caption names the state under it where that fits whole; no caption is cut.
        const QString haendlertitel = t->horizontalHeaderItem(0)->text();
        if (darunter)
            QVERIFY2(haendlertitel == sprache::t("Händler / Zustand") || haendlertitel == sprache::t("Händler"), qPrintable(haendlertitel));
        else
            QCOMPARE(haendlertitel, sprache::t("Händler"));
        QVERIFY2(t->columnWidth(0) >= kopf->sectionSizeHint(0), qPrintable(lage()));
        if (!darunter) {
            // Beside the retailer every state shows whole.
            QVERIFY2(t->columnWidth(2) >= zellen(2), qPrintable(lage()));
        } else {
            // Two lines a row, the second one painted in the state's colour: the error's colour
            // in the timed-out source's row, the text's in the others.
            const QImage bild = t->viewport()->grab().toImage();
            const QColor fehler(theme::farbtext(theme::palette(false), "fehler"));
            for (int r = 0; r < t->rowCount(); ++r) {
                // As many lines as the state's words need, at the most the retailer's cell gives
                // its text.
                const int textbreite = t->columnWidth(0) - 22;
                const QFontMetrics masse = t->fontMetrics();
                const int zeilen = (masse.boundingRect(QRect(0, 0, textbreite, 100000), Qt::TextWordWrap, t->item(r, 2)->text())
                                        .height() + masse.lineSpacing() - 1) / masse.lineSpacing();
                if (t->item(r, 2)->text().contains(s("Kontoschutz")) || t->item(r, 2)->text().contains(s("account protection")))
                    QVERIFY2(zeilen >= 4, qPrintable(QString::number(zeilen)));
                QVERIFY2(t->rowHeight(r) >= t->verticalHeader()->defaultSectionSize() + zeilen * masse.lineSpacing(),
                         qPrintable(s("row %1: %2 px for %3 lines").arg(r).arg(t->rowHeight(r)).arg(zeilen)));
                const QRect zelle = t->visualRect(t->model()->index(r, 0));
                const QRect unten(zelle.left(), zelle.center().y() + 2, zelle.width(), zelle.bottom() - zelle.center().y() - 2);
                const QColor grund = bild.pixelColor(unten.topLeft());
                int schrift = 0, rot = 0;
                for (int y = unten.top(); y <= unten.bottom(); ++y)
                    for (int x = unten.left(); x <= unten.right(); ++x) {
                        const QColor punkt = bild.pixelColor(x, y);
                        schrift += punkt != grund;
                        rot += punkt == fehler;
                    }
                QVERIFY2(schrift > 20, qPrintable(s("row %1: nothing painted under the retailer").arg(r)));
                // Set on the state's cell for a state that is neither "ok" nor new.
                QCOMPARE(rot > 0, t->item(r, 2)->foreground().style() != Qt::NoBrush);
            }
        }
        if (alles_ganz) {
            QVERIFY2(t->columnWidth(1) >= kopf->sectionSizeHint(1) && t->columnWidth(2) >= kopf->sectionSizeHint(2) &&
                         t->columnWidth(2) >= zellen(2),
                     qPrintable(lage()));
            QVERIFY2(t->columnWidth(0) >= zellen(0), qPrintable(lage()));
        }
        // Whatever is cut is named whole by the tool tip.
        for (int r = 0; r < t->rowCount(); ++r)
            QVERIFY(sichtbar(t->item(r, 1)->toolTip()).startsWith(t->item(r, 0)->text() + u'\n' + t->item(r, 2)->text()));
    }

    // The layout at a width is the same whether the pane grew to it or shrank to it: the choice
    // of the state's place does not depend on the caption the last choice gave.
    void quellenspalten_ohne_gedaechtnis() {
        sprache::programmordner_setzen(QString());
        const testbib::Sprache gewaehlt(s("de"));
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        const auto ohne_stil = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Stand st;
        st.heim = s("€");
        // Short names: the caption, not the names, sets the retailer's floor.
        QList<qint64> ids;
        ids << st.quelle(s("A"), s("https://a.test/p"), {{s("letzter_preis"), 12.5}, {s("letzter_status"), s("ok")}});
        ids << st.quelle(s("A"), s("https://b.test/p"),
                         {{s("letzter_preis"), 9.99}, {s("letzter_status"), s("Sicherheitsabfrage des Händlers aktiv")}});
        st.bereich->resize(300, 700);
        st.bereich->show();
        QVERIFY(QTest::qWaitForWindowExposed(st.bereich.get()));
        st.bereich->findChild<QTabWidget*>(s("detail_reiter"))->setCurrentIndex(1);
        st.bereich->_quellen_anzeigen(ids);
        QTableWidget* t = st.quellen();
        const auto lage = [&] {
            QCoreApplication::processEvents();
            return s("%1 %2 %3 %4 %5")
                .arg(t->isColumnHidden(2))
                .arg(t->columnWidth(0))
                .arg(t->columnWidth(1))
                .arg(t->horizontalHeaderItem(0)->text())
                .arg(t->rowHeight(0));
        };
        QMap<int, QString> hin;
        for (int breite = 300; breite <= 640; breite += 4) {
            st.bereich->resize(breite, 700);
            hin[breite] = lage();
        }
        for (int breite = 640; breite >= 300; breite -= 4) {
            st.bereich->resize(breite, 700);
            QCOMPARE(lage(), hin[breite]);
        }
        // Both forms were met on the way.
        QVERIFY2(hin.first().startsWith(u'1') && hin.last().startsWith(u'0'), qPrintable(hin.first() + s(" / ") + hin.last()));
    }

    void quellen_fremdtext() {
        // Profile names and currencies show literally.
        Stand st;
        const qint64 id = st.quelle(s("A"), s("https://www.shop.test/p"),
                                    {{s("letzter_preis"), 1.0}, {s("letzte_waehrung"), s("<b>x</b>")},
                                     {s("browserprofil"), s("<i>p</i>")}, {s("letzter_status"), s("<b>kaputt</b>")}});
        st.bereich->_quellen_anzeigen({id});
        QTableWidgetItem* zelle = st.quellen()->item(0, 2);
        QCOMPARE(zelle->text(), s("!  <b>kaputt</b>"));
        QVERIFY(!zelle->toolTip().contains(s("<b>")));
        QVERIFY(sichtbar(zelle->toolTip()).contains(s("!  <b>kaputt</b>\nMarkt / Profil")));
        QVERIFY(sichtbar(zelle->toolTip()).contains(s("Markt / Profil: <i>p</i>")));
        QVERIFY(sichtbar(zelle->toolTip()).contains(s("Gelesen: 1,00 <b>x</b> (brutto)")));
        // No home currency known: the euro sign.
        QVERIFY(sichtbar(zelle->toolTip()).contains(s("Vergleich brutto: 1,00 €")));
    }

    void staffel_texte_data() {
        QTest::addColumn<QVariant>("menge");
        QTest::addColumn<QString>("koerper_menge");
        QTest::addColumn<QString>("tipp_menge");
        QTest::newRow("ab") << QVariant(s("10+")) << s("ab 10") << s("10+");
        QTest::newRow("ohne Plus") << QVariant(s("10")) << s("10") << s("10");
        QTest::newRow("keine") << QVariant() << s("—") << s("—");
    }
    void staffel_texte() {
        QFETCH(QVariant, menge);
        QFETCH(QString, koerper_menge);
        QFETCH(QString, tipp_menge);
        Stand st;
        st.heim = s("€");
        const qint64 id = st.staffelquelle(s("S-1"), menge.isValid() ? db::Wert(menge.toString()) : NULL_WERT);
        const auto detail = st.bereich->_staffelvergleich_detail({id});
        QVERIFY(detail);
        QCOMPARE(detail->titel, s("Staffelvergleich"));
        QCOMPARE(detail->text, s("Regulär: 12,00 €\nStaffel: 10,00 € %1\nVorteil: 16,7 %").arg(koerper_menge));
        QCOMPARE(detail->tooltip, s("Staffelvergleich derselben Quelle:\nHändler: metro.test\nRegulärer Preis brutto: "
                                    "12,00 €\nStaffelpreis brutto: 10,00 €\nStaffelmenge: %1\nErsparnis: 16,7 %")
                                      .arg(tipp_menge));
    }

    void staffel_keine() {
        Stand st;
        // The regular price is the best one.
        const qint64 regulaer = st.quelle(s("R"), s("https://www.a.test/r"), {{s("letzter_preis"), 5.0}, {s("letzter_status"), s("ok")}});
        const qint64 staffel = st.staffelquelle(s("R"), s("10+"));
        QVERIFY(!st.bereich->_staffelvergleich_detail({regulaer, staffel}));
        // Sources of two own articles.
        const qint64 andere = st.staffelquelle(s("Z"), s("10+"));
        QVERIFY(!st.bereich->_staffelvergleich_detail({staffel, andere}));
        // A deleted source is skipped: the comparison comes from the rest.
        st.datenbank->artikel_loeschen(regulaer);
        QVERIFY(st.bereich->_staffelvergleich_detail({regulaer, staffel}));
        QVERIFY(!st.bereich->_staffelvergleich_detail({regulaer}));
        QVERIFY(!st.bereich->_staffelvergleich_detail({}));
    }

    void staffel_zeile() {
        Stand st;
        st.heim = s("€");
        const qint64 id = st.staffelquelle(s("S-1"), s("10+"));
        const qint64 zweite = st.quelle(s("S-1"), s("https://www.b.test/q"), {{s("letzter_preis"), 20.0}, {s("letzter_status"), s("ok")}});
        st.markiert = {id, zweite};
        st.gruppe = std::pair{s("S-1"), QList<qint64>{id, zweite}};
        st.bereich->detail_anzeigen();
        QTableWidget* t = st.felder();
        // A group: the comparison is the only row.
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->item(0, 0)->text(), s("Staffelvergleich"));
        QVERIFY(t->item(0, 1)->text().isEmpty());
        QCOMPARE(t->item(0, 1)->data(Qt::UserRole).toString(), s("Regulär: 12,00 €\nStaffel: 10,00 € ab 10\nVorteil: 16,7 %"));
        auto* marke = qobject_cast<QLabel*>(t->cellWidget(0, 1));
        QVERIFY(marke);
        QVERIFY(marke->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(marke->wordWrap());
        QCOMPARE(sichtbar(marke->text()), t->item(0, 1)->data(Qt::UserRole).toString());

        // One source marked: the comparison above its two fields.
        st.markiert = {id};
        st.gruppe.reset();
        st.bereich->detail_anzeigen();
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->item(0, 0)->text(), s("Staffelvergleich"));
        QCOMPARE(t->item(1, 0)->text(), s("Staffelpreis"));
        QCOMPARE(t->item(2, 0)->text(), s("Staffelmenge"));
    }

    void staffel_zeile_fremdtext() {
        // Tier quantities and domains come from retailer pages: shown literally in the rich
        // text cell and in the tool tips.
        Stand st;
        st.felder()->setRowCount(1);
        const QString koerper = s("Regulär: 1,00 €\nStaffel: 0,50 € <b>x</b> & co\nVorteil: 50,0 %");
        st.bereich->_staffelvergleich_zeile_setzen(
            0, Pruefbereich::Staffeldetail{s("Staffelvergleich"), koerper, s("Händler: <b>x</b>\nStaffelmenge: <i>y</i>")});
        QTableWidget* t = st.felder();
        auto* marke = qobject_cast<QLabel*>(t->cellWidget(0, 1));
        QVERIFY(marke);
        QVERIFY(!marke->text().contains(s("<b>x")));
        QCOMPARE(sichtbar(marke->text()), koerper);
        QCOMPARE(t->item(0, 1)->data(Qt::UserRole).toString(), koerper);
        for (const QString& tipp : {t->item(0, 0)->toolTip(), t->item(0, 1)->toolTip(), marke->toolTip()}) {
            QVERIFY(!tipp.contains(s("<b>x")));
            QCOMPARE(sichtbar(tipp), s("Händler: <b>x</b>\nStaffelmenge: <i>y</i>"));
        }
    }

    void staffel_hoehe() {
        Stand st;
        st.heim = s("€");
        const qint64 id = st.staffelquelle(s("S-1"), s("10+"));
        st.markiert = {id};
        st.bereich->resize(330, 900);
        st.bereich->show();
        QVERIFY(QTest::qWaitForWindowExposed(st.bereich.get()));
        st.bereich->detail_anzeigen();
        QTableWidget* t = st.felder();
        const int standard = t->verticalHeader()->defaultSectionSize();
        // The fit runs once the current event is through: three wrapped lines need more room.
        QTRY_VERIFY(t->rowHeight(0) > standard);
        const int drei_zeilen = t->rowHeight(0);
        QVERIFY(t->minimumHeight() >= drei_zeilen + t->rowHeight(1) + t->rowHeight(2));
        // Narrow: the lines wrap further, the row grows and the table with it.
        t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
        t->setColumnWidth(1, 40);
        QTRY_VERIFY(t->rowHeight(0) > drei_zeilen);
        QVERIFY(t->minimumHeight() >= t->rowHeight(0) + t->rowHeight(1) + t->rowHeight(2));
        // Wide again: back to three lines, never below the default row height.
        t->setColumnWidth(1, 2000);
        QTRY_COMPARE(t->rowHeight(0), drei_zeilen);
        // A click on the comparison text selects its cell like any other.
        t->setColumnWidth(1, 200);
        t->clearSelection();
        const QRect zelle = t->visualRect(t->model()->index(0, 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, zelle.center());
        QVERIFY(t->selectionModel()->isSelected(t->model()->index(0, 1)));

        // A resize after the row has gone finds nothing to fit.
        st.markiert.clear();
        st.bereich->detail_anzeigen();
        t->setColumnWidth(0, 90);
        QCOMPARE(t->rowCount(), 0);
    }

    void nachweise_knopf() {
        Stand st;
        st.bereich->detail_anzeigen();
        QVERIFY(!st.knopf()->isEnabled());
        QCOMPARE(st.knopf()->text(), s("Nachweise"));

        const qint64 a = st.quelle(s("N"), s("https://www.a.test/n"));
        const qint64 b = st.quelle(s("N"), s("https://www.b.test/n"));
        st.markiert = {a, b};
        st.bereich->detail_anzeigen();
        QVERIFY(!st.knopf()->isEnabled());
        QCOMPARE(st.knopf()->text(), s("Nachweise"));

        st.lesung(a);
        st.lesung(a);
        st.lesung(b);
        st.bereich->detail_anzeigen();
        QVERIFY(st.knopf()->isEnabled());
        QCOMPARE(st.knopf()->text(), s("Nachweise (3)"));
        // Repeated ids count once.
        st.markiert = {a, a};
        st.bereich->detail_anzeigen();
        QCOMPARE(st.knopf()->text(), s("Nachweise (2)"));
    }

    void nachweise_fenster() {
        Stand st;
        const qint64 a = st.quelle(s("N"), s("https://www.a.test/n"));
        st.lesung(a);
        // Nothing marked: no window, even when the signal comes.
        emit st.knopf()->clicked();
        QCOMPARE(st.bereich->findChildren<messnachweise_dialog::MessnachweiseDialog*>().size(), 0);
        QCOMPARE(st.offene_fenster(), 0);

        st.markiert = {a};
        st.bereich->detail_anzeigen();
        st.knopf()->click();
        st.knopf()->click();
        const auto fenster = st.bereich->findChildren<messnachweise_dialog::MessnachweiseDialog*>();
        QCOMPARE(fenster.size(), 2);
        QCOMPARE(st.offene_fenster(), 2);
        QVERIFY(fenster[0]->isVisible());
        QVERIFY(!fenster[0]->isModal());
        QPointer<QDialog> erstes = fenster[0];
        erstes->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!erstes);
        QCOMPARE(st.offene_fenster(), 1);
        QCOMPARE(st.bereich->findChildren<messnachweise_dialog::MessnachweiseDialog*>().size(), 1);
        // The pane goes with its windows and nothing is left listening.
        st.bereich.reset();
    }
};

QTEST_MAIN(TestDetailQuellen)
#include "test_detail_quellen.moc"
