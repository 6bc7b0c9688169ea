#include "webjs/picker.h"

#include "basis/json.h"
#include "webjs/antwort.h"
#include "webjs/einsetzen.h"
#include "webjs/skriptdatei.h"
#include "preise/seitentext.h"
#include "webjs/seitentext.h"

#include <QRandomGenerator>

namespace webjs {

namespace {

// A path is at most 12 steps of a few short names; beyond this it is no selector of ours.
constexpr qsizetype HOECHSTENS_SELEKTOR = 4000;
constexpr qsizetype HOECHSTENS_VARIANTEN = 12;
constexpr qsizetype HOECHSTENS_BESCHRIFTUNG = 90;

}  // namespace

const QString PICKER_JS = mit_preistext(skript(u"webjs/skripte/markieren.js"));

namespace {
// Both starts are one script; they differ in the session's token and whether only trusted
// clicks count.
const QString START_VORLAGE = skript(u"webjs/skripte/markieren_starten.js");
}  // namespace

const QString PICKER_START_JS =
    einsetzen(START_VORLAGE, {{QStringLiteral("TOKEN"), ""}, {QStringLiteral("NUR_ECHT"), false}});

const QString PICKER_STOP_JS = skript(u"webjs/skripte/markieren_beenden.js");

namespace {
const QString KLICKHINWEIS_JS = skript(u"webjs/skripte/klickhinweis.js");
}  // namespace

QString klickhinweis_js(const QString& text) {
    return einsetzen(KLICKHINWEIS_JS, {{QStringLiteral("TEXT"), text.toStdString()}});
}

namespace {
// The token a result carries: "" when it has none or it is no text.
QString token_von(const basis::Json& wert) {
    const auto token = wert.find("token");
    if (token == wert.end() || !token->is_string()) return {};
    return QString::fromStdString(token->get<std::string>());
}
}  // namespace

QString markier_token() {
    quint32 teile[4];
    QRandomGenerator::system()->fillRange(teile);
    QString token;
    for (quint32 teil : teile) token += QStringLiteral("%1").arg(teil, 8, 16, QLatin1Char('0'));
    return token;
}

QString picker_start_js(const QString& token) {
    return einsetzen(START_VORLAGE, {{QStringLiteral("TOKEN"), token.toStdString()}, {QStringLiteral("NUR_ECHT"), true}});
}

const QString POLL_JS = QStringLiteral("JSON.stringify(window.__dnResult || null)");

namespace {
std::optional<basis::Json> ergebnis_lesen(const QVariant& antwort) {
    auto wert = antwort::lesen(antwort, 1024 * 1024);
    if (!wert || !wert->is_object()) return std::nullopt;
    return wert;
}
}  // namespace

std::optional<Markierung> markierung_pruefen(const QVariant& antwort, const QString& token) {
    if (token.isEmpty()) return std::nullopt;
    const auto wert = ergebnis_lesen(antwort);
    if (!wert || token_von(*wert) != token) return std::nullopt;
    return markierung_pruefen(antwort);
}

bool markierung_beendet(const QVariant& antwort, const QString& token) {
    if (token.isEmpty()) return false;
    const auto wert = ergebnis_lesen(antwort);
    return wert && token_von(*wert) == token;
}

std::optional<Markierung> markierung_pruefen(const QVariant& antwort) {
    const auto wert = ergebnis_lesen(antwort);
    if (!wert) return std::nullopt;
    const auto selektor = wert->find("selektor");
    if (selektor == wert->end() || !selektor->is_string()) return std::nullopt;
    Markierung m;
    m.selektor = QString::fromStdString(selektor->get<std::string>());
    if (m.selektor.trimmed().isEmpty() || m.selektor.size() > HOECHSTENS_SELEKTOR) return std::nullopt;
    const auto varianten = wert->find("varianten");
    if (varianten != wert->end() && varianten->is_array()) {
        for (const auto& v : *varianten) {
            if (m.varianten.size() >= HOECHSTENS_VARIANTEN) break;
            if (!v.is_string()) continue;
            const QString s = QString::fromStdString(v.get<std::string>());
            if (s.trimmed().isEmpty() || s.size() > HOECHSTENS_SELEKTOR || m.varianten.contains(s)) continue;
            m.varianten.append(s);
        }
    }
    const auto beschriftung = wert->find("text");
    if (beschriftung != wert->end() && beschriftung->is_string()) {
        // What the user sees of the element: the marks of its structure resolved (cents joined,
        // old parts kept as shown); the field's price reading takes this text.
        m.text = preise::sichttext(QString::fromStdString(beschriftung->get<std::string>()).left(HOECHSTENS_BESCHRIFTUNG));
    }
    return m;
}

bool markierung_beendet(const QVariant& antwort) {
    if (antwort.typeId() != QMetaType::QString) return false;
    const QString text = antwort.toString().trimmed();
    return !text.isEmpty() && text != QLatin1String("null");
}

}  // namespace webjs
