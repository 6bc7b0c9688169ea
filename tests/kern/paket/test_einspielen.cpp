// Taking a package over: the one matching rule that import and preview share, which settings
// keys a package may carry in, and the import itself against a small database of two
// retailers, two profiles, repeated sources and history.
#include "paket/einspielen.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "db/datenbank.h"

#include "bib/datenordner.h"
#include "bib/fehler_von.h"

#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using paket::Urteil;

Q_DECLARE_METATYPE(Urteil)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

}  // namespace

class TestEinspielen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> db;
    // The fixture's sources by role.
    qint64 a_standard = 0, b_standard = 0, a_zweit = 0, a_doppelt = 0;

    qint64 quelle(const char* nummer, const char* url, const char* profil) {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = QStringLiteral("Käse");
        neu.url = s(url);
        neu.browserprofil = s(profil);
        return db->artikel_anlegen(neu);
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
        QVERIFY(db->profil_anlegen(QStringLiteral("Zweit")).first);
        a_standard = quelle("A-100", "https://www.shop-a.test/p/1", "Standard");
        b_standard = quelle("A-100", "https://shop-b.test/x", "Standard");
        a_zweit = quelle("A-100", "https://www.shop-a.test/p/1", "Zweit");
        // A second source of the number at the same retailer in the same profile: the lower id wins.
        a_doppelt = quelle("a-100", "https://shop-a.test/p/2", "");
    }
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    void zuordnen_data() {
        QTest::addColumn<QByteArray>("satz_json");
        QTest::addColumn<bool>("aktualisieren");
        QTest::addColumn<QString>("profil_ziel");
        QTest::addColumn<bool>("anlegen");
        QTest::addColumn<Urteil>("urteil");
        QTest::addColumn<QString>("profil");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("quelle");  // role of the same-shop source, "" for none

        auto zeile = [](const char* name, const char* json, bool akt, const char* ziel, bool anlegen, Urteil u,
                        const char* profil, const char* url, const char* quelle) {
            QTest::newRow(name) << QByteArray(json) << akt << s(ziel) << anlegen << u << s(profil) << s(url)
                                << s(quelle);
        };
        zeile("gleicher Shop, andere Seite", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/p/9"})", false,
              "", true, Urteil::vorhanden, "Standard", "https://www.shop-a.test/p/9", "a_standard");
        zeile("gleicher Shop, aktualisieren", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/p/9"})", true,
              "", true, Urteil::ueberschreiben, "Standard", "https://www.shop-a.test/p/9", "a_standard");
        zeile("Nummer anders geschrieben", R"({"eigene_nummer":"  a-100 ","url":"https://shop-a.test/"})", false, "",
              true, Urteil::vorhanden, "Standard", "https://shop-a.test/", "a_standard");
        zeile("anderer Shop", R"({"eigene_nummer":"A-100","url":"https://shop-b.test/neu"})", false, "", true,
              Urteil::vorhanden, "Standard", "https://shop-b.test/neu", "b_standard");
        zeile("unbekannter Shop", R"({"eigene_nummer":"A-100","url":"https://shop-c.test/1"})", true, "", true,
              Urteil::neu, "Standard", "https://shop-c.test/1", "");
        zeile("eigenes Profil", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":"Zweit"})",
              false, "", true, Urteil::vorhanden, "Zweit", "https://www.shop-a.test/", "a_zweit");
        zeile("Zielprofil vor eigenem",
              R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":"Standard"})", false,
              "Zweit", true, Urteil::vorhanden, "Zweit", "https://www.shop-a.test/", "a_zweit");
        zeile("leeres Zielprofil", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":"Zweit"})",
              false, "  ", true, Urteil::vorhanden, "Zweit", "https://www.shop-a.test/", "a_zweit");
        zeile("fehlendes Profil wird angelegt",
              R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":" Neu "})", false, "", true,
              Urteil::neu, "Neu", "https://www.shop-a.test/", "");
        zeile("fehlendes Profil, kein Anlegen",
              R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":"Neu"})", false, "", false,
              Urteil::vorhanden, "Standard", "https://www.shop-a.test/", "a_standard");
        zeile("leeres Profil im Paket", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":""})",
              false, "", true, Urteil::vorhanden, "Standard", "https://www.shop-a.test/", "a_standard");
        zeile("neue Nummer", R"({"eigene_nummer":"B-7","url":"https://www.shop-a.test/p/1"})", false, "", true,
              Urteil::neu, "Standard", "https://www.shop-a.test/p/1", "");
        zeile("Adresse ohne Schema", R"({"eigene_nummer":"A-100","url":" www.shop-a.test/p/5 "})", false, "", true,
              Urteil::vorhanden, "Standard", "https://www.shop-a.test/p/5", "a_standard");
        zeile("Schema groß", R"({"eigene_nummer":"A-100","url":"HTTP://shop-b.test/"})", false, "", true,
              Urteil::vorhanden, "Standard", "HTTP://shop-b.test/", "b_standard");
        zeile("javascript-Adresse", R"({"eigene_nummer":"A-100","url":"javascript:void 0"})", true, "", true,
              Urteil::adresse_abgelehnt, "", "javascript:void 0", "");
        zeile("Datei-Adresse", R"({"eigene_nummer":"A-100","url":"file:///etc/passwd"})", true, "", true,
              Urteil::adresse_abgelehnt, "", "file:///etc/passwd", "");
        zeile("Nummer nur Leerzeichen", R"({"eigene_nummer":"   ","url":"https://shop-a.test/"})", true, "", true,
              Urteil::unvollstaendig, "", "", "");
        zeile("ohne Adresse", R"({"eigene_nummer":"A-100"})", true, "", true, Urteil::unvollstaendig, "", "", "");
        zeile("Adresse null", R"({"eigene_nummer":"A-100","url":null})", true, "", true, Urteil::unvollstaendig, "", "",
              "");
    }
    void zuordnen() {
        QFETCH(QByteArray, satz_json);
        QFETCH(bool, aktualisieren);
        QFETCH(QString, profil_ziel);
        QFETCH(bool, anlegen);
        QFETCH(Urteil, urteil);
        QFETCH(QString, profil);
        QFETCH(QString, url);
        QFETCH(QString, quelle);

        paket::Einspieloptionen optionen;
        optionen.aktualisieren = aktualisieren;
        if (!profil_ziel.isEmpty()) optionen.profil_ziel = profil_ziel;
        optionen.fehlende_profile_anlegen = anlegen;
        const QStringList namen = db->profilnamen();
        const QSet<QString> profile(namen.begin(), namen.end());

        const auto z = paket::zuordnen(*db, basis::json_lesen(satz_json.toStdString()), optionen, profile);
        QCOMPARE(z.urteil, urteil);
        QCOMPARE(z.profil, profil);
        QCOMPARE(z.url, url);
        const std::map<QString, qint64> rollen{{QStringLiteral("a_standard"), a_standard},
                                               {QStringLiteral("b_standard"), b_standard},
                                               {QStringLiteral("a_zweit"), a_zweit}};
        if (quelle.isEmpty()) QVERIFY(!z.quelle);
        else QCOMPARE(z.quelle, std::optional<qint64>(rollen.at(quelle)));
        QVERIFY(a_doppelt > a_standard);
    }

    // A record that is no object, or a number or address set to something other than text,
    // ends the import (and the preview) with a message instead of being read as something else.
    void zuordnen_falsche_typen_data() {
        QTest::addColumn<QByteArray>("satz_json");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("Zahl als Nummer") << QByteArray("{\"eigene_nummer\":100,\"url\":\"https://shop-a.test/\"}")
                                         << s("Ein Artikel des Pakets hat bei „eigene_nummer“ keinen Text, sondern 100.");
        QTest::newRow("Liste als Adresse") << QByteArray("{\"eigene_nummer\":\"A\",\"url\":[\"x\"]}")
                                           << s("Ein Artikel des Pakets hat bei „url“ keinen Text, sondern [\"x\"].");
        QTest::newRow("kein Datensatz") << QByteArray("\"A-100\"")
                                        << s("Ein Artikel des Pakets ist kein Datensatz: \"A-100\"");
    }
    void zuordnen_falsche_typen() {
        QFETCH(QByteArray, satz_json);
        QFETCH(QString, meldung);
        const Json wert = basis::json_lesen(satz_json.toStdString());
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>(
                     [&] { paket::zuordnen(*db, wert, {}, {QStringLiteral("Standard")}); }),
                 meldung);
    }

    void einstellung_uebernehmbar_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<bool>("uebernehmbar");
        const std::pair<const char*, bool> faelle[] = {
            {"warte_ms", true},
            {"timeout_s", true},
            {"sprache", true},
            {"csv_trenner", true},
            {"unbekannter_schluessel", true},
            {"sicherung_intervall", true},
            {"sicherung_ordner", false},
            {"auto_export_ordner", false},
            {"auto_export_format", true},
            {"mail_server", false},
            {"mail_benutzer", false},
            {"mail_port", false},
            {"mail_letzter_versand", false},
            {"mail", true},
            {"agb_zugestimmt_version", false},
            {"agb_zugestimmt_am", false},
            {"agb_dokument", false},
            {"konfig_dokument", false},
            {"steuersaetze_dokument", false},
            {"shopregeln_katalog", false},
            {"letzter_lauf", false},
            {"sicherung_letzte", false},
            {"mitteilungen_letzte_pruefung", false},
            {"konfig_letzte_pruefung", false},
            {"fenster_geometrie", false},
            {"teiler_stand", false},
            {"picker_fenster", false},
            {"websuche_fenster_groesse", false},
            {"websuche_teiler", false},
            {"zeitplan_stunden", true},
        };
        for (const auto& [schluessel, ja] : faelle) QTest::newRow(schluessel) << s(schluessel) << ja;
    }
    void einstellung_uebernehmbar() {
        QFETCH(QString, schluessel);
        QFETCH(bool, uebernehmbar);
        QCOMPARE(paket::einstellung_uebernehmbar(schluessel), uebernehmbar);
    }
};

QTEST_GUILESS_MAIN(TestEinspielen)
#include "test_einspielen.moc"
