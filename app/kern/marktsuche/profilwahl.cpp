/*
 * Reduces the stored sources to one snapshot and answers from it which browser profile fits a
 * retailer. A single pass over the source rows feeds both the per-retailer counts and the chain's
 * profile list; the lookups afterwards work on the snapshot alone and never touch the store. Ties
 * and orderings follow the row order of that query. A separate check turns a retailer's filtered
 * hits into a login or market note.
 */
#include "marktsuche/profilwahl.h"

#include "basis/fremdhosts.h"
#include "db/datenbank.h"
#include "db/domain.h"

#include <utility>

namespace marktsuche {

namespace {

const QString STANDARD = QStringLiteral("Standard");

QString ohne_www(QString domain) { return domain.remove(QStringLiteral("www.")); }

// Counts per profile in the order the profiles were first counted.
using Zaehlung = std::vector<std::pair<QString, int>>;

// A linear search in a vector rather than a hash, because the insertion order must survive: it
// settles ties in the choice of the winner.
void zaehlen(Zaehlung& z, const QString& profil) {
    for (auto& [name, n] : z)
        if (name == profil) {
            ++n;
            return;
        }
    z.emplace_back(profil, 1);
}

QString gewinner(const Zaehlung& z) {
    const std::pair<QString, int>* bester = nullptr;
    // The strict comparison keeps the earlier entry on equal counts: with A 2, B 3, C 3 the result
    // is B.
    for (const auto& eintrag : z)
        if (!bester || eintrag.second > bester->second) bester = &eintrag;
    return bester ? bester->first : QString();
}

}  // namespace

QString kettendomain() { return db::domain_von(basis::fremdhosts::REWE_SHOP); }

Profilbestand profilbestand_lesen(db::Datenbank& datenbank, const QString& kettenschluessel) {
    Profilbestand bestand;
    QHash<QString, Zaehlung> zaehlungen;
    try {
        datenbank.con.abfrage_stroemen(
            QStringLiteral("SELECT url, browserprofil FROM artikel ") + db::Datenbank::ARTIKELFOLGE,
            {}, [&](const db::Zeilenblick& z) {
                const std::string_view roh_url = z.text(0);
                const std::string_view roh_profil = z.text(1);
                const QString url = QString::fromUtf8(roh_url.data(), qsizetype(roh_url.size()));
                const QString domain = db::domain_von(url);
                QString profil = QString::fromUtf8(roh_profil.data(), qsizetype(roh_profil.size()));
                if (profil.isEmpty()) profil = STANDARD;
                // An address without a retailer gives an empty domain, so an empty chain key has
                // to be ruled out first or all such sources would count as the chain's.
                if (!kettenschluessel.isEmpty() && domain == kettenschluessel && !bestand.kette.contains(profil)) bestand.kette << profil;
                if (!domain.isEmpty()) zaehlen(zaehlungen[domain], profil);
            });
        for (auto it = zaehlungen.cbegin(); it != zaehlungen.cend(); ++it) bestand.je_domain.insert(it.key(), gewinner(it.value()));
        // Set only after the whole query and the evaluation succeeded; an exception before this
        // point leaves it false. The chain list keeps what was read until then.
        bestand.quellen_gelesen = true;
    } catch (...) {
        // A half-read count would pick wrongly: no retailer choice from this snapshot.
        bestand.je_domain.clear();
    }
    // Read in its own block, so a failure here does not cost the retailer choices above, and the
    // reverse.
    try {
        bestand.profile = datenbank.profilnamen();
    } catch (...) {
        bestand.profile.clear();
    }
    return bestand;
}

QString _profil_fuer_domain(const Profilbestand& bestand, const QString& domain, const QString& profil) {
    if (!bestand.quellen_gelesen) return profil;
    const QString d = ohne_www(domain);
    if (d.isEmpty()) return profil;
    const auto it = bestand.je_domain.constFind(d);
    if (it == bestand.je_domain.cend() || it.value().isEmpty()) return profil;
    return it.value();
}

QStringList _rewe_profil_reihenfolge(const Profilbestand& bestand) {
    QStringList alle = bestand.kette;
    alle << STANDARD;
    alle << bestand.profile;
    QStringList ergebnis;
    // The first occurrence decides the position: chain profiles B, Standard and stored names
    // Standard, A, B give B, Standard, A.
    for (const QString& name : std::as_const(alle))
        if (!name.isEmpty() && !ergebnis.contains(name)) ergebnis << name;
    if (ergebnis.isEmpty()) ergebnis << STANDARD;
    return ergebnis;
}

std::optional<QString> _login_merken(const std::vector<basis::Json>& passende, const QString& domain,
                                     const QSet<QString>& login_shops) {
    if (passende.empty()) return std::nullopt;
    QSet<QString> hinweise;
    for (const basis::Json& t : passende) {
        if (!t.is_object()) continue;
        const auto preis = t.find("preis");
        // One numeric price settles it for the whole retailer, whatever hints the other hits
        // carry.
        if (preis != t.end() && preis->is_number()) return std::nullopt;
        const auto hinweis = t.find("preis_hinweis");
        // A missing or non-text hint goes in as an empty string, which the market check below
        // skips.
        hinweise.insert(hinweis != t.end() && hinweis->is_string() ? QString::fromStdString(hinweis->get<std::string>())
                                                                    : QString());
    }
    if (hinweise.contains(QStringLiteral("Anmeldung")) || login_shops.contains(ohne_www(domain)))
        return QStringLiteral("Anmeldung");
    for (const QString& h : std::as_const(hinweise))
        if (!h.isEmpty() && h != u"ohne Onlinepreis") return QStringLiteral("markt");
    return std::nullopt;
}

}  // namespace marktsuche
