// Product identity and form closeness: whether a read name or number contradicts what the
// article's stored field last held, and how closely a variant's fields resemble the
// article's own field set.
#include "vorlagenlauf/vorlagenlauf.h"
#include "vorlagenlauf/intern.h"

#include "basis/text.h"
#include "db/feldliste.h"

#include <set>

namespace vorlagenlauf {

using namespace intern;
using basis::Json;

namespace {

// A value as text for the comparison: null gives the empty text.
QString als_text(const Json& wert) {
    if (wert.is_null()) return QString();
    if (wert.is_string()) return q(wert.get<std::string>());
    return basis::json_wert_text(wert, basis::JsonStil::kompakt);
}

// An article number in comparable form: folded, only a-z and 0-9 kept.
QString kennung(const QString& text) {
    const QString gefaltet = basis::falten(text);
    QString aus;
    aus.reserve(gefaltet.size());
    for (const QChar c : gefaltet) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) aus += c;
    }
    return aus;
}

// The significant words of a product name.
std::set<QString> woerter(const QString& text) {
    static const std::set<QString> stopp = {
        QStringLiteral("die"),  QStringLiteral("mit"),   QStringLiteral("stk"),   QStringLiteral("pro"),
        QStringLiteral("das"),  QStringLiteral("stück"), QStringLiteral("und"),   QStringLiteral("liter"),
        QStringLiteral("gramm"), QStringLiteral("pack"), QStringLiteral("der")};
    const QString gefaltet = basis::falten(text);
    std::set<QString> menge;
    QString lauf;
    const auto ende = [&] {
        if (lauf.size() >= 3 && !stopp.count(lauf)) {
            bool nur_ziffern = true;
            for (const QChar c : lauf) nur_ziffern = nur_ziffern && c >= u'0' && c <= u'9';
            if (!nur_ziffern) menge.insert(lauf);
        }
        lauf.clear();
    };
    for (const QChar c : gefaltet) {
        const bool wortzeichen = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'ä' || c == u'ö' ||
                                 c == u'ü' || c == u'ß';
        if (wortzeichen) lauf += c;
        else ende();
    }
    ende();
    return menge;
}

}  // namespace

bool identitaetskonflikt(const Json& feld, const Json& gelesen, const Json& formbasis) {
    const QString art = feldart(feld);
    if (art != QLatin1String("bezeichnung") && art != QLatin1String("nummer")) return false;

    // The reference: the stored field of the same name, else the first of the same kind.
    const Json* bezug = nullptr;
    if (formbasis.is_array()) {
        const QString name = text_von(feld, "name");
        for (const Json& zeile : formbasis) {
            if (text_von(zeile, "name") == name) {
                bezug = &zeile;
                break;
            }
        }
        if (!bezug) {
            for (const Json& zeile : formbasis) {
                if (feldart(zeile) == art) {
                    bezug = &zeile;
                    break;
                }
            }
        }
    }
    const QString erwartet = bezug ? basis::trimmen(als_text(glied(*bezug, "letzter_wert"))) : QString();
    const QString gelesen_text = basis::trimmen(als_text(gelesen));
    if (erwartet.isEmpty() || gelesen_text.isEmpty()) return false;

    if (art == QLatin1String("nummer")) {
        const QString a = kennung(erwartet), b = kennung(gelesen_text);
        return a.size() >= 3 && b.size() >= 3 && a != b;
    }
    const std::set<QString> a = woerter(erwartet), b = woerter(gelesen_text);
    if (a.size() < 2 || b.size() < 2) return false;
    for (const QString& w : a) {
        if (b.count(w)) return false;
    }
    return true;
}

int form_score(const Json& variante, const Json& formbasis, const QString& vorlage_name) {
    if (!formbasis.is_array() || formbasis.empty()) return 0;
    std::set<QString> a, s_basis, b, t;
    for (const Json& feld : formbasis) {
        if (db::ist_produktbild_feld(feld)) continue;
        a.insert(text_von(feld, "name"));
        const QString sel = text_von(feld, "selektor");
        if (!sel.isEmpty()) s_basis.insert(sel);
    }
    // A basis of only the image field is no basis.
    if (a.empty()) return 0;
    const Json& felder = glied(variante, "felder");
    if (felder.is_array()) {
        for (const Json& feld : felder) {
            if (db::ist_produktbild_feld(feld)) continue;
            b.insert(text_von(feld, "name"));
            const QString sel = text_von(feld, "selektor");
            if (!sel.isEmpty()) t.insert(sel);
        }
    }
    int namen = 0, wege = 0;
    for (const QString& n : a) namen += int(b.count(n));
    for (const QString& w : s_basis) wege += int(t.count(w));
    int punkte = 5 * namen + 2 * wege - 2 * std::abs(int(a.size()) - int(b.size()));
    if (vorlage_name == text_von(variante, "name")) punkte += 30;
    return punkte;
}

}  // namespace vorlagenlauf
