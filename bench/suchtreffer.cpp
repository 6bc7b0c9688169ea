// The competitor search from the hit script's answer on a result page of 30 cards to the
// filled, scored hit table: checking the answer, prices, scoring, stored decisions, identity
// display and the table. Loading the page, its settle delay and the script itself are not
// timed; the answer is read once in a real page of the local web.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "bib/webtest.h"
#include "suchen/suchdialog.h"
#include "suchen/suchdialog_felder.h"
#include "webjs/produktdaten.h"
#include "webjs/suchskripte.h"

#include <QTableWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace bench {

namespace {

const QString HOST = QStringLiteral("www.such-bench.test");

QString ergebnisseite() {
    QString karten;
    for (int i = 1; i <= 30; ++i)
        karten += QStringLiteral("<div class=\"karte\" data-ean=\"%1\" data-marke=\"Marke %2\"><h3 class=\"titel\">"
                                 "<a class=\"link\" href=\"/p/%2.html\">Markenartikel Bohnen Crema %2 500 g</a></h3>"
                                 "<span class=\"preis\">%2,49 €</span></div>")
                      .arg(ean13(QStringLiteral("40000000%1").arg(i, 4, 10, QLatin1Char('0'))))
                      .arg(i);
    return QStringLiteral("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Suche</title></head>"
                          "<body><div class=\"liste\">") +
           karten + QStringLiteral("</div></body></html>");
}

}  // namespace

void suchtreffer(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    std::optional<db::Zeile> artikel = datenbank.artikel(1);
    if (!artikel) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat keinen Artikel 1."));
    suchen::SuchDialog dialog(datenbank, *artikel, nullptr, false);

    static QVariant antwort;
    if (!antwort.isValid()) {
        seite_bereitstellen(HOST, QStringLiteral("/suche.html"), ergebnisseite());
        if (!testbib::laden(*dialog.ansicht->page(), QUrl(QStringLiteral("http://") + HOST + QStringLiteral("/suche.html"))))
            throw basis::Laufzeitfehler(QStringLiteral("Die Ergebnisseite ließ sich nicht laden."));
        const basis::Json vorlage{{"treffer_selektor", "div.karte"}, {"titel_selektor", "h3.titel"},
                                  {"preis_selektor", ".preis"},      {"link_selektor", "a.link"}};
        bool fertig = false;
        dialog.ansicht->page()->runJavaScript(webjs::treffer_lesen_js(vorlage, 30), webjs::DATEN_WELT,
                                              [&](const QVariant& wert) {
                                                  antwort = wert;
                                                  fertig = true;
                                              });
        if (!testbib::warten_bis([&] { return fertig; }, 20000) || !antwort.isValid())
            throw basis::Laufzeitfehler(QStringLiteral("Das Trefferskript hat nicht geantwortet."));
    }

    lauf.messen([&] { dialog._treffer_bewerten(antwort, QStringLiteral("such-bench.test")); });

    if (dialog.treffer.size() != 30 || dialog.tabelle->rowCount() != 30)
        throw basis::Laufzeitfehler(QStringLiteral("Die Treffertabelle hat keine 30 Zeilen."));
    for (int r = 0; r < 30; ++r) {
        const basis::Json& h = dialog.treffer[static_cast<size_t>(r)];
        // The row shows this hit (its title cell), scored: the score is the hit's number, not
        // the cell's display text.
        if (!h.contains("punkte") || !h["punkte"].is_number() || !h.contains("stufe") ||
            !h.contains("_zuordnungsanzeige") || !dialog.tabelle->item(r, 5) || dialog.tabelle->item(r, 0)->text().isEmpty() ||
            dialog.tabelle->item(r, 2)->text() != suchen::feld_text(h, "titel"))
            throw basis::Laufzeitfehler(QStringLiteral("Zeile %1 der Treffertabelle ist nicht bewertet.").arg(r + 1));
    }
}

}  // namespace bench
