#pragma once
// Switches the interface language for the life of the object and back to German afterwards,
// the language every test starts in, also when a check fails half-way.
//
//   const testbib::Sprache englisch(QStringLiteral("en"));
//   const auto [text, fehlend] = testbib::in(QStringLiteral("en"), [] { return sprache::t("Preis"); });

#include "sprache/sprache.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace testbib {

class Sprache {
public:
    explicit Sprache(const QString& einstellung) : gewaehlt_(sprache::waehlen(einstellung)) {}
    ~Sprache() { sprache::waehlen(QStringLiteral("de")); }
    Sprache(const Sprache&) = delete;
    Sprache& operator=(const Sprache&) = delete;

    // The language the setting chose.
    const QString& gewaehlt() const { return gewaehlt_; }

private:
    QString gewaehlt_;
};

// Runs `bau` in language `code` with the shipped catalogue and returns its text with the
// misses it recorded.
template <typename F>
std::pair<QString, QStringList> in(const QString& code, F bau) {
    sprache::programmordner_setzen(QString());
    const Sprache gewaehlt(code);
    const QString text = bau();
    return {text, sprache::fehlende()};
}

}  // namespace testbib
