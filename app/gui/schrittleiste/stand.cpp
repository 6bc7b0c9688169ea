/*
 * Turns the article rows and their fields into a stage and the text shown for it. One pass over
 * the rows yields counts, the counts alone choose the stage with its title, hint and button text,
 * and two formatters turn that result into rich text, on two lines or on one. Nothing is kept
 * between calls, so the same input in the same language gives the same stage. The test for a
 * missing price position is shared by the count and by the search for the first open article,
 * which keeps the two in agreement.
 */
#include "schrittleiste/stand.h"

#include "basis/anzeige.h"
#include "db/artikelzahl.h"
#include "db/feldliste.h"
#include "db/wert.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <array>
#include <optional>

using sprache::t;

namespace schrittleiste {

namespace {

// Stands in for a source without an entry in the map, so a missing entry and an entry with no
// fields go through the same test.
const std::vector<db::Zeile> KEINE_FELDER;

// The title with a count: the singular exactly for one, the plural with {zahl} otherwise.
QString gezaehlt(qint64 anzahl, const char* eins, const char* mehr) {
    // With 1 the text is "Ein Artikel liefert keinen Wert", with 3 it is "3 Artikel liefern keinen
    // Wert". A zero would take the plural, but stand_aus calls this only for counts above zero.
    return anzahl == 1 ? t(eins) : t(mehr, {{u"zahl", basis::ganz_anzeige(anzahl)}});
}

// preisstelle_offen with the id column looked up once per list of rows: the bar asks it of
// every source at every reload of the list.
bool preisstelle_offen(const db::Zeile& quelle, const db::Datenbank::Felderkarte& felder, db::Spalte& id) {
    // A missing id column and an id that is no whole number both end at felder.end(), hence at the
    // empty list, instead of looking up a wrong key.
    const int id_stelle = id.stelle(quelle);
    const std::optional<qint64> kennung = id_stelle < 0 ? std::nullopt : db::als_ganz(quelle.wert(id_stelle));
    const auto eintrag = kennung ? felder.find(*kennung) : felder.end();
    return !db::hat_eingerichtete_nutzfelder(eintrag == felder.end() ? KEINE_FELDER : eintrag->second);
}

}  // namespace

bool preisstelle_offen(const db::Zeile& quelle, const db::Datenbank::Felderkarte& felder) {
    // The column is looked up afresh on each call, which suits a search that stops at its first
    // hit; the counting loop uses the overload above and keeps one lookup for all rows.
    db::Spalte id(u"id");
    return preisstelle_offen(quelle, felder, id);
}

Stand stand_bestimmen(const std::vector<db::Zeile>& quellen, const db::Datenbank::Felderkarte& felder) {
    return stand_aus(stufen_zaehlen(quellen, felder));
}

// The counts may overlap and must not be added up. Take two sources with the same own number, one
// without a selector and never read, the other with a selector and a problem status: each of the
// three counts is 1, though there is only one article.
Stufenzahlen stufen_zaehlen(const std::vector<db::Zeile>& quellen, const db::Datenbank::Felderkarte& felder) {
    Stufenzahlen zahlen;
    // Kept apart from the counts, because an empty list and a completely set-up list both give
    // three zeros.
    zahlen.quellen = !quellen.empty();
    // All three tests in one pass; the first stage whose test finds sources decides. The
    // titles name articles: the sources found are counted by own number, as the list's
    // counter counts articles (two sources of one article are one article).
    db::Artikelzaehler ohne_preisstelle_z, nie_gelesen_z, mit_problem_z;
    db::Spalte id(u"id"), status(u"letzter_status"), nummer(u"eigene_nummer");
    // The key has to start empty for each row; carried over, it would count a source under the
    // number of an earlier one.
    for (const db::Zeile& quelle : quellen) {
        // The key only for a source a test found: most sources of a set-up list match none.
        std::optional<QString> schluessel;
        // The first match works out the key and a second match of the same row reuses it. A row
        // without the number column is counted under an empty key.
        auto zaehlen = [&](db::Artikelzaehler& zaehler) {
            if (!schluessel) {
                const int nummer_stelle = nummer.stelle(quelle);
                schluessel = nummer_stelle < 0 ? QString()
                                               : db::nummer_schluessel(db::als_text(quelle.wert(nummer_stelle)));
            }
            zaehler.zaehlen(*schluessel);
        };
        if (preisstelle_offen(quelle, felder, id)) zaehlen(ohne_preisstelle_z);
        // A missing status column is judged like an empty status. Because of the else, a source is
        // never counted both as never read and as having a problem.
        const int status_stelle = status.stelle(quelle);
        const QString s = status_stelle < 0 ? QString() : db::als_text(quelle.wert(status_stelle));
        if (vokabular::status_nie_gelesen(s))
            zaehlen(nie_gelesen_z);
        else if (vokabular::status_mit_problem(s))
            zaehlen(mit_problem_z);
    }
    zahlen.ohne_preisstelle = ohne_preisstelle_z.anzahl();
    zahlen.nie_gelesen = nie_gelesen_z.anzahl();
    zahlen.mit_problem = mit_problem_z.anzahl();
    return zahlen;
}

Stand stand_aus(const Stufenzahlen& zahlen) {
    Stand stand;
    // Has to come first: with no sources all counts are zero, and the chain below would end at
    // "Alles eingerichtet".
    if (!zahlen.quellen) {
        stand.stufe = Stufe::artikel_anlegen;
        stand.titel = t("Als Erstes einen Artikel anlegen");
        stand.hinweis = t("Sie tragen Ihre eigene Artikelnummer und die Adresse der Produktseite beim Händler ein. "
                          "Die Adresse muss man nicht kennen – im Fenster gibt es „Im Web suchen …“.");
        stand.knopf = t("Artikel anlegen");
        return stand;
    }
    const qint64 ohne_preisstelle = zahlen.ohne_preisstelle, nie_gelesen = zahlen.nie_gelesen,
                 mit_problem = zahlen.mit_problem;

    // The order of the branches is the order of the stages. With counts 3, 5 and 2 the result is
    // preis_festlegen with anzahl 3; the 5 never read come up only once the first count has
    // dropped to zero.
    if (ohne_preisstelle > 0) {
        stand.stufe = Stufe::preis_festlegen;
        stand.anzahl = ohne_preisstelle;
        stand.titel = gezaehlt(ohne_preisstelle, "Ein Artikel weiß noch nicht, wo der Preis steht",
                               "{zahl} Artikel wissen noch nicht, wo der Preis steht");
        stand.hinweis = t("Artikel auswählen und „Bearbeiten“ drücken, dort „Felder erkennen und testen“. "
                          "Liefert der Händler seine Produktdaten mit, ist es damit erledigt.");
        stand.knopf = t("Ersten offenen Artikel öffnen");
    } else if (nie_gelesen > 0) {
        stand.stufe = Stufe::abfragen;
        stand.anzahl = nie_gelesen;
        stand.titel = gezaehlt(nie_gelesen, "Bereit – ein Artikel wurde noch nie abgefragt",
                               "Bereit – {zahl} Artikel wurden noch nie abgefragt");
        stand.hinweis = t("Die Abfrage öffnet jede Seite und schreibt die Preise in die Liste. Fehlt danach etwas, "
                          "hilft meist „Händler öffnen und anmelden …“.");
        stand.knopf = t("Jetzt alle abfragen");
    } else if (mit_problem > 0) {
        stand.stufe = Stufe::pflegen;
        stand.anzahl = mit_problem;
        stand.titel = gezaehlt(mit_problem, "Ein Artikel liefert keinen Wert", "{zahl} Artikel liefern keinen Wert");
        stand.hinweis = t("Meist ist die Anmeldung beim Händler abgelaufen oder die Seite wurde umgebaut. "
                          "Zuerst den Händler öffnen und anmelden, dann erneut abfragen.");
        stand.knopf = t("Nur die Problemfälle zeigen");
    } else {
        // Reached only with sources present and all three counts zero; anzahl keeps its default 0.
        stand.stufe = Stufe::eingerichtet;
        stand.titel = t("Alles eingerichtet");
        stand.hinweis = t("Die Preise sind aktuell. Sinnvoll als Nächstes: unter Einstellungen die automatische "
                          "Abfrage einschalten, damit die Liste sich von selbst auf Stand hält.");
        stand.knopf = t("Automatische Abfrage einrichten");
    }
    return stand;
}

namespace {

// The order must follow the values of Stufe, since both formatters take the name at index stage
// minus one. The names are translated on each call.
std::array<QString, 4> stufennamen() { return {t("Artikel anlegen"), t("Preis festlegen"), t("Abfragen"), t("Pflegen")}; }

}  // namespace

QString leistentext_kurz(const Stand& stand) {
    const int aktuell = static_cast<int>(stand.stufe);
    QString text;
    // Guards the array access: eingerichtet is 5 and would read index 4 of four names, so that
    // stage gets the title alone. Stage 3 reads index 2 and gives "3. Abfragen", a middle dot and
    // the title.
    if (aktuell >= 1 && aktuell <= 4)
        text = QStringLiteral("<b>") + basis::ganz_anzeige(aktuell) + QStringLiteral(". ") +
               stufennamen()[static_cast<std::size_t>(aktuell - 1)].toHtmlEscaped() +
               QStringLiteral("</b>&nbsp;&nbsp;&middot;&nbsp;&nbsp;");
    return text + QStringLiteral("<b>") + stand.titel.toHtmlEscaped() + QStringLiteral("</b>");
}

QString leistentext(const Stand& stand, const theme::Palette& farben) {
    const std::array<QString, 4> namen = stufennamen();
    const QString gut = theme::farbtext(farben, "gut");
    const QString leise = theme::farbtext(farben, "schrift_leise");
    const int aktuell = static_cast<int>(stand.stufe);
    QStringList teile;
    // At stage 3, crumbs 1 and 2 are ticked, 3 is bold and 4 is quiet. At stage 5 each n is
    // smaller, so no crumb is bold.
    for (int n = 1; n <= 4; ++n) {
        // The catalogue is a file beside the program: its texts go into the markup escaped.
        const QString name = namen[n - 1].toHtmlEscaped();
        const QString nummer = basis::ganz_anzeige(n);
        if (n < aktuell)
            teile << QStringLiteral("<span style='color:") + gut + QStringLiteral("'>&#10003; ") + name +
                         QStringLiteral("</span>");
        else if (n == aktuell)
            teile << QStringLiteral("<b>") + nummer + QStringLiteral(". ") + name + QStringLiteral("</b>");
        else
            teile << QStringLiteral("<span style='color:") + leise + QStringLiteral("'>") + nummer +
                         QStringLiteral(". ") + name + QStringLiteral("</span>");
    }
    // The outer span colours what has no colour of its own, the separators and the bold current
    // crumb. The title stands after its end and keeps the label's text colour.
    return QStringLiteral("<span style='color:") + leise + QStringLiteral("'>") +
           teile.join(QStringLiteral("  &#8250;  ")) + QStringLiteral("</span><br><b>") +
           stand.titel.toHtmlEscaped() + QStringLiteral("</b>");
}

}  // namespace schrittleiste
