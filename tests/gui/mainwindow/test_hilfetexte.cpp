// Help texts that tell the user which control to press: every caption a text quotes is the
// caption of a control that exists, in German and in English. A text names a control by
// quoting its caption („…“ in German, “…” in English); "A → B" quotes the tab A and its button
// B. Each row names the controls its text leads through, in the order the text names them.
// The ribbon's captions come from its one content table, which builds the tabs and buttons.
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "hilfe/einrichtungshilfe.h"
#include "hilfe/handbuchfenster.h"
#include "hilfebefehle/hilfebefehle.h"
#include "maerkte/profiledialog.h"
#include "mainwindow/band.h"
#include "rundgang/rundgang.h"
#include "shopbefehle/shopbefehle.h"
#include "sprache/sprache.h"
#include "tutorials/tutorials.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// What a row reads from, in the current language.
struct Umgebung {
    db::Datenbank& db;
    testbib::Antworten& antworten;
};
using Text = std::function<QString(Umgebung&)>;
using Beschriftung = std::function<QString(Umgebung&)>;

// A caption as the user reads it: without the arrow of a menu button.
QString ohne_pfeil(QString text) {
    text.remove(QRegularExpression(s("\\s*\u25BE$")));
    return text.trimmed();
}

// A widget's caption as the user reads it: without mnemonic marks ("&&" shows one "&").
QString lesbar(QString text) {
    text.replace(s("&&"), s("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(s("\x01"), s("&"));
    return ohne_pfeil(text);
}

// A ribbon button by its name, as the ribbon shows it: the table's captions are literal text.
Beschriftung knopf(const char* name) {
    return [name = s(name)](Umgebung&) {
        for (const mainwindow::BandSeite& seite : mainwindow::_bandinhalt())
            for (const mainwindow::BandKnopf& k : seite.knoepfe)
                if (k.attribut == name) return ohne_pfeil(k.text);
        return s("<%1 fehlt>").arg(name);
    };
}

Beschriftung reiter(const char* schluessel) {
    return [schluessel = s(schluessel)](Umgebung&) {
        for (const mainwindow::BandSeite& seite : mainwindow::_bandinhalt())
            if (seite.schluessel == schluessel) return ohne_pfeil(seite.text);
        return s("<%1 fehlt>").arg(schluessel);
    };
}

Beschriftung profilknopf(QPushButton* maerkte::ProfileDialog::*glied) {
    return [glied](Umgebung& u) {
        maerkte::ProfileDialog dialog(u.db);
        return lesbar((dialog.*glied)->text());
    };
}

// An entry of the help menu, as the help button's menu lists them.
Beschriftung hilfemenue(int nummer) {
    return [nummer](Umgebung&) {
        hilfebefehle::Hilfebefehle befehle{hilfebefehle::Hilfebefehle::Anbindung{}};
        QStringList eintraege;
        for (const auto& eintrag : befehle._eintraege_hilfe())
            if (eintrag) eintraege << eintrag->text;
        return ohne_pfeil(eintraege.value(nummer));
    };
}

Text erste_schritte(int seite) {
    return [seite](Umgebung&) { return hilfe::EinrichtungsHilfe::_schritte().value(seite).text; };
}

// The text of the overview tour's step with this title (translated).
Text tourschritt(const char* titel) {
    return [titel](Umgebung&) {
        tutorials::Tutorials tutorials{tutorials::Tutorials::Anbindung{}};
        for (const rundgang::Schritt& schritt : tutorials._rundgang_schritte(s("ueberblick")))
            if (schritt.titel == sprache::t(titel)) return schritt.text;
        return s("<kein Schritt>");
    };
}

// The box the profile assignment shows while only one profile exists.
QString nur_ein_profil(Umgebung& u) {
    shopbefehle::Shopbefehle::Anbindung a;
    a.markierte_ids = [] { return QList<qint64>{1}; };
    shopbefehle::Shopbefehle befehle(u.db, std::move(a));
    const int vorher = static_cast<int>(u.antworten.gefragt().size());
    befehle.profil_zuweisen();
    if (u.antworten.gefragt().size() <= vorher) return s("<keine Meldung>");
    return u.antworten.gefragt().last().text;
}

// Every quoted part of `text`, "A → B" split into A and B.
QStringList zitate(const QString& text, bool deutsch) {
    static const QRegularExpression de(s("\u201E([^\u201C]*)\u201C"));
    static const QRegularExpression en(s("\u201C([^\u201D]*)\u201D"));
    QStringList teile;
    auto treffer = (deutsch ? de : en).globalMatch(text);
    while (treffer.hasNext())
        for (const QString& teil : treffer.next().captured(1).split(s(" \u2192 ")))
            teile << teil.trimmed();
    return teile;
}

}  // namespace

using Beschriftungen = QList<Beschriftung>;
Q_DECLARE_METATYPE(Text)
Q_DECLARE_METATYPE(Beschriftungen)

class TestHilfetexte : public QObject {
    Q_OBJECT

private slots:
    void genannte_knoepfe_gibt_es_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<Text>("text");
        QTest::addColumn<Beschriftungen>("knoepfe");
        // Quoted parts that name no control (a profile's name, the guide's own buttons), as
        // German source texts.
        QTest::addColumn<QStringList>("sonstige");

        struct Zeile {
            const char* name;
            Text text;
            Beschriftungen knoepfe;
            QStringList sonstige;
        };
        const std::vector<Zeile> zeilen = {
            {"erste schritte, willkommen", erste_schritte(0),
             {reiter("hilfe"), knopf("btn_hilfe"), hilfemenue(1)},
             {s("Später")}},
            {"erste schritte, preise", erste_schritte(3), {reiter("artikel"), knopf("btn_alle")}, {}},
            {"erste schritte, anmelden", erste_schritte(4),
             {reiter("shops"), knopf("btn_maerkte"), profilknopf(&maerkte::ProfileDialog::btn_anmelden)},
             {}},
            {"nur ein profil", nur_ein_profil,
             {reiter("shops"), knopf("btn_maerkte"), profilknopf(&maerkte::ProfileDialog::btn_neu)},
             {s("Standard")}},
            {"rundgang, haendler", tourschritt("Händler einrichten"), {reiter("shops")}, {}},
            {"rundgang, auswertung", tourschritt("Auswertung"),
             {knopf("btn_auswertungshub"), knopf("btn_zuverlaessigkeit"), knopf("btn_marktposition"),
              knopf("btn_aenderungsbericht")},
             {}},
        };
        for (const char* code : {"de", "en"})
            for (const Zeile& z : zeilen)
                QTest::addRow("%s, %s", z.name, code) << s(code) << z.text << z.knoepfe << z.sonstige;
    }
    void genannte_knoepfe_gibt_es() {
        QFETCH(QString, sprache);
        QFETCH(Text, text);
        QFETCH(Beschriftungen, knoepfe);
        QFETCH(QStringList, sonstige);
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        db::Datenbank db;
        QCOMPARE(sprache::waehlen(sprache), sprache);
        const auto deutsch = qScopeGuard([] { sprache::waehlen(QStringLiteral("de")); });
        Umgebung u{db, antworten};

        const QString gelesen = text(u);
        const QStringList zitiert = zitate(gelesen, sprache == u"de");
        QStringList erwartet;
        for (const Beschriftung& b : knoepfe) erwartet << b(u);
        // The controls in the order the text leads through them, with nothing quoted that is
        // no control's caption.
        QStringList genannt = zitiert;
        genannt.removeIf([&](const QString& teil) {
            return std::any_of(sonstige.begin(), sonstige.end(),
                               [&](const QString& quelle) { return teil == quelle || teil == sprache::t(quelle); });
        });
        QVERIFY2(genannt == erwartet, qPrintable(s("text: %1\nquoted: %2\ncaptions: %3")
                                                    .arg(gelesen, genannt.join(s(" | ")), erwartet.join(s(" | ")))));
    }
};

QTEST_MAIN(TestHilfetexte)
#include "test_hilfetexte.moc"
