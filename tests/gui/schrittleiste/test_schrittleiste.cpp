// The step bar: the stage derived from the sources, the crumbs and title it shows, when it
// hides, its one button and the actions of the stages.
#include "artikelliste/artikelliste.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/scheinlauf.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "db/wert.h"
#include "detailbereich/detailbereich.h"
#include "einstellungen/einstellungen.h"
#include "mainwindow/hauptfenster.h"
#include "plattform/geheimnisse.h"
#include "plattform/geheimnisse_attrappe.h"
#include "schrittleiste/schrittleiste.h"
#include "schrittleiste/stand.h"
#include "tabellen/zoomtabelle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

// One source written as "[own number>]felder|status": its own number when given (else
// "A-<nummer>", an article of its own), fields "name=selector" separated by ";" in their
// order (none before the "|": no field at all), then the stored last status as it stands.
qint64 quelle(db::Datenbank& datenbank, int nummer, const QString& beschreibung) {
    const qsizetype pfeil = beschreibung.indexOf(u'>');
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = pfeil < 0 ? QStringLiteral("A-%1").arg(nummer) : beschreibung.left(pfeil);
    neu.bezeichnung = QStringLiteral("Artikel %1").arg(nummer);
    neu.url = QStringLiteral("https://www.shop-a.test/p/%1").arg(nummer);
    const qint64 id = datenbank.artikel_anlegen(neu);
    const qsizetype trenner = beschreibung.lastIndexOf(u'|');
    const QString felder = beschreibung.mid(pfeil + 1, trenner - pfeil - 1);
    const QString status = beschreibung.mid(trenner + 1);
    // The fields exactly as given: no image field is added, no name is tidied.
    datenbank.con.ausfuehren(u"DELETE FROM feld WHERE artikel_id = ?", {id});
    qint64 stelle = 0;
    for (const QString& feld : felder.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype gleich = feld.indexOf(u'=');
        datenbank.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, sortierung) VALUES (?, ?, ?, ?)",
                                 {id, feld.left(gleich), feld.mid(gleich + 1), stelle++});
    }
    datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_status = ? WHERE id = ?", {status, id});
    datenbank.con.commit();
    return id;
}

void quellen(db::Datenbank& datenbank, const QStringList& beschreibungen) {
    int nummer = 0;
    for (const QString& b : beschreibungen) quelle(datenbank, ++nummer, b);
}

// A bar of its own over `datenbank`, which reads for itself, counting what it is asked.
struct Leiste {
    explicit Leiste(db::Datenbank& datenbank)
        : leiste(datenbank, [this](const QString& text) { meldungen << text; }, nullptr) {
        zustand.addItem(s("Alle Zustände"), QString());
        zustand.addItem(s("Nur geänderte"), s("geaendert"));
        zustand.addItem(s("Nur auffällige"), s("pruefen"));
        zustand.addItem(s("Nur mit Problemen"), s("fehler"));
        schrittleiste::Schrittleiste::Anbindung a;
        a.quellen = [this, &datenbank] {
            ++gelesen;
            return std::make_shared<const std::vector<db::Zeile>>(datenbank.alle_artikel());
        };
        a.felder = [&datenbank] { return std::make_shared<const db::Datenbank::Felderkarte>(datenbank.felder_je_quelle()); };
        a.artikel_anlegen = [this] { aufrufe << s("anlegen"); };
        a.zu_artikel_springen = [this](qint64 id) { aufrufe << QStringLiteral("springen %1").arg(id); };
        a.alle_abfragen = [this] { aufrufe << s("abfragen"); };
        a.einstellungen = [this] { aufrufe << s("einstellungen"); };
        a.filter_zustand = [this] { return &zustand; };
        leiste.anbinden(std::move(a));
    }
    QPushButton* knopf() { return teil<QPushButton>(leiste, "btn_schritt"); }
    QLabel* text() { return teil<QLabel>(leiste, "schritt_text"); }

    QStringList meldungen;
    QStringList aufrufe;
    int gelesen = 0;
    QComboBox zustand;
    schrittleiste::Schrittleiste leiste;
};

QString gepraegt(const QString& farbe, const QString& inhalt) {
    return QStringLiteral("<span style='color:") + farbe + QStringLiteral("'>") + inhalt + QStringLiteral("</span>");
}

}  // namespace

class TestSchrittleiste : public QObject {
    Q_OBJECT

private slots:
    // ---- the stage over the sources and their fields

    void stufen_data() {
        QTest::addColumn<QStringList>("quellen");
        QTest::addColumn<int>("stufe");
        QTest::addColumn<qint64>("anzahl");
        QTest::addColumn<QString>("titel");
        const QString preis1 = s("Ein Artikel weiß noch nicht, wo der Preis steht");
        QTest::newRow("keine Quelle") << QStringList{} << 1 << qint64(0) << s("Als Erstes einen Artikel anlegen");
        QTest::newRow("ohne Felder") << QStringList{s("|neu")} << 2 << qint64(1) << preis1;
        QTest::newRow("drei ohne Preisstelle")
            << QStringList{s("|neu"), s("Preis=|ok"), s("Produktbild=@image|neu")} << 2 << qint64(3)
            << s("3 Artikel wissen noch nicht, wo der Preis steht");
        QTest::newRow("nur das Produktbild hat einen Selektor")
            << QStringList{s("Preis=;Produktbild=img.haupt|neu")} << 2 << qint64(1) << preis1;
        QTest::newRow("Produktbild anders geschrieben")
            << QStringList{s(" PRODUKTBILD =img|neu")} << 2 << qint64(1) << preis1;
        QTest::newRow("Selektor aus Leerzeichen") << QStringList{s("Preis=   |neu")} << 2 << qint64(1) << preis1;
        QTest::newRow("ohne Preisstelle und nie gelesen zählt nur für 2")
            << QStringList{s("Preis=.p|neu"), s("Preis=|neu"), s("Preis=.p|Zeitüberschreitung")} << 2 << qint64(1)
            << preis1;
        QTest::newRow("ein Nutzfeld genügt")
            << QStringList{s("Preis=;Grundpreis=.gp;Produktbild=@image|neu")} << 3 << qint64(1)
            << s("Bereit – ein Artikel wurde noch nie abgefragt");
        QTest::newRow("leerer Status zählt als nie gelesen")
            << QStringList{s("Preis=.p|"), s("Preis=.p|"), s("Preis=.p|ok")} << 3 << qint64(2)
            << s("Bereit – 2 Artikel wurden noch nie abgefragt");
        QTest::newRow("nie gelesen vor Problem")
            << QStringList{s("Preis=.p|neu"), s("Preis=.p|Seite nicht gefunden")} << 3 << qint64(1)
            << s("Bereit – ein Artikel wurde noch nie abgefragt");
        QTest::newRow("ein Problem") << QStringList{s("Preis=.p|ok"), s("Preis=.p|Seite nicht gefunden")} << 4
                                     << qint64(1) << s("Ein Artikel liefert keinen Wert");
        QTest::newRow("prüfen ist kein Problem")
            << QStringList{s("Preis=.p|ok"), s("Preis=.p|prüfen"), s("Preis=.p|Fehler"), s("Preis=.p|Fehler")} << 4
            << qint64(2) << s("2 Artikel liefern keinen Wert");
        // The titles name articles: sources of one own number (as the key function compares
        // them) count once, in every stage alike.
        QTest::newRow("zwei Quellen eines Artikels ohne Preisstelle")
            << QStringList{s("B-1>|neu"), s(" b-1>Preis=|neu"), s("C-1>|neu"), s("C-2>Preis=.p|neu")} << 2
            << qint64(2) << s("2 Artikel wissen noch nicht, wo der Preis steht");
        QTest::newRow("zwei Quellen eines Artikels nie gelesen")
            << QStringList{s("B-1>Preis=.p|neu"), s("B-1>Preis=.p|"), s("C-1>Preis=.p|ok")} << 3 << qint64(1)
            << s("Bereit – ein Artikel wurde noch nie abgefragt");
        QTest::newRow("Probleme von drei Quellen zweier Artikel")
            << QStringList{s("B-1>Preis=.p|Fehler"), s("b-1>Preis=.p|Seite nicht gefunden"), s("C-1>Preis=.p|Fehler"),
                           s("B-1>Preis=.p|ok")}
            << 4 << qint64(2) << s("2 Artikel liefern keinen Wert");
        QTest::newRow("nur ok und prüfen") << QStringList{s("Preis=.p|ok"), s("Preis=.p|prüfen")} << 5 << qint64(0)
                                           << s("Alles eingerichtet");
        QTest::newRow("alles ok") << QStringList{s("Preis=.p;Produktbild=@image|ok")} << 5 << qint64(0)
                                  << s("Alles eingerichtet");
    }
    void stufen() {
        QFETCH(QStringList, quellen);
        QFETCH(int, stufe);
        QFETCH(qint64, anzahl);
        QFETCH(QString, titel);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        ::quellen(datenbank, quellen);
        const std::vector<db::Zeile> zeilen = datenbank.alle_artikel();
        const schrittleiste::Stand stand = schrittleiste::stand_bestimmen(zeilen, datenbank.felder_je_quelle());
        QCOMPARE(static_cast<int>(stand.stufe), stufe);
        QCOMPARE(stand.anzahl, anzahl);
        QCOMPARE(stand.titel, titel);
        QVERIFY(!stand.hinweis.isEmpty());
        QVERIFY(!stand.knopf.isEmpty());
        // The fields read source by source give the same stage as those read all at once.
        db::Datenbank::Felderkarte einzeln;
        for (const db::Zeile& z : zeilen) {
            const qint64 id = *db::als_ganz(z[u"id"]);
            einzeln[id] = datenbank.felder(id);
        }
        const schrittleiste::Stand gleich = schrittleiste::stand_bestimmen(zeilen, einzeln);
        QCOMPARE(static_cast<int>(gleich.stufe), stufe);
        QCOMPARE(gleich.anzahl, anzahl);
    }

    // The hints name what the program really shows, and the retailer as "Händler".
    void texte_der_stufen() {
        const auto stand = [](const QStringList& quellen) {
            testbib::Datenordner ordner;
            db::Datenbank datenbank;
            ::quellen(datenbank, quellen);
            return schrittleiste::stand_bestimmen(datenbank.alle_artikel(), datenbank.felder_je_quelle());
        };
        const schrittleiste::Stand zwei = stand({s("|neu")});
        QCOMPARE(zwei.knopf, s("Ersten offenen Artikel öffnen"));
        QVERIFY(zwei.hinweis.contains(s("„Bearbeiten“")));
        QVERIFY(zwei.hinweis.contains(s("„Felder erkennen und testen“")));
        const schrittleiste::Stand drei = stand({s("Preis=.p|neu")});
        QCOMPARE(drei.knopf, s("Jetzt alle abfragen"));
        QVERIFY(drei.hinweis.contains(s("„Händler öffnen und anmelden …“")));
        const schrittleiste::Stand vier = stand({s("Preis=.p|Fehler")});
        QCOMPARE(vier.knopf, s("Nur die Problemfälle zeigen"));
        QCOMPARE(vier.hinweis, s("Meist ist die Anmeldung beim Händler abgelaufen oder die Seite wurde umgebaut. "
                                 "Zuerst den Händler öffnen und anmelden, dann erneut abfragen."));
        const schrittleiste::Stand fuenf = stand({s("Preis=.p|ok")});
        QCOMPARE(fuenf.knopf, s("Automatische Abfrage einrichten"));
    }

    // ---- refresh

    // Only the exact "1" lets the bar show; any other value hides it without reading the data.
    void einstellung_blendet_aus_data() {
        QTest::addColumn<QString>("wert");
        QTest::newRow("0") << "0";
        QTest::newRow("x") << "x";
        QTest::newRow("leer") << "";
        QTest::newRow("1 mit Leerzeichen") << " 1";
    }
    void einstellung_blendet_aus() {
        QFETCH(QString, wert);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        quellen(datenbank, {s("|neu")});
        Leiste l(datenbank);
        l.leiste.schritte_anzeigen();
        QVERIFY(!l.leiste.isHidden());
        QCOMPARE(l.gelesen, 1);

        datenbank.einstellung_setzen(s("schrittleiste"), wert);
        l.leiste.schritte_anzeigen();
        QVERIFY(l.leiste.isHidden());
        QCOMPARE(l.gelesen, 1);
        // What it showed last stays, for the next time it shows.
        QCOMPARE(l.knopf()->text(), s("Ersten offenen Artikel öffnen"));

        // Without a row for the key the bar follows the data again.
        datenbank.con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'schrittleiste'");
        datenbank.con.commit();
        l.leiste.schritte_anzeigen();
        QVERIFY(!l.leiste.isHidden());
        QCOMPARE(l.gelesen, 2);
    }

    void versteckt_ohne_artikel_und_wenn_fertig() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        Leiste l(datenbank);
        l.leiste.schritte_anzeigen();
        QVERIFY(l.leiste.isHidden());
        QVERIFY(l.knopf()->text().isEmpty());
        // The empty table's stage is the first, with its action.
        schrittleiste::Schrittleiste::Stufenstand stand = l.leiste._stand_ermitteln();
        QCOMPARE(static_cast<int>(stand.stand.stufe), 1);
        QVERIFY(stand.aktion);
        stand.aktion();
        QCOMPARE(l.aufrufe, QStringList{s("anlegen")});

        const qint64 id = quelle(datenbank, 1, s("Preis=.p|ok"));
        l.leiste.schritte_anzeigen();
        QVERIFY(l.leiste.isHidden());
        stand = l.leiste._stand_ermitteln();
        QCOMPARE(static_cast<int>(stand.stand.stufe), 5);
        stand.aktion();
        QCOMPARE(l.aufrufe.last(), s("einstellungen"));

        datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_status = 'neu' WHERE id = ?", {id});
        datenbank.con.commit();
        l.leiste.schritte_anzeigen();
        QVERIFY(!l.leiste.isHidden());
        QCOMPARE(l.text()->text().endsWith(s("<b>Bereit – ein Artikel wurde noch nie abgefragt</b>")), true);
        QCOMPARE(l.leiste.toolTip(), l.text()->toolTip());
        QVERIFY(l.leiste.toolTip().startsWith(s("Die Abfrage öffnet jede Seite")));
        QVERIFY(l.knopf()->toolTip().isEmpty());
    }

    // Stage 2 with three open sources in the window's own palette: the first crumb ticked in
    // the success colour, the second bold, the later ones muted, the plural title bold.
    void kruemel_im_fenster_data() {
        QTest::addColumn<QString>("thema");
        QTest::addColumn<QString>("gut");
        QTest::addColumn<QString>("leise");
        QTest::newRow("hell") << "hell" << "#12703f" << "#57606e";
        QTest::newRow("dunkel") << "dunkel" << "#5cc088" << "#9aa3b1";
    }
    void kruemel_im_fenster() {
        QFETCH(QString, thema);
        QFETCH(QString, gut);
        QFETCH(QString, leise);
        testbib::Datenordner ordner;
        {
            db::Datenbank datenbank;
            quellen(datenbank, {s("|neu"), s("Preis=|neu"), s("Produktbild=@image|ok")});
            datenbank.einstellung_setzen(s("thema"), thema);
        }
        Hauptfenster fenster(false);
        // High enough for the full bar; a low window folds it to one line.
        fenster.resize(1300, 900);
        fenster.show();
        auto* leiste = teil<QFrame>(fenster, "schrittleiste");
        auto* text = teil<QLabel>(fenster, "schritt_text");
        QVERIFY(leiste->isVisible());
        const QString trenner = s("  &#8250;  ");
        const QString erwartet = gepraegt(leise, gepraegt(gut, s("&#10003; Artikel anlegen")) + trenner +
                                                     s("<b>2. Preis festlegen</b>") + trenner +
                                                     gepraegt(leise, s("3. Abfragen")) + trenner +
                                                     gepraegt(leise, s("4. Pflegen"))) +
                                 s("<br><b>3 Artikel wissen noch nicht, wo der Preis steht</b>");
        QCOMPARE(text->text(), erwartet);
        QCOMPARE(teil<QPushButton>(fenster, "btn_schritt")->text(), s("Ersten offenen Artikel öffnen"));
        QVERIFY(leiste->toolTip().startsWith(s("Artikel auswählen und „Bearbeiten“ drücken")));
        QCOMPARE(text->toolTip(), leiste->toolTip());

        // Low, the bar keeps the current stage and the title on one line, and comes back.
        fenster.resize(1300, 560);
        QCoreApplication::processEvents();
        QCOMPARE(text->text(), s("<b>2. Preis festlegen</b>&nbsp;&nbsp;&middot;&nbsp;&nbsp;"
                                 "<b>3 Artikel wissen noch nicht, wo der Preis steht</b>"));
        QCOMPARE(text->toolTip(), leiste->toolTip());
        fenster.resize(1300, 900);
        QCoreApplication::processEvents();
        QCOMPARE(text->text(), erwartet);
    }

    // Many refreshes connect the button once; a click runs the action of the stage shown
    // last, after a change of stage the new one.
    void ein_klick_eine_aktion() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 id = quelle(datenbank, 1, s("Preis=.p|neu"));
        Leiste l(datenbank);
        for (int i = 0; i < 5; ++i) l.leiste.schritte_anzeigen();
        l.knopf()->click();
        QCOMPARE(l.aufrufe, QStringList{s("abfragen")});

        datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_status = 'Zeitüberschreitung' WHERE id = ?", {id});
        datenbank.con.commit();
        l.leiste.schritte_anzeigen();
        QCOMPARE(l.knopf()->text(), s("Nur die Problemfälle zeigen"));
        l.knopf()->click();
        QCOMPARE(l.aufrufe, QStringList{s("abfragen")});
        QCOMPARE(l.zustand.currentData().toString(), s("fehler"));
    }

    // The action may refresh the bar while it runs (the problem filter reloads the list):
    // the click still ends in one run of the action it started.
    void aktion_die_neu_anzeigt() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        quelle(datenbank, 1, s("Preis=.p|Fehler"));
        Leiste l(datenbank);
        int wechsel = 0;
        QObject::connect(&l.zustand, &QComboBox::currentIndexChanged, &l.leiste, [&] {
            ++wechsel;
            l.leiste.schritte_anzeigen();
        });
        l.leiste.schritte_anzeigen();
        l.knopf()->click();
        QCOMPARE(wechsel, 1);
        QCOMPARE(l.zustand.currentData().toString(), s("fehler"));
        // Chosen again while current: nothing changes, nothing reloads.
        l.knopf()->click();
        QCOMPARE(wechsel, 1);
    }

    void problemfilter_ohne_eintrag() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        Leiste l(datenbank);
        l.zustand.removeItem(3);
        l.zustand.setCurrentIndex(1);
        l.leiste._problemfilter();
        QCOMPARE(l.zustand.currentIndex(), 1);
    }

    // ---- the actions in the window

    // A source "prüfen" that the filter "Nur mit Problemen" hides is not counted: the title's
    // count is the number of rows the problem action leaves in the list.
    void problemfilter_und_zahl_stimmen() {
        testbib::Datenordner ordner;
        {
            db::Datenbank datenbank;
            quellen(datenbank, {s("Preis=.p|Zeitüberschreitung"), s("Preis=.p|prüfen"), s("Preis=.p|ok"),
                                s("Preis=.p|Seite nicht gefunden")});
        }
        Hauptfenster fenster(false);
        fenster.show();
        auto* text = teil<QLabel>(fenster, "schritt_text");
        QVERIFY(text->text().endsWith(s("<b>2 Artikel liefern keinen Wert</b>")));
        auto* liste = teil<artikelliste::Artikelliste>(fenster, "artikelliste");
        QSignalSpy geladen(liste, &artikelliste::Artikelliste::liste_geladen);
        teil<QPushButton>(fenster, "btn_schritt")->click();
        QCOMPARE(geladen.count(), 1);
        QCOMPARE(teil<QComboBox>(fenster, "filter_zustand")->currentData().toString(), s("fehler"));
        QCOMPARE(liste->tabelle()->rowCount(), 2);
        // The reload refreshed the bar; the data did not change, nor did the stage.
        QVERIFY(text->text().endsWith(s("<b>2 Artikel liefern keinen Wert</b>")));
        teil<QPushButton>(fenster, "btn_schritt")->click();
        QCOMPARE(geladen.count(), 1);
        // The bar counts every source, whatever the list shows.
        auto* zustand = teil<QComboBox>(fenster, "filter_zustand");
        zustand->setCurrentIndex(zustand->findData(s("geaendert")));
        QCOMPARE(geladen.count(), 2);
        QCOMPARE(liste->tabelle()->rowCount(), 0);
        QVERIFY(text->text().endsWith(s("<b>2 Artikel liefern keinen Wert</b>")));
    }

    // Handed the counts worked out beside the list's read, the bar reads no source itself.
    void zahlen_von_aussen() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        quellen(datenbank, {s("Preis=.p|ok")});
        schrittleiste::Schrittleiste leiste(datenbank, {}, nullptr);
        int gelesen = 0;
        schrittleiste::Schrittleiste::Anbindung a;
        a.quellen = [&] {
            ++gelesen;
            return std::make_shared<const std::vector<db::Zeile>>(datenbank.alle_artikel());
        };
        a.zahlen = [] { return std::make_shared<const schrittleiste::Stufenzahlen>(schrittleiste::Stufenzahlen{true, 0, 0, 7}); };
        leiste.anbinden(std::move(a));
        leiste.schritte_anzeigen();
        QCOMPARE(gelesen, 0);
        const QString text = teil<QLabel>(leiste, "schritt_text")->text();
        QVERIFY2(text.endsWith(s("<b>7 Artikel liefern keinen Wert</b>")), qPrintable(text));
    }

    // After another connection wrote, the list reads beside the window; the bar and the
    // checks card take their counts from that read, and both follow each further write.
    void nach_fremdem_schreiben() {
        testbib::Datenordner ordner;
        {
            db::Datenbank datenbank;
            quellen(datenbank, {s("Preis=.p|ok"), s("Preis=.p|Zeitüberschreitung")});
        }
        Hauptfenster fenster(false);
        fenster.show();
        auto* text = teil<QLabel>(fenster, "schritt_text");
        auto* liste = teil<artikelliste::Artikelliste>(fenster, "artikelliste");
        QVERIFY(text->text().endsWith(s("<b>Ein Artikel liefert keinen Wert</b>")));
        const auto karte_text = [&] {
            QStringList texte;
            for (const QLabel* l : fenster.findChild<detailbereich::Detailbereich*>()->pruefkarte()->findChildren<QLabel*>())
                texte << l->text();
            return texte.join(u'|');
        };
        QVERIFY(!karte_text().contains(s("Ohne Preisstelle")));
        for (int runde = 1; runde <= 3; ++runde) {
            {
                db::Verbindung andere(db::Datenbank::_datenbankpfad());
                andere.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, 'https://anderswo.test/x')",
                                  {QStringLiteral("Z-%1").arg(runde)});
                andere.commit();
            }
            QSignalSpy geladen(liste, &artikelliste::Artikelliste::liste_geladen);
            liste->tabelle_laden_nebenher();
            QVERIFY(geladen.wait(30000));
            const QString titel = runde == 1 ? s("<b>Ein Artikel weiß noch nicht, wo der Preis steht</b>")
                                             : QStringLiteral("<b>%1 Artikel wissen noch nicht, wo der Preis steht</b>").arg(runde);
            QVERIFY2(text->text().endsWith(titel), qPrintable(text->text()));
            const QString befund = runde == 1 ? s("Ein Artikel weiß nicht, wo der Preis steht.")
                                              : QStringLiteral("%1 Artikel wissen nicht, wo der Preis steht.").arg(runde);
            QVERIFY2(karte_text().contains(befund), qPrintable(karte_text()));
        }
    }

    // The title counts what the list's counter counts after the button: articles, not sources.
    void problemfilter_zaehlt_artikel() {
        testbib::Fensterordner ordner;
        {
            db::Datenbank datenbank;
            quellen(datenbank, {s("B-1>Preis=.p|Zeitüberschreitung"), s("B-1>Preis=.p|Seite nicht gefunden"),
                                s("C-1>Preis=.p|Fehler"), s("D-1>Preis=.p|ok")});
        }
        Hauptfenster fenster(false);
        fenster.show();
        auto* text = teil<QLabel>(fenster, "schritt_text");
        QVERIFY2(text->text().endsWith(s("<b>2 Artikel liefern keinen Wert</b>")), qPrintable(text->text()));
        teil<QPushButton>(fenster, "btn_schritt")->click();
        const QString zaehler = teil<QLabel>(fenster, "zaehler")->text();
        QVERIFY2(zaehler.contains(s("2 von 3 Artikeln")), qPrintable(zaehler));
        QVERIFY2(zaehler.contains(s("3 von 4 Quellen")), qPrintable(zaehler));
    }

    // "Jetzt alle abfragen" in the window starts a run over every source, not over the
    // ticked ones.
    void jetzt_alle_abfragen_im_fenster() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        QList<qint64> ids;
        {
            db::Datenbank datenbank;
            for (int nummer = 1; nummer <= 3; ++nummer) ids << quelle(datenbank, nummer, s("Preis=.p|neu"));
        }
        Hauptfenster fenster(false);
        testbib::Scheinlauffabrik fabrik;
        fabrik.installieren(*fenster.laufsteuerung());
        auto* knopf = teil<QPushButton>(fenster, "btn_schritt");
        QCOMPARE(knopf->text(), s("Jetzt alle abfragen"));
        auto* liste = teil<artikelliste::Artikelliste>(fenster, "artikelliste");
        liste->tabelle()->item(1, 0)->setCheckState(Qt::Checked);
        QCOMPARE(liste->markierte_quellen().size(), 1);

        knopf->click();
        QCOMPARE(fabrik.erzeugt, 1);
        QVERIFY(fabrik.letzter);
        QList<qint64> gelesen;
        for (const basis::Json& posten : fabrik.letzter->werte.posten) gelesen << posten.at("artikel").at("id").get<qint64>();
        std::sort(gelesen.begin(), gelesen.end());
        QCOMPARE(gelesen, ids);
        fabrik.letzter->abbrechen();
    }

    // The first source in list order that the stage counts, by the same test as its title:
    // a source that knows where its price stands is passed over, bound to a template or not;
    // none: the status line says so.
    void ersten_offenen_oeffnen_data() {
        QTest::addColumn<QStringList>("quellen");
        QTest::addColumn<QList<int>>("mit_vorlage");
        QTest::addColumn<int>("erwartet");  // 1-based position of the opened source, 0: none
        QTest::newRow("Vorlage fehlt, vor der offenen Preisstelle")
            << QStringList{s("Preis=.p|ok"), s("|neu")} << QList<int>{} << 2;
        QTest::newRow("Vorlage fehlt, keine offene Preisstelle")
            << QStringList{s("Preis=.p|ok"), s("Preis=.q|neu")} << QList<int>{} << 0;
        QTest::newRow("erste fertig eingerichtet") << QStringList{s("Preis=.p|ok"), s("|neu")} << QList<int>{1} << 2;
        QTest::newRow("nur das Bild zählt nicht")
            << QStringList{s("Preis=.p|ok"), s("Produktbild=@image|neu")} << QList<int>{1, 2} << 2;
        QTest::newRow("keine offen") << QStringList{s("Preis=.p|ok"), s("Preis=.q|neu")} << QList<int>{1, 2} << 0;
    }
    void ersten_offenen_oeffnen() {
        QFETCH(QStringList, quellen);
        QFETCH(QList<int>, mit_vorlage);
        QFETCH(int, erwartet);
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        QList<qint64> ids;
        int nummer = 0;
        for (const QString& b : quellen) ids << quelle(datenbank, ++nummer, b);
        for (const int n : mit_vorlage) datenbank.artikel_variante_merken(ids[n - 1], s("Standard"), true);
        Leiste l(datenbank);
        l.leiste._ersten_offenen_oeffnen();
        if (erwartet == 0) {
            QCOMPARE(l.aufrufe, QStringList{});
            QCOMPARE(l.meldungen, QStringList{s("Es gibt keinen offenen Artikel mehr.")});
        } else {
            QCOMPARE(l.aufrufe, QStringList{QStringLiteral("springen %1").arg(ids[erwartet - 1])});
            QVERIFY(l.meldungen.isEmpty());
        }
    }

    // A source set up by a template transferred from another keeps no template name of its
    // own; it knows where its price stands, so neither the title nor the button names it.
    void uebertragene_vorlage_zaehlt_nicht() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        const qint64 uebertragen = quelle(datenbank, 1, s("|neu"));
        datenbank.vorlage_speichern(s("shop-a.test"), basis::json_lesen(R"([{"name": "Preis", "selektor": ".preis", "ist_preis": 1}])"));
        QCOMPARE(datenbank.vorlage_anwenden(s("shop-a.test"), true), 1);
        const qint64 offen = quelle(datenbank, 2, s("|neu"));
        QVERIFY(datenbank.artikel_einrichtung_offen(*datenbank.artikel(uebertragen)));

        Leiste l(datenbank);
        l.leiste.schritte_anzeigen();
        QVERIFY(l.text()->text().endsWith(s("<b>Ein Artikel weiß noch nicht, wo der Preis steht</b>")));
        QCOMPARE(l.knopf()->text(), s("Ersten offenen Artikel öffnen"));
        l.knopf()->click();
        QCOMPARE(l.aufrufe, QStringList{QStringLiteral("springen %1").arg(offen)});
        QVERIFY(l.meldungen.isEmpty());
    }

    // Hidden through its button, the bar comes back at once when the settings dialog stores
    // the box ticked.
    void ausblenden_und_zurueck() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        plattform::geheimnisspeicher_setzen(std::make_unique<plattform::Geheimnisattrappe>());
        {
            db::Datenbank datenbank;
            quellen(datenbank, {s("|neu")});
        }
        {
            Hauptfenster fenster(false);
            fenster.show();
            auto* leiste = teil<QFrame>(fenster, "schrittleiste");
            QVERIFY(leiste->isVisible());
            teil<QPushButton>(fenster, "btn_schritt_weg")->click();
            QVERIFY(!leiste->isVisible());
            QCOMPARE(fenster.db->einstellung(s("schrittleiste")), s("0"));
            QCOMPARE(teil<QLabel>(fenster, "meldung")->text(),
                     s("Schrittleiste ausgeblendet – unter Einstellungen → Erweitert → Oberfläche wieder einschaltbar."));
            // A reload keeps it hidden.
            fenster.tabelle_laden();
            QVERIFY(!leiste->isVisible());

            bool angehakt = false;
            QTimer::singleShot(0, this, [&] {
                auto* dialog = qobject_cast<einstellungen::EinstellungenDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                angehakt = !dialog->schrittleiste_an->isChecked();
                dialog->schrittleiste_an->setChecked(true);
                dialog->btn_speichern->click();
            });
            teil<QPushButton>(fenster, "btn_einstellungen")->click();
            QVERIFY(angehakt);
            QCOMPARE(fenster.db->einstellung(s("schrittleiste")), s("1"));
            QVERIFY(leiste->isVisible());
        }
        plattform::geheimnisspeicher_setzen(nullptr);
    }
};

QTEST_MAIN(TestSchrittleiste)
#include "test_schrittleiste.moc"
