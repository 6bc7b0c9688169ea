// The command menus: the import menu's entries; the builder, whose unavailable entries stay
// in the menu and explain themselves; the article, right-click, query and retailer menus with
// their conditions on a small database.
#include "befehlsmenues/befehlsmenues.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {
// The captions hold umlauts, dashes and typographic quotes, so each literal is decoded as UTF-8
// before it is compared with a menu text.
QString s(const char* text) { return QString::fromUtf8(text); }

// The captions of a menu, "—" for a separator.
QStringList texte(const befehlsmenues::Eintraege& eintraege) {
    // An entry is optional: one without a value is a separator. Keeping it in the list lets a
    // comparison check the grouping and order along with the captions.
    QStringList ergebnis;
    for (const auto& e : eintraege) ergebnis << (e ? e->text : s("—"));
    return ergebnis;
}
// The captions of the entries that are not available.
QStringList gesperrt(const befehlsmenues::Eintraege& eintraege) {
    // The state is a variant. An entry counts as available just when it holds the bool true; a
    // held false or a held text, even an empty one, puts its caption into the result.
    QStringList ergebnis;
    for (const auto& e : eintraege)
        if (e && !(std::holds_alternative<bool>(e->zustand) && std::get<bool>(e->zustand))) ergebnis << e->text;
    return ergebnis;
}
// Returns the reason text of the first entry with this caption. The result is also empty when the
// entry is available, holds a plain false or is not in the list, so the tests compare gesperrt()
// as well.
QString grund(const befehlsmenues::Eintraege& eintraege, const QString& text) {
    for (const auto& e : eintraege)
        if (e && e->text == text && std::holds_alternative<QString>(e->zustand)) return std::get<QString>(e->zustand);
    return QString();
}

// Compared word for word with the box text; it is expected for each command that has to wait until
// a running price run ends.
const QString laeuft_grund = s("Es läuft bereits eine Abfrage. Bitte abwarten oder über „Abbrechen“ beenden.");
// Expected in place of "please select" reasons while the database has no article, because asking
// for a selection makes no sense with an empty list.
const QString keiner = s("Es gibt noch keinen Artikel. Zuerst über „Artikel anlegen“ einen anlegen – danach steht "
                         "dieser Punkt zur Verfügung.");
}  // namespace

// Runs the menus against a database and a bare table. All other program state comes from the
// fields below, which the callbacks read, and each command merely leaves its name in a list, so a
// test sets fields, opens a menu and compares the lists.
class TestBefehlsmenues : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Handed to the menus as a raw pointer, so it has to outlive each object that menues()
    // returns.
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<QTableWidget> tabelle;
    std::unique_ptr<QPushButton> knopf;
    // Names of the commands that ran, in call order; an empty list proves that a click started
    // nothing.
    QStringList aufgerufen;
    // Texts passed to the melden callback, oldest first. An unavailable entry reports its reason
    // here in addition to showing a box.
    QStringList gemeldet;
    QList<qint64> ids;  // the sources in the database
    // What the menus take for the marked sources. It is independent of the rows selected in
    // tabelle, so a test can mark sources without touching the table.
    QList<qint64> markiert;
    // Answers of the matching callbacks: one row chosen, group chosen, grouped view, run active,
    // reset point present. They are not derived from each other, so a test sets a consistent
    // combination itself.
    bool eine = false, gruppe = false, gruppiert = false, lauf = false, punkt = false;

    // Builds the menus with callbacks that capture this and read the fields when called. A field
    // changed after construction therefore still takes effect, which import_wahl() uses; the
    // database pointer, in contrast, is fixed here.
    std::unique_ptr<befehlsmenues::Befehlsmenues> menues() {
        befehlsmenues::Befehlsmenues::Anbindung a;
        a.db = db.get();
        a.melden = [this](const QString& text) { gemeldet << text; };
        a.knopf = [this](const QString&) { return knopf.get(); };
        a.tabelle = [this] { return tabelle.get(); };
        a.markierte_ids = [this] { return markiert; };
        a.eine_zeile_gewaehlt = [this] { return eine; };
        a.gruppe_gewaehlt = [this] { return gruppe; };
        a.gruppiert = [this] { return gruppiert; };
        a.lauf_aktiv = [this] { return lauf; };
        a.ruecksetzpunkt_da = [this] { return punkt; };
        a.detail_anzeigen = [this] { aufgerufen << s("detail"); };
        // One callback serves both query commands; the flag is recorded as "alle" or "auswahl" so
        // the tests can tell them apart.
        a.abfragen = [this](bool alle) { aufgerufen << (alle ? s("alle") : s("auswahl")); };
        // Makes a callback that records a fixed name. The inner lambda keeps just the pointer,
        // which stays valid because the names passed below are string literals.
        const auto merken = [this](const char* name) { return [this, name] { aufgerufen << s(name); }; };
        a.artikel_importieren = merken("excel");
        a.paket_einlesen = merken("paket");
        a.artikel_suchen = merken("suchen");
        a.vollpaket_einlesen = merken("voll");
        a.aenderungen_quittieren = merken("quittieren");
        a.letzten_abruf_verwerfen = merken("verwerfen");
        a.profil_zuweisen = merken("profil");
        a.artikel_loeschen = merken("loeschen");
        a.shop_oeffnen = merken("shop");
        return std::make_unique<befehlsmenues::Befehlsmenues>(std::move(a));
    }
    // Creates sources numbered from 1 and appends their ids in that order: artikel(3) gives A-1 to
    // A-3 with addresses ending in /1 to /3. The expected address in zeilenmenue() relies on this
    // numbering.
    void artikel(int anzahl) {
        for (int i = 0; i < anzahl; ++i) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = QStringLiteral("A-%1").arg(i + 1);
            neu.url = QStringLiteral("https://www.shop-a.test/%1").arg(i + 1);
            ids << db->artikel_anlegen(neu);
        }
        // Sets the total number of rows, without cell contents. A second call in the same test
        // would lengthen ids but not add rows, so each test calls this once.
        tabelle->setRowCount(anzahl);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no recorded
    // call, id or flag carries over from one row to the next.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
        tabelle = std::make_unique<QTableWidget>(0, 1);
        // The right-click test counts selectedRows(), so a selection has to cover whole rows.
        tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
        knopf = std::make_unique<QPushButton>();
        aufgerufen.clear();
        gemeldet.clear();
        ids.clear();
        markiert.clear();
        eine = gruppe = gruppiert = lauf = punkt = false;
    }
    // Releases in the reverse order of init(): the database was created after the data folder and
    // goes before it.
    void cleanup() {
        tabelle.reset();
        db.reset();
        ordner.reset();
    }

    void import_eintraege() {
        auto m = menues();
        // The builder hands over the menu without showing it, and the caller owns it; the
        // unique_ptr deletes it, also when a failing check leaves the function early.
        std::unique_ptr<QMenu> menue(m->_import_menue_bauen());
        // This local list hides the helper of the same name, which takes entries and not finished
        // QActions.
        QStringList texte;
        for (QAction* a : menue->actions()) texte << (a->isSeparator() ? s("—") : a->text());
        QCOMPARE(texte, (QStringList{s("Artikelliste aus Excel oder CSV …"), s("Artikelpaket einlesen (.kvpaket) …"),
                                     s("—"), s("Vollständiges Paket eines Kollegen einlesen (.kvvoll) …")}));
        // A QMenu does not show the tool tips of its actions unless this property is switched on,
        // and the explanations would stay invisible.
        QVERIFY(menue->toolTipsVisible());
        for (QAction* a : menue->actions())
            if (!a->isSeparator()) QVERIFY2(a->isEnabled() && !a->toolTip().isEmpty(), qPrintable(a->text()));
        // Article packages may carry prices and history; logins never.
        QVERIFY(menue->actions().at(1)->toolTip().contains(s("Anmeldedaten sind bewusst nie enthalten.")));
    }

    void import_wahl_data() {
        QTest::addColumn<QString>("eintrag");
        QTest::addColumn<QString>("befehl");
        QTest::newRow("liste") << s("Artikelliste aus Excel oder CSV …") << s("excel");
        QTest::newRow("paket") << s("Artikelpaket einlesen (.kvpaket) …") << s("paket");
        QTest::newRow("voll") << s("Vollständiges Paket eines Kollegen einlesen (.kvvoll) …") << s("voll");
    }
    void import_wahl() {
        QFETCH(QString, eintrag);
        QFETCH(QString, befehl);
        testbib::Antworten antworten;
        // Built before lauf is set; the callback reads the flag when it is called, so the run
        // counts as active when the menu opens.
        auto m = menues();
        lauf = true;  // no conditions, not even a running price run
        // Scripts the choice for the next menu and is used up by it. The second import_menue()
        // below finds no choice left, which acts like Escape.
        antworten.menue(eintrag);
        m->import_menue();
        QCOMPARE(aufgerufen, QStringList{befehl});
        // Escape: nothing runs.
        m->import_menue();
        // Still the one entry of the first call: a second run would have appended another.
        QCOMPARE(aufgerufen, QStringList{befehl});
    }

    // An available entry runs its command and has no tool tip; an unavailable one shows its
    // reason, explains it when clicked and runs nothing.
    void bauen_data() {
        // titel is the box title derived from the caption: a trailing " …" or "  ▾" is cut off, so
        // "Hilfe  ▾" becomes "Hilfe", while a count as in "Auswahl aktualisieren (3)" stays.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("art");  // 0 available, 1 reason text, 2 false
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("grund");
        QTest::newRow("frei") << s("Löschen …") << 0 << QString() << QString();
        QTest::newRow("Grund") << s("Löschen …") << 1 << s("Löschen") << s("Erst auswählen.");
        // An empty reason still blocks the entry. The box then has an empty text, and the tool tip
        // falls back to the caption "Export".
        QTest::newRow("leerer Grund") << s("Export") << 1 << s("Export") << QString();
        // A plain false carries no text of its own, so the builder supplies this general sentence
        // for both tool tip and box.
        QTest::newRow("false") << s("Hilfe  ▾") << 2 << s("Hilfe") << s("Das ist gerade nicht möglich.");
        QTest::newRow("Klammer bleibt") << s("Auswahl aktualisieren (3)") << 1 << s("Auswahl aktualisieren (3)") << s("x");
    }
    void bauen() {
        QFETCH(QString, text);
        QFETCH(int, art);
        QFETCH(QString, titel);
        QFETCH(QString, grund);
        testbib::Antworten antworten;
        auto m = menues();
        bool lief = false;
        befehlsmenues::Eintrag e{text, [&] { lief = true; }, true};
        // Assigning a QString switches the variant from bool to text, which makes the entry
        // unavailable whatever the text says.
        if (art == 1) e.zustand = grund;
        if (art == 2) e.zustand = false;
        // A second unavailable entry built after it keeps its own reason.
        befehlsmenues::Eintrag anderer{s("Anderes"), [&] { lief = true; }, s("Anderer Grund")};
        // Three list elements give three actions, the nullopt becoming the separator at index 1;
        // the indexes below depend on this.
        std::unique_ptr<QMenu> menue(m->_menue_bauen({e, std::nullopt, anderer}));
        QVERIFY(menue->toolTipsVisible());
        QCOMPARE(menue->actions().size(), 3);
        QVERIFY(menue->actions().at(1)->isSeparator());
        QAction* aktion = menue->actions().at(0);
        // Holds for unavailable entries too. Qt ignores trigger() on a disabled action, so really
        // disabling it would leave no way to explain the reason on a click.
        QVERIFY(aktion->isEnabled());
        // Without a tool tip of its own an action shows its caption.
        QCOMPARE(aktion->toolTip(), art == 0 || grund.isEmpty() ? text : grund);
        aktion->trigger();
        QCOMPARE(lief, art == 0);
        if (art == 0) {
            QVERIFY(antworten.gefragt().isEmpty());
            return;
        }
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().front().titel, titel);
        QCOMPARE(antworten.gefragt().front().text, grund);
        QCOMPARE(gemeldet, QStringList{grund});
        // Triggered after the first entry, so its box is the second one recorded. It must show its
        // own text, which would fail if the actions shared one captured reason.
        menue->actions().at(2)->trigger();
        QCOMPARE(antworten.gefragt().at(1).text, s("Anderer Grund"));
        QVERIFY(!lief);
    }

    // The argument is the relative clause that completes the request to select an article. With an
    // empty database the clause is not used and the hint to create an article comes back.
    void grund_auswahl() {
        auto m = menues();
        QCOMPARE(m->_grund_auswahl(s("der gelöscht werden soll")), keiner);
        artikel(1);
        QCOMPARE(m->_grund_auswahl(s("der gelöscht werden soll")),
                 s("Bitte zuerst in der Liste den Artikel auswählen, der gelöscht werden soll."));
    }

    // The article button's menu: ten entries whatever is chosen, their availability following
    // the choice and the view.
    void artikelmenue_data() {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("markiert_zahl");
        QTest::addColumn<bool>("eine_zeile");
        QTest::addColumn<bool>("gruppe_gewaehlt");
        QTest::addColumn<bool>("gruppenansicht");
        QTest::addColumn<QStringList>("gesperrt_erwartet");
        QTest::addColumn<QString>("grund_profil");
        // Reasons are tested in a fixed order of precedence: an empty database and the grouped
        // view each win over a missing selection.
        const QString bitte_profil = s("Bitte zuerst in der Liste den Artikel auswählen, dem ein Markt zugewiesen werden soll.");
        const QString nur_einzeln = s("Das geht nur in der Ansicht „einzelne Quellen“ – oben in der Filterzeile umschalten.");
        const QStringList ohne_wahl{s("Weitere Quelle hinzufügen …"), s("Bei Händler suchen …"), s("Händlerquelle bearbeiten …"),
                                    s("Auswahl: Preisbasis / MwSt. ändern …"), s("Markt / Profil zuweisen …"), s("Löschen …")};
        QTest::newRow("nichts markiert") << 2 << 0 << false << false << false << ohne_wahl << bitte_profil;
        QTest::newRow("kein Artikel") << 0 << 0 << false << false << false << ohne_wahl << keiner;
        // Several marked sources suit every entry except editing, which needs exactly one chosen
        // row; eine is false here although two ids are marked.
        QTest::newRow("zwei markiert") << 2 << 2 << false << false << false << QStringList{s("Händlerquelle bearbeiten …")}
                                       << QString();
        // One group row stands for two marked sources. Editing is available because a single row
        // is chosen, while assigning a market is refused by the view and not by the selection.
        QTest::newRow("eine Gruppe") << 2 << 2 << true << true << true
                                     << QStringList{s("Markt / Profil zuweisen …")} << nur_einzeln;
        QTest::newRow("Gruppenansicht ohne Wahl")
            << 2 << 0 << false << false << true
            << QStringList{s("Weitere Quelle hinzufügen …"), s("Bei Händler suchen …"), s("Händlerquelle bearbeiten …"),
                           s("Auswahl: Preisbasis / MwSt. ändern …"), s("Markt / Profil zuweisen …"), s("Löschen …")}
            << nur_einzeln;
    }
    void artikelmenue() {
        QFETCH(int, anzahl);
        QFETCH(int, markiert_zahl);
        QFETCH(bool, eine_zeile);
        QFETCH(bool, gruppe_gewaehlt);
        QFETCH(bool, gruppenansicht);
        QFETCH(QStringList, gesperrt_erwartet);
        QFETCH(QString, grund_profil);
        artikel(anzahl);
        // Takes the first ids in creation order; with 0 the list is empty and stands for no
        // selection.
        markiert = ids.mid(0, markiert_zahl);
        eine = eine_zeile;
        gruppe = gruppe_gewaehlt;
        gruppiert = gruppenansicht;
        auto m = menues();
        const auto liste = m->_eintraege_artikel();
        QStringList erwartet{s("Artikel anlegen …"), s("Marktvergleich – Preise bei Händlern finden …"),
                             s("Weitere Quelle hinzufügen …"), s("Bei Händler suchen …"), s("—"), s("Aus Excel- oder CSV-Datei importieren …"),
                             s("Artikelpaket einlesen …"), s("—"),
                             gruppe_gewaehlt ? s("Stammdaten bearbeiten …") : s("Händlerquelle bearbeiten …"),
                             s("Auswahl: Preisbasis / MwSt. ändern …"), s("Markt / Profil zuweisen …"), s("Löschen …")};
        QCOMPARE(texte(liste), erwartet);
        // The data rows name the edit entry by its source caption. For a chosen group that caption
        // reads "Stammdaten bearbeiten …", so the expectation is put into the same wording; QFETCH
        // made a local copy, and the table data stays as it is.
        if (gruppe_gewaehlt) gesperrt_erwartet.replaceInStrings(s("Händlerquelle"), s("Stammdaten"));
        QCOMPARE(gesperrt(liste), gesperrt_erwartet);
        QCOMPARE(grund(liste, s("Markt / Profil zuweisen …")), grund_profil);
        // Rows without any article are left out, because their reason is the hint to create one.
        if (markiert_zahl == 0 && anzahl > 0)
            QCOMPARE(grund(liste, s("Löschen …")), s("Bitte zuerst in der Liste den Artikel auswählen, der gelöscht werden soll."));
    }

    // The right-click menu: the row entries without leading, trailing or doubled separators,
    // the run over the marked sources first, the product page of the first marked source.
    void zeilenmenue_data() {
        QTest::addColumn<int>("markiert_zahl");
        QTest::addColumn<bool>("laeuft");
        QTest::newRow("nichts markiert") << 0 << false;
        QTest::newRow("drei markiert") << 3 << false;
        QTest::newRow("drei markiert, Abruf läuft") << 3 << true;
    }
    void zeilenmenue() {
        QFETCH(int, markiert_zahl);
        QFETCH(bool, laeuft);
        artikel(3);
        markiert = ids.mid(0, markiert_zahl);
        lauf = laeuft;
        auto m = menues();
        QStringList erwartet{s("Marktvergleich – Preise bei Händlern finden …"), s("Weitere Quelle hinzufügen …"),
                             s("Bei Händler suchen …"), s("—"),
                             s("Händlerquelle bearbeiten …"), s("Auswahl: Preisbasis / MwSt. ändern …"),
                             s("Markt / Profil zuweisen …"), s("Löschen …")};
        // With true the list is cut down for the row menu: creating an article, the two imports
        // and one separator drop out, which turns the twelve elements of the button's menu into
        // eight.
        QCOMPARE(texte(m->_eintraege_artikel(true)), erwartet);

        testbib::Antworten antworten;
        tabelle->resize(300, 300);
        m->artikelmenue_zeigen(QPoint(5, 2000));  // below the last row: the selection stays
        // The opened menu is itself recorded as a question. A count of 1 therefore means that the
        // menu appeared and no box followed it.
        QCOMPARE(antworten.gefragt().size(), 1);
        erwartet << s("—") << s("Alle angezeigten auswählen") << s("Auswahl aufheben") << s("Auswahl umkehren")
                 << s("Änderungen gesehen");
        if (markiert_zahl) erwartet = QStringList{s("Auswahl aktualisieren (3)"), s("Im Browser ansehen"), s("—")} + erwartet;
        // The recorded menu text joins the captions with "|" and leaves separators out, so the
        // filter drops the elements that begin with "—". A dash further inside a caption does no
        // harm.
        QCOMPARE(antworten.gefragt().front().text, erwartet.filter(QRegularExpression(s("^[^—]"))).join(u'|'));
        QVERIFY(aufgerufen.isEmpty());
        if (!markiert_zahl) return;

        antworten.menue(s("Auswahl aktualisieren (3)"));
        m->artikelmenue_zeigen(QPoint(5, 2000));
        // The entry stays in the menu during a run; choosing it adds a box with the reason as the
        // last question instead of recording a command.
        if (laeuft) {
            QCOMPARE(antworten.gefragt().last().text, laeuft_grund);
            QVERIFY(aufgerufen.isEmpty());
        } else {
            QCOMPARE(aufgerufen, QStringList{s("auswahl")});
        }
        // The search at one retailer is reached from the row menu.
        aufgerufen.clear();
        antworten.menue(s("Bei Händler suchen …"));
        m->artikelmenue_zeigen(QPoint(5, 2000));
        // Expected in the row with a running price run as well: the search at a retailer does not
        // wait for the run.
        QCOMPARE(aufgerufen, QStringList{s("suchen")});
        antworten.menue(s("Im Browser ansehen"));
        m->artikelmenue_zeigen(QPoint(5, 2000));
        // Three sources are marked, yet one address is opened: that of the first id, created with
        // the ending /1.
        QCOMPARE(antworten.geoeffnet(), QList<QUrl>{QUrl(s("https://www.shop-a.test/1"))});
        // Just the last report is compared, since in the running case the refused query has
        // already reported its reason.
        QCOMPARE(gemeldet.last(), s("Im Standardbrowser geöffnet: https://www.shop-a.test/1"));
        // No changed source: acknowledging explains.
        antworten.menue(s("Änderungen gesehen"));
        m->artikelmenue_zeigen(QPoint(5, 2000));
        QCOMPARE(antworten.gefragt().last().text, s("Seit der letzten Abfrage hat sich kein Wert geändert."));
    }

    // A right-click on a row outside the selection selects it and shows it; inside a
    // selection of several rows it keeps them.
    void zeilenmenue_waehlt_zeile() {
        artikel(3);
        tabelle->resize(300, 300);
        // The clicks below are given as pixel positions, so the table is shown and laid out before
        // a position is matched to a row.
        tabelle->show();
        QVERIFY(QTest::qWaitForWindowExposed(tabelle.get()));
        auto m = menues();
        testbib::Antworten antworten;
        const int hoehe = tabelle->rowHeight(0);
        tabelle->selectRow(0);
        // Half a row height past two full rows is the middle of the third row, index 2: with a
        // height of 30 the position is 75, between 60 and 90.
        m->artikelmenue_zeigen(QPoint(5, hoehe * 2 + hoehe / 2));
        QCOMPARE(tabelle->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(tabelle->selectionModel()->selectedRows().front().row(), 2);
        QCOMPARE(aufgerufen, QStringList{s("detail")});
        // Selects rows 0 to 2; the next click lands in the middle of row 1, inside that range. The
        // detail command must not be recorded a second time.
        tabelle->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 0), true);
        m->artikelmenue_zeigen(QPoint(5, hoehe + hoehe / 2));
        QCOMPARE(tabelle->selectionModel()->selectedRows().size(), 3);
        QCOMPARE(aufgerufen, QStringList{s("detail")});
    }

    // "Im Browser ansehen" opens web addresses only, and says what became of the address: a
    // desktop that did not take it is no success.
    void seite_oeffnen_data() {
        // geoeffnet is the address handed to the desktop, and an empty one means that nothing was
        // handed over. meldung is the single report expected in each case.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("desktop_ok");
        QTest::addColumn<QString>("geoeffnet");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("https") << s("https://www.shop-a.test/x") << true << s("https://www.shop-a.test/x")
                               << s("Im Standardbrowser geöffnet: https://www.shop-a.test/x");
        QTest::newRow("ohne Schema") << s("www.shop-a.test/x") << true << s("https://www.shop-a.test/x")
                                     << s("Im Standardbrowser geöffnet: https://www.shop-a.test/x");
        // The address was handed over, so it still counts in geoeffnet; the refusal shows in the
        // report alone.
        QTest::newRow("Desktop lehnt ab")
            << s("https://www.shop-a.test/x") << false << s("https://www.shop-a.test/x")
            << s("Der Standardbrowser ließ sich nicht öffnen: https://www.shop-a.test/x");
        QTest::newRow("Datei") << s("file:///etc/passwd") << true << QString()
                               << s("Diese Adresse ist keine Web-Adresse und wird nicht geöffnet: file:///etc/passwd");
        QTest::newRow("leer") << QString() << true << QString() << s("Zu diesem Artikel ist keine Adresse hinterlegt.");
    }
    void seite_oeffnen() {
        QFETCH(QString, url);
        QFETCH(bool, desktop_ok);
        QFETCH(QString, geoeffnet);
        QFETCH(QString, meldung);
        artikel(1);
        // No WHERE is needed because the database holds a single source here.
        db->con.ausfuehren(u"UPDATE artikel SET url = ?", {url});
        db->con.commit();
        markiert = ids;
        testbib::Antworten antworten;
        antworten.desktop_erfolg(desktop_ok);
        // The temporary object lives until the end of this statement. What it did stays in
        // antworten and gemeldet, which outlive it.
        menues()->artikelseite_oeffnen();
        QCOMPARE(antworten.geoeffnet(), geoeffnet.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(geoeffnet)});
        QCOMPARE(gemeldet, QStringList{meldung});
    }

    // The query menu: what each entry does in each state (a run, no article, nothing marked,
    // no reset point, nothing changed).
    void abfragemenue_data() {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("markiert_zahl");
        QTest::addColumn<bool>("laeuft");
        QTest::addColumn<bool>("mit_punkt");
        QTest::addColumn<bool>("geaendert");
        QTest::addColumn<QString>("eintrag");
        QTest::addColumn<QString>("ergebnis");  // the command run, or the reason shown
        const QString alle = s("Alle Preise aktualisieren");
        const QString auswahl0 = s("Auswahl aktualisieren (0)");
        const QString auswahl2 = s("Auswahl aktualisieren (2)");
        const QString quittieren = s("Änderungen als gesehen markieren");
        const QString verwerfen = s("Letzten Abruf verwerfen …");
        QTest::newRow("alle") << 2 << 0 << false << false << false << alle << s("alle");
        QTest::newRow("alle ohne Artikel") << 0 << 0 << false << false << false << alle
                                           << s("Es gibt noch keinen Artikel, der abgefragt werden könnte. Zuerst über "
                                                "„Artikel → Artikel anlegen“ einen anlegen.");
        // Reset point and changes are present too, and the running price run still decides the
        // reason.
        QTest::newRow("alle während Abruf") << 2 << 0 << true << true << true << alle << laeuft_grund;
        QTest::newRow("Auswahl") << 2 << 2 << false << false << false << auswahl2 << s("auswahl");
        QTest::newRow("Auswahl leer") << 2 << 0 << false << false << false << auswahl0
                                      << s("Bitte zuerst in der Liste den Artikel auswählen, der abgefragt werden soll.");
        QTest::newRow("Auswahl ohne Artikel") << 0 << 0 << false << false << false << auswahl0 << keiner;
        QTest::newRow("Auswahl während Abruf") << 2 << 2 << true << false << false << auswahl2 << laeuft_grund;
        QTest::newRow("quittieren") << 2 << 0 << false << false << true << quittieren << s("quittieren");
        // Acknowledging changes does not depend on the run: this row runs the command during one,
        // and the next gets the "nothing changed" reason although a run is active.
        QTest::newRow("quittieren während Abruf") << 2 << 0 << true << false << true << quittieren << s("quittieren");
        QTest::newRow("nichts zu quittieren")
            << 2 << 0 << true << false << false << quittieren
            << s("Seit der letzten Abfrage hat sich kein Wert geändert – es gibt nichts zu quittieren.");
        QTest::newRow("verwerfen") << 2 << 0 << false << true << false << verwerfen << s("verwerfen");
        QTest::newRow("verwerfen ohne Punkt") << 2 << 0 << false << false << false << verwerfen
                                              << s("Es ist noch kein Abruf mit Rücksetzpunkt vorhanden.");
        // The reset point exists, so the refusal comes from the run alone.
        QTest::newRow("verwerfen während Abruf") << 2 << 0 << true << true << false << verwerfen << laeuft_grund;
    }
    void abfragemenue() {
        QFETCH(int, anzahl);
        QFETCH(int, markiert_zahl);
        QFETCH(bool, laeuft);
        QFETCH(bool, mit_punkt);
        QFETCH(bool, geaendert);
        QFETCH(QString, eintrag);
        QFETCH(QString, ergebnis);
        artikel(anzahl);
        if (geaendert) {
            // Marks every source as changed; the menu takes this condition from the database, not
            // from a callback.
            db->con.ausfuehren(u"UPDATE artikel SET geaendert = 1");
            db->con.commit();
        }
        markiert = ids.mid(0, markiert_zahl);
        lauf = laeuft;
        punkt = mit_punkt;
        testbib::Antworten antworten;
        antworten.menue(eintrag);
        menues()->menue_abfrage();
        QCOMPARE(antworten.gefragt().front().text.split(u'|'),
                 (QStringList{s("Alle Preise aktualisieren"), QStringLiteral("Auswahl aktualisieren (%1)").arg(markiert_zahl),
                              s("Änderungen als gesehen markieren"), s("Letzten Abruf verwerfen …")}));
        // One recorded question is the menu alone, so the command must have run and ergebnis is
        // its name. A second question is the box of an unavailable entry, and ergebnis is then the
        // reason in it.
        if (antworten.gefragt().size() == 1) {
            QCOMPARE(aufgerufen, QStringList{ergebnis});
        } else {
            QVERIFY(aufgerufen.isEmpty());
            QCOMPARE(antworten.gefragt().at(1).text, ergebnis);
        }
    }

    // The retailer menu's assignment needs a marked source, in the grouped view too.
    void haendlermenue_data() {
        QTest::addColumn<int>("markiert_zahl");
        QTest::addColumn<bool>("gruppenansicht");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("markiert") << 1 << false << s("profil");
        // The grouped view does not block the assignment here, whereas artikelmenue() expects the
        // article menu to refuse its own assignment in that view.
        QTest::newRow("Gruppe markiert") << 2 << true << s("profil");
        QTest::newRow("nichts markiert")
            << 0 << false << s("Bitte zuerst in der Liste den Artikel auswählen, dem ein Markt zugewiesen werden soll.");
    }
    void haendlermenue() {
        QFETCH(int, markiert_zahl);
        QFETCH(bool, gruppenansicht);
        QFETCH(QString, ergebnis);
        artikel(2);
        markiert = ids.mid(0, markiert_zahl);
        gruppiert = gruppenansicht;
        testbib::Antworten antworten;
        // The choice has to be scripted before menue_shops() opens the menu, as the call takes its
        // answer while it runs.
        antworten.menue(s("Markt / Anmeldung zuweisen …"));
        menues()->menue_shops();
        QCOMPARE(antworten.gefragt().front().text,
                 s("Händler öffnen und anmelden …|Märkte und Anmeldungen verwalten …|Markt / Anmeldung zuweisen …|"
                   "Händler-Vorlagen verwalten …"));
        // As in abfragemenue(), the number of questions tells whether ergebnis is a command name
        // or the reason shown.
        if (antworten.gefragt().size() == 1) QCOMPARE(aufgerufen, QStringList{ergebnis});
        else QCOMPARE(antworten.gefragt().at(1).text, ergebnis);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included at
// the end because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBefehlsmenues)
#include "test_befehlsmenues.moc"
