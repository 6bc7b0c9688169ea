// libFuzzer target: the price reader, the field price check, the tier reader, the
// promotion check and the package-content reader on arbitrary text. Any crash, sanitizer
// report or exception other than the regex engine's own fault is a finding.
//
// Input: the first byte chooses the decoding of the rest (even: UTF-8, so invalid
// sequences become U+FFFD; odd: raw UTF-16, so lone surrogates reach the readers). The
// text is split at its first "\x1f" into the two texts the tier reader takes and a
// selector for the field check.

#include "basis/fehler.h"
#include "basis/json.h"
#include "einheiten/einheiten.h"
#include "preise/aktion.h"
#include "preise/preistext.h"
#include "preise/staffeln.h"
#include "preise/verifiziert.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

QString dekodieren(const uint8_t* daten, size_t groesse) {
    if (groesse == 0)
        return {};
    const uint8_t art = daten[0];
    ++daten;
    --groesse;
    if (art % 2 == 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    QString text(static_cast<qsizetype>(groesse / 2), Qt::Uninitialized);
    std::memcpy(text.data(), daten, (groesse / 2) * 2);
    return text;
}

void pruefen(bool bedingung) {
    if (!bedingung)
        std::abort();
}

void lesen(const QString& text, const QString& zweiter) {
    const preise::Preisfund fund = preise::find_price(text);
    // An amount comes with the number text it was read from, and nothing without one.
    pruefen(!fund.roh.isEmpty() || !fund.betrag);
    if (fund.betrag)
        pruefen(*fund.betrag >= 0 || std::isnan(*fund.betrag));

    for (bool strukturiert : {false, true}) {
        const preise::Preisfund v = preise::find_verified_price(text, zweiter, strukturiert);
        if (v.betrag)
            pruefen(*v.betrag > 0 && std::isfinite(*v.betrag));
        else
            pruefen(v.waehrung.isEmpty());
    }

    for (const preise::Staffel& s : preise::staffeln_aus_text(text, zweiter))
        pruefen(!s.menge.isEmpty() && s.preis > 0);
    (void)preise::staffeln_aus_text(text, {});

    const preise::Aktion a = preise::aktion_erkennen(fund.betrag, basis::Json(zweiter.toStdString()), text);
    pruefen(!(a.aktion && a.staffel));
    pruefen(a.rabatt.has_value() == a.streichpreis.has_value());

    if (const auto inhalt = einheiten::inhalt_lesen(text))
        (void)einheiten::als_text(inhalt);
    (void)preise::format_de(fund.betrag);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
    const QString eingabe = dekodieren(daten, groesse);
    const qsizetype trenner = eingabe.indexOf(QChar(0x1f));
    const QString erster = trenner < 0 ? eingabe : eingabe.left(trenner);
    const QString zweiter = trenner < 0 ? QString() : eingabe.mid(trenner + 1);
    try {
        lesen(erster, zweiter);
    } catch (const basis::Laufzeitfehler&) {
        // The regex engine gave up (match limit): reported as an error, which is the
        // intended handling; not a finding.
    }
    return 0;
}
