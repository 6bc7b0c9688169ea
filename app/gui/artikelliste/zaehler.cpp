// The counter line and the cells of the one-row-per-source view.
#include "artikelliste/zaehler.h"

#include "basis/anzeige.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/wert.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"

#include <QSet>

#include <algorithm>

using sprache::t;

namespace artikelliste {

QString gruppenschluessel(const db::Zeile& zeile) {
    // The key the grouped view and the database group by, so the counts match the groups.
    const int stelle = zeile.stelle_von(u"eigene_nummer");
    if (stelle < 0) return QString();
    return db::nummer_schluessel(db::als_text(zeile.wert(stelle)));
}

QString _gruppenschluessel(const db::Gruppe& gruppe) {
    // The same key the database groups own numbers by, so a group found here is the group
    // the database formed.
    return db::nummer_schluessel(gruppe.eigene_nummer);
}

QString _gruppenschluessel(const basis::Json& gruppe) {
    if (!gruppe.is_object()) return QString();
    const auto it = gruppe.find("eigene_nummer");
    if (it == gruppe.end() || !it->is_string()) return QString();
    return db::nummer_schluessel(QString::fromStdString(it->get<std::string>()));
}

QString mengen_text(qint64 sichtbar, qint64 gesamt, const QString& art) {
    const bool artikel = art == QLatin1String("artikel");
    if (sichtbar != gesamt) {
        const std::initializer_list<sprache::Platzhalter> werte{{u"sichtbar", basis::ganz_anzeige(sichtbar)},
                                                                {u"gesamt", basis::ganz_anzeige(gesamt)}};
        return artikel ? sprache::t_n("{sichtbar} von {gesamt} Artikel", "{sichtbar} von {gesamt} Artikeln", gesamt, werte)
                       : sprache::t_n("{sichtbar} von {gesamt} Quelle", "{sichtbar} von {gesamt} Quellen", gesamt, werte);
    }
    return artikel ? sprache::t_n("{n} Artikel", "{n} Artikel", gesamt) : sprache::t_n("{n} Quelle", "{n} Quellen", gesamt);
}

bool ist_geaendert(const db::Zeile& zeile) {
    const int stelle = zeile.stelle_von(u"geaendert");
    return stelle >= 0 && db::ist_gesetzt(zeile.wert(stelle));
}

qint64 geaenderte_anzahl(const std::vector<db::Zeile>& zeilen) {
    return std::count_if(zeilen.begin(), zeilen.end(), [](const db::Zeile& z) { return ist_geaendert(z); });
}

void Zaehlstand::zaehlen(const QString& schluessel, bool ist_geaendert) {
    ++quellen_alle;
    artikel_alle.insert(schluessel);
    if (!ist_geaendert) return;
    ++geaendert;
    artikel_geaendert.insert(schluessel);
}

void Zaehlstand::zeigen(const QString& schluessel) {
    ++quellen_gezeigt;
    artikel_gezeigt.insert(schluessel);
}

QString zaehler_text(const std::vector<db::Zeile>& alle, const std::vector<db::Zeile>& gezeigt, const QString& ansicht) {
    Zaehlstand stand;
    for (const db::Zeile& z : alle) stand.zaehlen(gruppenschluessel(z), ist_geaendert(z));
    for (const db::Zeile& z : gezeigt) stand.zeigen(gruppenschluessel(z));
    return zaehler_text(stand, ansicht);
}

QString zaehler_text(const Zaehlstand& stand, const QString& ansicht) {
    const QString artikel_text =
        mengen_text(stand.artikel_gezeigt.size(), stand.artikel_alle.size(), QStringLiteral("artikel"));
    const QString quellen_text = mengen_text(stand.quellen_gezeigt, stand.quellen_alle, QStringLiteral("quelle"));
    const bool gruppiert = ansicht == QLatin1String("gruppe");
    QStringList teile = gruppiert ? QStringList{artikel_text, quellen_text} : QStringList{quellen_text, artikel_text};
    // The changed part counts all sources, whatever the filter shows.
    if (stand.geaendert > 0) {
        if (gruppiert) {
            const qint64 n = stand.artikel_geaendert.size();
            teile << sprache::t_n("{n} Artikel geändert", "{n} Artikel geändert", n);
        } else {
            teile << sprache::t_n("{n} Quelle geändert", "{n} Quellen geändert", stand.geaendert);
        }
    }
    return teile.join(ZAEHLER_TRENNER);
}

int eingerichtete_felder(const std::vector<db::Zeile>& felder) {
    return static_cast<int>(std::count_if(felder.begin(), felder.end(), [](const db::Zeile& f) {
        const int stelle = f.stelle_von(u"selektor");
        return stelle >= 0 && !db::als_text(f.wert(stelle)).isEmpty();
    }));
}

QString felder_text(const std::vector<db::Zeile>& felder) {
    if (felder.empty()) return QStringLiteral("0");
    return basis::ganz_anzeige(eingerichtete_felder(felder)) + t(" von ") + basis::ganz_anzeige(felder.size());
}

QString staffel_tooltip_zeile(const QString& menge, double preis) {
    return menge + QStringLiteral(": ") + preise::betrag_anzeige(std::optional<double>(preis));
}

}  // namespace artikelliste
