// How much the template manager reads, and that reading less changes nothing it shows: a
// shop change reads the retailer's sources and fields once for templates, summary, merge
// plan, article lists and problem list; the live view of a run keeps the template use counts,
// the "zu prüfen" cell and the article lists equal to what a fresh read of the store gives.

#include "basis/json.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "sprache/sprache.h"
#include "vorlagen/handlungsbedarf.h"
#include "vorlagen/laufbericht.h"
#include "vorlagen/vorlagen_dialog.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <sqlite3.h>

#include <memory>
#include <set>

using basis::Json;
using vorlagen::VorlagenDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
Json j(const char* text) { return basis::json_lesen(text); }
QString kompakt(const Json& w) { return basis::json_qtext(w, basis::JsonStil::kompakt); }

const char* EINZEL = R"([{"name":"Preis","selektor":".preis","ist_preis":true},{"name":"Bezeichnung","selektor":"h1","ist_preis":false}])";
const char* STAFFEL = R"([{"name":"Staffelpreis","selektor":".staffel td","ist_preis":true},{"name":"Staffelmenge","selektor":".staffel th","ist_preis":false}])";
const char* OFFEN = R"([{"name":"Preis","selektor":"","ist_preis":true}])";

// Counts the statements that read the article table whole (every address, to tell the
// domain) and those that read field rows, through SQLite's trace hook.
struct Lesezaehler {
    sqlite3* roh;
    int ganze_quellen = 0;
    int felder = 0;
    explicit Lesezaehler(sqlite3* r) : roh(r) { sqlite3_trace_v2(roh, SQLITE_TRACE_STMT, &Lesezaehler::rueckruf, this); }
    ~Lesezaehler() { sqlite3_trace_v2(roh, 0, nullptr, nullptr); }
    Lesezaehler(const Lesezaehler&) = delete;
    Lesezaehler& operator=(const Lesezaehler&) = delete;
    static int rueckruf(unsigned, void* ctx, void* stmt, void*) {
        auto* z = static_cast<Lesezaehler*>(ctx);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        const QString text = QString::fromUtf8(sql ? sql : "").simplified();
        if (text.contains(QStringLiteral("FROM artikel"), Qt::CaseInsensitive) &&
            !text.contains(QStringLiteral("WHERE"), Qt::CaseInsensitive))
            ++z->ganze_quellen;
        if (text.contains(QStringLiteral("FROM feld "), Qt::CaseInsensitive) ||
            text.endsWith(QStringLiteral("FROM feld"), Qt::CaseInsensitive))
            ++z->felder;
        return 0;
    }
};

QList<qint64> ids_von(QListWidget* liste) {
    QList<qint64> ids;
    for (int i = 0; i < liste->count(); ++i) ids << liste->item(i)->data(Qt::UserRole).toLongLong();
    return ids;
}

QStringList texte_von(QListWidget* liste) {
    QStringList texte;
    for (int i = 0; i < liste->count(); ++i) texte << liste->item(i)->text();
    return texte;
}

std::set<qint64> menge(const QList<qint64>& ids) { return {ids.begin(), ids.end()}; }

}  // namespace

class TestVorlagenLesen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<VorlagenDialog> dlg;
    // shop-a.test: open, set up (no template), two bound to "Einzelpreis" (one confirmed),
    // one bound to "Staffelpreis" never confirmed; shop-b.test: one open source.
    qint64 a_offen = 0, a_eingerichtet = 0, a_geprueft = 0, a_ungeprueft = 0, a_staffel = 0, b_offen = 0;

    qint64 quelle(const char* nummer, const char* url, const char* felder, const char* status = "", bool preis = false) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = s("Ding ") + s(nummer);
        neu.url = s(url);
        neu.felder = j(felder);
        const qint64 id = db->artikel_anlegen(neu);
        if (*status || preis)
            db->con.ausfuehren(u"UPDATE artikel SET letzter_status = ?, letzter_preis = ? WHERE id = ?",
                               {s(status), preis ? db::Wert(9.5) : db::Wert(), id});
        return id;
    }

    const QString A = QStringLiteral("shop-a.test");

    // The template records with their use counts, by name: as the store gives them now, and
    // as the template list holds them (a template saved during a run is appended there).
    static QStringList nach_name(const Json& liste) {
        QStringList saetze;
        for (const Json& v : liste) saetze << kompakt(v);
        saetze.sort();  // each record begins with its id
        return saetze;
    }
    QStringList store_varianten() { return nach_name(db->varianten(A)); }
    QStringList dialog_varianten() {
        Json liste = Json::array();
        for (int i = 0; i < dlg->vorlagenliste->count(); ++i)
            liste.push_back(*VorlagenDialog::_variante_von(dlg->vorlagenliste->item(i)));
        return nach_name(liste);
    }
    qint64 offene_im_store() {
        qint64 n = 0;
        for (const db::Zeile& q : db->artikel_mit_domain(A))
            if (db->artikel_einrichtung_offen(q)) ++n;
        return n;
    }
    QString zu_pruefen() {
        for (int r = 0; r < dlg->tabelle->rowCount(); ++r)
            if (dlg->tabelle->item(r, 0)->data(Qt::UserRole).toString() == A) return dlg->tabelle->item(r, 2)->text();
        return QString();
    }
    Json ergebnis(qint64 id, const QString& variante) {
        return Json{{"artikel_id", id},  {"nummer", ""},          {"bezeichnung", ""},     {"url", ""},
                    {"variante", variante.toStdString()}, {"vollstaendig", true}, {"automatisch", false},
                    {"preis_fehlt", false}, {"gelernt", false},  {"vorgemerkt", false},   {"grund", "gelesen"}};
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
        antworten = std::make_unique<testbib::Antworten>();
        a_offen = quelle("A-1", "https://www.shop-a.test/1", OFFEN, "fehler");
        a_eingerichtet = quelle("A-2", "https://shop-a.test/2", EINZEL, "ok", true);
        a_geprueft = quelle("A-3", "https://shop-a.test/3", EINZEL, "ok", true);
        a_ungeprueft = quelle("A-4", "https://shop-a.test/4", EINZEL);
        a_staffel = quelle("A-5", "https://shop-a.test/5", STAFFEL, "ok", false);
        b_offen = quelle("B-1", "https://shop-b.test/1", OFFEN);
        db->variante_speichern(A, s("Einzelpreis"), j(EINZEL), s("einzel"), std::nullopt, false);
        db->variante_speichern(A, s("Aktion"), j(EINZEL), s("einzel"), std::nullopt, false);
        db->variante_speichern(A, s("Staffelpreis"), j(STAFFEL), s("staffel"), std::nullopt, false);
        db->artikel_variante_merken(a_geprueft, s("Einzelpreis"), true);
        db->artikel_variante_merken(a_ungeprueft, s("Einzelpreis"), false);
        db->artikel_variante_merken(a_staffel, s("Staffelpreis"), false);
        vorlagen::Vorlagendienste d;
        d.rueckfragen = antworten.get();
        dlg = std::make_unique<VorlagenDialog>(*db, nullptr, std::move(d));
    }
    void cleanup() {
        dlg.reset();
        antworten.reset();
        db.reset();
        ordner.reset();
    }

    // One shop change reads the whole article table once and the field rows once, whether
    // the problem list is stored or derived from the sources, and shows what the store says:
    // the templates with their use counts, the summary, the merge button, the open sources,
    // the template's sources and the problem entries.
    void shopwahl_liest_einmal_data() {
        QTest::addColumn<bool>("gespeichert");
        QTest::newRow("Handlungsbedarf aus den Quellen") << false;
        QTest::newRow("Handlungsbedarf gespeichert") << true;
    }
    void shopwahl_liest_einmal() {
        QFETCH(bool, gespeichert);
        if (gespeichert)
            vorlagen::problem_speichern(
                *db, A, Json::array({Json{{"artikel_id", a_staffel}, {"grund", "kein Preis"}}, Json{{"artikel_id", a_offen}}}));
        const Json erwartet_problem = vorlagen::problem_fuer_domain(*db, A);
        {
            Lesezaehler zaehler(db->con.roh());
            QVERIFY(dlg->shop_waehlen(A));
            QCOMPARE(zaehler.ganze_quellen, 1);
            QCOMPARE(zaehler.felder, 1);
        }

        QCOMPARE(dialog_varianten(), store_varianten());
        QCOMPARE(dlg->vorlagenliste->item(0)->text(), s("Aktion   ·   3 Felder"));
        QCOMPARE(dlg->status->text(), s("shop-a.test: 5 Artikel, davon 4 noch nicht erfolgreich geprüft. 3 Vorlagen hinterlegt."));
        QCOMPARE(dlg->btn_zusammenfuehren->isEnabled(), !db->varianten_zusammenfuehrungsplan(A).empty());
        QVERIFY(dlg->btn_zusammenfuehren->isEnabled());  // "Aktion" and "Einzelpreis" are alike

        // "Aktion" is current: no source uses it; all but the confirmed one are open.
        QCOMPARE(menge(ids_von(dlg->offeneliste)), (std::set<qint64>{a_offen, a_eingerichtet, a_ungeprueft, a_staffel}));
        QCOMPARE(dlg->artikelliste->count(), 0);
        dlg->vorlagenliste->setCurrentRow(1);  // "Einzelpreis"
        QCOMPARE(ids_von(dlg->artikelliste), (QList<qint64>{a_geprueft, a_ungeprueft}));

        QList<qint64> problem;
        for (const Json& e : erwartet_problem) problem << vorlagen::problem_artikel_id(e);
        QCOMPARE(ids_von(dlg->problemliste), problem);
        QCOMPARE(kompakt(dlg->_problem_ergebnisse), kompakt(erwartet_problem));
        if (gespeichert)
            QCOMPARE(dlg->problemliste->item(0)->text(), s("A-5  ·  Ding A-5  ·  kein Preis"));
        else
            QCOMPARE(ids_von(dlg->problemliste), (QList<qint64>{a_offen, a_ungeprueft, a_staffel}));
    }

    // A stored entry whose article has moved to another retailer still shows (it is read by
    // itself), one whose article was deleted shows nothing, and the shop's own entries
    // keep their texts.
    void problemliste_mit_fremden_eintraegen() {
        const qint64 weg = quelle("A-9", "https://shop-a.test/9", EINZEL);
        vorlagen::problem_speichern(*db, A,
                                    Json::array({Json{{"artikel_id", b_offen}, {"grund", "umgezogen"}},
                                                 Json{{"artikel_id", weg}, {"grund", "gelöscht"}},
                                                 Json{{"artikel_id", a_offen}, {"grund", "offen"}}}));
        db->artikel_loeschen(weg);
        QVERIFY(dlg->shop_waehlen(A));
        QCOMPARE(texte_von(dlg->problemliste), (QStringList{s("B-1  ·  Ding B-1  ·  umgezogen"), s("A-1  ·  Ding A-1  ·  offen")}));
        QCOMPARE(dlg->problemliste->item(0)->toolTip().contains(s("https://shop-b.test/1")), true);

        // Outside a shop change the list reads each article itself, with the same result.
        const QStringList vorher = texte_von(dlg->problemliste);
        dlg->_problem_ergebnisse_laden(A, dlg->_problem_ergebnisse, false);
        QCOMPARE(texte_von(dlg->problemliste), vorher);
    }

    // Each result of a run keeps the live view equal to a fresh read: the template records
    // with their use counts, the "zu prüfen" cell and the members of both article lists,
    // whether the result bound, confirmed or unbound its article, the run saved a template
    // and bound the article to it, or the article was deleted meanwhile (counts only: the
    // lists keep an article they cannot read).
    void live_wie_frisch_gelesen_data() {
        QTest::addColumn<QString>("schritt");
        QTest::newRow("gebunden und bestätigt") << s("binden");
        QTest::newRow("gelöst") << s("loesen");
        QTest::newRow("offen markiert") << s("offen");
        QTest::newRow("gelöscht") << s("loeschen");
        QTest::newRow("neue Vorlage") << s("neu");
    }
    void live_wie_frisch_gelesen() {
        QFETCH(QString, schritt);
        QVERIFY(dlg->shop_waehlen(A));
        dlg->vorlagenliste->setCurrentRow(1);  // "Einzelpreis"
        dlg->_lauf_live = vorlagen::live_neu(5);
        dlg->_lauf_offene_merken(A);
        QCOMPARE(zu_pruefen(), s("4"));

        qint64 id = 0;
        QString variante;
        if (schritt == u"binden") {
            id = a_eingerichtet;
            variante = s("Einzelpreis");
            db->artikel_variante_merken(id, variante, true);
        } else if (schritt == u"loesen") {
            id = a_geprueft;
            db->artikel_variante_merken(id, QString(), false);
        } else if (schritt == u"offen") {
            id = a_geprueft;
            variante = s("Einzelpreis");
            db->artikel_variante_offen_markieren(id);
        } else if (schritt == u"loeschen") {
            id = a_ungeprueft;
            variante = s("Einzelpreis");
            db->artikel_loeschen(id);
        } else {
            id = a_staffel;
            variante = s("Gelernt");
            db->variante_speichern(A, variante, j(STAFFEL), s("staffel"), std::nullopt, false);
            db->artikel_variante_merken(id, variante, true);
        }
        dlg->_artikel_live_fertig(ergebnis(id, variante));

        QCOMPARE(dialog_varianten(), store_varianten());
        // The chosen template's details name the use count its list entry names.
        const std::optional<Json> gewaehlt = dlg->_gewaehlte_variante();
        QVERIFY(gewaehlt);
        const qint64 benutzt = gewaehlt->value("artikel", qint64(0));
        QCOMPARE(dlg->vorlagenliste->currentItem()->text(), VorlagenDialog::_vorlagen_text(*gewaehlt));
        QVERIFY2(dlg->herkunft->text().endsWith(sprache::t_n("Benutzt von {n} Artikel", "Benutzt von {n} Artikeln", benutzt)),
                 qPrintable(dlg->herkunft->text()));
        const qint64 offen = offene_im_store();
        QCOMPARE(zu_pruefen(), offen ? QString::number(offen) : s("—"));
        if (db->artikel(id)) {
            const std::set<qint64> live_offen = menge(ids_von(dlg->offeneliste));
            const std::set<qint64> live_mit = menge(ids_von(dlg->artikelliste));
            QCOMPARE(static_cast<qint64>(live_offen.size()), offen);
            // A fresh load of the same template shows the same members.
            dlg->_artikellisten_laden(dlg->_gewaehlte_variante());
            QCOMPARE(menge(ids_von(dlg->offeneliste)), live_offen);
            QCOMPARE(menge(ids_von(dlg->artikelliste)), live_mit);
        }

        // A second result on the same stand still agrees (the remembered sources were kept).
        db->artikel_variante_merken(a_offen, s("Aktion"), true);
        dlg->_artikel_live_fertig(ergebnis(a_offen, s("Aktion")));
        QCOMPARE(dialog_varianten(), store_varianten());
        const qint64 offen2 = offene_im_store();
        QCOMPARE(zu_pruefen(), offen2 ? QString::number(offen2) : s("—"));
    }
};

QTEST_MAIN(TestVorlagenLesen)
#include "test_vorlagen_lesen.moc"
