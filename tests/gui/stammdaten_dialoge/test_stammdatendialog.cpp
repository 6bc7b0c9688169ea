// The master-data dialog of one own article: reading typed prices, the prefill from the
// store, the input rules of Save, the result record and tier list, and the save hook that
// keeps the dialog open when the store refuses.
#include "basis/fehler.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/sprache.h"
#include "bib/werte.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "stammdaten_dialoge/stammdatendialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;
using stammdaten_dialoge::Preislesung;
using stammdaten_dialoge::StammdatenDialog;
using Werte = std::vector<std::pair<QString, Wert>>;
using Stufen = std::vector<std::pair<int, double>>;

Q_DECLARE_METATYPE(Preislesung::Art)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

template <typename W>
W* feld(const QDialog& d, const char* name) {
    auto* w = d.findChild<W*>(QString::fromLatin1(name));
    if (!w) qFatal("widget %s missing", name);
    return w;
}

void speichern_druecken(QDialog& d) {
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
}

Wert wert_von(const Werte& werte, const char* name) {
    for (const auto& [n, w] : werte)
        if (n == QLatin1String(name)) return w;
    qFatal("key %s missing", name);
    return {};
}

}  // namespace

class TestStammdatendialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> d;
    std::unique_ptr<testbib::Antworten> antworten;

    // A source of the number with the given columns set as they stand (no normalising).
    qint64 quelle(const QString& nummer, const Werte& spalten = {}) {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.bezeichnung = s("Kaffee");
        neu.url = s("https://www.shop-a.test/p%1").arg(++quellen);
        const qint64 id = d->artikel_anlegen(neu);
        if (!spalten.empty()) d->artikel_aktualisieren(id, spalten);
        return id;
    }
    int quellen = 0;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        d = std::make_unique<Datenbank>(ordner->datei(s("roaming/test.db")));
        antworten = std::make_unique<testbib::Antworten>();
    }
    void cleanup() {
        antworten.reset();
        d.reset();
        ordner.reset();
    }

    // ---- reading a price text

    void preis_aus_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Preislesung::Art>("art");
        QTest::addColumn<double>("wert");
        const auto kein = Preislesung::Art::kein_wert;
        const auto ungueltig = Preislesung::Art::ungueltig;
        const auto zahl = Preislesung::Art::zahl;
        QTest::newRow("leer") << QString() << kein << 0.0;
        QTest::newRow("blanks") << s("   ") << kein << 0.0;
        QTest::newRow("komma") << s("12,49") << zahl << 12.49;
        QTest::newRow("punkt") << s("12.49") << zahl << 12.49;
        QTest::newRow("deutsch mit tausender") << s("1.234,56") << zahl << 1234.56;
        QTest::newRow("englisch mit tausender") << s("1,234.56") << zahl << 1234.56;
        QTest::newRow("blank als tausender") << s("1 234,56") << zahl << 1234.56;
        QTest::newRow("nur punkte") << s("1.234") << zahl << 1.234;
        QTest::newRow("zwei punkte") << s("1.234.567") << ungueltig << 0.0;
        QTest::newRow("zwei kommas") << s("1,234,567") << ungueltig << 0.0;
        QTest::newRow("euro danach") << s("12,49 €") << ungueltig << 0.0;
        QTest::newRow("euro davor") << s("€12") << ungueltig << 0.0;
        QTest::newRow("nbsp innen") << s("1\u00a0234,56") << ungueltig << 0.0;
        QTest::newRow("tab innen") << s("1\t234") << ungueltig << 0.0;
        QTest::newRow("nbsp und tab aussen") << s("\u00a012,5\t") << zahl << 12.5;
        QTest::newRow("exponent") << s("1e3") << zahl << 1000.0;
        QTest::newRow("null") << s("0") << zahl << 0.0;
        QTest::newRow("null komma") << s("0,00") << zahl << 0.0;
        QTest::newRow("minus null") << s("-0") << zahl << 0.0;
        QTest::newRow("negativ") << s("-5") << ungueltig << 0.0;
        QTest::newRow("plus") << s("+5,5") << zahl << 5.5;
        QTest::newRow("komma vorn") << s(",5") << zahl << 0.5;
        QTest::newRow("unendlich") << s("inf") << ungueltig << 0.0;
        QTest::newRow("nan") << s("nan") << ungueltig << 0.0;
        QTest::newRow("zu gross") << s("1e999") << ungueltig << 0.0;
        QTest::newRow("unterstrich") << s("1_000") << ungueltig << 0.0;
        QTest::newRow("arabische ziffern") << s("\u0661\u0662") << ungueltig << 0.0;
        QTest::newRow("wort") << s("zwölf") << ungueltig << 0.0;
    }
    void preis_aus() {
        QFETCH(QString, text);
        QFETCH(Preislesung::Art, art);
        QFETCH(double, wert);
        const Preislesung l = StammdatenDialog::_preis_aus(text);
        QCOMPARE(l.art, art);
        if (art == Preislesung::Art::zahl) {
            QCOMPARE(l.wert, wert);
            QVERIFY(!std::signbit(l.wert));
        }
    }

    // ---- prefill

    void ohne_quellen_leer() {
        d->eigene_staffel_setzen(s("X-9"), {{Wert(qint64(5)), Wert(4.5)}});
        StammdatenDialog dlg(*d, s("X-9"));
        QCOMPARE(dlg.windowTitle(), s("Stammdaten des Artikels bearbeiten"));
        QCOMPARE(dlg.alte_nummer(), s("X-9"));
        for (const char* name : {"nummer", "bezeichnung", "bereich", "vk", "ean", "marke", "hersteller", "inhalt", "notiz"})
            QVERIFY2(feld<QLineEdit>(dlg, name)->text().isEmpty(), name);
        QCOMPARE(feld<QLineEdit>(dlg, "vk")->placeholderText(), s("z. B. 12,49"));
        QCOMPARE(feld<QComboBox>(dlg, "vk_basis")->currentData().toString(), s("brutto"));
        QCOMPARE(feld<QDoubleSpinBox>(dlg, "mwst")->value(), 19.0);
        QVERIFY(!feld<QCheckBox>(dlg, "wichtig")->isChecked());
        QCOMPARE(feld<QLabel>(dlg, "status_text")->text(), s("Der Artikel hat 0 Händlerquellen."));
        // The tiers are looked up under the number passed in.
        const auto zeilen = dlg.staffel_felder();
        QCOMPARE(zeilen.size(), 3);
        QCOMPARE(zeilen[0].first->value(), 5);
        QCOMPARE(zeilen[0].second->text(), s("4,50"));
        QCOMPARE(zeilen[1].first->text(), s(" "));
        QVERIFY(zeilen[1].second->text().isEmpty());
    }

    void vorbelegung_und_unveraendert_speichern() {
        quelle(s("A-1"), {{s("eigener_preis"), 1234.5}, {s("bereich"), s("Getränke")}, {s("mwst_satz"), 7.25},
                          {s("vk_preisbasis"), s("netto")}, {s("ean"), s("4001234567890")}, {s("marke"), s("Röstwerk")},
                          {s("hersteller_nr"), s("HN-7")}, {s("inhalt"), s("500 g")}, {s("notiz"), s("<b>fett</b>")}});
        quelle(s("A-1"), {{s("wichtig"), qint64(1)}});
        d->eigene_staffel_setzen(s("A-1"), {{Wert(qint64(10)), Wert(4.0)},
                                            {Wert(qint64(2)), Wert(5.555)},
                                            {Wert(qint64(5)), Wert(4.5)},
                                            {Wert(qint64(1500000)), Wert(3.0)}});
        StammdatenDialog dlg(*d, s("a-1"));
        QCOMPARE(feld<QLineEdit>(dlg, "nummer")->text(), s("A-1"));
        QCOMPARE(feld<QLineEdit>(dlg, "vk")->text(), s("1.234,50"));
        QCOMPARE(feld<QComboBox>(dlg, "vk_basis")->currentData().toString(), s("netto"));
        QCOMPARE(feld<QDoubleSpinBox>(dlg, "mwst")->text(), s("7,3 % MwSt."));
        QVERIFY(feld<QCheckBox>(dlg, "wichtig")->isChecked());
        QCOMPARE(feld<QLineEdit>(dlg, "notiz")->text(), s("<b>fett</b>"));
        QCOMPARE(feld<QLabel>(dlg, "status_text")->text(), s("Der Artikel hat 2 Händlerquellen."));
        QCOMPARE(feld<QLabel>(dlg, "status_text")->textFormat(), Qt::PlainText);

        // Every stored tier gets a row, ascending; the display clamps, the result does not.
        const auto zeilen = dlg.staffel_felder();
        QCOMPARE(zeilen.size(), 4);
        QCOMPARE(zeilen[0].first->value(), 2);
        QCOMPARE(zeilen[0].second->text(), s("5,55"));
        QCOMPARE(zeilen[3].first->value(), 999999);

        // Saved untouched, nothing changes: the rounded displays hand back the stored values.
        speichern_druecken(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.staffel(), (Stufen{{2, 5.555}, {5, 4.5}, {10, 4.0}, {1500000, 3.0}}));
        const Werte werte = dlg.werte();
        QStringList schluessel;
        for (const auto& [n, w] : werte) schluessel << n;
        QCOMPARE(schluessel, (QStringList{s("eigene_nummer"), s("bezeichnung"), s("bereich"), s("eigener_preis"),
                                          s("vk_preisbasis"), s("mwst_satz"), s("ean"), s("marke"), s("hersteller_nr"),
                                          s("inhalt"), s("wichtig"), s("notiz")}));
        QCOMPARE(wert_von(werte, "eigener_preis"), Wert(1234.5));
        QCOMPARE(wert_von(werte, "mwst_satz"), Wert(7.25));
        QCOMPARE(wert_von(werte, "vk_preisbasis"), Wert(s("netto")));
        QCOMPARE(wert_von(werte, "wichtig"), Wert(qint64(1)));
        QCOMPARE(wert_von(werte, "hersteller_nr"), Wert(s("HN-7")));

        // Touched, the fields give what they show.
        feld<QLineEdit>(dlg, "vk")->setText(s("12,345"));
        feld<QDoubleSpinBox>(dlg, "mwst")->setValue(19.0);
        zeilen[0].second->setText(s("5,555"));
        zeilen[3].first->setValue(20);
        QCOMPARE(wert_von(dlg.werte(), "eigener_preis"), Wert(12.345));
        QCOMPARE(wert_von(dlg.werte(), "mwst_satz"), Wert(19.0));
        QCOMPARE(dlg.staffel(), (Stufen{{2, 5.555}, {5, 4.5}, {10, 4.0}, {20, 3.0}}));
    }

    // A long name opens at its start, not scrolled to its end.
    void lange_namen_zeigen_ihren_anfang() {
        const QString lang = s("Röstkaffee ganze Bohne Espresso Italiano kräftig aus Hochlandlagen im Vorteilspack");
        quelle(s("A-1"), {{s("bezeichnung"), lang}, {s("marke"), s("Röstwerk Rheinhessen und Söhne Kaffeemanufaktur und Feinkosthandel seit 1921, Mainz am Rhein")}});
        StammdatenDialog dlg(*d, s("A-1"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        for (const char* name : {"bezeichnung", "marke"}) {
            auto* f = feld<QLineEdit>(dlg, name);
            QVERIFY2(f->fontMetrics().horizontalAdvance(f->text()) > f->width(), name);
            QCOMPARE(f->cursorPosition(), 0);
        }
        QCOMPARE(feld<QLineEdit>(dlg, "bezeichnung")->text(), lang);
    }

    // The own price and the tiers show in the interface language's form and come back as
    // stored while untouched; a price typed in that form reads as shown.
    void zahlen_in_sprache_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("preistext");
        QTest::addColumn<QString>("stufentext");
        QTest::addColumn<QString>("getippt");
        QTest::newRow("deutsch") << s("de") << s("1.234,50") << s("1,29") << s("2.345,67");
        QTest::newRow("englisch") << s("en") << s("1,234.50") << s("1.29") << s("2,345.67");
    }
    void zahlen_in_sprache() {
        QFETCH(QString, sprache);
        QFETCH(QString, preistext);
        QFETCH(QString, stufentext);
        QFETCH(QString, getippt);
        const testbib::Sprache gewaehlt(sprache);
        quelle(s("S-1"), {{s("eigener_preis"), 1234.5011}});
        d->eigene_staffel_setzen(s("S-1"), {{Wert(qint64(6)), Wert(1.2899)}});
        StammdatenDialog dlg(*d, s("s-1"));
        QCOMPARE(feld<QLineEdit>(dlg, "vk")->text(), preistext);
        const auto zeilen = dlg.staffel_felder();
        QCOMPARE(zeilen[0].second->text(), stufentext);
        QCOMPARE(wert_von(dlg.werte(), "eigener_preis"), Wert(1234.5011));
        QCOMPARE(dlg.staffel(), (Stufen{{6, 1.2899}}));
        feld<QLineEdit>(dlg, "vk")->setText(getippt);
        zeilen[0].second->setText(getippt);
        QCOMPARE(wert_von(dlg.werte(), "eigener_preis"), Wert(2345.67));
        QCOMPARE(dlg.staffel(), (Stufen{{6, 2345.67}}));
    }

    void vorbelegung_werte_data() {
        QTest::addColumn<Wert>("preis");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<Wert>("satz");
        QTest::addColumn<QString>("vk_text");
        QTest::addColumn<QString>("basis_daten");
        QTest::addColumn<double>("mwst");
        QTest::addColumn<double>("mwst_ergebnis");
        QTest::newRow("null ist ein preis") << Wert(0.0) << s("brutto") << Wert(19.0) << s("0,00") << s("brutto") << 19.0 << 19.0;
        QTest::newRow("kein preis") << Wert() << s("netto") << Wert(19.0) << s("") << s("netto") << 19.0 << 19.0;
        QTest::newRow("basis gross geschrieben") << Wert(2.0) << s("Netto") << Wert(19.0) << s("2,00") << s("brutto") << 19.0 << 19.0;
        QTest::newRow("satz null") << Wert(2.0) << s("brutto") << Wert(0.0) << s("2,00") << s("brutto") << 0.0 << 0.0;
        QTest::newRow("satz fehlt") << Wert(2.0) << s("brutto") << Wert() << s("2,00") << s("brutto") << 19.0 << 19.0;
        QTest::newRow("satz ueber 100") << Wert(2.0) << s("brutto") << Wert(150.0) << s("2,00") << s("brutto") << 100.0 << 100.0;
    }
    void vorbelegung_werte() {
        QFETCH(Wert, preis);
        QFETCH(QString, basis);
        QFETCH(Wert, satz);
        QFETCH(QString, vk_text);
        QFETCH(QString, basis_daten);
        QFETCH(double, mwst);
        QFETCH(double, mwst_ergebnis);
        quelle(s("B-2"), {{s("eigener_preis"), preis}, {s("vk_preisbasis"), basis}, {s("mwst_satz"), satz}});
        StammdatenDialog dlg(*d, s("B-2"));
        QCOMPARE(feld<QLineEdit>(dlg, "vk")->text(), vk_text);
        QCOMPARE(feld<QComboBox>(dlg, "vk_basis")->currentData().toString(), basis_daten);
        QCOMPARE(feld<QDoubleSpinBox>(dlg, "mwst")->value(), mwst);
        const Werte werte = dlg.werte();
        QCOMPARE(wert_von(werte, "eigener_preis"), preis);
        QCOMPARE(wert_von(werte, "vk_preisbasis"), Wert(basis_daten));
        QCOMPARE(wert_von(werte, "mwst_satz"), Wert(mwst_ergebnis));
    }

    // ---- input rules of Save

    void pruefen_data() {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("vk");
        QTest::addColumn<QList<int>>("mengen");
        QTest::addColumn<QStringList>("preise");
        QTest::addColumn<QString>("titel");  // empty: accepted
        QTest::addColumn<QString>("fokus");
        const QList<int> leer{0, 0, 0};
        const QStringList ohne{s(""), s(""), s("")};
        QTest::newRow("alles gut") << s("A-1") << s("12,49") << QList<int>{2, 5, 0} << QStringList{s("5,99"), s("4"), s("")}
                                   << QString() << QString();
        QTest::newRow("kein preis ist gut") << s("A-1") << s("  ") << leer << ohne << QString() << QString();
        QTest::newRow("nummer nur blanks") << s("  ") << s("abc") << leer << ohne << s("Angabe fehlt") << s("nummer");
        QTest::newRow("preis ungueltig") << s("A-1") << s("12,49 €") << leer << ohne << s("Ungültiger Preis") << s("vk");
        QTest::newRow("preis negativ") << s("A-1") << s("-5") << leer << ohne << s("Ungültiger Preis") << s("vk");
        QTest::newRow("staffelpreis leer") << s("A-1") << s("") << QList<int>{5, 0, 0} << ohne << s("Staffelpreis fehlt")
                                           << s("staffel_preis_0");
        QTest::newRow("staffelpreis negativ") << s("A-1") << s("") << QList<int>{2, 0, 0} << QStringList{s("-5"), s(""), s("")}
                                              << s("Staffelpreis fehlt") << s("staffel_preis_0");
        QTest::newRow("staffelmenge leer") << s("A-1") << s("") << leer << QStringList{s("4,99"), s(""), s("")}
                                           << s("Staffelmenge fehlt") << s("staffel_menge_0");
        QTest::newRow("staffelmenge 1 mit null") << s("A-1") << s("") << QList<int>{1, 0, 0} << QStringList{s("0"), s(""), s("")}
                                                 << s("Staffelmenge fehlt") << s("staffel_menge_0");
        QTest::newRow("menge 1 ohne preis") << s("A-1") << s("") << QList<int>{1, 0, 0} << ohne << QString() << QString();
        QTest::newRow("negativ ohne menge") << s("A-1") << s("") << leer << QStringList{s("-5"), s(""), s("")} << QString() << QString();
        QTest::newRow("erste fehlerzeile zaehlt") << s("A-1") << s("") << QList<int>{2, 0, 7} << QStringList{s("3"), s("2"), s("")}
                                                  << s("Staffelmenge fehlt") << s("staffel_menge_1");
        QTest::newRow("null mit menge") << s("A-1") << s("0") << QList<int>{3, 0, 0} << QStringList{s("0,00"), s(""), s("")}
                                        << QString() << QString();
    }
    void pruefen() {
        QFETCH(QString, nummer);
        QFETCH(QString, vk);
        QFETCH(QList<int>, mengen);
        QFETCH(QStringList, preise);
        QFETCH(QString, titel);
        QFETCH(QString, fokus);
        StammdatenDialog dlg(*d, s("NEU"));
        dlg.show();
        feld<QLineEdit>(dlg, "nummer")->setText(nummer);
        feld<QLineEdit>(dlg, "vk")->setText(vk);
        const auto zeilen = dlg.staffel_felder();
        for (int i = 0; i < 3; ++i) {
            zeilen[i].first->setValue(mengen[i]);
            zeilen[i].second->setText(preise[i]);
        }
        int gespeichert = 0;
        dlg.speichern_lassen([&] { return ++gespeichert > 0; });
        speichern_druecken(dlg);
        if (titel.isEmpty()) {
            QCOMPARE(antworten->gefragt().size(), 0);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(gespeichert, 1);
            return;
        }
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].titel, titel);
        QCOMPARE(antworten->gefragt()[0].meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(gespeichert, 0);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.result() != QDialog::Accepted);
        QVERIFY(dlg.focusWidget());
        QCOMPARE(dlg.focusWidget()->objectName(), fokus);
        // The input stays as typed.
        QCOMPARE(feld<QLineEdit>(dlg, "vk")->text(), vk);
        QCOMPARE(zeilen[0].second->text(), preise[0]);
        if (fokus == u"vk") QCOMPARE(feld<QLineEdit>(dlg, "vk")->selectedText(), vk);
    }

    void werte_und_staffel_nach_eingabe() {
        quelle(s("C-3"));
        StammdatenDialog dlg(*d, s("C-3"));
        feld<QLineEdit>(dlg, "nummer")->setText(s("  C-4 \t"));
        feld<QLineEdit>(dlg, "bezeichnung")->setText(s(" Tee "));
        feld<QLineEdit>(dlg, "vk")->setText(s("1.234,5"));
        feld<QComboBox>(dlg, "vk_basis")->setCurrentIndex(1);
        feld<QDoubleSpinBox>(dlg, "mwst")->setValue(7.0);
        feld<QLineEdit>(dlg, "hersteller")->setText(s(" X1 "));
        feld<QCheckBox>(dlg, "wichtig")->setChecked(true);
        const auto zeilen = dlg.staffel_felder();
        // Out of order and twice the same quantity: row order kept, both kept; a zero price
        // passes the check but gives no tier.
        zeilen[0].first->setValue(10);
        zeilen[0].second->setText(s("3,5"));
        zeilen[1].first->setValue(5);
        zeilen[1].second->setText(s("0"));
        zeilen[2].first->setValue(10);
        zeilen[2].second->setText(s("3.4"));
        speichern_druecken(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.staffel(), (Stufen{{10, 3.5}, {10, 3.4}}));
        const Werte werte = dlg.werte();
        QCOMPARE(wert_von(werte, "eigene_nummer"), Wert(s("C-4")));
        QCOMPARE(wert_von(werte, "bezeichnung"), Wert(s("Tee")));
        QCOMPARE(wert_von(werte, "bereich"), Wert(s("")));
        QCOMPARE(wert_von(werte, "eigener_preis"), Wert(1234.5));
        QCOMPARE(wert_von(werte, "vk_preisbasis"), Wert(s("netto")));
        QCOMPARE(wert_von(werte, "mwst_satz"), Wert(7.0));
        QCOMPARE(wert_von(werte, "hersteller_nr"), Wert(s("X1")));
        QCOMPARE(wert_von(werte, "wichtig"), Wert(qint64(1)));
        QCOMPARE(dlg.alte_nummer(), s("C-3"));
        // The record goes to the store's writer as it stands.
        QCOMPARE(d->gruppen_stammdaten_setzen(dlg.alte_nummer(), werte), 1);
        const auto neu = d->gruppen_stammdaten(s("C-4"));
        QVERIFY(neu);
        QCOMPARE(neu->eigener_preis, std::optional<double>(1234.5));
        QCOMPARE(neu->vk_preisbasis, s("netto"));
    }

    // ---- what the user changed

    // Only what the user changed comes back as a change: an untouched dialog over stored
    // values the display rounds or normalises (three decimals, a rate of 7.25, an empty basis,
    // many tiers) has none; a field typed back to its first text has none; a changed name is
    // the one change, the tiers only when a tier row changed.
    void aenderungen_data() {
        QTest::addColumn<QString>("tun");
        QTest::addColumn<QStringList>("geaendert");
        QTest::addColumn<bool>("staffel");
        QTest::newRow("nichts") << s("") << QStringList{} << false;
        QTest::newRow("Name") << s("name") << QStringList{s("bezeichnung")} << false;
        QTest::newRow("Preis hin und zurück") << s("preis_zurueck") << QStringList{} << false;
        QTest::newRow("Preis") << s("preis") << QStringList{s("eigener_preis")} << false;
        QTest::newRow("MwSt") << s("mwst") << QStringList{s("mwst_satz")} << false;
        QTest::newRow("Staffel") << s("staffel") << QStringList{} << true;
        QTest::newRow("Nummer und Notiz") << s("nummer_notiz") << QStringList{s("eigene_nummer"), s("notiz")} << false;
    }
    void aenderungen() {
        QFETCH(QString, tun);
        QFETCH(QStringList, geaendert);
        QFETCH(bool, staffel);
        quelle(s("A-1"), {{s("eigener_preis"), Wert(10.495)}, {s("mwst_satz"), Wert(7.25)}, {s("vk_preisbasis"), Wert(s(""))}});
        d->eigene_staffel_setzen(s("A-1"), {{Wert(qint64(3)), Wert(4.125)}, {Wert(qint64(6)), Wert(3.5)},
                                             {Wert(qint64(12)), Wert(3.0)}, {Wert(qint64(24)), Wert(2.75)}});
        StammdatenDialog dlg(*d, s("A-1"));
        auto* vk = feld<QLineEdit>(dlg, "vk");
        if (tun == u"name") feld<QLineEdit>(dlg, "bezeichnung")->setText(s("Kaffee mild"));
        if (tun == u"preis_zurueck") {
            const QString vorher = vk->text();
            vk->setText(s("11"));
            vk->setText(vorher);
        }
        if (tun == u"preis") vk->setText(s("10,48"));
        if (tun == u"mwst") feld<QDoubleSpinBox>(dlg, "mwst")->setValue(19.0);
        if (tun == u"staffel") dlg.staffel_felder()[3].second->setText(s("2,70"));
        if (tun == u"nummer_notiz") {
            feld<QLineEdit>(dlg, "nummer")->setText(s("A-2"));
            feld<QLineEdit>(dlg, "notiz")->setText(s("neu"));
        }
        QStringList namen;
        for (const auto& [name, wert] : dlg.aenderungen()) namen << name;
        QCOMPARE(namen, geaendert);
        QCOMPARE(dlg.staffel_geaendert(), staffel);
        QCOMPARE(dlg.staffel_gelesen().size(), size_t(4));
        QCOMPARE(dlg.gelesen().eigener_preis, std::optional<double>(10.495));
    }

    // ---- the store refusing while the dialog is open

    void speichern_abgelehnt_bleibt_offen() {
        quelle(s("D-1"));
        quelle(s("D-2"));
        StammdatenDialog dlg(*d, s("D-1"));
        dlg.show();
        dlg.speichern_lassen([&] {
            d->gruppen_stammdaten_setzen(dlg.alte_nummer(), dlg.werte());
            return true;
        });
        feld<QLineEdit>(dlg, "nummer")->setText(s("d-2"));
        feld<QLineEdit>(dlg, "notiz")->setText(s("neu"));
        speichern_druecken(dlg);
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].titel, s("Stammdaten"));
        QCOMPARE(antworten->gefragt()[0].text, s("Diese Artikelnummer wird bereits verwendet."));
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.result() != QDialog::Accepted);
        QCOMPARE(feld<QLineEdit>(dlg, "nummer")->text(), s("d-2"));
        QCOMPARE(feld<QLineEdit>(dlg, "notiz")->text(), s("neu"));
        QCOMPARE(dlg.focusWidget(), feld<QLineEdit>(dlg, "nummer"));
        QCOMPARE(d->gruppen_stammdaten(s("D-1"))->notiz, s(""));

        feld<QLineEdit>(dlg, "nummer")->setText(s("D-3"));
        speichern_druecken(dlg);
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(d->gruppen_stammdaten(s("D-3"))->notiz, s("neu"));
    }

    // Any other failure of the hook (a database error) is reported by the slot guard; the
    // dialog stays open with its input instead of closing as if saved.
    void speichern_fehler_bleibt_offen() {
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet << meldung; });
        StammdatenDialog dlg(*d, s("F-1"));
        dlg.show();
        feld<QLineEdit>(dlg, "nummer")->setText(s("F-1"));
        dlg.speichern_lassen([]() -> bool { throw basis::Laufzeitfehler(s("Die Datenbank ist gesperrt.")); });
        speichern_druecken(dlg);
        basis::fehlermelder_setzen({});
        QCOMPARE(gemeldet, QStringList{s("Die Datenbank ist gesperrt.")});
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.result() != QDialog::Accepted);
        QCOMPARE(feld<QLineEdit>(dlg, "nummer")->text(), s("F-1"));
    }

    void abbrechen_und_escape() {
        quelle(s("E-1"));
        StammdatenDialog dlg(*d, s("E-1"));
        int gespeichert = 0;
        dlg.speichern_lassen([&] { return ++gespeichert > 0; });
        dlg.show();
        dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(gespeichert, 0);
        QCOMPARE(antworten->gefragt().size(), 0);
    }

    // In English the VAT box says so too and writes its number as the interface does, while
    // the stored rate stays as it is.
    void englisch() {
        quelle(s("F-1"), {{s("mwst_satz"), 7.0}});
        sprache::waehlen(QStringLiteral("en"));
        StammdatenDialog dlg(*d, s("F-1"));
        sprache::waehlen(QStringLiteral("de"));
        QCOMPARE(dlg.windowTitle(), s("Edit article master data"));
        QCOMPARE(feld<QDoubleSpinBox>(dlg, "mwst")->text(), s("7.0 % VAT"));
        QCOMPARE(wert_von(dlg.werte(), "mwst_satz"), Wert(7.0));
    }
};

QTEST_MAIN(TestStammdatendialog)
#include "test_stammdatendialog.moc"
