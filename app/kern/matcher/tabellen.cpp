// The built-in abbreviation and synonym tables. The order is part of the data: the stored
// dictionary is seeded in it.

#include "matcher/tabellen.h"

#include "db/datenbank.h"

#include <QMutex>
#include <QMutexLocker>

namespace matcher {

namespace {

// One table row as written in the source; tabelle turns both literals into QString.
struct Paar {
    const char* kurz;
    const char* lang;
};

// Keeps the rows in the order written and does not look for repeated short forms. The literals
// hold umlauts, so they have to be read as UTF-8.
Tabelle tabelle(std::initializer_list<Paar> paare) {
    Tabelle t;
    t.reserve(paare.size());
    for (const Paar& p : paare) t.emplace_back(QString::fromUtf8(p.kurz), QString::fromUtf8(p.lang));
    return t;
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// A long form here can itself be a key in SYNONYME: "gefr" gives "gefroren", which stands there
// for "tiefgekühlt". Check an edited spelling against both tables.
const Tabelle& ABKUERZUNGEN() {
    static const Tabelle werte = tabelle({
        // potatoes, vegetables, frozen state
        {"pom", "pommes"},
        {"fri", "frites"},
        {"juli", "julienne"},
        {"tk", "tiefgekühlt"},
        {"tiefk", "tiefgekühlt"},
        {"gefr", "gefroren"},
        {"frisch", "frisch"},
        {"kart", "kartoffel"},
        {"kartoff", "kartoffel"},
        {"gem", "gemüse"},
        {"zwieb", "zwiebel"},
        {"toma", "tomate"},
        {"tom", "tomate"},
        {"papr", "paprika"},
        {"gurk", "gurke"},
        {"salat", "salat"},
        {"champ", "champignon"},
        // packaging
        {"fl", "flasche"},
        {"fla", "flasche"},
        {"do", "dose"},
        {"btl", "beutel"},
        {"pkg", "packung"},
        {"pck", "packung"},
        {"kt", "karton"},
        {"kist", "kiste"},
        {"gl", "glas"},
        {"bch", "becher"},
        {"sch", "schale"},
        {"eim", "eimer"},
        {"vac", "vakuum"},
        {"vak", "vakuum"},
        // meat and sausage
        {"rind", "rind"},
        {"schw", "schwein"},
        {"gefl", "geflügel"},
        {"hae", "hähnchen"},
        {"hähn", "hähnchen"},
        {"put", "pute"},
        {"lam", "lamm"},
        {"kalb", "kalb"},
        {"hack", "hackfleisch"},
        {"wu", "wurst"},
        {"wurs", "wurst"},
        {"schi", "schinken"},
        {"sal", "salami"},
        // dairy
        {"kaes", "käse"},
        {"kse", "käse"},
        {"goud", "gouda"},
        {"emm", "emmentaler"},
        {"moz", "mozzarella"},
        {"parm", "parmesan"},
        {"milch", "milch"},
        {"mi", "milch"},
        {"sah", "sahne"},
        {"butt", "butter"},
        {"jog", "joghurt"},
        {"jogh", "joghurt"},
        {"quark", "quark"},
        // staples, sauces, bread
        {"mehl", "mehl"},
        {"zuck", "zucker"},
        {"sa", "salz"},
        {"pfef", "pfeffer"},
        {"oel", "öl"},
        {"öl", "öl"},
        {"essig", "essig"},
        {"sauc", "sauce"},
        {"sos", "soße"},
        {"ketch", "ketchup"},
        {"mayo", "mayonnaise"},
        {"senf", "senf"},
        {"nud", "nudeln"},
        {"spag", "spaghetti"},
        {"reis", "reis"},
        {"brot", "brot"},
        {"broetch", "brötchen"},
        {"sem", "semmel"},
        // drinks
        {"getr", "getränk"},
        {"wass", "wasser"},
        {"min", "mineral"},
        {"spru", "sprudel"},
        {"saf", "saft"},
        {"ora", "orange"},
        {"apf", "apfel"},
        {"cola", "cola"},
        {"bie", "bier"},
        {"wei", "wein"},
        {"kaf", "kaffee"},
        {"tee", "tee"},
        // sweets and snacks
        {"scho", "schokolade"},
        {"kek", "keks"},
        {"chip", "chips"},
        // cleaning and paper
        {"rein", "reiniger"},
        {"spuel", "spülmittel"},
        {"papi", "papier"},
        {"serv", "serviette"},
        {"hand", "handtuch"},
        {"tuec", "tücher"},
        // sizes, portions, quality
        {"gr", "groß"},
        {"kl", "klein"},
        {"mit", "mittel"},
        {"port", "portion"},
        {"stk", "stück"},
        {"st", "stück"},
        {"pro", "professional"},
        {"nat", "natur"},
        {"bio", "bio"},
        {"veg", "vegetarisch"},
        {"vega", "vegan"},
        {"lakt", "laktosefrei"},
        {"glut", "glutenfrei"},
        {"zart", "zart"},
        // preparation and cut
        {"ger", "geräuchert"},
        {"gek", "gekocht"},
        {"geb", "gebacken"},
        {"paniert", "paniert"},
        {"pan", "paniert"},
        {"roh", "roh"},
        {"ung", "ungeschält"},
        {"ges", "geschält"},
        {"gesch", "geschnitten"},
        {"wuer", "würfel"},
        {"schei", "scheiben"},
        {"streif", "streifen"},
        {"ha", "halb"},
        {"vie", "viertel"},
        {"gan", "ganz"},
    });
    return werte;
}

// Keys list spellings with and without umlauts separately, such as "tiefkuehl" and "tiefkühl",
// because each row covers exactly one spelling. Like ABKUERZUNGEN, the table is built once on
// first use.
const Tabelle& SYNONYME() {
    static const Tabelle werte = tabelle({
        {"tiefgefroren", "tiefgekühlt"},
        {"tiefkuehl", "tiefgekühlt"},
        {"tiefkühl", "tiefgekühlt"},
        {"gefroren", "tiefgekühlt"},
        {"frozen", "tiefgekühlt"},
        {"tk", "tiefgekühlt"},
        {"gramm", "g"},
        {"kilogramm", "kg"},
        {"liter", "l"},
        {"stueck", "stück"},
        {"packung", "pack"},
        {"paket", "pack"},
        {"flasche", "flasche"},
        {"fl", "flasche"},
        {"kaese", "käse"},
        {"kaffe", "kaffee"},
        {"bio", "bio"},
        {"oekologisch", "bio"},
    });
    return werte;
}

namespace {

// Builds a complete snapshot from two tables. For a short form given twice the hash keeps the last
// entry, while the list keeps both rows: ("a", "x") and ("a", "y") leave "a" -> "y" in the hash
// and two rows in the list. The result is handed out as const, so a snapshot is not changed once
// it is shared.
std::shared_ptr<const AktivesWoerterbuch> stand_bauen(Tabelle abkuerzungen, Tabelle synonyme) {
    auto neu = std::make_shared<AktivesWoerterbuch>();
    neu->abkuerzungen.reserve(static_cast<qsizetype>(abkuerzungen.size()));
    for (const auto& [kurz, lang] : abkuerzungen) neu->abkuerzungen.insert(kurz, lang);
    neu->synonyme.reserve(static_cast<qsizetype>(synonyme.size()));
    for (const auto& [kurz, lang] : synonyme) neu->synonyme.insert(kurz, lang);
    // The lists are moved only after both hashes are filled; moving them earlier would leave the
    // loops above with emptied tables.
    neu->abkuerzungen_liste = std::move(abkuerzungen);
    neu->synonyme_liste = std::move(synonyme);
    return neu;
}

// The one mutable state of the matcher: which snapshot is current. The lock guards only the
// pointer; readers copy it and read the snapshot without a lock.
struct Aktiv {
    QMutex sperre;
    // The built-in tables are current from the start, so the pointer is set before any reader can
    // see it.
    std::shared_ptr<const AktivesWoerterbuch> stand = stand_bauen(ABKUERZUNGEN(), SYNONYME());
};

// A function-local static is created on first use, and C++ guarantees that this happens once even
// when several threads arrive together.
Aktiv& aktiv() {
    static Aktiv a;
    return a;
}

}  // namespace

// Returns a copy of the shared pointer, taken under the lock. That copy keeps its snapshot alive
// after a later swap, so a caller should fetch it once and use it for a whole piece of work.
std::shared_ptr<const AktivesWoerterbuch> aktives_woerterbuch() {
    Aktiv& a = aktiv();
    QMutexLocker halten(&a.sperre);
    return a.stand;
}

// Returns a copy because the snapshot pointer is only a temporary here; a reference into it could
// dangle after a swap. Calling this and aktive_synonyme one after the other may read two different
// snapshots.
Tabelle aktive_abkuerzungen() { return aktives_woerterbuch()->abkuerzungen_liste; }

Tabelle aktive_synonyme() { return aktives_woerterbuch()->synonyme_liste; }

// The lock is held from reading the old tables to storing the new snapshot. Otherwise two threads
// that each replace one table could undo each other's change. Do not call aktives_woerterbuch in
// here: the mutex is not recursive and the call would deadlock.
void woerterbuch_setzen(const std::optional<Tabelle>& abkuerzungen, const std::optional<Tabelle>& synonyme) {
    Aktiv& a = aktiv();
    QMutexLocker halten(&a.sperre);
    // A table left as it is gets copied from the ordered list and not from the hash, which has
    // lost the order.
    a.stand = stand_bauen(abkuerzungen ? *abkuerzungen : a.stand->abkuerzungen_liste,
                          synonyme ? *synonyme : a.stand->synonyme_liste);
}

std::pair<int, int> woerterbuch_stand() {
    // Both counts come from one snapshot and therefore belong together. They are hash sizes, so a
    // short form given twice counts once.
    const auto stand = aktives_woerterbuch();
    return {static_cast<int>(stand->abkuerzungen.size()), static_cast<int>(stand->synonyme.size())};
}

void woerterbuch_aus(db::Datenbank& datenbank) {
    // Both stored tables are read before woerterbuch_setzen takes its lock, so readers do not wait
    // for the database, and both become active in one swap.
    woerterbuch_setzen(datenbank.woerterbuch(QStringLiteral("abkuerzung")), datenbank.woerterbuch(QStringLiteral("synonym")));
}

}  // namespace matcher
