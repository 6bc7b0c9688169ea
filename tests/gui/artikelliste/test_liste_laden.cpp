// The article list filled from a real database: the counter line, the cells of the
// one-row-per-source view with their colours, tooltips and item data, the grouped view's
// group rows, the list filter and the refill of the filter choices.
#include "artikelliste/artikelliste.h"
#include "artikelliste/gruppenansicht.h"
#include "basis/anzeige.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "haendler/markt.h"
#include "layouthilfe/layouthilfe.h"
#include "mainwindow/hauptfenster.h"
#include "tabellen/kopieren.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidgetItem>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using artikelliste::Artikelliste;
using namespace tabellen;
using namespace vokabular;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString TRENNER = s("   \u00B7   ");

// What a tooltip shows: rich text as Qt renders it, without the break chances.
QString gezeigt(const QString& tooltip) {
    if (!Qt::mightBeRichText(tooltip)) return tooltip;
    QTextDocument dokument;
    dokument.setHtml(tooltip);
    return dokument.toPlainText().remove(QChar(0x200b));
}

// The list with its table on a fresh database, in the view `ansicht`.
struct Aufbau {
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    QWidget halter;
    Artikelliste* liste = new Artikelliste(datenbank, theme::palette(false), &halter);
    ZoomTabelle* tabelle = liste->tabelle_bauen(&halter);
    const theme::Palette& farben = theme::palette(false);

    template <typename T>
    T* teil(const char* name) {
        return halter.findChild<T*>(QString::fromLatin1(name));
    }
    QComboBox* feld(const char* name) { return teil<QComboBox>(name); }
    QString zaehler() { return teil<QLabel>("zaehler")->text(); }
    void ansicht(const char* wert) { layouthilfe::_auswahl_setzen(feld("ansichtswahl"), s(wert)); }

    // A source with the single price field; then the given columns set as stored.
    qint64 quelle(const QString& nummer, const QString& url, std::initializer_list<std::pair<const char*, db::Wert>> werte = {}) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer.trimmed().isEmpty() ? QStringLiteral("x") : nummer;
        neu.url = url;
        neu.bezeichnung = QStringLiteral("Artikel ") + nummer.trimmed();
        const qint64 id = datenbank.artikel_anlegen(neu);
        setzen(id, "eigene_nummer", nummer);
        for (const auto& [name, wert] : werte) setzen(id, name, wert);
        return id;
    }
    void setzen(qint64 id, const char* spalte, const db::Wert& wert) {
        datenbank.con.ausfuehren(QStringLiteral("UPDATE artikel SET %1 = ? WHERE id = ?").arg(QLatin1String(spalte)),
                                 std::vector<db::Wert>{wert, id});
        datenbank.con.commit();
    }
    // Replaces the fields of a source: name, selector, last value (null for "<null>").
    void felder(qint64 id, std::initializer_list<std::tuple<const char*, const char*, const char*>> liste) {
        datenbank.con.ausfuehren(u"DELETE FROM feld WHERE artikel_id = ?", std::vector<db::Wert>{id});
        int stelle = 0;
        for (const auto& [name, selektor, wert] : liste) {
            const db::Wert w = QByteArray(wert) == "<null>" ? db::Wert{} : db::Wert(s(wert));
            datenbank.con.ausfuehren(
                u"INSERT INTO feld (artikel_id, name, selektor, sortierung, letzter_wert) VALUES (?, ?, ?, ?, ?)",
                std::vector<db::Wert>{id, s(name), s(selektor), qint64(stelle++), w});
        }
        datenbank.con.commit();
    }
    // The row whose check item carries source `id`, -1 when none.
    int zeile_von(qint64 id) {
        for (int r = 0; r < tabelle->rowCount(); ++r)
            if (tabelle->item(r, SPALTE_HAKEN) && tabelle->item(r, SPALTE_HAKEN)->data(Qt::UserRole).toLongLong() == id)
                return r;
        return -1;
    }
    QTableWidgetItem* zelle(qint64 id, int spalte) {
        const int r = zeile_von(id);
        return r < 0 ? nullptr : tabelle->item(r, spalte);
    }
    // The group row of key `schluessel`, -1 when none.
    int gruppe(const QString& schluessel) {
        for (int r = 0; r < tabelle->rowCount(); ++r)
            if (tabelle->item(r, SPALTE_HAKEN) && tabelle->item(r, SPALTE_HAKEN)->data(Qt::UserRole + 2).toString() == schluessel)
                return r;
        return -1;
    }
    QColor farbe(const char* rolle) { return QColor(farben.at(QString::fromLatin1(rolle))); }
};

}  // namespace

class TestListeLaden : public QObject {
    Q_OBJECT

private slots:
    // --- Counter line, reset and acknowledge -------------------------------------------

    void leere_datenbank_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("text");
        QTest::newRow("einzeln") << "einzeln" << "0 Quellen" + TRENNER + "0 Artikel";
        QTest::newRow("gruppe") << "gruppe" << "0 Artikel" + TRENNER + "0 Quellen";
    }
    void leere_datenbank() {
        QFETCH(QString, ansicht);
        QFETCH(QString, text);
        Aufbau a;
        a.ansicht(ansicht.toUtf8().constData());
        a.liste->tabelle_laden();
        QCOMPARE(a.zaehler(), text);
        QCOMPARE(a.tabelle->rowCount(), 0);
        QCOMPARE(a.tabelle->columnCount(), ansicht == u"einzeln" ? 16 : 17);
        QCOMPARE(a.liste->geaenderte_quellen(), qint64(0));
        QVERIFY(!a.teil<QPushButton>("btn_filter_weg")->isEnabled());
    }

    // 10 sources in 4 own numbers; the retailer filter shows 3 sources of 2 numbers, and a
    // changed source hidden by it still counts.
    void zaehler_mit_filter_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("text");
        QTest::newRow("einzeln") << "einzeln"
                                 << "3 von 10 Quellen" + TRENNER + "2 von 4 Artikeln" + TRENNER + "3 Quellen geändert";
        QTest::newRow("gruppe") << "gruppe"
                                << "2 von 4 Artikeln" + TRENNER + "3 von 10 Quellen" + TRENNER + "2 Artikel geändert";
    }
    void zaehler_mit_filter() {
        QFETCH(QString, ansicht);
        QFETCH(QString, text);
        Aufbau a;
        // A-1 and " a-1" are one article.
        const char* nummern[] = {"A-1", " a-1", "B-2", "B-2", "C-3", "C-3", "C-3", "D-4", "D-4", "D-4"};
        for (int i = 0; i < 10; ++i) {
            const bool gezeigt = i == 0 || i == 2 || i == 3;
            a.quelle(s(nummern[i]), QStringLiteral("https://www.%1.test/p%2").arg(gezeigt ? "shop-a" : "shop-b").arg(i));
        }
        const auto ids = a.datenbank.alle_artikel();
        // Changed: two of article A (one hidden) and one hidden source of C.
        a.datenbank.con.ausfuehren(u"UPDATE artikel SET geaendert = 1 WHERE eigene_nummer IN ('A-1', ' a-1') "
                                   u"OR id = (SELECT MIN(id) FROM artikel WHERE eigene_nummer = 'C-3')");
        a.datenbank.con.commit();
        a.liste->_filterlisten_fuellen();
        a.ansicht(ansicht.toUtf8().constData());
        layouthilfe::_auswahl_setzen(a.feld("filter_shop"), QStringLiteral("shop-a.test"));
        QCOMPARE(a.zaehler(), text);
        QCOMPARE(a.liste->geaenderte_quellen(), qint64(3));
        QVERIFY(a.teil<QPushButton>("btn_filter_weg")->isEnabled());

        // Unfiltered, one source of one number reads in the singular.
        Aufbau b;
        b.quelle(QStringLiteral("X"), QStringLiteral("https://www.shop-a.test/x"));
        b.ansicht(ansicht.toUtf8().constData());
        b.liste->tabelle_laden();
        QCOMPARE(b.zaehler(), ansicht == u"einzeln" ? "1 Quelle" + TRENNER + "1 Artikel" : "1 Artikel" + TRENNER + "1 Quelle");
        QVERIFY(!b.teil<QPushButton>("btn_filter_weg")->isEnabled());
    }

    void getippter_suchtext_filtert() {
        // Text typed but not committed filters like one more group and enables the reset.
        Aufbau a;
        a.ansicht("einzeln");
        const qint64 milch = a.quelle(QStringLiteral("M-1"), QStringLiteral("https://www.shop-a.test/milch"));
        a.quelle(QStringLiteral("K-1"), QStringLiteral("https://www.shop-a.test/kaese"));
        a.teil<QLineEdit>("suche")->setText(QStringLiteral("  MILCH "));
        QCOMPARE(a.tabelle->rowCount(), 1);
        QVERIFY(a.zeile_von(milch) == 0);
        QVERIFY(a.teil<QPushButton>("btn_filter_weg")->isEnabled());
    }

    void lauf_filter_ohne_quellen_zeigt_nichts() {
        Aufbau a;
        a.ansicht("einzeln");
        a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"));
        a.liste->lauf_filter_setzen(QSet<qint64>{}, QStringLiteral("Fehler"));
        a.liste->tabelle_laden();
        QCOMPARE(a.tabelle->rowCount(), 0);
        QVERIFY(a.teil<QPushButton>("btn_filter_weg")->isEnabled());
    }

    // --- Cells of the one-row-per-source view -------------------------------------------

    void aenderung_data() {
        QTest::addColumn<db::Wert>("vorher");
        QTest::addColumn<db::Wert>("letzter");
        QTest::addColumn<int>("geaendert");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rolle");  // empty: no colour set
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("steigt") << db::Wert(2.0) << db::Wert(2.5) << 1 << s("▲ 0,50 (+25,0\u00a0%)") << "fehler" << s("vorher: 2,00");
        QTest::newRow("faellt") << db::Wert(2.5) << db::Wert(2.0) << 1 << s("▼ 0,50 (-20,0\u00a0%)") << "gut" << s("vorher: 2,50");
        QTest::newRow("gleich") << db::Wert(2.0) << db::Wert(2.0) << 1 << s("▼ 0,00 (+0,0\u00a0%)") << "gut" << s("vorher: 2,00");
        QTest::newRow("von-null") << db::Wert(0.0) << db::Wert(1.0) << 1 << s("▲ 1,00 (+0,0\u00a0%)") << "fehler" << s("vorher: 0,00");
        QTest::newRow("ohne-vorher") << db::Wert{} << db::Wert(1.0) << 1 << s("geändert") << "warnung" << QString();
        QTest::newRow("nicht-geaendert") << db::Wert(1.0) << db::Wert(3.0) << 0 << s("—") << "" << QString();
        // A stored price that is no number shows as missing; the list still loads.
        QTest::newRow("preis-kein-wert") << db::Wert(1.0) << db::Wert(s("abc")) << 1 << s("geändert") << "warnung" << s("vorher: 1,00");
    }
    void aenderung() {
        QFETCH(db::Wert, vorher);
        QFETCH(db::Wert, letzter);
        QFETCH(int, geaendert);
        QFETCH(QString, text);
        QFETCH(QString, rolle);
        QFETCH(QString, tooltip);
        Aufbau a;
        a.ansicht("einzeln");
        const qint64 id = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"),
                                   {{"vorheriger_preis", vorher}, {"letzter_preis", letzter}, {"geaendert", qint64(geaendert)}});
        a.liste->tabelle_laden();
        QTableWidgetItem* zelle = a.zelle(id, SPALTE_AENDERUNG);
        QVERIFY(zelle);
        QCOMPARE(zelle->text(), text);
        if (rolle.isEmpty())
            QVERIFY(!zelle->data(Qt::ForegroundRole).isValid());
        else
            QCOMPARE(zelle->foreground().color(), a.farbe(rolle.toLatin1().constData()));
        QCOMPARE(zelle->toolTip(), tooltip);
        if (db::ist_text(letzter)) QCOMPARE(a.zelle(id, SPALTE_PREIS)->text(), s("—"));
    }

    void zeit_data() {
        QTest::addColumn<db::Wert>("roh");
        QTest::addColumn<QString>("text");
        QTest::newRow("iso") << db::Wert(s("2024-05-01T14:03:22")) << s("01.05.2024  14:03");
        QTest::newRow("mit-blank") << db::Wert(s("2024-05-01 14:03:22")) << s("01.05.2024  14:03");
        QTest::newRow("mit-bruchteil") << db::Wert(s("2024-05-01T14:03:22.5")) << s("01.05.2024  14:03");
        QTest::newRow("nur-datum") << db::Wert(s("2024-05-01")) << s("01.05.2024  00:00");
        QTest::newRow("kein-datum") << db::Wert(s("2024-02-30T10:00:00")) << s("2024-02-30T10:00:00");
        QTest::newRow("unlesbar") << db::Wert(s("gestern")) << s("gestern");
        QTest::newRow("keine") << db::Wert{} << s("—");
    }
    void zeit() {
        QFETCH(db::Wert, roh);
        QFETCH(QString, text);
        Aufbau a;
        a.ansicht("einzeln");
        const qint64 id = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"), {{"letzte_pruefung", roh}});
        a.liste->tabelle_laden();
        QCOMPARE(a.zelle(id, SPALTE_ZEIT)->text(), text);
    }

    void folgezeilen() {
        // Numbers that differ in case or blanks follow each other as one article; sources
        // without a number never do.
        Aufbau a;
        a.ansicht("einzeln");
        const qint64 erste = a.quelle(QStringLiteral("AB-1"), QStringLiteral("https://www.shop-a.test/1"));
        const qint64 zweite = a.quelle(QStringLiteral(" ab-1 "), QStringLiteral("https://www.shop-b.test/1"));
        const qint64 dritte = a.quelle(QStringLiteral("Ab-1"), QStringLiteral("https://www.shop-c.test/1"), {{"bezeichnung", QString()}});
        const qint64 leer1 = a.quelle(QString(), QStringLiteral("https://www.shop-a.test/2"));
        const qint64 leer2 = a.quelle(QString(), QStringLiteral("https://www.shop-b.test/2"));
        a.liste->tabelle_laden();
        QCOMPARE(a.tabelle->rowCount(), 5);
        // The list orders " ab-1 " first (blank before letters), then the other two by address.
        QCOMPARE(a.zeile_von(zweite) + 1, a.zeile_von(erste));
        QCOMPARE(a.zeile_von(erste) + 1, a.zeile_von(dritte));
        QCOMPARE(a.zelle(zweite, SPALTE_NUMMER)->text(), s(" ab-1 "));
        // Sources of one group share the master data of its first source.
        QCOMPARE(a.zelle(zweite, SPALTE_BEZEICHNUNG)->text(), s("Artikel AB-1"));
        QCOMPARE(a.zelle(erste, SPALTE_NUMMER)->text(), QString());
        QCOMPARE(a.zelle(erste, SPALTE_BEZEICHNUNG)->text(), s("└─ Artikel AB-1"));
        QCOMPARE(a.zelle(erste, SPALTE_BEZEICHNUNG)->foreground().color(), a.farbe("schrift_leise"));
        QCOMPARE(a.zelle(dritte, SPALTE_BEZEICHNUNG)->text(), s("└─ weitere Quelle"));
        for (const qint64 id : {leer1, leer2}) QVERIFY(!a.zelle(id, SPALTE_BEZEICHNUNG)->text().startsWith(s("└")));
        // Item data: the id and the number as stored, an unchecked box.
        QTableWidgetItem* haken = a.zelle(erste, SPALTE_HAKEN);
        QCOMPARE(haken->data(Qt::UserRole + 3).toString(), s("AB-1"));
        QCOMPARE(haken->checkState(), Qt::Unchecked);
        QVERIFY(!haken->data(Qt::UserRole + 1).isValid());
        QCOMPARE(a.zelle(leer1, SPALTE_HAKEN)->data(Qt::UserRole + 3).toString(), QString());
    }

    void staffeln_data() {
        QTest::addColumn<QString>("preise");
        QTest::addColumn<QString>("mengen");
        QTest::addColumn<int>("aktion");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<QString>("brutto");
        QTest::addColumn<QString>("tooltip");
        // Last price 5.00 gross ("brutto" basis), 19 % VAT.
        QTest::newRow("staffel-guenstiger") << "5,00 €|4,00 €" << "1|ab 10" << 0 << s("4,00  · Staffel ab 10+") << "4,00"
                                            << "1: 5,00\n10+: 4,00";
        QTest::newRow("staffel-nicht-guenstiger") << "6,00 €|5,00 €" << "1|ab 10" << 1 << s("5,00  · Aktion") << "5,00"
                                                  << "1: 6,00\n10+: 5,00";
        // No tier readable, but a price in the tier text: one tier with the trimmed quantity.
        QTest::newRow("einzelpreis") << "3,50 €" << "  Großpack  " << 0 << s("3,50  · Staffel ab Großpack") << "3,50"
                                     << s("Großpack: 3,50");
        QTest::newRow("einzelpreis-null") << "0,00 €" << "10" << 0 << s("5,00") << "5,00" << "";
    }
    void staffeln() {
        QFETCH(QString, preise);
        QFETCH(QString, mengen);
        QFETCH(int, aktion);
        QFETCH(QString, preis);
        QFETCH(QString, brutto);
        QFETCH(QString, tooltip);
        Aufbau a;
        a.ansicht("einzeln");
        const qint64 id = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"),
                                   {{"letzter_preis", 5.0}, {"letzte_aktion", qint64(aktion)}, {"quell_preisbasis", s("brutto")},
                                    {"mwst_auto", qint64(0)}, {"mwst_satz", 19.0}});
        a.felder(id, {{"Preis", "#p", "5,00"}, {"Staffelpreis", "#s", preise.toUtf8().constData()},
                      {"Staffelmenge", "#m", mengen.toUtf8().constData()}});
        a.liste->tabelle_laden();
        QCOMPARE(a.zelle(id, SPALTE_PREIS)->text(), preis);
        QCOMPARE(a.zelle(id, 14)->text(), brutto);
        QCOMPARE(gezeigt(a.zelle(id, SPALTE_PREIS)->toolTip()), tooltip);
        QCOMPARE(a.zelle(id, SPALTE_FELDER)->text(), s("3 von 3"));
    }

    void felder_und_status() {
        Aufbau a;
        a.ansicht("einzeln");
        const qint64 zwei = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"), {{"letzter_status", s("ok")}});
        a.felder(zwei, {{"Preis", "#p", "<null>"}, {"Marke", "", "<null>"}, {"Titel", "h1", "<null>"}});
        const qint64 keine = a.quelle(QStringLiteral("B"), QStringLiteral(""), {{"letzter_status", s("Zeitüberschreitung")}});
        a.felder(keine, {});
        const qint64 neu = a.quelle(QStringLiteral("C"), QStringLiteral("https://www.shop-a.test/c"), {{"letzter_status", QString()}});
        const qint64 pruefen = a.quelle(QStringLiteral("D"), QStringLiteral("https://www.shop-a.test/d"), {{"letzter_status", s("prüfen")}});
        a.liste->tabelle_laden();
        QCOMPARE(a.zelle(zwei, SPALTE_FELDER)->text(), s("2 von 3"));
        QCOMPARE(a.zelle(zwei, SPALTE_FELDER)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(a.zelle(keine, SPALTE_FELDER)->text(), s("0"));
        QCOMPARE(a.zelle(keine, SPALTE_SHOP)->text(), s("—"));
        QCOMPARE(a.zelle(zwei, SPALTE_STATUS)->foreground().color(), a.farbe("gut"));
        QCOMPARE(a.zelle(keine, SPALTE_STATUS)->foreground().color(), a.farbe("fehler"));
        QCOMPARE(a.zelle(neu, SPALTE_STATUS)->text(), status_mit_symbol(s("neu")));
        QCOMPARE(a.zelle(neu, SPALTE_STATUS)->foreground().color(), a.farbe("schrift_zart"));
        QCOMPARE(a.zelle(pruefen, SPALTE_STATUS)->foreground().color(), a.farbe("warnung"));
        // Emphasis by column.
        QVERIFY(a.zelle(zwei, SPALTE_PREIS)->font().bold());
        QCOMPARE(a.zelle(zwei, SPALTE_NUMMER)->font().family(), s("Consolas"));
        QCOMPARE(a.zelle(zwei, SPALTE_SHOP)->foreground().color(), a.farbe("schrift_leise"));
        QCOMPARE(a.zelle(zwei, SPALTE_ADRESSE)->foreground().color(), a.farbe("schrift_zart"));
        QVERIFY(!a.zelle(zwei, SPALTE_BEZEICHNUNG)->data(Qt::ForegroundRole).isValid());
        // The address tooltip shows the address literally.
        QCOMPARE(gezeigt(a.zelle(zwei, SPALTE_ADRESSE)->toolTip()), s("https://www.shop-a.test/a"));
    }

    void preisschrift_in_pixeln_behaelt_die_groesse() {
        Aufbau a;
        a.ansicht("einzeln");
        QFont schrift = a.tabelle->font();
        schrift.setPixelSize(15);
        a.tabelle->setFont(schrift);
        const qint64 id = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"), {{"letzter_preis", 2.0}});
        a.liste->tabelle_laden();
        const QFont preis = a.zelle(id, SPALTE_PREIS)->font();
        QVERIFY(preis.bold());
        QCOMPARE(preis.pixelSize(), 15);
    }

    void nachladen_ersetzt_alle_zellen() {
        // A second fill leaves nothing of the first: not the tooltips nor the check marks.
        Aufbau a;
        a.ansicht("einzeln");
        const qint64 id = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"),
                                   {{"vorheriger_preis", 1.0}, {"letzter_preis", 2.0}, {"geaendert", qint64(1)}});
        a.liste->tabelle_laden();
        QVERIFY(!a.zelle(id, SPALTE_AENDERUNG)->toolTip().isEmpty());
        a.zelle(id, SPALTE_HAKEN)->setCheckState(Qt::Checked);
        QCOMPARE(gezeigt(a.zelle(id, SPALTE_ADRESSE)->toolTip()), s("https://www.shop-a.test/a"));
        // What someone set on a cell goes with the refill too, also where the cell is reused.
        const QBrush bereichsfarbe = a.zelle(id, SPALTE_BEREICH)->foreground();
        a.zelle(id, SPALTE_BEREICH)->setToolTip(s("fremd"));
        a.zelle(id, SPALTE_BEREICH)->setForeground(QBrush(Qt::red));
        a.setzen(id, "geaendert", qint64(0));
        a.setzen(id, "url", s("https://www.shop-b.test/b"));
        a.liste->tabelle_laden();
        QVERIFY(a.zelle(id, SPALTE_BEREICH)->toolTip().isEmpty());
        QCOMPARE(a.zelle(id, SPALTE_BEREICH)->foreground(), bereichsfarbe);
        QCOMPARE(a.zelle(id, SPALTE_SHOP)->text(), s("shop-b.test"));
        QCOMPARE(gezeigt(a.zelle(id, SPALTE_ADRESSE)->toolTip()), s("https://www.shop-b.test/b"));
        const std::unique_ptr<QTableWidgetItem> kopie(a.zelle(id, SPALTE_ADRESSE)->clone());
        QCOMPARE(kopie->type(), a.zelle(id, SPALTE_ADRESSE)->type());
        QCOMPARE(a.zelle(id, SPALTE_AENDERUNG)->text(), s("—"));
        QVERIFY(a.zelle(id, SPALTE_AENDERUNG)->toolTip().isEmpty());
        QVERIFY(!a.zelle(id, SPALTE_AENDERUNG)->data(Qt::ForegroundRole).isValid());
        QCOMPARE(a.zelle(id, SPALTE_HAKEN)->checkState(), Qt::Unchecked);
    }

    void fuellen_meldet_keine_einzelnen_zellen() {
        Aufbau a;
        a.ansicht("einzeln");
        for (int i = 0; i < 3; ++i) a.quelle(QStringLiteral("A%1").arg(i), QStringLiteral("https://www.shop-a.test/%1").arg(i));
        QSignalSpy geaendert(a.tabelle, &QTableWidget::itemChanged);
        a.liste->tabelle_laden();
        QCOMPARE(geaendert.count(), 0);
        QCOMPARE(a.tabelle->rowCount(), 3);
    }

    // Over enough sources the filter tests them on several threads: every source is tested
    // once, in list order, and the counter line counts all of them, shown or not.
    void filter_ueber_viele_quellen_data() {
        QTest::addColumn<QString>("wie");
        QTest::newRow("suche") << s("suche");
        QTest::newRow("haendler") << s("haendler");
        QTest::newRow("letzte_abfrage") << s("letzte_abfrage");
    }
    void filter_ueber_viele_quellen() {
        QFETCH(QString, wie);
        Aufbau a;
        a.ansicht("einzeln");
        constexpr int ANZAHL = 9001;
        // Every seventh source at shop-b under a number of its own ("B-…"), the others two per
        // number at shop-a.
        QStringList erwartet;
        QSet<QString> nummern;
        QSet<qint64> lauf;
        for (int i = 0; i < ANZAHL; ++i) {
            const bool b = i % 7 == 3;
            const QString nummer = b ? QStringLiteral("B-%1").arg(i, 5, 10, QChar(u'0'))
                                     : QStringLiteral("A-%1").arg(i / 2, 5, 10, QChar(u'0'));
            nummern.insert(nummer);
            a.datenbank.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, ?)",
                                       {nummer, QStringLiteral("https://www.%1.test/%2").arg(b ? "shop-b" : "shop-a").arg(i)});
            if (b) {
                erwartet << nummer;
                lauf.insert(db::als_ganz(a.datenbank.con.wert(u"SELECT last_insert_rowid()")).value_or(0));
            }
        }
        a.datenbank.con.commit();
        erwartet.sort();
        a.liste->_filterlisten_fuellen();
        if (wie == u"suche")
            a.teil<QLineEdit>("suche")->setText(s("b-"));
        else if (wie == u"haendler")
            layouthilfe::_auswahl_setzen(a.feld("filter_shop"), QStringLiteral("shop-b.test"));
        else {
            a.liste->lauf_filter_setzen(lauf, s("Fehler"));
            a.liste->tabelle_laden();
        }
        QStringList gezeigt;
        for (int r = 0; r < a.liste->tabelle()->rowCount(); ++r) gezeigt << a.tabelle->item(r, SPALTE_NUMMER)->text();
        QCOMPARE(gezeigt, erwartet);
        const QString gezeigt_zahl = basis::ganz_anzeige(erwartet.size());
        QCOMPARE(a.zaehler(), gezeigt_zahl + s(" von ") + basis::ganz_anzeige(ANZAHL) + s(" Quellen") + TRENNER +
                                  gezeigt_zahl + s(" von ") + basis::ganz_anzeige(nummern.size()) + s(" Artikeln"));
    }

    // A fill of many rows writes them in slices between which the window answers: after the
    // reload's call only the first slice is in and the reload has not ended; then one slice
    // per turn of the event loop. Whatever ends it early (the turns, a reader of the table,
    // a key into it), the rows are those a fill in one go writes, follow-up rows and an
    // unfolded group across slice bounds among them, and the highlighted row stays with what
    // it stands for.
    void in_scheiben_gefuellt_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("abschluss");
        for (const char* ansicht : {"einzeln", "gruppe"})
            for (const char* abschluss : {"takt", "tabelle", "ids", "kopieren", "taste", "neu_laden", "nebenher_neu"})
                QTest::newRow(qPrintable(s(ansicht) + u'_' + s(abschluss))) << s(ansicht) << s(abschluss);
    }
    void in_scheiben_gefuellt() {
        QFETCH(QString, ansicht);
        QFETCH(QString, abschluss);
        Aufbau a;
        a.ansicht(qPrintable(ansicht));
        // Two sources per own article: the second of each is a follow-up row.
        for (int i = 0; i < 12; ++i)
            for (const char* shop : {"shop-a", "shop-b"})
                a.quelle(QStringLiteral("A-%1").arg(i, 2, 10, QChar(u'0')),
                         QStringLiteral("https://www.%1.test/%2").arg(s(shop)).arg(i),
                         {{"letzter_preis", 1.0 + i}});
        const auto zellen = [&] {
            QStringList texte;
            for (int r = 0; r < a.tabelle->rowCount(); ++r) {
                QStringList zeile;
                for (int c = 0; c < a.tabelle->columnCount(); ++c) {
                    const QTableWidgetItem* zelle = a.tabelle->item(r, c);
                    zeile << (zelle ? zelle->text() + u'/' + zelle->data(Qt::UserRole).toString() + u'/' +
                                          zelle->data(Qt::UserRole + 2).toString() + u'/' +
                                          QString::number(zelle->checkState())
                                    : s("<leer>"));
                }
                texte << zeile.join(u'|');
            }
            return texte;
        };
        const auto kennung = [&](int r) {
            const QTableWidgetItem* haken = r < 0 ? nullptr : a.tabelle->item(r, SPALTE_HAKEN);
            return haken ? haken->data(Qt::UserRole).toString() + u'/' + haken->data(Qt::UserRole + 2).toString() : QString();
        };
        a.liste->tabelle_laden();
        const bool gruppiert = ansicht == u"gruppe";
        // In the grouped view the group in the third row unfolded: its sources are rows 3 and 4,
        // and after the new source at the top they reach past the first slice.
        if (gruppiert) emit a.tabelle->cellClicked(2, vokabular::GRUPPE_QUELLEN());
        const int anzahl = gruppiert ? 14 : 24;
        QCOMPARE(a.tabelle->rowCount(), anzahl);
        const QStringList in_einem = zellen();
        // A row beyond the first slice highlighted; for the second reload during the fill one
        // inside it, whose row the first slice writes with another article.
        const int hervor = abschluss == u"nebenher_neu" ? 2 : anzahl - 3;
        a.tabelle->setCurrentCell(hervor, 2);
        const QString aktuell = kennung(hervor);

        a.liste->_scheibengroesse_setzen(4);
        // A new source at the top moves every row one down.
        a.quelle(s("0-NEU"), s("https://www.shop-a.test/neu"));
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        const int scheiben = a.liste->_fuellscheiben();
        // What follows the reload runs once its first slice is written.
        int danach = 0;
        a.liste->tabelle_laden_nebenher([&] {
            ++danach;
            QCOMPARE(a.tabelle->rowCount(), anzahl + 1);
        });
        QCOMPARE(danach, 1);
        QVERIFY(a.liste->fuellt());
        QCOMPARE(a.liste->_fuellscheiben() - scheiben, 1);
        QCOMPARE(geladen.count(), 0);
        QCOMPARE(a.tabelle->rowCount(), anzahl + 1);
        // The rows past the first slice are not written yet.
        QCOMPARE(kennung(anzahl), QString());
        if (abschluss == u"takt") {
            QVERIFY(QTest::qWaitFor([&] { return !a.liste->fuellt(); }, 30000));
            QCOMPARE(a.liste->_fuellscheiben() - scheiben, (anzahl + 1 + 3) / 4);
        } else if (abschluss == u"tabelle") {
            QVERIFY(a.liste->tabelle());
        } else if (abschluss == u"ids") {
            QCOMPARE(a.liste->aktuelle_ids().size(), gruppiert ? 2 : 1);
        } else if (abschluss == u"kopieren") {
            a.liste->auswahl_kopieren();
        } else if (abschluss == u"taste") {
            a.tabelle->setFocus();
            QTest::keyClick(a.tabelle, Qt::Key_Right);
        } else if (abschluss == u"nebenher_neu") {
            // A second reload after a write, during the first one's fill: the highlight it keeps
            // is the one the first fill put back, not a row not yet written.
            a.datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_preis = 99 WHERE eigene_nummer = 'A-00'");
            a.datenbank.con.commit();
            a.liste->tabelle_laden_nebenher();
            QCOMPARE(geladen.count(), 1);
            QVERIFY(QTest::qWaitFor([&] { return !a.liste->fuellt(); }, 30000));
        } else {
            // A reload during the fill (a letter typed) ends the one before first, then fills
            // in slices itself.
            a.liste->tabelle_laden();
            QCOMPARE(geladen.count(), 1);
            QVERIFY(a.liste->fuellt());
            QVERIFY(QTest::qWaitFor([&] { return !a.liste->fuellt(); }, 30000));
        }
        QVERIFY(!a.liste->fuellt());
        QCOMPARE(geladen.count(), abschluss == u"neu_laden" || abschluss == u"nebenher_neu" ? 2 : 1);
        // The highlighted article moved one row down with the new one.
        QCOMPARE(kennung(a.tabelle->currentRow()), aktuell);
        QCOMPARE(a.tabelle->currentRow(), hervor + 1);
        // The key went to the new row, after the fill.
        QCOMPARE(a.tabelle->currentColumn(), abschluss == u"taste" ? 3 : 2);
        const QStringList in_scheiben = zellen();
        if (abschluss != u"nebenher_neu") QCOMPARE(in_scheiben.mid(1), in_einem);
        // The same rows as a fill in one go writes.
        a.liste->_scheibengroesse_setzen(1000);
        a.liste->tabelle_laden();
        QVERIFY(!a.liste->fuellt());
        QCOMPARE(zellen(), in_scheiben);
    }

    // A reload of many sources works out its rows beside the window: until they are in, the
    // list keeps its rows and says it fills; then the same rows as a reload on the window's
    // thread. A second reload meanwhile takes the first one's place (both ends follow its fill),
    // and a reader of the rows waits for them.
    void nebenher_ermittelt_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("abschluss");
        for (const char* ansicht : {"einzeln", "gruppe"})
            for (const char* abschluss : {"takt", "tabelle", "zweite"})
                QTest::newRow(qPrintable(s(ansicht) + u'_' + s(abschluss))) << s(ansicht) << s(abschluss);
    }
    void nebenher_ermittelt() {
        QFETCH(QString, ansicht);
        QFETCH(QString, abschluss);
        Aufbau a;
        a.ansicht(qPrintable(ansicht));
        for (int i = 0; i < 30; ++i)
            a.quelle(QStringLiteral("A-%1").arg(i / 2, 2, 10, QChar(u'0')), QStringLiteral("https://www.shop-%1.test/%2").arg(i % 3).arg(i),
                     {{"letzter_preis", 1.0 + i}});
        const auto zellen = [&] {
            QStringList texte;
            for (int r = 0; r < a.tabelle->rowCount(); ++r) {
                QStringList zeile;
                for (int c = 0; c < a.tabelle->columnCount(); ++c)
                    zeile << (a.tabelle->item(r, c) ? a.tabelle->item(r, c)->text() : s("<leer>"));
                texte << zeile.join(u'|');
            }
            return texte;
        };
        a.liste->tabelle_laden();
        const QStringList alle = zellen();
        a.teil<QLineEdit>("suche")->setText(s("shop-1"));
        const QStringList gesucht = zellen();
        QVERIFY(gesucht.size() < alle.size());
        a.teil<QLineEdit>("suche")->clear();
        QCOMPARE(zellen(), alle);

        // Given back also when a check fails.
        struct Schwelle {
            std::size_t vorher = Artikelliste::nebenher_ermitteln_ab;
            ~Schwelle() { Artikelliste::nebenher_ermitteln_ab = vorher; }
        } schwelle;
        Artikelliste::nebenher_ermitteln_ab = 30;
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        a.teil<QLineEdit>("suche")->setText(s("shop-1"));
        QVERIFY(a.liste->fuellt());
        QCOMPARE(geladen.count(), 0);
        if (abschluss == u"takt") {
            QVERIFY(QTest::qWaitFor([&] { return !a.liste->fuellt(); }, 30000));
            QCOMPARE(geladen.count(), 1);
            QCOMPARE(zellen(), gesucht);
        } else if (abschluss == u"tabelle") {
            QVERIFY(a.liste->tabelle());
            QVERIFY(!a.liste->fuellt());
            QCOMPARE(geladen.count(), 1);
            QCOMPARE(zellen(), gesucht);
        } else {
            a.teil<QLineEdit>("suche")->clear();
            QVERIFY(QTest::qWaitFor([&] { return !a.liste->fuellt(); }, 30000));
            QCOMPARE(geladen.count(), 2);
            QCOMPARE(zellen(), alle);
        }
    }

    // --- List filter ---------------------------------------------------------------------

    void zustand_data() {
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<QStringList>("nummern");
        QTest::newRow("alle") << "" << QStringList{"OK", "NEU", "LEER", "NULL", "PRUEF", "PRUEF2", "FEHLER", "GEAENDERT"};
        QTest::newRow("geaendert") << "geaendert" << QStringList{"GEAENDERT"};
        QTest::newRow("pruefen") << "pruefen" << QStringList{"PRUEF"};
        QTest::newRow("fehler") << "fehler" << QStringList{"PRUEF2", "FEHLER"};
        QTest::newRow("unmarkiert") << "unmarkiert" << QStringList{"NEU", "LEER", "NULL", "PRUEF", "PRUEF2", "FEHLER", "GEAENDERT"};
    }
    void zustand() {
        QFETCH(QString, zustand);
        QFETCH(QStringList, nummern);
        Aufbau a;
        a.ansicht("einzeln");
        const std::pair<const char*, db::Wert> status[] = {
            {"OK", s("ok")},        {"NEU", s("neu")},         {"LEER", QString()},      {"NULL", db::Wert{}},
            {"PRUEF", s("prüfen")}, {"PRUEF2", s("pruefen")},  {"FEHLER", s("Timeout")}, {"GEAENDERT", s("ok")}};
        for (const auto& [nummer, wert] : status) {
            const qint64 id = a.quelle(s(nummer), QStringLiteral("https://www.shop-a.test/") + s(nummer), {{"letzter_status", wert}});
            if (QByteArray(nummer) == "GEAENDERT") a.setzen(id, "geaendert", qint64(1));
            // Only the first source is set up completely.
            if (QByteArray(nummer) == "OK") {
                a.felder(id, {{"Preis", "#p", "1"}});
                a.setzen(id, "vorlage_name", s("v"));
                a.setzen(id, "vorlage_geprueft", s("2024-01-01"));
            }
        }
        layouthilfe::_auswahl_setzen(a.feld("filter_zustand"), zustand);
        QCOMPARE(a.feld("filter_zustand")->currentData().toString(), zustand);
        a.liste->tabelle_laden();
        QStringList gezeigt_nummern;
        for (int r = 0; r < a.tabelle->rowCount(); ++r) gezeigt_nummern << a.tabelle->item(r, SPALTE_NUMMER)->text();
        gezeigt_nummern.sort();
        nummern.sort();
        QCOMPARE(gezeigt_nummern, nummern);
    }

    void suche_exakt_und_feldnamen() {
        // A plain term finds a source by a field's name; an exact one only by whole values.
        Aufbau a;
        a.ansicht("einzeln");
        const qint64 mit_feld = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"));
        a.felder(mit_feld, {{"Gewicht", "#g", "500 g"}});
        const qint64 ohne = a.quelle(QStringLiteral("B"), QStringLiteral("https://www.shop-a.test/b"));
        a.felder(ohne, {});
        a.teil<QLineEdit>("suche")->setText(QStringLiteral("gewicht"));
        QCOMPARE(a.tabelle->rowCount(), 1);
        QCOMPARE(a.zeile_von(mit_feld), 0);
        a.teil<QLineEdit>("suche")->clear();
        a.liste->filteransicht_anwenden(basis::json_lesen(R"({"suchgruppen":[[{"text":"Gewicht","exakt":true}]],"ansicht":"einzeln"})"));
        QCOMPARE(a.tabelle->rowCount(), 0);
        a.liste->filteransicht_anwenden(basis::json_lesen(R"({"suchgruppen":[[{"text":"500 G","exakt":true}]],"ansicht":"einzeln"})"));
        QCOMPARE(a.tabelle->rowCount(), 1);
    }

    void haendler_profil_bereich() {
        Aufbau a;
        a.ansicht("einzeln");
        const qint64 standard = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"), {{"bereich", s("Käse")}});
        a.setzen(standard, "browserprofil", db::Wert{});
        const qint64 anderes = a.quelle(QStringLiteral("B"), QStringLiteral("https://shop-b.test/b"), {{"bereich", s("käse")}});
        a.datenbank.profil_anlegen(QStringLiteral("Zweit"));
        a.setzen(anderes, "browserprofil", s("Zweit"));
        a.quelle(QStringLiteral("C"), QString());
        a.liste->_filterlisten_fuellen();

        QComboBox* shop = a.feld("filter_shop");
        QCOMPARE(shop->itemText(0), s("Alle Händler"));
        QCOMPARE(shop->itemText(1), s("shop-a.test  (1)"));
        QCOMPARE(shop->itemData(2).toString(), s("shop-b.test"));
        QCOMPARE(shop->count(), 3);
        layouthilfe::_auswahl_setzen(shop, s("shop-b.test"));
        QCOMPARE(a.tabelle->rowCount(), 1);
        QCOMPARE(a.zeile_von(anderes), 0);
        shop->setCurrentIndex(0);

        // Without a profile a source counts as "Standard".
        layouthilfe::_auswahl_setzen(a.feld("filter_profil"), s("Standard"));
        QCOMPARE(a.tabelle->rowCount(), 2);
        QVERIFY(a.zeile_von(anderes) < 0);
        a.feld("filter_profil")->setCurrentIndex(0);

        // Exact, case-sensitive area.
        layouthilfe::_auswahl_setzen(a.feld("filter_bereich"), s("Käse"));
        QCOMPARE(a.tabelle->rowCount(), 1);
        QCOMPARE(a.zeile_von(standard), 0);
    }

    void filterlisten_behalten_die_wahl() {
        Aufbau a;
        const qint64 einzig = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"));
        for (int i = 0; i < 3; ++i) a.quelle(QStringLiteral("B%1").arg(i), QStringLiteral("https://www.shop-b.test/%1").arg(i));
        a.liste->_filterlisten_fuellen();
        QCOMPARE(a.feld("filter_shop")->itemText(2), s("shop-b.test  (3)"));
        layouthilfe::_auswahl_setzen(a.feld("filter_shop"), s("shop-a.test"));
        layouthilfe::_auswahl_setzen(a.feld("filter_zustand"), s("fehler"));

        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        a.liste->_filterlisten_fuellen();
        QCOMPARE(geladen.count(), 0);
        QCOMPARE(a.feld("filter_shop")->currentData().toString(), s("shop-a.test"));

        // Its last source gone, the retailer falls back to "all"; the state stays.
        a.datenbank.artikel_loeschen(einzig);
        a.liste->_filterlisten_fuellen();
        QCOMPARE(geladen.count(), 0);
        QCOMPARE(a.feld("filter_shop")->currentIndex(), 0);
        QCOMPARE(a.feld("filter_zustand")->currentData().toString(), s("fehler"));
        QCOMPARE(a.feld("filter_profil")->itemText(1), s("Standard  (3)"));
    }

    void zuruecksetzen_laedt_einmal() {
        Aufbau a;
        a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"));
        a.liste->_filterlisten_fuellen();
        layouthilfe::_auswahl_setzen(a.feld("filter_shop"), s("shop-a.test"));
        a.feld("filter_zustand")->setCurrentIndex(2);
        a.teil<QLineEdit>("suche")->setText(QStringLiteral("x"));
        a.liste->lauf_filter_setzen(QSet<qint64>{1}, s("Fehler"));
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        QSignalSpy meldungen(a.liste, &Artikelliste::melden);
        a.liste->filter_zuruecksetzen();
        QCOMPARE(geladen.count(), 1);
        QCOMPARE(meldungen.count(), 0);
        QVERIFY(!a.liste->lauf_filter_ids());
        QVERIFY(!a.teil<QPushButton>("btn_filter_weg")->isEnabled());
    }

    // --- Grouped view --------------------------------------------------------------------

    void gruppenzeile() {
        Aufbau a;
        a.ansicht("gruppe");
        const qint64 einzel = a.quelle(QStringLiteral("E-1"), QStringLiteral("https://www.shop-a.test/e"),
                                       {{"letzter_preis", 2.0}, {"letzter_status", s("ok")}, {"eigener_preis", 3.0}});
        a.felder(einzel, {{"Preis", "#p", "2,00"},
                          {"Bezeichnung beim Händler", "h1", "  Milch frisch \n"},
                          {"Artikelnummer des Händlers", "#n", "SKU-9"}});
        const qint64 m1 = a.quelle(QStringLiteral("M-1"), QStringLiteral("https://www.shop-a.test/m"), {{"letzter_preis", 1.0}});
        const qint64 m2 = a.quelle(QStringLiteral(" m-1"), QStringLiteral("https://www.shop-b.test/m"));
        a.felder(m1, {{"Artikelnummer des Händlers", "#n", "X"}});
        a.liste->tabelle_laden();
        QCOMPARE(a.tabelle->rowCount(), 2);
        QCOMPARE(a.tabelle->columnCount(), 17);
        QCOMPARE(a.tabelle->horizontalHeaderItem(GRUPPE_BESTER_PREIS())->text(), s("Niedrigster Preis\nbrutto"));

        const int e = a.gruppe(s("e-1"));
        QVERIFY(e >= 0);
        QTableWidgetItem* name = a.tabelle->item(e, GRUPPE_BEZEICHNUNG());
        QCOMPARE(name->text(), s("▸  Artikel E-1   ·   Milch frisch"));
        QCOMPARE(_kopierwert(name), s("Artikel E-1   ·   Milch frisch"));
        QCOMPARE(a.tabelle->item(e, GRUPPE_SHOPNUMMER())->text(), s("SKU-9"));
        QCOMPARE(a.tabelle->item(e, GRUPPE_VK())->text(), s("3,00 brutto"));
        QCOMPARE(a.tabelle->item(e, GRUPPE_QUELLEN())->text(), s("1 von 1"));
        QCOMPARE(gezeigt(a.tabelle->item(e, GRUPPE_SHOP())->toolTip()),
                 s("shop-a.test: 2,00  (brutto; Vergleich brutto: 2,00)"));
        QCOMPARE(a.tabelle->item(e, GRUPPE_VK())->toolTip().section(u'\n', 0, 0), s("Brutto: 3,00 €"));
        QTableWidgetItem* haken = a.tabelle->item(e, SPALTE_HAKEN);
        QCOMPARE(haken->data(Qt::UserRole + 2).toString(), s("e-1"));
        QCOMPARE(haken->data(Qt::UserRole + 1).toList(), QVariantList{einzel});

        const int m = a.gruppe(s("m-1"));
        QVERIFY(m >= 0);
        // " m-1" comes first in the list's order.
        QCOMPARE(a.tabelle->item(m, SPALTE_HAKEN)->data(Qt::UserRole).toLongLong(), m2);
        QCOMPARE(a.tabelle->item(m, GRUPPE_BEZEICHNUNG())->text(), s("▸  Artikel M-1"));
        QCOMPARE(a.tabelle->item(m, GRUPPE_SHOPNUMMER())->text(), s("—"));
        QCOMPARE(a.tabelle->item(m, SPALTE_HAKEN)->data(Qt::UserRole + 1).toList(), (QVariantList{m2, m1}));

        // Unfolding adds the group's sources below it; folding removes them again.
        emit a.tabelle->cellClicked(m, GRUPPE_QUELLEN());
        QCOMPARE(a.tabelle->rowCount(), 4);
        const int offen = a.gruppe(s("m-1"));
        QVERIFY(a.tabelle->item(offen, GRUPPE_BEZEICHNUNG())->text().startsWith(s("▾  ")));
        QVERIFY(a.tabelle->item(offen + 1, GRUPPE_BEZEICHNUNG())->text().startsWith(artikelliste::BAUM_PRAEFIX));
        QCOMPARE(a.tabelle->item(offen + 2, GRUPPE_SHOPNUMMER())->text(), s("X"));
        QVERIFY(!a.tabelle->item(offen + 1, SPALTE_HAKEN)->data(Qt::UserRole + 2).isValid());
        emit a.tabelle->cellClicked(offen, GRUPPE_QUELLEN());
        QCOMPARE(a.tabelle->rowCount(), 2);
    }

    void gruppen_faktor_unlesbar() {
        // A pack factor that is no number must not stop the list; its retailer line then
        // shows the price as read.
        Aufbau a;
        a.ansicht("gruppe");
        const qint64 id = a.quelle(QStringLiteral("F-1"), QStringLiteral("https://www.shop-a.test/f"),
                                   {{"letzter_preis", 2.0}, {"faktor", s("zwei")}});
        a.liste->tabelle_laden();
        const int r = a.gruppe(s("f-1"));
        QVERIFY(r >= 0);
        QCOMPARE(a.tabelle->item(r, SPALTE_HAKEN)->data(Qt::UserRole).toLongLong(), id);
        QVERIFY(gezeigt(a.tabelle->item(r, GRUPPE_SHOP())->toolTip()).startsWith(s("shop-a.test: 2,00")));
    }

    void heimwaehrung_data() {
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("zeichen");
        QTest::newRow("ohne") << "" << s("€");
        QTest::newRow("ch-klein") << " ch " << "CHF";
        QTest::newRow("us") << "US" << "$";
        QTest::newRow("at") << "AT" << s("€");
        QTest::newRow("fremd") << "FR" << s("€");
    }
    void heimwaehrung() {
        QFETCH(QString, land);
        QFETCH(QString, zeichen);
        Aufbau a;
        a.datenbank.einstellung_setzen(QStringLiteral("markt_land"), land);
        QCOMPARE(a.liste->_heim_waehrung(), zeichen);
        QCOMPARE(haendler::waehrung(haendler::land_aktiv(a.datenbank)), zeichen);
    }

    void haendlerangaben_ohne_laden() {
        // Outside a reload the look-ups read the database: the first field of the name
        // counts, even when it was never read.
        Aufbau a;
        const qint64 id = a.quelle(QStringLiteral("A"), QStringLiteral("https://www.shop-a.test/a"));
        a.felder(id, {{"Artikelnummer des Händlers", "#a", "<null>"}, {"Artikelnummer des Händlers", "#b", "77"},
                      {"bezeichnung beim Händler", "#c", "klein"}, {"Bezeichnung beim Händler", "#d", "  \n "}});
        const db::Zeile quelle = *a.datenbank.artikel(id);
        QCOMPARE(a.liste->_shop_artikelnummer(quelle), QString());
        QCOMPARE(a.liste->_haendler_bezeichnung(quelle), QString());
        a.felder(id, {{"Bezeichnung beim Händler", "#d", " Milch\n"}});
        QCOMPARE(a.liste->_haendler_bezeichnung(quelle), s("Milch"));
    }
};

QTEST_MAIN(TestListeLaden)
#include "test_liste_laden.moc"
