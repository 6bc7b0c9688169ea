// The built-in abbreviation and synonym tables. The order is part of the data: the stored
// dictionary is seeded in it.

#include "matcher/tabellen.h"

#include "db/datenbank.h"

#include <QMutex>
#include <QMutexLocker>

namespace matcher {

namespace {

struct Paar {
    const char* kurz;
    const char* lang;
};

Tabelle tabelle(std::initializer_list<Paar> paare) {
    Tabelle t;
    t.reserve(paare.size());
    for (const Paar& p : paare) t.emplace_back(QString::fromUtf8(p.kurz), QString::fromUtf8(p.lang));
    return t;
}

}  // namespace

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

struct Aktiv {
    QMutex sperre;
    Tabelle abkuerzungen = ABKUERZUNGEN();
    Tabelle synonyme = SYNONYME();
};

Aktiv& aktiv() {
    static Aktiv a;
    return a;
}

}  // namespace

Tabelle aktive_abkuerzungen() {
    Aktiv& a = aktiv();
    QMutexLocker halten(&a.sperre);
    return a.abkuerzungen;
}

Tabelle aktive_synonyme() {
    Aktiv& a = aktiv();
    QMutexLocker halten(&a.sperre);
    return a.synonyme;
}

void woerterbuch_setzen(const std::optional<Tabelle>& abkuerzungen, const std::optional<Tabelle>& synonyme) {
    Aktiv& a = aktiv();
    QMutexLocker halten(&a.sperre);
    if (abkuerzungen) a.abkuerzungen = *abkuerzungen;
    if (synonyme) a.synonyme = *synonyme;
}

void woerterbuch_aus(db::Datenbank& datenbank) {
    woerterbuch_setzen(datenbank.woerterbuch(QStringLiteral("abkuerzung")), datenbank.woerterbuch(QStringLiteral("synonym")));
}

}  // namespace matcher
