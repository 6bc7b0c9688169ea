#include "vorlagen/laufbericht.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"
#include "vorlagen/laufgruende.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vorlagen {

using basis::Json;
using sprache::t;

namespace {

QString zahl(qint64 n) { return basis::ganz_anzeige(n); }

QString feld(const Json& satz, const char* schluessel) { return basis::json_feld_text(satz, schluessel); }

}  // namespace

qint64 json_ganz(const Json& wert) {
    if (wert.is_boolean()) return wert.get<bool>() ? 1 : 0;
    if (wert.is_number_integer()) return wert.get<qint64>();
    if (wert.is_number_unsigned()) return static_cast<qint64>(std::min<std::uint64_t>(wert.get<std::uint64_t>(), INT64_MAX));
    if (wert.is_number_float()) {
        const double d = wert.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return 0;
        return static_cast<qint64>(std::trunc(d));
    }
    if (wert.is_string())
        return basis::ganzzahl_lesen(basis::trimmen(QString::fromStdString(wert.get<std::string>()))).value_or(0);
    return 0;
}

qint64 json_ganz(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return 0;
    const auto it = satz.find(schluessel);
    return it == satz.end() ? 0 : json_ganz(*it);
}

bool gesetzt(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return false;
    const auto it = satz.find(schluessel);
    return it != satz.end() && basis::json_wahr(*it);
}

Laufzeiten laufzeiten_lesen(db::Datenbank& db, bool pause_kappen) {
    const auto lesen = [&db](const char* schluessel, int standard) {
        const QString text = db.einstellung(QString::fromLatin1(schluessel), QString::number(standard));
        const std::optional<long long> wert = basis::ganzzahl_lesen(basis::trimmen(text));
        if (!wert || *wert < INT_MIN || *wert > INT_MAX) return standard;
        return static_cast<int>(*wert);
    };
    Laufzeiten z;
    z.warte_ms = lesen("warte_ms", 2500);
    z.timeout_s = lesen("timeout_s", 45);
    z.pause_ms = lesen("pause_ms", 800);
    z.nachfassen_ms = lesen("nachfassen_ms", 9000);
    if (pause_kappen) z.pause_ms = std::min(z.pause_ms, 300);
    return z;
}

// ---- Live view

Json live_neu(qint64 gesamt) {
    return Json{{"gesamt", gesamt},  {"geprueft", 0}, {"zugeordnet", 0},   {"automatisch", 0},       {"ohne_preis", 0},
                {"gelernt", 0},      {"vorgemerkt", 0}, {"ohne", 0}, {"je_variante", Json::object()}};
}

void live_zaehlen(Json& live, const Json& ergebnis) {
    const auto plus = [&live](const char* schluessel, qint64 n) {
        live[schluessel] = std::max<qint64>(0, json_ganz(live, schluessel) + n);
    };
    const bool korrektur = gesetzt(ergebnis, "korrektur");
    const QString variante = feld(ergebnis, "variante");
    if (!korrektur) plus("geprueft", 1);
    if (!variante.isEmpty()) {
        plus("zugeordnet", 1);
        Json& je = live["je_variante"];
        if (!je.is_object()) je = Json::object();
        const std::string name = variante.toStdString();
        je[name] = json_ganz(je, name.c_str()) + 1;
        if (gesetzt(ergebnis, "automatisch")) plus("automatisch", 1);
        if (gesetzt(ergebnis, "preis_fehlt")) plus("ohne_preis", 1);
        if (gesetzt(ergebnis, "gelernt")) plus("gelernt", 1);
    } else {
        plus("ohne", 1);
        if (gesetzt(ergebnis, "vorgemerkt")) plus("vorgemerkt", 1);
    }
    if (korrektur) {
        plus("ohne", -1);
        plus("vorgemerkt", -1);
    }
}

QString live_artikelzeile(const Json& ergebnis) {
    QString nummer = feld(ergebnis, "nummer");
    if (nummer.isEmpty()) nummer = t("Artikel");
    const QString variante = feld(ergebnis, "variante");
    QString zeile = variante.isEmpty() ? t("{nummer} → ohne Treffer", {{u"nummer", nummer}})
                                       : t("{nummer} → {variante}", {{u"nummer", nummer},
                                                                    {u"variante", vokabular::vorlagenname_gezeigt(variante)}});
    if (gesetzt(ergebnis, "automatisch")) zeile += t(" (automatisch angepasst)");
    if (gesetzt(ergebnis, "preis_fehlt")) zeile += t(" (Layout erkannt, Preis fehlt)");
    if (gesetzt(ergebnis, "gelernt")) zeile += t(" (Vorlage gelernt)");
    if (gesetzt(ergebnis, "vorgemerkt")) zeile += t(" (wartet auf zweiten gleichen Aufbau)");
    const QString grund = feld(ergebnis, "grund");
    zeile += QStringLiteral(": ") + (grund.isEmpty() ? t("geprüft") : grund_gezeigt(grund));
    return zeile;
}

QString live_statustext(const Json& live, qint64 neue_vorlagen, const Json& ergebnis) {
    const auto n = [&live](const char* schluessel) { return zahl(json_ganz(live, schluessel)); };
    return t("{geprueft} von {gesamt} geprüft   ·   {zugeordnet} zugeordnet   ·   {automatisch} automatisch angepasst   ·   "
             "{ohne_preis} Layout erkannt/Preis fehlt   ·   {neu} neue Vorlage(n)   ·   {vorgemerkt} Muster vorgemerkt   ·   "
             "{ohne} ohne Treffer",
             {{u"geprueft", n("geprueft")},
              {u"gesamt", n("gesamt")},
              {u"zugeordnet", n("zugeordnet")},
              {u"automatisch", n("automatisch")},
              {u"ohne_preis", n("ohne_preis")},
              {u"neu", zahl(neue_vorlagen)},
              {u"vorgemerkt", n("vorgemerkt")},
              {u"ohne", n("ohne")}}) +
           QLatin1Char('\n') + live_artikelzeile(ergebnis);
}

// ---- End of a run

bool ist_problemfall(const Json& ergebnis) {
    return gesetzt(ergebnis, "preis_fehlt") || gesetzt(ergebnis, "vorgemerkt") || !gesetzt(ergebnis, "variante");
}

QString lauf_statuszeile(const Json& z) {
    QString text = sprache::t_n("Bei {zugeordnet} von {n} Artikel Preisstellen-Vorlage erkannt",
                                "Bei {zugeordnet} von {n} Artikeln Preisstellen-Vorlage erkannt", json_ganz(z, "geprueft"),
                                {{u"zugeordnet", zahl(json_ganz(z, "zugeordnet"))}});
    // Variant entries by name in code point order (capitals before small letters).
    const Json je = z.is_object() && z.contains("je_variante") ? z["je_variante"] : Json();
    if (je.is_object() && !je.empty()) {
        QStringList namen;
        for (auto it = je.begin(); it != je.end(); ++it) namen << QString::fromStdString(it.key());
        basis::codepunkt_sortieren(namen);
        QStringList eintraege;
        for (const QString& name : namen)
            eintraege << t("{n}× „{name}“", {{u"n", zahl(json_ganz(je, name.toStdString().c_str()))},
                                              {u"name", vokabular::vorlagenname_gezeigt(name)}});
        text += QStringLiteral(": ") + eintraege.join(QStringLiteral(", "));
    }
    const auto klausel = [&](const char* schluessel, const char* vorlage) {
        const qint64 n = json_ganz(z, schluessel);
        if (n != 0) text += t(vorlage, {{u"n", zahl(n)}});
    };
    klausel("automatisch", " · {n} automatisch angepasst");
    klausel("layout_ohne_preis", " · {n} im aktuellen Markt ohne bestätigten Preis/Verfügbarkeit");
    klausel("bekannte_treffer", " · {n} sicher über vorhandene Vorlagen erkannt");
    klausel("freie_suchen", " · {n} frei analysiert");
    const auto liste = [&z](const char* schluessel) {
        QStringList texte;
        if (z.is_object() && z.contains(schluessel) && z[schluessel].is_array())
            for (const Json& w : z[schluessel])
                texte << vokabular::vorlagenname_gezeigt(basis::json_wert_text(w, basis::JsonStil::kompakt));
        return texte;
    };
    const QStringList neu = liste("vorlagen_neu");
    if (!neu.isEmpty()) text += t(" · neu gelernt: {namen}", {{u"namen", neu.join(QStringLiteral(", "))}});
    const QStringList optimiert = liste("vorlagen_optimiert");
    if (!optimiert.isEmpty())
        text += sprache::t_n(" · {n} Vorlage selbst optimiert", " · {n} Vorlagen selbst optimiert", optimiert.size());
    if (const qint64 n = json_ganz(z, "vorgemerkt"); n != 0)
        text += sprache::t_n(" · {n} einmaliges Seitenmuster vorgemerkt, noch nicht als Vorlage gespeichert",
                             " · {n} einmalige Seitenmuster vorgemerkt, noch nicht als Vorlage gespeichert", n);
    klausel("ohne_treffer", " · {n} ohne passende Vorlage");
    if (gesetzt(z, "abgebrochen")) text += t(" (abgebrochen)");
    if (gesetzt(z, "blockiert")) text += t(" · angehalten: {grund}", {{u"grund", grund_gezeigt(feld(z, "blockiert"))}});
    return text;
}

QString blockiert_text(const Json& z) {
    // The reason opens the box: an English one, worded to stand mid-sentence, begins a sentence here.
    QString grund = grund_gezeigt(feld(z, "blockiert"));
    if (!grund.isEmpty()) grund = basis::gross(grund.left(1)) + grund.mid(1);
    return grund + QStringLiteral("\n\n") +
           t("Der Lauf wurde beim ersten eindeutigen Zugriffsproblem angehalten, damit nicht alle übrigen Artikel "
             "nutzlos durchlaufen. Danach erneut starten und „nur die noch nicht eingerichteten“ wählen.");
}

QString preis_fehlt_text(qint64 anzahl) {
    return sprache::t_n(
        "Bei {n} Artikel wurde der Seitenaufbau erkannt, aber im aktuell verwendeten Marktprofil kein Preis gefunden.",
        "Bei {n} Artikeln wurde der Seitenaufbau erkannt, aber im aktuell verwendeten Marktprofil kein Preis gefunden.",
        anzahl);
}

QString preis_fehlt_details(const Json& faelle) {
    QStringList zeilen;
    const qint64 n = faelle.is_array() ? static_cast<qint64>(faelle.size()) : 0;
    for (qint64 i = 0; i < std::min<qint64>(n, 20); ++i) {
        const Json& satz = faelle[static_cast<std::size_t>(i)];
        const QString nummer = gesetzt(satz, "nummer") ? feld(satz, "nummer") : QStringLiteral("—");
        const QString rest = gesetzt(satz, "bezeichnung") ? feld(satz, "bezeichnung")
                             : gesetzt(satz, "grund")     ? grund_gezeigt(feld(satz, "grund"))
                                                          : t("ohne Preis");
        zeilen << QStringLiteral("  ") + nummer + QStringLiteral("  –  ") + rest;
    }
    QString text = zeilen.join(QLatin1Char('\n'));
    if (n > 20) text += QLatin1Char('\n') + t("  … und {n} weitere", {{u"n", zahl(n - 20)}});
    return text;
}

QString ohne_vorlage_text(const Json& faelle) {
    const qint64 n = faelle.is_array() ? static_cast<qint64>(faelle.size()) : 0;
    QStringList zeilen;
    for (qint64 i = 0; i < std::min<qint64>(n, 15); ++i) {
        const Json& satz = faelle[static_cast<std::size_t>(i)];
        zeilen << QStringLiteral("  ") + feld(satz, "nummer") + QStringLiteral("  –  ") + grund_gezeigt(feld(satz, "grund"));
    }
    QString text = sprache::t_n("Bei {n} Artikel hat keine der Vorlagen Werte geliefert und auch die automatische "
                       "Preisfindung war nicht eindeutig genug:",
                       "Bei {n} Artikeln hat keine der Vorlagen Werte geliefert und auch die automatische "
                       "Preisfindung war nicht eindeutig genug:",
                       n) +
                   QStringLiteral("\n\n") + zeilen.join(QLatin1Char('\n'));
    if (n > 15) text += QLatin1Char('\n') + t("  … und {n} weitere", {{u"n", zahl(n - 15)}});
    text += t("\n\nEinen dieser Artikel öffnen und prüfen. Ist dort ein Preis sichtbar, die Felder einmal markieren und "
              "speichern. Ist stattdessen eine Anmeldung, Marktauswahl oder Fehlerseite zu sehen, zuerst den Händler im "
              "passenden Profil einrichten.");
    return text;
}

}  // namespace vorlagen
