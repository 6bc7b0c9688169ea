// The dashboard's PDF report on the generated file: the overview preset over the last 30 days,
// "now" being the file's newest reading; the window and its gathering are not timed.

#include "bench.h"

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/bericht_regeln.h"
#include "auswertungen/bericht_schreiber.h"
#include "auswertungen/filter.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// Pages of a PDF file as Qt writes them: one "/Type /Page" object each, beside the one
// "/Type /Pages" tree.
qsizetype pdf_seiten(const QByteArray& inhalt) {
    qsizetype n = 0;
    for (qsizetype i = inhalt.indexOf("/Type /Page"); i >= 0; i = inhalt.indexOf("/Type /Page", i + 1))
        if (inhalt.mid(i + 11, 1) != "s") ++n;
    return n;
}

}  // namespace

void bericht_pdf(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto zeit = basis::iso_lesen(db::als_text(datenbank.con.wert(u"SELECT MAX(zeitpunkt) FROM verlauf")));
    if (!zeit) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat keine lesbare letzte Lesung."));
    basis::TestUhr uhr(*zeit);
    datenbank.einstellung_setzen(QStringLiteral("dash_preset3"), QStringLiteral("ueberblick"));
    datenbank.einstellung_setzen(QStringLiteral("dash_kacheln_v4_ueberblick"), QString());
    datenbank.einstellung_setzen(QStringLiteral("dash_filter3"),
                                 auswertungen::filter_speicherform(auswertungen::filter_satz("30", "", "", "", "5")));
    auswertungen::AuswertungenFenster fenster(datenbank, false);
    fenster.setAttribute(Qt::WA_DontShowOnScreen);
    fenster.show();
    // The gathering is not timed: the report is written from the filled dashboard.
    dashboard_abwarten(fenster);
    QTemporaryDir ordner;
    if (!ordner.isValid()) throw basis::Laufzeitfehler(QStringLiteral("Es lässt sich kein temporärer Ordner anlegen."));
    const QString pfad = ordner.filePath(QStringLiteral("bericht.pdf"));

    auswertungen::Berichtzeiten zeiten;
    bool geschrieben = false;
    lauf.messen([&] { geschrieben = fenster._pdf_schreiben(pfad, &zeiten); });
    if (!geschrieben) throw basis::Laufzeitfehler(QStringLiteral("Der Bericht wurde nicht geschrieben."));
    if (fenster._health.gesamt <= 0 || fenster._ev.empty())
        throw basis::Laufzeitfehler(QStringLiteral("Keine Lesung oder keine Preisänderung im Zeitraum."));

    // Really the whole report: three slides and one top-cases slide per eleven rows.
    const qsizetype zeilen = auswertungen::Auffaelligkeitszeilen(fenster._mp, fenster._ev).size();
    const qsizetype top = auswertungen::topfolien(zeilen).size();
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) throw basis::Laufzeitfehler(QStringLiteral("Der Bericht ist nicht lesbar."));
    const QByteArray inhalt = datei.readAll();
    const qsizetype seiten = pdf_seiten(inhalt);
    if (seiten != 3 + top || qsizetype(zeiten.top_folien_ms.size()) != top)
        throw basis::Laufzeitfehler(
            QStringLiteral("%1 Seiten statt %2 für %3 Zeilen.").arg(seiten).arg(3 + top).arg(zeilen));

    std::vector<double> je = zeiten.top_folien_ms;
    std::sort(je.begin(), je.end());
    std::fprintf(stdout,
                 "  bericht_pdf: %lld Seiten, %lld Bytes, %lld Zeilen; erste drei Folien %.1f ms (Ziel unter 700 ms), "
                 "je Top-Folie %.2f ms im Median, höchstens %.2f ms (Ziel unter 3 ms), Abschluss %.1f ms\n",
                 static_cast<long long>(seiten), static_cast<long long>(inhalt.size()), static_cast<long long>(zeilen),
                 zeiten.erste_folien_ms, je[je.size() / 2], je.back(), zeiten.abschluss_ms);
    std::fflush(stdout);
}

}  // namespace bench
