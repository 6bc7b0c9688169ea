// The help menu and the help actions.
#include "hilfebefehle/hilfebefehle.h"

#include "sprache/sprache.h"

using sprache::t;

namespace hilfebefehle {

namespace {

// `befehl` when set, else nothing; bound to `wache` so that a map that outlives the commands
// runs nothing.
std::function<void()> gebunden(QPointer<Hilfebefehle> wache, std::function<void()> befehl) {
    return [wache, befehl = std::move(befehl)] {
        if (wache && befehl) befehl();
    };
}

}  // namespace

Hilfebefehle::Hilfebefehle(Anbindung anbindung, QObject* eltern) : QObject(eltern), a_(std::move(anbindung)) {
    setObjectName(QStringLiteral("hilfebefehle"));
}

Hilfebefehle::~Hilfebefehle() = default;

befehlsmenues::Eintraege Hilfebefehle::_eintraege_hilfe() {
    const auto eintrag = [](const char* text, std::function<void()> befehl) {
        return std::optional<befehlsmenues::Eintrag>(befehlsmenues::Eintrag{t(text), std::move(befehl), true});
    };
    QPointer<Hilfebefehle> selbst(this);
    return {
        eintrag("Benutzerhandbuch …", [selbst] {
            if (selbst) selbst->handbuch_zeigen();
        }),
        eintrag("Erste Schritte …", [selbst] {
            if (selbst) selbst->einrichtungshilfe_zeigen();
        }),
        std::nullopt,
        eintrag("Nach Updates suchen …", gebunden(selbst, a_.nach_updates_suchen)),
        std::nullopt,
        eintrag("Datenschutzarmes Supportpaket erstellen …", [selbst] {
            if (selbst) selbst->supportpaket_erstellen();
        }),
    };
}

void Hilfebefehle::hilfe_menue() {
    if (!a_.menue_zeigen) return;
    a_.menue_zeigen(a_.hilfeknopf ? a_.hilfeknopf() : nullptr, _eintraege_hilfe());
}

hilfe::Aktionen Hilfebefehle::_hilfe_aktionen() {
    QPointer<Hilfebefehle> selbst(this);
    hilfe::Aktionen aktionen;
    aktionen[QStringLiteral("artikel_anlegen")] = gebunden(selbst, a_.artikel_anlegen);
    aktionen[QStringLiteral("shop_oeffnen")] = gebunden(selbst, a_.shop_oeffnen);
    aktionen[QStringLiteral("marktvergleich")] = gebunden(selbst, a_.marktvergleich);
    const auto reiter = a_.reiter_waehlen;
    aktionen[QStringLiteral("haendler")] = gebunden(selbst, [reiter] {
        if (reiter) reiter(QStringLiteral("shops"));
    });
    const auto abfragen = a_.abfragen;
    aktionen[QStringLiteral("aktualisieren")] = gebunden(selbst, [abfragen] {
        if (abfragen) abfragen(true);
    });
    return aktionen;
}

}  // namespace hilfebefehle
