// The bulk dialog for price basis and VAT: start values and the mixed-values hint, the
// automatic ticking, the check on apply and the changes record; the main-action look of the
// confirming button under the program's style sheet.
#include "bib/antworten.h"
#include "db/datenbank.h"
#include "stammdaten_dialoge/preisangabendialog.h"
#include "theme/farben.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <memory>

using Preisangaben = db::Datenbank::Preisangaben;
using stammdaten_dialoge::PreisangabenMehrfachDialog;

Q_DECLARE_METATYPE(std::optional<Preisangaben>)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

template <typename W>
W* feld(const QDialog& d, const char* name) {
    auto* w = d.findChild<W*>(QString::fromLatin1(name));
    if (!w) qFatal("widget %s missing", name);
    return w;
}

void anwenden(QDialog& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click(); }

bool gleich(const Preisangaben& a, const Preisangaben& b) {
    return a.vk_preisbasis == b.vk_preisbasis && a.mwst_satz == b.mwst_satz && a.quell_preisbasis == b.quell_preisbasis;
}

}  // namespace

class TestPreisangabendialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Antworten> antworten;

private slots:
    void init() { antworten = std::make_unique<testbib::Antworten>(); }
    void cleanup() { antworten.reset(); }

    void startwerte_data() {
        QTest::addColumn<std::optional<Preisangaben>>("ausgang");
        QTest::addColumn<bool>("gemischt");
        QTest::addColumn<QString>("vk");
        QTest::addColumn<double>("mwst");
        QTest::addColumn<QString>("quelle");
        const auto p = [](std::optional<QString> vk, std::optional<double> m, std::optional<QString> q) {
            return std::optional<Preisangaben>(Preisangaben{std::move(vk), m, std::move(q)});
        };
        QTest::newRow("alle gemeinsam") << p(s("netto"), 7.0, s("brutto")) << false << s("netto") << 7.0 << s("brutto");
        QTest::newRow("ohne satz") << std::optional<Preisangaben>() << true << s("brutto") << 19.0 << s("auto");
        QTest::newRow("alles verschieden") << p({}, {}, {}) << true << s("brutto") << 19.0 << s("auto");
        QTest::newRow("nur mwst verschieden") << p(s("netto"), {}, s("netto")) << true << s("netto") << 19.0 << s("netto");
        QTest::newRow("null und leer sind gemeinsam") << p(s(""), 0.0, s("")) << false << s("brutto") << 0.0 << s("auto");
        QTest::newRow("grossschreibung trifft nichts") << p(s("Netto"), 19.0, s("NETTO")) << false << s("brutto") << 19.0
                                                       << s("auto");
        QTest::newRow("satz ueber 100") << p(s("brutto"), 150.0, s("auto")) << false << s("brutto") << 100.0 << s("auto");
    }
    void startwerte() {
        QFETCH(std::optional<Preisangaben>, ausgang);
        QFETCH(bool, gemischt);
        QFETCH(QString, vk);
        QFETCH(double, mwst);
        QFETCH(QString, quelle);
        PreisangabenMehrfachDialog dlg(3, ausgang);
        QCOMPARE(dlg.windowTitle(), s("Preisbasis und MwSt. gemeinsam ändern"));
        QCOMPARE(dlg.findChild<QLabel*>(s("gemischt")) != nullptr, gemischt);
        QCOMPARE(feld<QComboBox>(dlg, "vk_basis")->currentData().toString(), vk);
        QCOMPARE(feld<QDoubleSpinBox>(dlg, "mwst")->value(), mwst);
        QCOMPARE(feld<QComboBox>(dlg, "quell_basis")->currentData().toString(), quelle);
        // Setting the start values ticks nothing.
        for (const char* kasten : {"vk_aendern", "mwst_aendern", "quelle_aendern"})
            QVERIFY2(!feld<QCheckBox>(dlg, kasten)->isChecked(), kasten);
    }

    void anzahl_mit_tausenderpunkt() {
        PreisangabenMehrfachDialog dlg(12345);
        QVERIFY(feld<QLabel>(dlg, "hinweis")->text().startsWith(s("Die Änderung gilt für 12.345 ausgewählte Oberartikel")));
    }

    void aendern_kreuzt_an() {
        PreisangabenMehrfachDialog dlg(2, Preisangaben{s("brutto"), 19.0, s("auto")});
        auto* mwst = feld<QDoubleSpinBox>(dlg, "mwst");
        mwst->stepUp();
        mwst->stepDown();
        QVERIFY(feld<QCheckBox>(dlg, "mwst_aendern")->isChecked());
        // Choosing the item already shown also ticks.
        auto* vk = feld<QComboBox>(dlg, "vk_basis");
        emit vk->activated(vk->currentIndex());
        QVERIFY(feld<QCheckBox>(dlg, "vk_aendern")->isChecked());
        // A box unticked by hand stays unticked until the value is chosen again.
        feld<QCheckBox>(dlg, "vk_aendern")->setChecked(false);
        mwst->setValue(7.0);
        QCOMPARE(mwst->text(), s("7,0 %"));
        QVERIFY(!feld<QCheckBox>(dlg, "vk_aendern")->isChecked());
        QVERIFY(!feld<QCheckBox>(dlg, "quelle_aendern")->isChecked());
        anwenden(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(gleich(dlg.aenderungen(), Preisangaben{std::nullopt, 7.0, std::nullopt}));
    }

    void nichts_angekreuzt_bleibt_offen() {
        PreisangabenMehrfachDialog dlg(1, Preisangaben{s("netto"), 7.0, s("netto")});
        dlg.show();
        anwenden(dlg);
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].titel, s("Keine Änderung gewählt"));
        QCOMPARE(antworten->gefragt()[0].text, s("Bitte mindestens eine Angabe ankreuzen, die geändert werden soll."));
        QCOMPARE(antworten->gefragt()[0].meldungsart, rueckfrage::Art::information);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.result() != QDialog::Accepted);

        // Ticking only the source basis without touching its list gives just that value.
        feld<QCheckBox>(dlg, "quelle_aendern")->setChecked(true);
        anwenden(dlg);
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(gleich(dlg.aenderungen(), Preisangaben{std::nullopt, std::nullopt, s("netto")}));
    }

    void alle_angekreuzt() {
        PreisangabenMehrfachDialog dlg(4);
        feld<QComboBox>(dlg, "vk_basis")->setCurrentIndex(1);
        feld<QComboBox>(dlg, "quell_basis")->setCurrentIndex(1);
        for (const char* kasten : {"vk_aendern", "mwst_aendern", "quelle_aendern"})
            feld<QCheckBox>(dlg, kasten)->setChecked(true);
        anwenden(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(gleich(dlg.aenderungen(), Preisangaben{s("netto"), 19.0, s("brutto")}));
    }

    void abbrechen() {
        PreisangabenMehrfachDialog dlg(1);
        dlg.show();
        feld<QCheckBox>(dlg, "mwst_aendern")->setChecked(true);
        dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(antworten->gefragt().size(), 0);
    }

    // The confirming button is painted in the accent colour, the other one is not (the
    // button box had polished its buttons before they got their role).
    void hauptknopf_gefaerbt() {
        theme::anwenden(qApp, false);
        PreisangabenMehrfachDialog dlg(2);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto farbe = [&](QDialogButtonBox::StandardButton art) {
            QPushButton* knopf = dlg.findChild<QDialogButtonBox*>()->button(art);
            const QImage bild = knopf->grab().toImage();
            return bild.pixelColor(bild.width() / 2, 3).name();
        };
        const QString akzent = theme::aktuelle_palette().at(s("akzent"));
        const QString haupt = farbe(QDialogButtonBox::Save);
        const QString neben = farbe(QDialogButtonBox::Cancel);
        qApp->setStyleSheet(QString());
        QCOMPARE(haupt, akzent);
        QVERIFY(neben != akzent);
    }
};

QTEST_MAIN(TestPreisangabendialog)
#include "test_preisangabendialog.moc"
