// The template manager: window state, shop table and detail, article lists, the template
// commands, the quick transfer and opening an article, on a small store of two retailers.
#include "bib/antworten.h"
#include "bib/datenordner.h"

#include "basis/json.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/farben.h"
#include "vorlagen/vorlagen_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

using vorlagen::VorlagenDialog;

namespace {

// Literals in this file are UTF-8, so umlauts, „“ and · compare correctly with what the widgets
// show.
QString s(const char* text) { return QString::fromUtf8(text); }
basis::Json j(const char* text) { return basis::json_lesen(text); }

// Two fields, the price first. The dialog adds a row for the product image, which is why the tests
// expect 3 fields where two are stored here.
const char* EINZEL =
    R"([{"name":"Preis","selektor":".preis","ist_preis":true},{"name":"Bezeichnung","selektor":"h1.titel","ist_preis":false}])";
// Other selectors than EINZEL, so the two are never merged. Its first field has another name as
// well: "Staffelpreis" against "Preis" at index 0 tells a test which set a record holds.
const char* STAFFEL =
    R"([{"name":"Staffelpreis","selektor":".staffel td","ist_preis":true},{"name":"Staffelmenge","selektor":".staffel th","ist_preis":false}])";

// shop-a.de: the variants "Einzelpreis" and "Aktion" (technically alike) and "Staffelpreis"
// (different); sources open (no selector), set up (selector, no template), checked (template
// confirmed). shop-b.de: one open source, no template.
struct Aufbau {
    // The order of these members matters. They are destroyed in reverse, so the dialog goes first,
    // while the database and the prepared answers it was built with still exist.
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    testbib::Antworten antworten;
    std::unique_ptr<VorlagenDialog> dialog;
    // Ids as the store assigned them, filled by the constructor. Tests compare against these and
    // not against fixed numbers.
    qint64 offen = 0, eingerichtet = 0, geprueft = 0, b_offen = 0;
    // Ids handed to the in-place editor, in call order. Stays empty when an article is opened by
    // closing the dialog instead.
    QList<qint64> bearbeitet;
    // Counts the calls of the label factory; rollen keeps the role of each call in the same order.
    // Both move only if bauen() was given the factory.
    int beschriftungen = 0;
    QStringList rollen;

    qint64 artikel(const char* nummer, const char* url, const char* felder, const char* bezeichnung = "Ding") {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = s(bezeichnung);
        neu.url = s(url);
        neu.felder = j(felder);
        return datenbank.artikel_anlegen(neu);
    }

    // Fills the store but builds no dialog, so a test can still add retailers, templates or
    // settings before bauen(). The order of creation counts: the open list shows the newest first
    // and the quick transfer works from A-1 to A-3.
    Aufbau() {
        offen = artikel("A-1", "https://www.shop-a.de/1", R"([{"name":"Preis","selektor":"","ist_preis":true}])", "");
        eingerichtet = artikel("A-2", "https://www.shop-a.de/2", EINZEL);
        geprueft = artikel("A-3", "https://www.shop-a.de/3", EINZEL);
        b_offen = artikel("B-1", "https://shop-b.de/1", R"([{"name":"Preis","selektor":"","ist_preis":true}])");
        datenbank.variante_speichern(s("shop-a.de"), s("Einzelpreis"), j(EINZEL), s("einzel"), std::nullopt, false);
        // Same fields as "Einzelpreis", so the two form a group for merging. The origin carries <,
        // > and & on purpose, to show that stored values are escaped before they reach the rich
        // text.
        datenbank.variante_speichern(s("shop-a.de"), s("Aktion"), j(EINZEL), s("einzel"),
                                     j(R"({"id":1,"eigene_nummer":"<b>A&1</b>","url":"https://x.de/<i>"})"), false);
        datenbank.variante_speichern(s("shop-a.de"), s("Staffelpreis"), j(STAFFEL), s("staffel"), std::nullopt, false);
        // Bound and confirmed (true). This alone takes A-3 out of the open sources: A-2 has the
        // same fields but no binding and still counts as open.
        datenbank.artikel_variante_merken(geprueft, s("Einzelpreis"), true);
    }

    // Builds the dialog over the store as it is at this moment, so it comes after all preparation
    // of the data. Questions go to antworten, where a test has to queue its answers before it
    // calls a command.
    void bauen(bool mit_fabrik = false, std::function<bool(qint64)> editor = {}) {
        vorlagen::Vorlagendienste d;
        d.rueckfragen = &antworten;
        // Without the factory the service stays unset and the counters stay at 0.
        if (mit_fabrik)
            d.beschriftung = [this](const QString& text, const QString& rolle) {
                ++beschriftungen;
                rollen << rolle;
                return VorlagenDialog::beschriftung(text, rolle);
            };
        // An empty std::function is false here, so the dialog then gets no in-place editor at all.
        if (editor)
            d.bearbeiten = [this, editor](qint64 id, QDialog* eltern) {
                // Recorded before the parent is checked, so a call with the wrong parent still
                // shows up in the list.
                bearbeitet << id;
                // The editor must be opened on top of this dialog. With another parent the &&
                // stops early: the editor does not run and the dialog is told the edit was
                // cancelled.
                return eltern == dialog.get() && editor(id);
            };
        dialog = std::make_unique<VorlagenDialog>(datenbank, nullptr, std::move(d));
    }
    // QVERIFY leaves only this helper when it fails. The test is marked as failed but its next
    // lines still run.
    void shop(const char* domain) { QVERIFY(dialog->shop_waehlen(s(domain))); }
    QString zelle(int r, int c) const { return dialog->tabelle->item(r, c)->text(); }
    // Names come from the record attached to each entry, not from its label, since the label also
    // holds counts ("Einzelpreis   ·   3 Felder   ·   1 Artikel"). The order is the one shown.
    QStringList namen() const {
        QStringList n;
        for (int i = 0; i < dialog->vorlagenliste->count(); ++i)
            n << basis::json_feld_text(*VorlagenDialog::_variante_von(dialog->vorlagenliste->item(i)), "name");
        return n;
    }
    // Article ids from Qt::UserRole in display order, so a comparison checks the sorting along
    // with the content.
    QList<qint64> ids(QListWidget* liste) const {
        QList<qint64> l;
        for (int i = 0; i < liste->count(); ++i) l << liste->item(i)->data(Qt::UserRole).toLongLong();
        return l;
    }
    // Makes the template with exactly this name current. If there is none, the selection stays as
    // it was and nothing is reported, so a misspelt name shows only in the checks that follow.
    void vorlage_waehlen(const char* name) {
        for (int i = 0; i < dialog->vorlagenliste->count(); ++i)
            if (basis::json_feld_text(*VorlagenDialog::_variante_von(dialog->vorlagenliste->item(i)), "name") == s(name))
                dialog->vorlagenliste->setCurrentRow(i);
    }
    // Reads the binding from the store and not from the dialog, so it proves what was really
    // written. An article without a template gives an empty string. The id must exist, as the
    // result is dereferenced unchecked.
    QString vorlage_name(qint64 id) { return db::als_text(datenbank.artikel(id)->wert("vorlage_name")); }
};

}  // namespace

// Each test builds its own Aufbau, so no data passes from one to the next. What they do share is
// the process: the language and the application's style sheet. A test that changes these must put
// them back before its first check, because a failing check returns at once.
class TestVorlagenDialog : public QObject {
    Q_OBJECT

private slots:
    void fenster_beim_oeffnen() {
        Aufbau f;
        f.bauen(true);
        auto* d = f.dialog.get();
        QCOMPARE(d->windowTitle(), s("Händler-Vorlagen"));
        // Exactly four labels from the factory, the first as a hint.
        QCOMPARE(f.beschriftungen, 4);
        QCOMPARE(f.rollen, (QStringList{s("hinweis"), s("feldname"), s("feldname"), s("feldname")}));
        QCOMPARE(d->artikel_tabs->currentWidget(), d->offen_tab);
        // All counters stand at 0 although the store holds open sources: the lists belong to a
        // retailer and none is chosen yet.
        QCOMPARE(d->artikel_tabs->tabText(2), s("Handlungsbedarf (0)"));
        QCOMPARE(d->artikel_tabs->tabText(0), s("Offen / nicht geprüft (0)"));
        QVERIFY(!d->btn_artikel_oeffnen->isEnabled());
        QVERIFY(!d->btn_stopp->isEnabled());
        // isHidden() and not isVisible(): the window is never shown here, so isVisible() would be
        // false for every child and prove nothing. isHidden() tells whether the widget itself was
        // hidden.
        QVERIFY(d->balken->isHidden());
        QCOMPARE(d->status->text(), s("Einen Händler in der Liste auswählen."));
        QCOMPARE(d->herkunft->text(), s("Keine Vorlage ausgewählt."));
        QVERIFY(d->btn_problem_alle->isHidden());
        // Every command that needs a retailer or a template stays locked until one is chosen. The
        // message names the button that failed.
        for (auto* k : {d->btn_neu_aus_artikel, d->btn_auto, d->btn_pruefend, d->btn_zusammenfuehren,
                        d->btn_umbenennen, d->btn_loeschen, d->btn_schnell})
            QVERIFY2(!k->isEnabled(), qPrintable(k->text()));
        QCOMPARE(d->tabelle->rowCount(), 2);
        QVERIFY(d->tabelle->selectionModel()->selectedRows().isEmpty());
        // The tour's targets, in order.
        const auto schritte = d->_tour_schritte();
        QCOMPARE(schritte.size(), std::size_t(3));
        // ziel is called, not read: a step looks up its widget only when asked for it.
        QCOMPARE(schritte[0].ziel(), d->tabelle);
        QCOMPARE(schritte[1].ziel(), d->btn_neu_aus_artikel);
        QCOMPARE(schritte[2].ziel(), d->btn_pruefend);
        // The tour avoids the familiar form of address. The blanks around the word keep others
        // such as "Produkt" from matching.
        for (const auto& schritt : schritte) QVERIFY(!schritt.text.contains(s(" du ")));
    }

    void tourknopf_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<bool>("sichtbar");
        QTest::newRow("an") << s("1") << true;
        QTest::newRow("aus") << s("0") << false;
    }
    void tourknopf() {
        QFETCH(QString, wert);
        QFETCH(bool, sichtbar);
        Aufbau f;
        // Set before bauen(), so the dialog finds the value when it is built.
        f.datenbank.einstellung_setzen(s("hilfe_knoepfe"), wert);
        f.bauen();
        QCOMPARE(!f.dialog->btn_tour->isHidden(), sichtbar);
    }

    void shoptabelle_und_detail() {
        Aufbau f;
        f.bauen();
        auto* d = f.dialog.get();
        QCOMPARE(f.zelle(0, 0), s("shop-a.de"));
        // All three sources of shop-a.de, whatever their state.
        QCOMPARE(f.zelle(0, 1), s("3"));
        // Two open (no selector; set up but unbound), one bound but its check is there: 2 + 0.
        QCOMPARE(f.zelle(0, 2), s("2"));
        // The line break ties the count to the end of its line in the tooltip.
        QVERIFY(d->tabelle->item(0, 0)->toolTip().contains(s("3 Vorlagen\n")));
        QCOMPARE(f.zelle(1, 0), s("shop-b.de"));
        QVERIFY(d->tabelle->item(1, 0)->toolTip().contains(s("0 Vorlagen\n")));
        // An unknown domain is reported by false, not by an exception.
        QVERIFY(!d->shop_waehlen(s("gibt-es-nicht.de")));

        f.shop("shop-a.de");
        QCOMPARE(d->_gewaehlte_domain(), std::optional<QString>(s("shop-a.de")));
        // Sorted by name, not in the order of saving, which was Einzelpreis, Aktion, Staffelpreis.
        // The later index 1 for "Einzelpreis" and the first entry "Aktion" rest on this.
        QCOMPARE(f.namen(), (QStringList{s("Aktion"), s("Einzelpreis"), s("Staffelpreis")}));
        QCOMPARE(d->vorlagen_kopf->text(), s("Vorlagen dieses Händlers (3)"));
        // 3 fields are the two stored ones plus the product image; the 1 article is A-3, the only
        // one bound to this template.
        QCOMPARE(d->vorlagenliste->item(1)->text(), s("Einzelpreis   ·   3 Felder   ·   1 Artikel"));
        QVERIFY(d->btn_zusammenfuehren->isEnabled());
        QVERIFY(d->btn_pruefend->isEnabled());
        QVERIFY(d->btn_schnell->isEnabled());
        QVERIFY(d->status->text().startsWith(s("shop-a.de: 3 Artikel, davon 2 noch nicht erfolgreich geprüft. 3 Vorlagen")));
        // "Aktion" is current: its origin is shown, every stored value escaped.
        QVERIFY(d->herkunft->text().contains(s("&lt;b&gt;A&amp;1&lt;/b&gt;")));
        QVERIFY(d->herkunft->text().contains(s("https://x.de/&lt;i&gt;")));
        // The raw tag must not appear anywhere. Finding the escaped form alone would not rule out
        // a second, unescaped place.
        QVERIFY(!d->herkunft->text().contains(s("<i>")));
        QVERIFY(d->herkunft->text().endsWith(s("Benutzt von 0 Artikeln")));
        // Rows 0 and 1 are the fields of EINZEL, row 2 is the product image, which has no selector
        // in the template and names the retailer's product data as its source.
        QCOMPARE(d->feldtabelle->rowCount(), 3);
        QCOMPARE(d->feldtabelle->item(0, 2)->text(), s("von einer markierten Stelle der Seite"));
        QCOMPARE(d->feldtabelle->item(2, 0)->text(), s("Produktbild"));
        QCOMPARE(d->feldtabelle->item(2, 2)->text(), s("aus den Produktdaten des Händlers"));

        // A shop without templates.
        f.shop("shop-b.de");
        QCOMPARE(d->vorlagenliste->count(), 0);
        // What creates a template is allowed without one, what applies or merges templates is not.
        QVERIFY(d->btn_neu_aus_artikel->isEnabled());
        QVERIFY(d->btn_auto->isEnabled());
        QVERIFY(!d->btn_pruefend->isEnabled());
        QVERIFY(!d->btn_zusammenfuehren->isEnabled());
        QVERIFY(!d->btn_schnell->isEnabled());
        QVERIFY(d->status->text().startsWith(s("Für shop-b.de gibt es noch keine Vorlage.")));
    }

    // In English the retailer's status, its tooltip and the field table speak English, counted
    // in the right form.
    void englisch() {
        sprache::programmordner_setzen(QString());
        sprache::waehlen(s("en"));
        Aufbau f;
        f.bauen();
        auto* d = f.dialog.get();
        // All texts are collected first and checked only after the language is German again. A
        // check that failed in between would leave English on for the tests that follow.
        const QString tip = d->tabelle->item(0, 0)->toolTip();
        f.shop("shop-a.de");
        const QString status = d->status->text();
        const QString quelle = d->feldtabelle->item(0, 2)->text();
        const QString preis = d->feldtabelle->item(0, 1)->text();
        QStringList felder;
        for (int r = 0; r < d->feldtabelle->rowCount(); ++r) felder << d->feldtabelle->item(r, 0)->text();
        // The run's reasons as it stores them, in German.
        basis::Json ergebnisse = j(R"([{"grund":"weder Vorlage noch automatische Preisfindung erfolgreich"},
            {"grund":"2 von 4 Feldern gelesen, offen: Staffelpreis, Produktbild; neues Seitenlayout bestätigt und als „Einzelpreis“ gespeichert"},
            {"grund":"Anmeldung abgelaufen oder erforderlich – Händler im Profil „Nord“ öffnen und erneut anmelden"}])");
        // The ids are put in after parsing because the store assigns them.
        ergebnisse[0]["artikel_id"] = f.offen;
        ergebnisse[1]["artikel_id"] = f.eingerichtet;
        ergebnisse[2]["artikel_id"] = f.geprueft;
        d->_problem_ergebnisse_laden(s("shop-a.de"), ergebnisse, false);
        // One string per entry: the reason, which is the last part of the label after "  ·  ",
        // then "|" and the tooltip. The search for German words thus covers both, while startsWith
        // below looks at the label.
        QStringList gruende;
        for (int i = 0; i < d->problemliste->count(); ++i)
            gruende << d->problemliste->item(i)->text().section(s("  ·  "), -1) + u'|' + d->problemliste->item(i)->toolTip();
        f.shop("shop-b.de");
        const QString leer = d->status->text();
        // Back to German before the first check.
        sprache::waehlen(s("de"));
        QVERIFY2(tip.contains(s("3 articles\n3 templates\n")), qPrintable(tip));
        QVERIFY2(tip.contains(s("not set up yet")), qPrintable(tip));
        QCOMPARE(status, s("shop-a.de: 3 articles, 2 of them not yet checked successfully. 3 templates stored."));
        QCOMPARE(quelle, s("from a marked place on the page"));
        QVERIFY(preis == s("yes") || preis == s("no"));
        QVERIFY2(leer.startsWith(s("There is no template for shop-b.de yet.")), qPrintable(leer));
        // The field table and the problem list hold no German word of the stored names and
        // reasons.
        QVERIFY2(felder.contains(s("Price")) && felder.contains(s("Product image")), qPrintable(felder.join(u',')));
        QCOMPARE(gruende.size(), 3);
        // Whole words only, so the English "Profile" does not count as "Profil". Unicode
        // properties are needed for the umlauts: without them ö is no word character, there is no
        // word boundary between a blank and "öffnen", and that word would slip through.
        const QRegularExpression deutsch(s("\\b(weder|Vorlage|Feldern|gelesen|offen|Staffelpreis|Produktbild|Preis|"
                                           "bestätigt|gespeichert|Einzelpreis|Anmeldung|Händler|Profil|öffnen)\\b"),
                                         QRegularExpression::UseUnicodePropertiesOption);
        for (const QString& text : felder + gruende) QVERIFY2(!deutsch.match(text).hasMatch(), qPrintable(text));
        // The counts, the field names and the template's name inside the quotes are each
        // translated: "Staffelpreis" becomes "Tier price", "Einzelpreis" becomes "Single price".
        QVERIFY2(gruende[1].startsWith(s("2 of 4 fields read, open: Tier price, Product image; new page layout confirmed "
                                         "and saved as “Single price”")),
                 qPrintable(gruende[1]));
    }

    // At 1024x600 and 1366x768, under the program's style sheet and in both languages, the
    // retailer table shows its columns whole beside the other panes: no title cut at the
    // table's edge, the retailer at no less than its floor. Two retailers alike but for their
    // middle stay apart where their names are cut, and show whole where the column has room.
    void haendlertabelle_ganz_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QSize>("groesse");
        // Whether the two long names must show uncut. This is asked only at the larger size; at
        // 1024 it is enough that they can be told apart.
        QTest::addColumn<bool>("ganz");
        QTest::newRow("de 1024") << s("de") << QSize(1024, 600) << false;
        QTest::newRow("en 1024") << s("en") << QSize(1024, 600) << false;
        QTest::newRow("de 1366") << s("de") << QSize(1366, 768) << true;
        QTest::newRow("en 1366") << s("en") << QSize(1366, 768) << true;
    }
    void haendlertabelle_ganz() {
        QFETCH(QString, sprache);
        QFETCH(QSize, groesse);
        QFETCH(bool, ganz);
        // The style sheet changes fonts and padding and with them the column widths, so it has to
        // be in place before the dialog is measured.
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        sprache::programmordner_setzen(QString());
        sprache::waehlen(sprache);
        Aufbau f;
        // Same beginning "backstuben-" and same ending ".de". Cutting at the end would make both
        // look alike, and so would cutting out the part before ".de".
        const QStringList namen{s("backstuben-bedarf.de"), s("backstuben-profi.de")};
        for (const QString& name : namen)
            f.datenbank.artikel_anlegen([&] {
                db::Datenbank::NeuerArtikel neu;
                neu.eigene_nummer = s("C-") + name;
                neu.url = s("https://www.%1/p/1").arg(name);
                return neu;
            }());
        f.bauen();
        auto* d = f.dialog.get();
        d->resize(groesse);
        d->show();
        // Only remembered here. The check waits until the language and the style sheet are
        // restored further down.
        const bool gezeigt = QTest::qWaitForWindowExposed(d);
        QTableWidget* t = d->tabelle;
        const QHeaderView* kopf = t->horizontalHeader();
        // Sum of all column widths. If it is larger than the viewport, the last title is cut at
        // the edge; a scroll bar maximum above 0 says the same from the view's side.
        int summe = 0;
        for (int i = 0; i < t->columnCount(); ++i) summe += kopf->sectionSize(i);
        const int sicht = t->viewport()->width(), leiste = t->horizontalScrollBar()->maximum();
        // Starts at column 1: the retailer's column may be narrower than its content and has its
        // own floor, boden, while the others must hold their full title.
        QStringList zu_schmal;
        for (int i = 1; i < t->columnCount(); ++i)
            if (kopf->sectionSize(i) < kopf->sectionSizeHint(i)) zu_schmal << t->horizontalHeaderItem(i)->text();
        const int haendler = kopf->sectionSize(0);
        const int boden = tabellen::haendlerspalte_mindestbreite(t->fontMetrics());
        // Each name as the retailer's cell draws it.
        struct Zelle : tabellen::HaendlerDelegate {
            using HaendlerDelegate::HaendlerDelegate;
            using HaendlerDelegate::initStyleOption;
        } delegat;
        // Full domain to the text as drawn, so the checks do not depend on the row order.
        QMap<QString, QString> gezeigt_als;
        for (int r = 0; r < t->rowCount(); ++r) {
            // Rebuilds what the view hands its delegate when painting. The rectangle has to be set
            // before the text is fitted, since the fitting depends on the room, and visualRect()
            // is meaningful only because the table has been shown and laid out.
            QStyleOptionViewItem zelle;
            zelle.initFrom(t);
            zelle.widget = t;
            const QModelIndex index = t->model()->index(r, 0);
            zelle.rect = t->visualRect(index);
            delegat.initStyleOption(&zelle, index);
            tabellen::haendlertext_einpassen(zelle);
            gezeigt_als[index.data().toString()] = zelle.text;
        }
        d->close();
        // Undoes both global changes. Everything measured is in local variables by now, so the
        // checks can follow and return early without harm.
        sprache::waehlen(s("de"));
        qApp->setStyleSheet(QString());
        QVERIFY(gezeigt);
        QVERIFY2(summe <= sicht && leiste == 0, qPrintable(s("%1 px of columns in %2 px").arg(summe).arg(sicht)));
        QVERIFY2(zu_schmal.isEmpty(), qPrintable(zu_schmal.join(u',')));
        QVERIFY2(haendler >= boden, qPrintable(s("%1 px, floor %2 px").arg(haendler).arg(boden)));
        // The part that tells them apart stays.
        const QString a = gezeigt_als.value(namen[0]), b = gezeigt_als.value(namen[1]);
        // A domain missing from the table gives an empty string and fails here too.
        QVERIFY2(a.endsWith(s("-bedarf.de")), qPrintable(a));
        QVERIFY2(b.endsWith(s("-profi.de")), qPrintable(b));
        if (ganz) {
            QCOMPARE(a, namen[0]);
            QCOMPARE(b, namen[1]);
        }
    }

    // A template name that looks like markup is shown literally in the origin's first line.
    void herkunft_name_maskiert() {
        Aufbau f;
        // Holds a closed tag, an ampersand and a tag left open. Unescaped, the open <i> would also
        // set the rest of the text in italics. Saved before bauen(), for shop-b.de, which has no
        // other template.
        f.datenbank.variante_speichern(s("shop-b.de"), s("<b>Neu</b> & <i>Co"), j(EINZEL), s("einzel"), std::nullopt,
                                       false);
        f.bauen();
        auto* d = f.dialog.get();
        f.shop("shop-b.de");
        f.vorlage_waehlen("<b>Neu</b> & <i>Co");
        // Only the part before the first <br>. The outer <b> there is the dialog's own markup,
        // everything between is the escaped name.
        const QString erste = d->herkunft->text().section(s("<br>"), 0, 0);
        QVERIFY2(erste.startsWith(s("<b>&lt;b&gt;Neu&lt;/b&gt; &amp; &lt;i&gt;Co</b> – ")), qPrintable(erste));
        QVERIFY(!d->herkunft->text().contains(s("<i>")));
    }

    void artikellisten() {
        Aufbau f;
        f.bauen();
        auto* d = f.dialog.get();
        f.shop("shop-a.de");
        // Open by the store's rule: no selector, and set up but never bound; newest first.
        QCOMPARE(f.ids(d->offeneliste), (QList<qint64>{f.eingerichtet, f.offen}));
        // A-1 was created without a name, so a placeholder stands in its place.
        QCOMPARE(d->offeneliste->item(1)->text(), s("A-1  ·  ohne Bezeichnung"));
        QCOMPARE(d->artikel_tabs->tabText(0), s("Offen / nicht geprüft (2)"));
        f.vorlage_waehlen("Einzelpreis");
        QCOMPARE(f.ids(d->artikelliste), (QList<qint64>{f.geprueft}));
        QVERIFY(d->artikelliste->item(0)->text().startsWith(s("A-3  ·  Ding  ·  ")));
        QCOMPARE(d->artikel_tabs->tabText(1), s("Mit dieser Vorlage (1)"));
        // Field-based targets count the set-up source as set up; the store's rule does not.
        QCOMPARE(d->_zielartikel(s("shop-a.de"), true).size(), std::size_t(1));
        // The second argument limits the result to open sources, the third picks the store's rule
        // for "open". Traced: by fields only A-1, by the store's rule A-1 and A-2, without the
        // limit all three.
        QCOMPARE(d->_zielartikel(s("shop-a.de"), true, true).size(), std::size_t(2));
        QCOMPARE(d->_zielartikel(s("shop-a.de"), false).size(), std::size_t(3));
        // No retailer means no targets, not all sources of the store.
        QVERIFY(d->_zielartikel(QString(), false).empty());

        // One source moved: it leaves the template's list and stands on top of the open one.
        f.datenbank.artikel_variante_merken(f.geprueft, s("Staffelpreis"), false);
        // The store was changed directly, so the dialog has to be told which article to sort in
        // anew.
        d->_artikellisten_artikel_aktualisieren(f.geprueft);
        QCOMPARE(f.ids(d->offeneliste).first(), f.geprueft);
        QVERIFY(f.ids(d->artikelliste).isEmpty());
        QCOMPARE(d->artikel_tabs->tabText(1), s("Mit dieser Vorlage (0)"));

        // The chosen article is the current entry of the current tab's list only.
        d->offeneliste->setCurrentRow(0);
        // The open list keeps its current row while its tab is in the background. The list in
        // front is empty, so nothing counts as chosen and the button is locked.
        d->artikel_tabs->setCurrentWidget(d->zugeordnet_tab);
        QCOMPARE(d->_listen_artikel_id(), std::nullopt);
        QVERIFY(!d->btn_artikel_oeffnen->isEnabled());
        d->artikel_tabs->setCurrentWidget(d->offen_tab);
        QCOMPARE(d->_listen_artikel_id(), std::optional<qint64>(f.geprueft));
        QVERIFY(d->btn_artikel_oeffnen->isEnabled());
    }

    void umbenennen_und_loeschen() {
        Aufbau f;
        f.bauen();
        auto* d = f.dialog.get();
        f.shop("shop-a.de");
        f.vorlage_waehlen("Einzelpreis");
        // Unchanged name: refused with a box, nothing changes.
        f.antworten.text(s("Einzelpreis"));
        d->umbenennen();
        QCOMPARE(f.antworten.gefragt().last().titel, s("Name nicht möglich"));
        QVERIFY(!d->geaendert);
        // Blanks at both ends are dropped, which the status and the stored name below confirm.
        f.antworten.text(s("  Normal  "));
        d->umbenennen();
        QVERIFY(d->geaendert);
        QCOMPARE(d->status->text(), s("Vorlage heißt jetzt „Normal“."));
        // Renaming carries the bound articles along; A-3 would otherwise point to a name that no
        // longer exists.
        QCOMPARE(f.vorlage_name(f.geprueft), s("Normal"));

        // Selected again by the new name, so that deleting acts on it whatever entry is current
        // after the rename.
        f.vorlage_waehlen("Normal");
        f.antworten.knopf(QMessageBox::No);
        d->loeschen();
        QVERIFY(f.namen().contains(s("Normal")));
        f.antworten.knopf(QMessageBox::Yes);
        d->loeschen();
        QVERIFY(!f.namen().contains(s("Normal")));
        // Deleting also releases the articles that were bound to the template.
        QCOMPARE(f.vorlage_name(f.geprueft), QString());
        QCOMPARE(d->status->text(), s("Vorlage „Normal“ gelöscht."));
    }

    void aus_artikel_holen_fragt_vor_dem_ueberschreiben_data() {
        QTest::addColumn<bool>("ja");
        QTest::newRow("nein") << false;
        QTest::newRow("ja") << true;
    }
    void aus_artikel_holen_fragt_vor_dem_ueberschreiben() {
        QFETCH(bool, ja);
        Aufbau f;
        f.bauen();
        auto* d = f.dialog.get();
        f.shop("shop-a.de");
        // The chosen article's fields: the set-up source's single price.
        d->offeneliste->setCurrentRow(0);
        QCOMPARE(d->_listen_artikel_id(), std::optional<qint64>(f.eingerichtet));
        f.antworten.text(s("Staffelpreis"));  // the name of the tier template
        // The answers meet two questions in this order: first the name, then, because that name is
        // taken, whether to overwrite.
        f.antworten.knopf(ja ? QMessageBox::Yes : QMessageBox::No);
        d->aus_artikel_holen();
        const auto& gefragt = f.antworten.gefragt();
        QCOMPARE(gefragt.size(), 2);
        QCOMPARE(gefragt[0].vorgabe, s("Einzelpreis 2"));  // "Einzelpreis" is taken
        QVERIFY(gefragt[0].text.contains(s("Preis")));
        QCOMPARE(gefragt[1].titel, s("Vorlage überschreiben"));
        const auto staffel = f.datenbank.variante_holen(s("shop-a.de"), s("Staffelpreis"));
        // The first field tells the outcome: "Preis" comes from A-2 and means overwritten,
        // "Staffelpreis" means the old template is still there.
        QCOMPARE(basis::json_feld_text((*staffel)[0], "name"), ja ? s("Preis") : s("Staffelpreis"));
        QCOMPARE(d->geaendert, ja);
    }

    void schnell_uebertragen_data() {
        QTest::addColumn<int>("knopf");
        QTest::addColumn<int>("erwartet");
        // Button number in the order shown, and how many sources carry the template afterwards.
        QTest::newRow("nur offene") << 0 << 1;
        QTest::newRow("alle") << 1 << 3;
        QTest::newRow("abbrechen") << 2 << 0;
    }
    void schnell_uebertragen() {
        QFETCH(int, knopf);
        QFETCH(int, erwartet);
        Aufbau f;
        f.bauen();
        auto* d = f.dialog.get();
        f.shop("shop-a.de");
        f.vorlage_waehlen("Staffelpreis");
        f.antworten.knopf_nummer(knopf);
        d->schnell_uebertragen();
        // By fields only the source without a selector is open.
        QCOMPARE(f.antworten.gefragt().last().knoepfe,
                 (QStringList{s("Nur den noch nicht eingerichteten"), s("Alle 3 – auch eingerichtete"), s("Abbrechen")}));
        // No source is bound to "Staffelpreis" at the start, so every hit comes from this
        // transfer. "Nur offene" reaches A-1 alone, "alle" all three, including the confirmed A-3.
        int kopiert = 0;
        for (qint64 id : {f.offen, f.eingerichtet, f.geprueft})
            if (f.vorlage_name(id) == s("Staffelpreis")) ++kopiert;
        QCOMPARE(kopiert, erwartet);
        // Cancelling must not mark the store as changed.
        QCOMPARE(d->geaendert, erwartet != 0);
        if (erwartet) {
            QCOMPARE(d->status->text(), s("Vorlage „Staffelpreis“ auf %1 Artikel kopiert – ungeprüft. Mit „Prüfend "
                                          "übertragen“ lässt sich das nachholen.").arg(erwartet));
            // Copied unconfirmed, with the template's fields.
            QCOMPARE(db::als_text(f.datenbank.artikel(f.offen)->wert("vorlage_geprueft")), QString());
            QCOMPARE(db::als_text(f.datenbank.felder(f.offen).at(0)["name"]), s("Staffelpreis"));
        }
    }

    void schnell_uebertragen_bei_fehler() {
        Aufbau f;
        f.bauen();
        auto* d = f.dialog.get();
        f.shop("shop-a.de");
        f.vorlage_waehlen("Staffelpreis");
        // The store refuses the template record of the second target.
        f.datenbank.con.skript(QStringLiteral(
                                   "CREATE TRIGGER sperre BEFORE UPDATE OF vorlage_name ON artikel WHEN NEW.id = %1 "
                                   "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;")
                                   .arg(f.eingerichtet));
        f.antworten.knopf_nummer(1);  // all sources, in the store's order: A-1, A-2, A-3
        // The error reaches the caller, but the flag and the status are already up to date by
        // then.
        QVERIFY_THROWS_EXCEPTION(std::exception, d->schnell_uebertragen());
        QVERIFY(d->geaendert);  // the first source changed: the undo step must stay
        QVERIFY(d->status->text().contains(s("auf 1 von 3 Artikeln kopiert")));
        QCOMPARE(f.vorlage_name(f.offen), s("Staffelpreis"));
        // The refused source kept its fields as well as its record.
        QCOMPARE(f.vorlage_name(f.eingerichtet), QString());
        const auto felder = f.datenbank.felder(f.eingerichtet);
        QCOMPARE(db::als_text(felder.at(0)["selektor"]), s(".preis"));
        // A-3 comes after the refused source and was never reached, so it keeps its old template.
        QCOMPARE(f.vorlage_name(f.geprueft), s("Einzelpreis"));
    }

    void artikel_oeffnen_data() {
        QTest::addColumn<int>("ausgang");  // 0 saved with price, 1 saved without price, 2 cancelled
        // Whether the source leaves the list of problems. That takes a saved price selector;
        // saving alone is not enough.
        QTest::addColumn<bool>("entfernt");
        QTest::addColumn<QString>("status");
        QTest::newRow("gespeichert") << 0 << true << s("Artikel gespeichert und aus dem Handlungsbedarf entfernt.");
        QTest::newRow("ohne preis") << 1 << false << s("Artikel gespeichert, aber noch keine Preisstelle");
        QTest::newRow("abgebrochen") << 2 << false << s("Bearbeitung abgebrochen");
    }
    void artikel_oeffnen() {
        QFETCH(int, ausgang);
        QFETCH(bool, entfernt);
        QFETCH(QString, status);
        Aufbau f;
        // Stands in for the editor: it writes to the store and returns whether the edit was saved.
        // The captures are references, which is fine as the editor is called only within this
        // test.
        f.bauen(false, [&](qint64 id) {
            if (ausgang == 2) return false;
            f.datenbank.felder_ersetzen(
                id, ausgang == 0 ? j(EINZEL) : j(R"([{"name":"Preis","selektor":"","ist_preis":true}])"));
            return true;
        });
        auto* d = f.dialog.get();
        f.shop("shop-a.de");
        // Two records for the source (one with its id as text) and one for another.
        d->_problem_ergebnisse = j(R"([{"artikel_id":1,"grund":"x"},{"artikel_id":"1","grund":"y"},{"artikel_id":2}])");
        d->_problem_ergebnisse[0]["artikel_id"] = f.offen;
        // The same id as text: matching has to accept both forms, or the second record would be
        // left over.
        d->_problem_ergebnisse[1]["artikel_id"] = QString::number(f.offen).toStdString();
        d->_problem_ergebnisse[2]["artikel_id"] = f.geprueft;
        auto* eintrag = new QListWidgetItem(s("A-1"));
        eintrag->setData(Qt::UserRole, f.offen);
        d->problemliste->addItem(eintrag);
        // The chosen article is taken from the tab in front, so this tab must be current before
        // the row counts.
        d->artikel_tabs->setCurrentWidget(d->problem_tab);
        d->problemliste->setCurrentRow(0);
        d->gewaehlten_artikel_oeffnen();
        QCOMPARE(f.bearbeitet, (QList<qint64>{f.offen}));
        // Expected for all three outcomes, the cancelled one included.
        QVERIFY(d->geaendert);
        // The dialog stays open: from this tab the article is edited in place, neither accepted
        // nor handed to the caller through artikel_oeffnen_id.
        QVERIFY(d->result() != QDialog::Accepted);
        QCOMPARE(d->artikel_oeffnen_id, std::nullopt);
        QVERIFY2(d->status->text().startsWith(status), qPrintable(d->status->text()));
        // Of three records the two for A-1 go and the one for A-3 stays; otherwise all three
        // remain.
        QCOMPARE(d->_problem_ergebnisse.size(), entfernt ? std::size_t(1) : std::size_t(3));
    }

    void artikel_oeffnen_nach_dem_schliessen() {
        Aufbau f;
        // An editor is available and still not used: from the open list the article is opened by
        // closing the dialog.
        f.bauen(false, [](qint64) { return true; });
        auto* d = f.dialog.get();
        f.shop("shop-a.de");
        d->artikel_tabs->setCurrentWidget(d->zugeordnet_tab);
        d->gewaehlten_artikel_oeffnen();
        QCOMPARE(d->status->text(), s("Bitte zuerst einen Artikel auswählen."));
        d->artikel_tabs->setCurrentWidget(d->offen_tab);
        d->offeneliste->setCurrentRow(0);
        // A double click during a run would close the dialog under it: ignored.
        QObject laeuft;
        // Any object will do, a run counts as active as long as lauf is set.
        d->lauf = &laeuft;
        emit d->offeneliste->itemDoubleClicked(d->offeneliste->item(0));
        QCOMPARE(d->artikel_oeffnen_id, std::nullopt);
        // Also needed for the end of the test: laeuft is destroyed before the dialog, so lauf must
        // not point to it any longer.
        d->lauf = nullptr;
        emit d->offeneliste->itemDoubleClicked(d->offeneliste->item(0));
        // The id is left for the caller together with Accepted. Opening alone changes nothing in
        // the store, so geaendert stays false.
        QCOMPARE(d->artikel_oeffnen_id, std::optional<qint64>(f.eingerichtet));
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(f.bearbeitet.isEmpty());  // opened by the caller, not in place
        QVERIFY(!d->geaendert);
    }

    void zusammenfuehren() {
        Aufbau f;
        f.bauen();
        auto* d = f.dialog.get();
        f.shop("shop-a.de");
        f.antworten.knopf(QMessageBox::No);
        d->aehnliche_zusammenfuehren();
        // A copy, as the list of questions grows with the next command.
        const auto frage = f.antworten.gefragt().last();
        QCOMPARE(frage.titel, s("Ähnliche Vorlagen zusammenführen"));
        // "Aktion" and "Einzelpreis" hold the same fields and become one, kept under the name
        // "Einzelpreis". "Staffelpreis" is the one that differs and stays.
        QVERIFY2(frage.text.contains(s("Einzelpreis: 2 → 1 Vorlage „Einzelpreis“")), qPrintable(frage.text));
        QVERIFY(frage.text.contains(s("1 technisch abweichende Vorlage bleiben unverändert")));
        QVERIFY(frage.details.contains(s("Technischer Nachweis: Preisstelle")));
        QVERIFY(!d->geaendert);
        f.antworten.knopf(QMessageBox::Yes);
        d->aehnliche_zusammenfuehren();
        QVERIFY(d->geaendert);
        QCOMPARE(f.namen(), (QStringList{s("Einzelpreis"), s("Staffelpreis")}));
        // 0 assignments moved: A-3 was already bound to the name that is kept, and no article used
        // "Aktion".
        QVERIFY2(d->status->text().startsWith(s("1 doppelte/ähnliche Vorlage zusammengeführt · 0 Artikelzuordnungen")),
                 qPrintable(d->status->text()));
        // Nothing left to merge: the box, silent when automatic.
        const int vorher = f.antworten.gefragt().size();
        // true is the automatic call. It must not open a box when there is nothing to do, so the
        // number of questions stays the same.
        d->aehnliche_zusammenfuehren(true);
        QCOMPARE(f.antworten.gefragt().size(), vorher);
        d->aehnliche_zusammenfuehren();
        QCOMPARE(f.antworten.gefragt().last().titel, s("Keine ähnlichen Vorlagen"));
    }
};

// Creates the QApplication the widgets need and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVorlagenDialog)
#include "test_vorlagen_dialog.moc"
