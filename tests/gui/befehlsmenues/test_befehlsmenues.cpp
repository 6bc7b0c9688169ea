// The import menu: its entries in order, and that a choice runs its command.
#include "befehlsmenues/befehlsmenues.h"

#include "bib/antworten.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }
}  // namespace

class TestBefehlsmenues : public QObject {
    Q_OBJECT

    QStringList aufgerufen;

    std::unique_ptr<befehlsmenues::Befehlsmenues> menues() {
        befehlsmenues::Befehlsmenues::Anbindung a;
        a.artikel_importieren = [this] { aufgerufen << s("excel"); };
        a.paket_einlesen = [this] { aufgerufen << s("paket"); };
        a.vollpaket_einlesen = [this] { aufgerufen << s("voll"); };
        return std::make_unique<befehlsmenues::Befehlsmenues>(std::move(a));
    }

private slots:
    void init() { aufgerufen.clear(); }

    void eintraege() {
        auto m = menues();
        std::unique_ptr<QMenu> menue(m->_import_menue_bauen());
        QStringList texte;
        for (QAction* a : menue->actions()) texte << (a->isSeparator() ? s("—") : a->text());
        QCOMPARE(texte, (QStringList{s("Artikelliste aus Excel oder CSV …"), s("Artikelpaket einlesen (.kvpaket) …"),
                                     s("—"), s("Vollständiges Paket eines Kollegen einlesen (.kvvoll) …")}));
        QVERIFY(menue->toolTipsVisible());
        for (QAction* a : menue->actions())
            if (!a->isSeparator()) QVERIFY2(a->isEnabled() && !a->toolTip().isEmpty(), qPrintable(a->text()));
    }

    void wahl_data() {
        QTest::addColumn<QString>("eintrag");
        QTest::addColumn<QString>("befehl");
        QTest::newRow("liste") << s("Artikelliste aus Excel oder CSV …") << s("excel");
        QTest::newRow("paket") << s("Artikelpaket einlesen (.kvpaket) …") << s("paket");
        QTest::newRow("voll") << s("Vollständiges Paket eines Kollegen einlesen (.kvvoll) …") << s("voll");
    }
    void wahl() {
        QFETCH(QString, eintrag);
        QFETCH(QString, befehl);
        testbib::Antworten antworten;
        auto m = menues();
        antworten.menue(eintrag);
        m->import_menue();
        QCOMPARE(aufgerufen, QStringList{befehl});
        // Escape: nothing runs.
        m->import_menue();
        QCOMPARE(aufgerufen, QStringList{befehl});
    }
};

QTEST_MAIN(TestBefehlsmenues)
#include "test_befehlsmenues.moc"
