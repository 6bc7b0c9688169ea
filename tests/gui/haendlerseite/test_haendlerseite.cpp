// The retailer page on a small store: three retailers, two profiles, stored access states,
// price evidence and released pairs; rows, steps, menu and removal, the adding and template
// commands, and the batched access reading against one reading per retailer and profile.
#include "bib/antworten.h"
#include "bib/datenordner.h"

#include "basis/json.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zeilen.h"
#include "haendlerseite/haendlerseite.h"
#include "shopzugang/shopzugang.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QThreadPool>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using haendlerseite::Haendlerseite;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

struct Aufbau {
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    QWidget fenster;
    QPushButton schrittknopf{&fenster};
    std::unique_ptr<Haendlerseite> seite;
    QString meldung;
    int geoeffnet = 0;
    QStringList verwaltet;
    int gefuellt = 0;
    std::optional<bool> onboarding;
    QStringList onboarding_laender;
    qint64 a_standard = 0;

    qint64 artikel(const char* url, const char* profil, const char* status = "ok", const char* pruefung = "") {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QStringLiteral("N-%1").arg(++gefuellt);
        neu.url = s(url);
        neu.browserprofil = s(profil);
        const qint64 id = datenbank.artikel_anlegen(neu);
        datenbank.con.ausfuehren(u"UPDATE artikel SET letzter_status = ?, letzte_pruefung = ? WHERE id = ?",
                                 {s(status), s(pruefung), id});
        datenbank.con.commit();
        return id;
    }
    void lesung(qint64 id, double preis, const char* status = "ok") {
        datenbank.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, ?)",
                                 {id, QStringLiteral("2024-05-03T10:00:00"), preis, s(status)});
        datenbank.con.commit();
    }

    // a.de: two sources in "Standard" (login stored, folder set up), one in "Markt Nord"
    // (price evidence); b.de: one source without anything; c.de: access by price, a shop
    // template and a search template. Released: (a.de, Alt) without sources, (a.de, Markt
    // Nord) with one.
    Aufbau() {
        datenbank.profil_anlegen(s("Markt Nord"));
        browser::ordnerzuordnung_aus(datenbank);
        a_standard = artikel("https://www.a.de/1", "", "ok", "2024-05-03T14:07:09");
        artikel("https://a.de/2", "Standard", "fehler", "2024-05-04T08:00:00");
        const qint64 nord = artikel("https://shop.a.de/3", "Markt Nord", "ok", "");
        lesung(nord, 2.5);
        artikel("https://b.de/1", "Standard", "fehler", "kein Datum");
        const qint64 c = artikel("https://c.de/1", "Standard", "ok", "");
        lesung(c, 0.0);
        lesung(c, 3.0, "fehler");
        lesung(c, 1.2);
        datenbank.vorlage_speichern(s("c.de"), basis::json_lesen(R"([{"name":"Preis","selektor":".p","ist_preis":true}])"));
        datenbank.suchvorlage_speichern(s("c.de"), basis::json_lesen(R"({"such_url":"https://c.de/s?q={suche}"})"));
        QDir().mkpath(browser::speicherort(s("Standard")));
        QFile cookies(QDir(browser::speicherort(s("Standard"))).filePath(s("Cookies")));
        cookies.open(QIODevice::WriteOnly);
        cookies.close();
        shopzugang::_shopzugang_setzen(&datenbank, s("a.de"), s("Standard"), s("angemeldet"));
        // A confirmation for a profile whose folder holds no browser state does not count.
        shopzugang::_shopzugang_setzen(&datenbank, s("b.de"), s("Markt Nord"), s("angemeldet"));
        datenbank.einstellung_setzen(s("geloeste_shop_profile"), s(R"([["a.de", "Alt"], ["a.de", "Markt Nord"]])"));
    }

    void bauen(bool mit_onboarding = false) {
        Haendlerseite::Anbindung a;
        a.eltern = &fenster;
        a.meldung = [this](const QString& text) { meldung = text; };
        a.reiter = [] { return s("shops"); };
        a.schrittknopf = [this] { return &schrittknopf; };
        a.shop_oeffnen = [this] { ++geoeffnet; };
        a.vorlagen_verwalten = [this](const QString& domain) { verwaltet << domain; };
        if (mit_onboarding)
            a.onboarding_oeffnen = [this](const QString& land) {
                onboarding_laender << land;
                return onboarding.value_or(false);
            };
        seite = std::make_unique<Haendlerseite>(datenbank, std::move(a), &fenster);
    }
    QTableWidget* t() const { return seite->tabelle(); }
    QString text(int zeile, int spalte) const {
        QTableWidgetItem* zelle = t()->item(zeile, spalte);
        return zelle ? zelle->text() : s("<leer>");
    }
    int zeile_von(const QString& wirt, const QString& art = QString(), const QString& name = QString()) const {
        for (int i = 0; i < t()->rowCount(); ++i) {
            QTableWidgetItem* zelle = t()->item(i, 0);
            if (!zelle || zelle->data(Qt::UserRole).toString() != wirt) continue;
            const QVariantMap e = zelle->data(Qt::UserRole + 1).toMap();
            if (art.isEmpty() ? e.isEmpty() : (e.value(s("art")) == art && (name.isEmpty() || e.value(s("name")) == name)))
                return i;
        }
        return -1;
    }
    QPoint punkt(int zeile) const { return QPoint(5, t()->rowViewportPosition(zeile) + 2); }
};

QColor rolle(const char* name) { return QColor(theme::HELL.at(s(name))); }

// Every cell as the user and the page's commands see it: text, tool tip, colour, font
// weight and both roles.
QStringList tafel(const QTableWidget& t) {
    QStringList zellen;
    for (int zeile = 0; zeile < t.rowCount(); ++zeile)
        for (int spalte = 0; spalte < t.columnCount(); ++spalte) {
            const QTableWidgetItem* z = t.item(zeile, spalte);
            if (!z) {
                zellen << s("<leer>");
                continue;
            }
            zellen << QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(z->text(), z->toolTip(), z->foreground().color().name(),
                               z->font().bold() ? s("fett") : s("-"), z->data(Qt::UserRole).toString(),
                               QString::fromUtf8(QJsonDocument::fromVariant(z->data(Qt::UserRole + 1)).toJson(
                                   QJsonDocument::Compact)));
        }
    return zellen;
}

// Reads beside the window from `ab` sources on while it lives.
struct Nebenher {
    qint64 vorher = Haendlerseite::nebenher_ab;
    explicit Nebenher(qint64 ab) { Haendlerseite::nebenher_ab = ab; }
    ~Nebenher() { Haendlerseite::nebenher_ab = vorher; }
};

}  // namespace

class TestHaendlerseite : public QObject {
    Q_OBJECT

private slots:
    // The access and field counts of the same rows in English: one and many each in its form.
    void zaehltexte_englisch() {
        Aufbau f;
        f.bauen();
        sprache::programmordner_setzen(QString());
        sprache::waehlen(s("en"));
        f.seite->shopliste_laden();
        const QStringList texte{f.text(0, 2), f.text(4, 2), f.text(4, 3), f.text(1, 2), f.text(2, 2)};
        sprache::waehlen(s("de"));
        QCOMPARE(texte, (QStringList{s("2 profiles confirmed"), s("1 profile confirmed by price fetch"), s("2 fields"),
                                     s("Access confirmed by product price  ·  1 source"),
                                     s("Login confirmed  ·  2 sources")}));
    }

    void fuellen_zeilen_und_zustand() {
        Aufbau f;
        f.bauen();
        QCOMPARE(f.t()->rowCount(), 0);  // filled only by a reload
        f.seite->shopliste_laden();
        // a.de opens by itself (two profiles): Markt Nord (release lifted), Standard,
        // no templates; b.de and c.de closed.
        QCOMPARE(f.t()->rowCount(), 5);
        QCOMPARE(f.text(0, 0), s("▾  a.de"));
        QCOMPARE(f.text(1, 0), s("        └─  Markt / Anmeldung"));
        QCOMPARE(f.text(1, 1), s("Markt Nord"));
        QCOMPARE(f.text(1, 2), s("Zugang durch Produktpreis bestätigt  ·  1 Quelle"));
        QCOMPARE(f.text(2, 1), s("Standard"));
        QCOMPARE(f.text(2, 2), s("Anmeldung bestätigt  ·  2 Quellen"));
        QCOMPARE(f.text(3, 0), s("▸  b.de"));
        QCOMPARE(f.text(4, 0), s("▸  c.de"));
        QVERIFY(f.seite->offene_shops().contains(s("a.de")));
        QVERIFY(!f.seite->shopstruktur_bedient());
        QCOMPARE(f.datenbank.einstellung(s("haendler_baum_offen"), s("-")), s("-"));
        // The release of a pair with sources is lifted, the one without stays.
        const auto geloest = f.datenbank.geloeste_zuordnungen();
        QCOMPARE(geloest.size(), size_t(1));
        QVERIFY(geloest.count({s("a.de"), s("Alt")}));

        // a.de: both profiles confirmed, one by login, one by price; no template.
        QCOMPARE(f.text(0, 1), s("Preisstelle festlegen"));
        QCOMPARE(f.text(0, 2), s("2 Profile bestätigt"));
        QCOMPARE(f.t()->item(0, 2)->foreground().color(), rolle("gut"));
        QCOMPARE(f.text(0, 3), s("fehlt"));
        QCOMPARE(f.text(0, 4), s("nicht eingerichtet"));
        QCOMPARE(f.t()->item(0, 4)->foreground().color(), rolle("schrift_zart"));
        QCOMPARE(f.text(0, 5), s("3"));
        QCOMPARE(f.text(0, 6), s("04.05.2024  08:00"));
        QCOMPARE(f.text(0, 7), s("2 von 3"));
        QCOMPARE(f.t()->item(0, 7)->foreground().color(), rolle("warnung"));
        QVERIFY(f.t()->item(0, 0)->font().bold());
        // b.de: the Markt Nord login counts for nothing (folder not set up, not used).
        QCOMPARE(f.text(3, 1), s("Zugang prüfen"));
        QCOMPARE(f.t()->item(3, 1)->foreground().color(), rolle("warnung"));
        QCOMPARE(f.text(3, 2), s("nicht bestätigt"));
        // Its hint names the step button by the caption it has now, and the shop window's button.
        QVERIFY2(f.t()->item(3, 2)->toolTip().contains(s("Mit „Zugang prüfen“ den Händler öffnen, einen Produktpreis "
                                                         "anzeigen und dort „Zugang bestätigen“ klicken.")),
                 qPrintable(f.t()->item(3, 2)->toolTip()));
        QCOMPARE(f.text(3, 6), s("kein Datum"));
        QCOMPARE(f.text(3, 7), s("0 von 1"));
        QCOMPARE(f.t()->item(3, 7)->foreground().color(), rolle("fehler"));
        // c.de: a reading with price 0 or a failed one proves nothing, the later one does.
        QCOMPARE(f.text(4, 1), s("einsatzbereit"));
        QCOMPARE(f.t()->item(4, 1)->foreground().color(), rolle("gut"));
        QCOMPARE(f.text(4, 2), s("1 Profil durch Preisabruf bestätigt"));
        QCOMPARE(f.text(4, 3), s("2 Felder"));
        QCOMPARE(f.text(4, 4), s("eingerichtet"));
        QCOMPARE(f.text(4, 6), s("—"));
        QCOMPARE(f.text(4, 7), s("1 von 1"));

        const auto& stand = f.seite->shopstand();
        QCOMPARE(stand.size(), size_t(3));
        QCOMPARE(stand.at(s("a.de")).schritt, s("preisstelle"));
        QVERIFY(stand.at(s("a.de")).angemeldet);
        QCOMPARE(stand.at(s("b.de")).schritt, s("anmelden"));
        QCOMPARE(stand.at(s("c.de")).schritt, s("fertig"));
        QCOMPARE(stand.at(s("c.de")).felder, 2);
        // Entry rows: quiet colour and the removal hint in every cell; only column 0 carries data.
        for (int spalte = 0; spalte < 8; ++spalte) {
            QCOMPARE(f.t()->item(1, spalte)->foreground().color(), rolle("schrift_leise"));
            QVERIFY(f.t()->item(1, spalte)->toolTip().contains(s("Rechtsklick")));
        }
        QCOMPARE(f.t()->item(1, 0)->data(Qt::UserRole).toString(), s("a.de"));
        QVERIFY(!f.t()->item(1, 1)->data(Qt::UserRole).isValid());
        // Row 0 selected; every column 8 pixels wider than the larger of content and caption.
        QCOMPARE(f.seite->gewaehlter_shop(), std::optional<QString>(s("a.de")));
        f.t()->selectRow(2);
        QCOMPARE(f.seite->gewaehlter_shop(), std::optional<QString>(s("a.de")));
        f.t()->clearSelection();
        QCOMPARE(f.seite->gewaehlter_shop(), std::nullopt);
    }

    // The one query for all retailers gives what asking the store per retailer and profile gives.
    void gebuendelt_wie_einzeln() {
        Aufbau f;
        f.artikel("https://d.de/1", "Markt Nord");
        f.lesung(f.artikel("https://d.de/2", "Standard"), 4.0);
        std::map<QString, haendlerseite::Fach> faecher;
        for (db::Zeile& z : f.datenbank.alle_artikel()) {
            const QString wirt = db::domain_von(db::text_oder(z, u"url"));
            if (!wirt.isEmpty()) faecher[wirt].artikel.push_back(z);
        }
        const auto gebuendelt = Haendlerseite::zugaenge_ermitteln(f.datenbank, faecher);
        QCOMPARE(gebuendelt.size(), faecher.size());
        for (const auto& [wirt, fach] : faecher) {
            QMap<QString, QString> eingerichtet;
            for (const auto& [name, ordner] : f.datenbank.profile_kurz())
                if (browser::profil_eingerichtet(name)) eingerichtet.insert(ordner, name);
            haendlerseite::Zugaenge einzeln;
            for (const auto& [name, status] : shopzugang::_shopzugaenge_fuer(&f.datenbank, wirt, nullptr, &eingerichtet))
                einzeln[name] = status;
            for (const db::Zeile& z : fach.artikel) {
                QString profil = db::Datenbank::profil_von(z);
                if (profil.isEmpty()) profil = s("Standard");
                if (!einzeln.count(profil) && f.datenbank.profil_preisnachweis(wirt, profil)) einzeln[profil] = s("geprueft");
            }
            QCOMPARE(gebuendelt.at(wirt), einzeln);
        }
        QCOMPARE(gebuendelt.at(s("d.de")), (haendlerseite::Zugaenge{{s("Standard"), s("geprueft")}}));
    }

    // Only a successful reading with a price above 0 proves access; a reading at 0 or a
    // failed one with a price proves nothing, whatever else the source holds.
    void preisnachweis_data() {
        QTest::addColumn<double>("preis");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("bestaetigt");
        QTest::newRow("preis 0") << 0.0 << s("ok") << false;
        QTest::newRow("knapp ueber 0") << 0.01 << s("ok") << true;
        QTest::newRow("fehler mit preis") << 4.0 << s("fehler") << false;
    }
    void preisnachweis() {
        QFETCH(double, preis);
        QFETCH(QString, status);
        QFETCH(bool, bestaetigt);
        Aufbau f;
        const qint64 id = f.artikel("https://d.de/1", "Standard");
        f.lesung(id, preis, status.toUtf8().constData());
        // A second source of the pair with only a reading at 0.
        f.lesung(f.artikel("https://d.de/2", "Standard"), 0.0);
        std::map<QString, haendlerseite::Fach> faecher;
        for (db::Zeile& z : f.datenbank.alle_artikel())
            if (db::domain_von(db::text_oder(z, u"url")) == s("d.de")) faecher[s("d.de")].artikel.push_back(z);
        const auto zugaenge = Haendlerseite::zugaenge_ermitteln(f.datenbank, faecher);
        const haendlerseite::Zugaenge erwartet =
            bestaetigt ? haendlerseite::Zugaenge{{s("Standard"), s("geprueft")}} : haendlerseite::Zugaenge{};
        QCOMPARE(zugaenge.at(s("d.de")), erwartet);
    }

    void umklappen_und_gespeicherter_stand() {
        Aufbau f;
        f.bauen();
        f.seite->shopliste_laden();
        f.seite->shop_umklappen(3, 1);  // another column: nothing
        f.seite->shop_umklappen(1, 0);  // an entry row: nothing
        QCOMPARE(f.datenbank.einstellung(s("haendler_baum_offen"), s("-")), s("-"));
        f.seite->shop_umklappen(3, 0);  // opens b.de
        QCOMPARE(f.datenbank.einstellung(s("haendler_baum_offen"), s("-")), s(R"(["a.de", "b.de"])"));
        QCOMPARE(f.text(f.zeile_von(s("b.de")), 0), s("▾  b.de"));
        QVERIFY(f.zeile_von(s("b.de"), s("markt"), s("Standard")) > 0);
        f.seite->shop_umklappen(0, 0);
        f.seite->shop_umklappen(f.zeile_von(s("b.de")), 0);
        QCOMPARE(f.datenbank.einstellung(s("haendler_baum_offen"), s("-")), s("[]"));
        QCOMPARE(f.t()->rowCount(), 3);
        // After a restart the stored choice holds: no retailer opens by itself.
        f.bauen();
        f.seite->shopliste_laden();
        QCOMPARE(f.t()->rowCount(), 3);
        // An article change opens its retailer in memory only.
        f.seite->_shopliste_nach_artikelaenderung(s("https://www.c.de/neu"));
        QCOMPARE(f.t()->rowCount(), 6);
        QCOMPARE(f.datenbank.einstellung(s("haendler_baum_offen"), s("-")), s("[]"));
    }

    void gespeicherter_stand_lesen_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<bool>("bedient");
        QTest::addColumn<QStringList>("offen");
        QTest::newRow("liste") << s(R"([" B.DE ", 3, null, "  "])") << true << QStringList{s("b.de")};
        QTest::newRow("kein-json") << s("{kaputt") << false << QStringList{s("a.de")};
        QTest::newRow("objekt") << s("{}") << false << QStringList{s("a.de")};
    }
    void gespeicherter_stand_lesen() {
        QFETCH(QString, wert);
        QFETCH(bool, bedient);
        QFETCH(QStringList, offen);
        Aufbau f;
        f.datenbank.einstellung_setzen(s("haendler_baum_offen"), wert);
        f.bauen();
        f.seite->shopliste_laden();
        QCOMPARE(f.seite->shopstruktur_bedient(), bedient);
        QStringList ist(f.seite->offene_shops().cbegin(), f.seite->offene_shops().cend());
        ist.sort();
        QCOMPARE(ist, offen);
    }

    void fuellen_scheitert() {
        Aufbau f;
        f.bauen();
        f.seite->shopliste_laden();
        QVERIFY(f.t()->rowCount() > 0);
        f.datenbank.con.ausfuehren(u"DROP TABLE shop_suche");
        f.seite->shopliste_laden();
        QCOMPARE(f.t()->rowCount(), 0);
        QVERIFY(f.meldung.startsWith(sprache::t("Die Händlerliste konnte nicht gefüllt werden: ")));
        // The guard was released: the next reload tries again.
        f.meldung.clear();
        f.seite->shopliste_laden();
        QVERIFY(!f.meldung.isEmpty());
    }

    void schrittknopf() {
        testbib::Antworten antworten;
        Aufbau f;
        QStringList gesucht;
        haendlerseite::suchvorlage_oeffnen_setzen(
            [&gesucht](db::Datenbank&, const QString& domain, QWidget*) { gesucht << domain; });
        f.bauen();
        f.seite->_schrittknopf_beschriften();
        QCOMPARE(f.schrittknopf.text(), s("Zugang prüfen"));
        QVERIFY(!f.schrittknopf.isEnabled());
        f.seite->shopliste_laden();
        // Selected a.de (row 0): price location -> template manager for a.de, page reloaded.
        f.seite->_schrittknopf_beschriften();
        QCOMPARE(f.schrittknopf.text(), s("Preisstelle festlegen"));
        QVERIFY(f.schrittknopf.isEnabled());
        const int breit = f.schrittknopf.minimumWidth();
        f.seite->shopschritt_ausfuehren();
        QCOMPARE(f.verwaltet, QStringList{s("a.de")});
        // c.de ready: the button opens the shop.
        f.t()->selectRow(f.zeile_von(s("c.de")));
        f.seite->_schrittknopf_beschriften();
        QCOMPARE(f.schrittknopf.text(), s("Händler öffnen"));
        QVERIFY(f.schrittknopf.minimumWidth() >= breit);
        f.seite->shopschritt_ausfuehren();
        QCOMPARE(f.geoeffnet, 1);
        // Without a search template: the search dialog for the retailer.
        f.datenbank.suchvorlage_loeschen(s("c.de"));
        f.seite->shopliste_laden();
        QCOMPARE(f.text(f.zeile_von(s("c.de")), 1), s("Suche einrichten (freiwillig)"));
        QCOMPARE(f.t()->item(f.zeile_von(s("c.de")), 1)->foreground().color(), rolle("schrift_leise"));
        f.t()->selectRow(f.zeile_von(s("c.de")));
        f.seite->_schrittknopf_beschriften();
        QCOMPARE(f.schrittknopf.text(), s("Suche einrichten"));
        f.seite->shopschritt_ausfuehren();
        QCOMPARE(gesucht, QStringList{s("c.de")});
        // The search command without a selection only asks for one.
        f.t()->clearSelection();
        f.seite->shopsuchvorlage_bearbeiten();
        QCOMPARE(f.meldung, sprache::t("Bitte zuerst einen Händler auswählen."));
        QCOMPARE(gesucht.size(), 1);
        // The template command without a selection opens the manager on all retailers.
        f.seite->shopvorlage_bearbeiten();
        QCOMPARE(f.verwaltet.last(), QString());
        haendlerseite::suchvorlage_oeffnen_setzen({});
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    void menue_auf_haendlerzeile() {
        testbib::Antworten antworten;
        Aufbau f;
        f.bauen();
        f.seite->shopliste_laden();
        f.seite->shopmenue_zeigen(QPoint(5, 5000));  // below the last row
        QCOMPARE(antworten.gefragt().size(), 0);
        antworten.menue(s("Einträge zuklappen"));
        f.seite->shopmenue_zeigen(f.punkt(0));
        QCOMPARE(antworten.gefragt().last().text, s("Einträge zuklappen|Öffnen und anmelden"));
        QCOMPARE(f.t()->rowCount(), 3);
        antworten.menue(s("Öffnen und anmelden"));
        f.seite->shopmenue_zeigen(f.punkt(2));
        QCOMPARE(antworten.gefragt().last().text, s("Einträge anzeigen|Öffnen und anmelden"));
        QCOMPARE(f.seite->gewaehlter_shop(), std::optional<QString>(s("c.de")));
        QCOMPARE(f.geoeffnet, 1);
    }

    void entfernen_markt() {
        testbib::Antworten antworten;
        Aufbau f;
        f.artikel("https://d.de/1", "Markt Nord");  // another retailer in the same profile
        f.bauen();
        f.seite->shopliste_laden();
        // "Standard" cannot be removed.
        f.seite->shopmenue_zeigen(f.punkt(f.zeile_von(s("a.de"), s("markt"), s("Standard"))));
        antworten.menue(s("„Standard“ entfernen …"));
        f.seite->shopmenue_zeigen(f.punkt(f.zeile_von(s("a.de"), s("markt"), s("Standard"))));
        QCOMPARE(antworten.gefragt().last().titel, s("Markt / Anmeldung"));
        // No (the default when nothing is answered): nothing changes.
        const int nord = f.zeile_von(s("a.de"), s("markt"), s("Markt Nord"));
        antworten.menue(s("„Markt Nord“ entfernen …"));
        f.seite->shopmenue_zeigen(f.punkt(nord));
        QCOMPARE(antworten.gefragt().last().titel, s("Entfernen"));
        QVERIFY(antworten.gefragt().last().text.contains(
            s("1 Artikel dieses Händlers läuft darüber und fällt auf „Standard“ zurück.")));
        QCOMPARE(f.datenbank.artikel_im_profil(s("Markt Nord")), 2);
        QVERIFY(f.meldung.isEmpty());
        // Yes: only a.de's source moves to "Standard", the pair is released.
        antworten.menue(s("„Markt Nord“ entfernen …"));
        antworten.knopf(QMessageBox::Yes);
        f.seite->shopmenue_zeigen(f.punkt(nord));
        QCOMPARE(f.datenbank.artikel_im_profil(s("Markt Nord")), 1);
        QVERIFY(f.datenbank.geloeste_zuordnungen().count({s("a.de"), s("Markt Nord")}));
        QCOMPARE(f.meldung, s("Zuordnung von a.de zu „Markt Nord“ entfernt – die Anmeldung „Markt Nord“ selbst bleibt erhalten."));
        QCOMPARE(f.zeile_von(s("a.de"), s("markt"), s("Markt Nord")), -1);
        QVERIFY(f.datenbank.con.in_transaktion() == false);
    }

    // The release cannot be written: the sources stay in their profile as well, so no later
    // commit can make only the move durable.
    void entfernen_markt_alles_oder_nichts() {
        testbib::Antworten antworten;
        Aufbau f;
        f.bauen();
        f.seite->shopliste_laden();
        const auto geloest_vorher = f.datenbank.geloeste_zuordnungen();
        f.datenbank.con.skript(s("CREATE TRIGGER sperre_i BEFORE INSERT ON einstellungen "
                                 "WHEN NEW.schluessel = 'geloeste_shop_profile' BEGIN SELECT RAISE(ABORT, 'gesperrt'); END; "
                                 "CREATE TRIGGER sperre_u BEFORE UPDATE ON einstellungen "
                                 "WHEN NEW.schluessel = 'geloeste_shop_profile' BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
        antworten.menue(s("„Markt Nord“ entfernen …"));
        antworten.knopf(QMessageBox::Yes);
        bool geworfen = false;
        try {
            f.seite->shopmenue_zeigen(f.punkt(f.zeile_von(s("a.de"), s("markt"), s("Markt Nord"))));
        } catch (const std::exception&) {
            geworfen = true;
        }
        QVERIFY(geworfen);
        QVERIFY(!f.datenbank.con.in_transaktion());
        f.datenbank.con.commit();
        QCOMPARE(f.datenbank.artikel_im_profil(s("Markt Nord")), 1);
        QCOMPARE(f.datenbank.geloeste_zuordnungen(), geloest_vorher);
        QVERIFY(f.meldung.isEmpty());
    }

    void entfernen_vorlagen() {
        testbib::Antworten antworten;
        Aufbau f;
        f.datenbank.einstellung_setzen(s("haendler_baum_offen"), s(R"(["c.de"])"));
        f.bauen();
        f.seite->shopliste_laden();
        QCOMPARE(f.t()->rowCount(), 6);  // c.de: Standard, price location, search
        QVariantMap preis = f.t()->item(4, 0)->data(Qt::UserRole + 1).toMap();
        QCOMPARE(preis.value(s("art")).toString(), s("preisstelle"));
        QCOMPARE(preis.value(s("hinweis")).toString(), s("Preis, Produktbild"));
        // The program's field names in the interface language.
        sprache::waehlen(s("en"));
        f.seite->shopliste_laden();
        const QString englisch = f.t()->item(4, 0)->data(Qt::UserRole + 1).toMap().value(s("hinweis")).toString();
        sprache::waehlen(s("de"));
        f.seite->shopliste_laden();
        QCOMPARE(englisch, s("Price, Product image"));
        QCOMPARE(f.text(5, 2), s("eingerichtet"));
        antworten.menue(s("„c.de“ entfernen …"));
        antworten.knopf(QMessageBox::Yes);
        f.seite->shopmenue_zeigen(f.punkt(5));
        QVERIFY(antworten.gefragt().last().text.startsWith(s("Sucheinrichtung für „c.de“ entfernen?\n\n")));
        QVERIFY(!f.datenbank.suchvorlage_holen(s("c.de")));
        QCOMPARE(f.meldung, s("Sucheinrichtung für c.de entfernt."));
        antworten.menue(s("„c.de“ entfernen …"));
        antworten.knopf(QMessageBox::Yes);
        f.seite->shopmenue_zeigen(f.punkt(4));
        QVERIFY(antworten.gefragt().last().text.contains(s("1 Artikel dieses Händlers nutzt sie.")));
        QVERIFY(!f.datenbank.vorlage_holen(s("c.de")));
        QCOMPARE(f.t()->rowCount(), 4);
        QCOMPARE(f.text(f.zeile_von(s("c.de")), 1), s("Preisstelle festlegen"));
    }

    // The read beside the window shows what the fill on the window's thread shows, cell by
    // cell, with every retailer open and closed; the table keeps its rows until the answer.
    void nebenher_wie_sofort_data() {
        QTest::addColumn<bool>("alle_offen");
        QTest::newRow("von selbst offen") << false;
        QTest::newRow("alle offen") << true;
    }
    void nebenher_wie_sofort() {
        QFETCH(bool, alle_offen);
        Aufbau f;
        f.bauen();
        QVERIFY(f.seite->shopliste_laden());
        if (alle_offen)
            for (const char* wirt : {"b.de", "c.de"}) f.seite->shop_umklappen(f.zeile_von(s(wirt)), 0);
        const QStringList sofort = tafel(*f.t());
        const auto stand = f.seite->shopstand();
        QCOMPARE(f.t()->rowCount(), alle_offen ? 9 : 5);

        Nebenher nebenher(0);
        QSignalSpy gefuellt(f.seite.get(), &Haendlerseite::gefuellt);
        f.t()->setRowCount(1);
        QVERIFY(!f.seite->shopliste_laden());
        QVERIFY(f.seite->liest());
        QCOMPARE(f.t()->rowCount(), 1);
        auto* hinweis = f.t()->findChild<QLabel*>(s("haendler_lesehinweis"));
        QVERIFY(hinweis && !hinweis->isHidden());
        QVERIFY(gefuellt.wait(20000));
        QVERIFY(!f.seite->liest());
        QVERIFY(hinweis->isHidden());
        QCOMPARE(tafel(*f.t()), sofort);
        QCOMPARE(f.seite->shopstand().size(), stand.size());
        for (const auto& [wirt, st] : stand) {
            const auto& neu = f.seite->shopstand().at(wirt);
            QCOMPARE(std::tuple(neu.angemeldet, neu.zugang, neu.felder, neu.suche, neu.schritt),
                     std::tuple(st.angemeldet, st.zugang, st.felder, st.suche, st.schritt));
        }
        QCOMPARE(f.meldung, QString());
    }

    // A reload asked for while the read runs is made after its fill, with what was written
    // meanwhile.
    void nebenher_nochmal() {
        Aufbau f;
        f.bauen();
        Nebenher nebenher(0);
        QSignalSpy gefuellt(f.seite.get(), &Haendlerseite::gefuellt);
        QVERIFY(!f.seite->shopliste_laden());
        f.artikel("https://d.de/1", "Standard");
        QVERIFY(!f.seite->shopliste_laden());
        QVERIFY(!f.seite->shopliste_laden());
        QTRY_COMPARE_WITH_TIMEOUT(gefuellt.size(), 2, 20000);
        QVERIFY(!f.seite->liest());
        QVERIFY(f.zeile_von(s("d.de")) >= 0);
        QCoreApplication::processEvents();
        QCOMPARE(gefuellt.size(), 2);  // the two asked for meanwhile make one
        // The fill on the window's thread asked for meanwhile fills at once, and the read
        // begun before it does not put its older rows back.
        QVERIFY(!f.seite->shopliste_laden());
        f.artikel("https://e.de/1", "Standard");
        QVERIFY(f.seite->shopliste_laden(Haendlerseite::Laden::sofort));
        const QStringList sofort = tafel(*f.t());
        QVERIFY(f.zeile_von(s("e.de")) >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(gefuellt.size(), 4, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.seite->liest(), 20000);
        QCOMPARE(tafel(*f.t()), sofort);
    }

    // A read beside the window that fails leaves no rows and says why, as the fill at once
    // does; the next reload reads again.
    void nebenher_fehler() {
        Aufbau f;
        f.bauen();
        QVERIFY(f.seite->shopliste_laden());
        Nebenher nebenher(0);
        QSignalSpy gefuellt(f.seite.get(), &Haendlerseite::gefuellt);
        f.datenbank.con.ausfuehren(u"ALTER TABLE artikel RENAME COLUMN letzte_pruefung TO weg");
        f.datenbank.con.commit();
        f.seite->shopliste_laden();
        QVERIFY(gefuellt.wait(20000));
        QCOMPARE(f.t()->rowCount(), 0);
        QVERIFY(f.meldung.startsWith(s("Die Händlerliste konnte nicht gefüllt werden: ")));
        QVERIFY(f.meldung.contains(s("letzte_pruefung")));
        QVERIFY(!f.seite->liest());
        f.datenbank.con.ausfuehren(u"ALTER TABLE artikel RENAME COLUMN weg TO letzte_pruefung");
        f.datenbank.con.commit();
        f.seite->shopliste_laden();
        QVERIFY(gefuellt.wait(20000));
        QCOMPARE(f.t()->rowCount(), 5);
    }

    // The page goes (the window closes) while its read runs: the answer is dropped, the
    // table it would have filled stays untouched, nothing waits.
    void nebenher_seite_geht() {
        Aufbau f;
        f.bauen();
        Nebenher nebenher(0);
        QTableWidget* tabelle = f.t();
        for (int i = 0; i < 10; ++i) {
            tabelle->setRowCount(0);
            f.seite->shopliste_laden();
            QVERIFY(f.seite->liest());
            // Gone at once, and once after the read's answer was posted.
            if (i % 2) QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
            f.seite.reset();
            QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
            QCoreApplication::processEvents();
            QCOMPARE(tabelle->rowCount(), 0);
            f.bauen();
            tabelle = f.t();
        }
    }

    void haendler_hinzufuegen() {
        testbib::Antworten antworten;
        Aufbau f;
        f.bauen();
        f.seite->haendler_hinzufuegen();
        QCOMPARE(antworten.nicht_gebaut().size(), 1);
        f.bauen(true);
        f.seite->haendler_hinzufuegen();
        QCOMPARE(f.onboarding_laender, QStringList{s("DE")});
        QCOMPARE(f.meldung, s("Händlerauswahl unverändert."));
        QCOMPARE(f.t()->rowCount(), 5);  // reloaded
        f.onboarding = true;
        f.seite->haendler_hinzufuegen();
        QVERIFY(f.meldung.startsWith(s("Empfohlene Händler aktualisiert.")));
        QCOMPARE(antworten.nicht_gebaut().size(), 1);
    }
};

QTEST_MAIN(TestHaendlerseite)
#include "test_haendlerseite.moc"
