#include "vorlagen/laufgruende.h"

#include "basis/anzeige.h"
#include "vokabular/feldwerte.h"
#include "vokabular/laufzustaende.h"
#include "vokabular/vokabular.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlagen {

namespace {

constexpr QStringView MUSTER[] = {
    laufgrund::OHNE_ERFOLG,     laufgrund::ALLE_FELDER,      laufgrund::FELDER_OFFEN,     laufgrund::ANGEPASST,
    laufgrund::ANGEPASST_OFFEN, laufgrund::LAYOUT_ERKANNT,   laufgrund::KEIN_PREIS,       laufgrund::OHNE_KENNUNG,
    laufgrund::VORGEMERKT,      laufgrund::OHNE_LAYOUT,      laufgrund::LAYOUT_BESTAETIGT, laufgrund::LAYOUT_GELERNT,
    laufgrund::AUFBAU_ERGAENZT, laufgrund::ANMELDUNG,        laufgrund::MARKT,            laufgrund::ZUGRIFF,
    laufgrund::BLOCKIERT,       laufgrund::OHNE_PRODUKTDATEN, laufgrund::BEIBEHALTEN,     laufgrund::ZUGEORDNET,
    laufgrund::FREMDE_SEITE,    laufgrund::OHNE_ADRESSE,     laufgrund::KEINE_WEBADRESSE,
    laufgrund::KEIN_BESTAETIGTER_PREIS,
};

constexpr QStringView NOTIZEN[] = {laufgrund::OFFEN_KEINE_ZAHL, laufgrund::OFFEN_FREMDES_PRODUKT};

bool ist_zahl(QStringView name) {
    return name == u"n" || name == u"m" || name == u"gelesen" || name == u"felder";
}

// One pattern as an expression over the whole text, its parts in order.
struct Erkennung {
    QStringView muster;
    QRegularExpression ausdruck;
    std::vector<QStringView> teile;
};

const std::vector<Erkennung>& erkennungen() {
    static const std::vector<Erkennung> liste = [] {
        std::vector<Erkennung> l;
        static const QRegularExpression teil(QStringLiteral("\\{([a-z_]+)\\}"));
        for (const QStringView muster : MUSTER) {
            Erkennung e{muster, {}, {}};
            QString ausdruck = QStringLiteral("\\A");
            qsizetype bis = 0;
            for (auto it = teil.globalMatch(muster); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                ausdruck += QRegularExpression::escape(muster.mid(bis, m.capturedStart() - bis));
                const QStringView name = muster.mid(m.capturedStart(1), m.capturedLength(1));
                // A part never holds the joint: what follows it is what the run learnt.
                ausdruck += ist_zahl(name) ? QStringLiteral("([0-9]+)") : QStringLiteral("((?:(?!; ).)+?)");
                e.teile.push_back(name);
                bis = m.capturedEnd();
            }
            ausdruck += QRegularExpression::escape(muster.mid(bis)) + QStringLiteral("\\z");
            e.ausdruck = QRegularExpression(ausdruck, QRegularExpression::DotMatchesEverythingOption);
            l.push_back(std::move(e));
        }
        return l;
    }();
    return liste;
}

QString teil_gezeigt(QStringView name, const QString& wert);
QString offenes_feld_gezeigt(const QString& feld);
QString zustand_gezeigt(const QString& text);

// One reason of a pattern in the interface language; nullopt when no pattern gives it.
std::optional<QString> muster_gezeigt(const QString& text) {
    for (const Erkennung& e : erkennungen()) {
        const QRegularExpressionMatch m = e.ausdruck.match(text);
        if (!m.hasMatch()) continue;
        std::vector<sprache::Platzhalter> werte;
        for (std::size_t i = 0; i < e.teile.size(); ++i)
            werte.push_back({e.teile[i], teil_gezeigt(e.teile[i], m.captured(int(i) + 1))});
        return sprache::einsetzen(sprache::t(e.muster), werte);
    }
    return std::nullopt;
}

QString teil_gezeigt(QStringView name, const QString& wert) {
    if (ist_zahl(name)) {
        bool ok = false;
        const qlonglong zahl = wert.toLongLong(&ok);
        return ok ? basis::ganz_anzeige(zahl) : wert;
    }
    if (name == u"vorlage") return vokabular::vorlagenname_gezeigt(wert);
    if (name == u"offen") {
        QStringList namen = wert.split(QStringLiteral(", "));
        for (QString& feld : namen) feld = offenes_feld_gezeigt(feld);
        return namen.join(QStringLiteral(", "));
    }
    if (name == u"zustand") return muster_gezeigt(wert).value_or(zustand_gezeigt(wert));
    return wert;
}

// A field name with or without its note.
QString offenes_feld_gezeigt(const QString& feld) {
    for (const QStringView notiz : NOTIZEN) {
        const QStringView ende = notiz.mid(notiz.indexOf(u'}') + 1);
        if (feld.size() > ende.size() && feld.endsWith(ende))
            return sprache::t(notiz, {{u"feld", vokabular::feldname_gezeigt(feld.chopped(ende.size()))}});
    }
    return vokabular::feldname_gezeigt(feld);
}

// A source's state as every window shows it; the reason a retailer was paused for may be a
// reason of a template run.
QString zustand_gezeigt(const QString& text) {
    namespace zustand = vokabular::laufzustand;
    const QStringView anfang = zustand::PAUSIERT.anfang;
    if (text.size() > anfang.size() && text.startsWith(anfang)) {
        const QString teil = text.mid(anfang.size());
        if (const auto grund = muster_gezeigt(teil))
            return sprache::t(zustand::PAUSIERT.mit(QStringLiteral("{grund}")), {{u"grund", *grund}});
    }
    return vokabular::status_gezeigt(text);
}

}  // namespace

std::span<const QStringView> laufgrund_muster() { return MUSTER; }

QString grund_zahl(qint64 zahl) { return QString::number(zahl); }

QString grund_text(QStringView muster, std::initializer_list<sprache::Platzhalter> werte) {
    return sprache::einsetzen(muster.toString(), werte);
}

QString offenes_feld(QStringView notiz, const QString& feld) {
    return sprache::einsetzen(notiz.toString(), {{u"feld", feld}});
}

QString grund_mit_gelerntem(const QString& grund, const QStringList& gelernt) {
    const QString trenner = laufgrund::TRENNER.toString();
    return gelernt.isEmpty() ? grund : grund + trenner + gelernt.join(trenner);
}

QString grund_gezeigt(const QString& grund) {
    // The reason, then what the run learnt on the article: some patterns hold "; " themselves,
    // so the longest run of parts that a pattern gives is taken first.
    const QString trenner = laufgrund::TRENNER.toString();
    const QStringList teile = grund.split(trenner);
    QStringList gezeigt;
    for (qsizetype i = 0; i < teile.size();) {
        qsizetype weiter = i + 1;
        std::optional<QString> text;
        for (qsizetype bis = teile.size(); bis > i && !text; --bis) {
            text = muster_gezeigt(teile.mid(i, bis - i).join(trenner));
            if (text) weiter = bis;
        }
        gezeigt << text.value_or(zustand_gezeigt(teile.at(i)));
        i = weiter;
    }
    return gezeigt.join(trenner);
}

}  // namespace vorlagen
