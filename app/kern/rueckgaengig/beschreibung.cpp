#include "rueckgaengig/beschreibung.h"

#include <QList>
#include <QRegularExpression>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace rueckgaengig {

namespace {

constexpr std::array<const Vorlage*, 17> VORLAGEN{
    &IMPORT_AUS_DATEI,   &PAKET_EINGELESEN,     &MARKIERUNGEN_ZURUECKGESETZT, &HAENDLER_VORLAGEN,
    &ARTIKEL_ANGELEGT,   &WEITERE_QUELLE,       &TREFFER_UEBERNOMMEN,         &STAMMDATEN_GEAENDERT,
    &VORLAGE_UEBERTRAGEN, &QUELLE_AKTUALISIERT, &QUELLE_GEAENDERT,            &QUELLE_GELOESCHT,
    &ARTIKEL_GELOESCHT,  &QUELLEN_GELOESCHT,    &ABFRAGE,                     &PREISANGABEN_GEAENDERT,
    &PROFIL_GESETZT,
};

const QRegularExpression& platzhalter_muster() {
    static const QRegularExpression re(QStringLiteral("\\{([a-z_]+)\\}"));
    return re;
}

// One German form as a pattern over the whole stored text: {n} a whole number, every other
// placeholder any text.
struct Form {
    const Vorlage* vorlage;
    QRegularExpression muster;
    QStringList namen;  // the placeholders in the order of the pattern's groups
};

Form form_aus(const Vorlage* vorlage, const QString& text) {
    Form f{vorlage, {}, {}};
    QString muster = QStringLiteral("\\A");
    qsizetype bis = 0;
    for (auto it = platzhalter_muster().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        muster += QRegularExpression::escape(text.mid(bis, m.capturedStart() - bis));
        bis = m.capturedEnd();
        f.namen << m.captured(1);
        muster += m.captured(1) == u"n" ? QStringLiteral("(-?[0-9]{1,18})") : QStringLiteral("(.+)");
    }
    muster += QRegularExpression::escape(text.mid(bis)) + QStringLiteral("\\z");
    f.muster = QRegularExpression(muster, QRegularExpression::DotMatchesEverythingOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
    return f;
}

const std::vector<Form>& formen() {
    static const std::vector<Form> alle = [] {
        std::vector<Form> liste;
        for (const Vorlage* v : VORLAGEN) {
            liste.push_back(form_aus(v, QString::fromUtf8(v->eins)));
            if (v->mehr) liste.push_back(form_aus(v, QString::fromUtf8(v->mehr)));
        }
        return liste;
    }();
    return alle;
}

// The form translated with its values; `n` only for a counted form, which t_n shows in display
// digits.
QString uebersetzt(const Vorlage& v, std::optional<qint64> n, const QList<std::pair<QString, QString>>& werte) {
    // At most one named value besides the count.
    const QString name = werte.isEmpty() ? QString() : werte.front().first;
    const QString wert = werte.isEmpty() ? QString() : werte.front().second;
    return v.mehr ? sprache::t_n(v.eins, v.mehr, *n, {{name, wert}}) : sprache::t(v.eins, {{name, wert}});
}

}  // namespace

QString beschreibung(const Vorlage& vorlage, std::initializer_list<sprache::Platzhalter> werte) {
    // The German form itself is not translated.
    return sprache::einsetzen(QString::fromUtf8(vorlage.eins), werte);
}

QString beschreibung(const Vorlage& vorlage, qint64 n, std::initializer_list<sprache::Platzhalter> werte) {
    const bool eins = n == 1 || n == -1;
    const QString text = QString::fromUtf8(eins || !vorlage.mehr ? vorlage.eins : vorlage.mehr);
    const QString zahl = QString::number(n);
    // The count first: it wins over a "{n}" of `werte`.
    std::vector<sprache::Platzhalter> alle{{u"n", zahl}};
    alle.insert(alle.end(), werte.begin(), werte.end());
    return sprache::einsetzen(text, alle);
}

QString beschreibung_gezeigt(const QString& gespeichert) {
    // German too: the stored form holds its count in plain digits.
    if (gespeichert.isEmpty()) return gespeichert;
    for (const Form& f : formen()) {
        const QRegularExpressionMatch m = f.muster.match(gespeichert);
        if (!m.hasMatch()) continue;
        std::optional<qint64> n;
        QList<std::pair<QString, QString>> werte;
        bool gelesen = true;
        for (qsizetype i = 0; i < f.namen.size(); ++i) {
            if (f.namen[i] == u"n") {
                bool ok = false;
                n = m.captured(int(i) + 1).toLongLong(&ok);
                gelesen = gelesen && ok;
            } else {
                werte.append({f.namen[i], m.captured(int(i) + 1)});
            }
        }
        if (gelesen && (n.has_value() == (f.vorlage->mehr != nullptr))) return uebersetzt(*f.vorlage, n, werte);
    }
    return gespeichert;
}

}  // namespace rueckgaengig
