// The pure rules over template field lists: field roles by name and by technique, the ways
// and selector signatures of fields, role signatures and kind of a variant, the likeness of
// two variants and the field list a group of variants is united into.
#include "basis/fehler.h"
#include "basis/json.h"
#include "db/datenbank.h"

#include <QtTest>

using basis::Json;
using db::Datenbank;

namespace {

// JSON written with ' for " and ` for an escaped " inside a text, which keeps the tables
// readable (moc cannot read raw string literals).
Json j(QString text) {
    // A single quote or a backtick can't stand for itself in the tables, because all of them are
    // rewritten. The text {'a':'[`x`]'} becomes {"a":"[\"x\"]"}, a field whose value is itself
    // JSON text. The parameter is taken by value because it is changed in place.
    text.replace(u'`', QStringLiteral("\\\"")).replace(u'\'', u'"');
    return basis::json_lesen(text.toStdString());
}

// A variant record as the variant list hands it out, from a JSON list of fields.
Json variante(const char* name, const char* felder) {
    // The field list goes through j(), so it uses the same quote shorthand as the tables. Reading
    // it as UTF-8 keeps umlauts in names intact.
    return Json{{"name", name}, {"felder", j(QString::fromUtf8(felder))}};
}

// Flattens the role map into "role=sig,sig;role=sig" so that a whole map fits in one table cell. A
// role with no signatures still prints as "role=", which keeps it distinct from a role that is
// absent. The text follows the iteration order of the containers, so the expected cells list roles
// and signatures in sorted order.
QString signaturen_text(const Datenbank::Rollensignaturen& karte) {
    QStringList teile;
    for (const auto& [rolle, menge] : karte) {
        QStringList s(menge.begin(), menge.end());
        teile << rolle + QStringLiteral("=") + s.join(u',');
    }
    return teile.join(u';');
}

// The united field as "name|selektor|alt1,alt2|preis".
QString kurz(const Json& feld) {
    // at() throws on a missing key and get<bool>() on a number, so a test using this also proves
    // that a united field carries all four keys and that ist_preis has become a real boolean, even
    // where the input left it out.
    QStringList alt;
    for (const Json& a : feld.at("selektor_alt")) alt << QString::fromStdString(a.get<std::string>());
    return QString::fromStdString(feld.at("name").get<std::string>()) + u'|' +
           QString::fromStdString(feld.at("selektor").get<std::string>()) + u'|' + alt.join(u',') + u'|' +
           (feld.at("ist_preis").get<bool>() ? u'P' : u'-');
}

// The order of the fields is kept, so comparing two such lists also checks where each field was
// placed.
QStringList kurzliste(const Json& felder) {
    QStringList raus;
    for (const Json& f : felder) raus << kurz(f);
    return raus;
}

}  // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once per row; a
// slot without such a partner runs once. The tests climb from single fields through ways and
// signatures to whole variants and groups, and the later results rest on the earlier rules. So
// when several tests fail, start with the topmost one.
class TestVorlagenregeln : public QObject {
    Q_OBJECT

private slots:
    // ---- Field roles -----------------------------------------------------------------

    void rolle_nach_name_data() {
        // The column types must match the QFETCH types in the test slot. Plain literals streamed
        // into a row are stored as QString, which is why the cells need no wrapping.
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("rolle");
        QTest::newRow("staffelpreis") << "{'name':'Staffelpreis','ist_preis':true}" << "staffelpreis";
        // Without the price flag the word in the name is not enough. The field falls back to
        // "sonst:", the folded name and ":text".
        QTest::newRow("staffelpreis-kein-preis") << "{'name':'Staffelpreis'}" << "sonst:staffelpreis:text";
        // A quantity name beats the price flag, so a field flagged by mistake still counts as the
        // quantity of a price tier.
        QTest::newRow("staffelmenge-vor-preis") << "{'name':'Staffelmenge','ist_preis':1}" << "staffelmenge";
        QTest::newRow("getrimmt") << "{'name':'  Staffel ab 10 Stück  '}" << "staffelmenge";
        QTest::newRow("grundpreis") << "{'name':'Grundpreis je kg','ist_preis':true}" << "grundpreis";
        QTest::newRow("preis") << "{'name':'Preis','ist_preis':true}" << "preis";
        // Words are matched inside other words: "sortiert" contains "tier", so this price becomes
        // a tier price. Matching whole words only would change the role.
        QTest::newRow("tier-im-wort") << "{'name':'Preis sortiert','ist_preis':true}" << "staffelpreis";
        QTest::newRow("preis-kein-preisfeld") << "{'name':'Preis','ist_preis':false}" << "sonst:preis:text";
        QTest::newRow("ohne-name") << "{}" << "sonst::text";
        // A name that is false or 0 is treated like a missing one, not turned into the text
        // "false" or "0".
        QTest::newRow("name-falsch") << "{'name':false}" << "sonst::text";
        QTest::newRow("name-null-zahl") << "{'name':0,'ist_preis':0}" << "sonst::text";
        QTest::newRow("bezeichnung-vor-aktion") << "{'name':'Angebotsbezeichnung'}" << "bezeichnung";
        QTest::newRow("bild") << "{'name':'Produktbild'}" << "bild";
        QTest::newRow("ean") << "{'name':'EAN'}" << "nummer";
        QTest::newRow("lieferbar") << "{'name':'Lieferbarkeit'}" << "verfuegbar";
        QTest::newRow("aktion") << "{'name':'Aktionshinweis'}" << "aktion";
        QTest::newRow("inhalt") << "{'name':'Inhalt / Einheit'}" << "inhalt";
        // Folding is the full one, where ß becomes ss, so "Maß" ends up as "mass".
        QTest::newRow("volle-faltung") << "{'name':'Maß'}" << "sonst:mass:text";
    }
    void rolle_nach_name() {
        QFETCH(QString, feld);
        QFETCH(QString, rolle);
        QCOMPARE(Datenbank::_vorlagen_feldrolle(j(feld)), rolle);
    }

    void technische_rolle_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("rolle");
        QTest::newRow("datenpreis") << "{'selektor':'@price','ist_preis':true}" << "preis";
        // The key @price alone does not make a price. Without the flag the field keeps its data
        // key behind "sonst:".
        QTest::newRow("datenpreis-kein-preis") << "{'selektor':'@price'}" << "sonst:@price";
        QTest::newRow("datenschluessel-gefaltet") << "{'selektor':' @Preis '}" << "sonst:@preis";
        // The alternatives are searched as well as the main way, and a quantity found there
        // outranks both the price flag and the price class of the main way.
        QTest::newRow("staffelmenge-in-alternative")
            << "{'selektor':'.product-price','selektor_alt':['@staffelmenge'],'ist_preis':true}" << "staffelmenge";
        // The alternatives may also arrive as JSON text holding a list; that text is decoded
        // before the roles are decided.
        QTest::newRow("staffelmenge-als-json-text")
            << "{'selektor':'.p','selektor_alt':'[`li.tier-quantity`]'}" << "staffelmenge";
        QTest::newRow("bild-gefaltet") << "{'selektor':'#mainImage img'}" << "bild";
        QTest::newRow("ueberschrift") << "{'selektor':'div.main > h1'}" << "bezeichnung";
        // The heading test sees the selector as written, so H1 is not taken for a title. The
        // signature is folded, though, which is why the fallback role still reads tag:h1.
        QTest::newRow("ueberschrift-gross") << "{'selektor':'DIV > H1'}" << "sonst:tag:h1";
        QTest::newRow("ueberschrift-h3") << "{'selektor':'h3.x'}" << "sonst:tag:h3|.x";
        // h1x is neither a heading nor a known tag, so there is no signature and the selector text
        // itself forms the role.
        QTest::newRow("ueberschrift-h1-wort") << "{'selektor':'div h1x'}" << "sonst:div h1x";
        QTest::newRow("ohne-signatur") << "{'selektor':'div > span'}" << "sonst:div > span";
        // The first way, div > span, yields no signature, so the search moves on and stops at p.a.
        // The later p.b has no influence on the role.
        QTest::newRow("erste-signatur") << "{'selektor':'div > span','selektor_alt':['p.a','p.b']}"
                                        << "sonst:.a";
        // With no way at all the role is the bare prefix "sonst:", so fields of this kind share
        // one role.
        QTest::newRow("ohne-wege") << "{}" << "sonst:";
        QTest::newRow("preis-ohne-wege") << "{'ist_preis':true}" << "preis";
        // The rule for promotions is asked before the one for titles across all ways, not way by
        // way.
        QTest::newRow("aktion-vor-titel") << "{'selektor':'.promotion-label','selektor_alt':['.product-title']}"
                                          << "aktion";
        QTest::newRow("staffelpreis") << "{'selektor':'@staffelpreis','ist_preis':true}" << "staffelpreis";
        QTest::newRow("staffelpreis-kein-preisfeld") << "{'selektor':'@staffelpreis'}" << "sonst:@staffelpreis";
        QTest::newRow("grundpreis") << "{'selektor':'.unit-price','ist_preis':true}" << "grundpreis";
        QTest::newRow("nummer") << "{'selektor':'span[itemprop=sku]'}" << "nummer";
        QTest::newRow("verfuegbar") << "{'selektor':'.stock-status'}" << "verfuegbar";
        QTest::newRow("inhalt") << "{'selektor':'@weight'}" << "inhalt";
        // The name is never consulted.
        QTest::newRow("name-egal") << "{'name':'Staffelpreis','selektor':'.x','ist_preis':true}" << "preis";
    }
    void technische_rolle() {
        QFETCH(QString, feld);
        QFETCH(QString, rolle);
        QCOMPARE(Datenbank::_technische_feldrolle(j(feld)), rolle);
    }

    // Price fields get one of the four price roles, other fields never a price role.
    void rollen_invarianten() {
        // Both role functions run over every mix of 8 ways, 6 names and 2 price flags, which makes
        // 192 checks. A role added for price fields must be entered here too, or the first half of
        // the check fails.
        const QStringList preisrollen = {"staffelmenge", "staffelpreis", "grundpreis", "preis"};
        const char* wege[] = {"", ".x", "@price", "@staffelpreis", "h1", "@unitprice", ".tier-quantity", "@image"};
        const char* namen[] = {"", "Preis", "Staffelpreis", "Grundpreis", "Bild", "EAN"};
        for (const bool preis : {false, true}) {
            for (const char* w : wege) {
                for (const char* n : namen) {
                    const Json feld{{"name", n}, {"selektor", w}, {"ist_preis", preis}};
                    for (const QString& r :
                         {Datenbank::_technische_feldrolle(feld), Datenbank::_vorlagen_feldrolle(feld)}) {
                        if (preis) {
                            QVERIFY2(preisrollen.contains(r), qPrintable(r));
                        } else {
                            // staffelmenge is the one exception for fields without the flag:
                            // .tier-quantity gives this role whether or not the field is marked as
                            // a price.
                            QVERIFY2(r == u"staffelmenge" || !preisrollen.contains(r), qPrintable(r));
                        }
                    }
                }
            }
        }
    }

    // ---- Ways and signatures -----------------------------------------------------------

    void wege_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QStringList>("wege");
        // The main way comes first, then the alternatives in their order. Empty entries vanish and
        // a repeated way keeps its first place, so five entries shrink to two.
        QTest::newRow("wiederholungen")
            << "{'selektor':'.price','selektor_alt':'[`.price`, `.preis`, ``, `.preis`]'}"
            << QStringList{".price", ".preis"};
        QTest::newRow("leerer-hauptweg") << "{'selektor':'','selektor_alt':['@price','.a']}"
                                         << QStringList{"@price", ".a"};
        // Text that does not parse as JSON adds nothing. It is neither split at the comma nor
        // reported as an error.
        QTest::newRow("kein-json") << "{'selektor':'.x','selektor_alt':'.a, .b'}" << QStringList{".x"};
        // Ways are compared exactly as written, so a leading blank makes a second way of what is
        // otherwise the same selector.
        QTest::newRow("ungetrimmt") << "{'selektor':'.a','selektor_alt':[' .a']}" << QStringList{".a", " .a"};
        // Only texts count as ways. The number in the main selector is dropped, and the nested
        // list is skipped, not unpacked.
        QTest::newRow("nicht-texte") << "{'selektor':7,'selektor_alt':[null,3,['.n'],'.ok',true]}"
                                     << QStringList{".ok"};
        // This is valid JSON text, but it decodes to a single text and not to a list, so it is
        // ignored.
        QTest::newRow("json-ohne-liste") << "{'selektor':'.x','selektor_alt':'`.y`'}" << QStringList{".x"};
        QTest::newRow("objekt") << "{'selektor':'.x','selektor_alt':{'a':'.y'}}" << QStringList{".x"};
        QTest::newRow("leer") << "{'selektor_alt':[]}" << QStringList{};
        // A field that is not an object yields no ways instead of throwing.
        QTest::newRow("kein-satz") << "['.a']" << QStringList{};
    }
    void wege() {
        QFETCH(QString, feld);
        QFETCH(QStringList, wege);
        QCOMPARE(Datenbank::_feld_wege(j(feld)), wege);
    }

    void signatur_data() {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<QString>("signatur");
        // What survives is the part likely to hold across pages: blanks are trimmed, case is
        // folded, the state class .active and the position :nth-child(2) are dropped, and the
        // plain tags div and span do not count.
        QTest::newRow("voll") << "  DIV.Price.active > SPAN:nth-child(2)  " << ".price";
        QTest::newRow("tag-und-klasse") << "h1.product-title" << "tag:h1|.product-title";
        // Tags are put in front of the other parts, although #main stands first in the selector.
        // Two selectors are compared through this text, so the order has to be fixed.
        QTest::newRow("tags-zuerst") << "#main img[itemprop=image]" << "tag:img|#main|[itemprop=image]";
        QTest::newRow("daten") << "@Price" << "@price";
        QTest::newRow("daten-getrimmt") << " @Staffelpreis" << "@staffelpreis";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("nichts") << QString() << "";
        QTest::newRow("kombinator") << "div > span" << "";
        QTest::newRow("first-child") << "ul li:first-child .preis" << ".preis";
        QTest::newRow("last-of-type") << "span.price:last-of-type" << ".price";
        QTest::newRow("nth-of-type") << "div.product-price:nth-of-type(2) span.value" << ".product-price|.value";
        // img directly after # is part of the id and must not be read as a tag.
        QTest::newRow("id-schluckt-tag") << "div#img" << "#img";
        QTest::newRow("tag-gross") << "H1" << "tag:h1";
        QTest::newRow("h3") << "section > h3.name" << "tag:h3|.name";
        // A tag may also begin right after a combinator such as +. The tag label is not among
        // those that count, so only meta appears.
        QTest::newRow("tag-nach-plus") << "label+meta[itemprop=price]" << "tag:meta|[itemprop=price]";
        QTest::newRow("kein-tag-im-wort") << "image imgx h7" << "";
        // The attribute is kept whole, blank included, and the img inside it is not mistaken for a
        // tag even though a blank stands before it.
        QTest::newRow("tag-in-attribut") << "[data-x= img]" << "[data-x= img]";
        QTest::newRow("wiederholt") << "h2.title h2.title" << "tag:h2|.title";
        QTest::newRow("klassen-wiederholt") << "div.a.b.a" << ".a|.b";
        // State classes are dropped only on an exact match: .is-open stays, while .open goes.
        QTest::newRow("zustand-nur-genau") << "img.foto.is-open" << "tag:img|.foto|.is-open";
        QTest::newRow("alle-zustaende") << ".open.selected.visible.focus.hover.promotion.x" << ".x";
        QTest::newRow("andere-pseudoklasse") << "a.b:hover" << ".b";
        QTest::newRow("unicode-wort") << ".prëis-ä" << ".prëis-ä";
        QTest::newRow("eszett") << ".Straße" << ".strasse";
    }
    void signatur() {
        QFETCH(QString, weg);
        QFETCH(QString, signatur);
        const QString s = Datenbank::_selektor_signatur(weg);
        QCOMPARE(s, signatur);
        // QCOMPARE treats a null and an empty QString as equal, so only this line proves that even
        // a null input gives a non-null text.
        QVERIFY(!s.isNull());
    }

    void rollensignaturen_und_art_data() {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("signaturen");
        QTest::addColumn<QString>("art");
        // The main way and the alternative both feed the set of the field's role. One plain price
        // without any tier role makes the variant "einzel".
        QTest::newRow("einzel") << "[{'selektor':'.price','selektor_alt':['@price'],'ist_preis':true},"
                                      "{'selektor':'h1.title'}]"
                                << "bezeichnung=tag:h1|.title;preis=.price,@price" << "einzel";
        QTest::newRow("staffel-daten") << "[{'selektor':'@staffelpreis','ist_preis':true}]"
                                       << "staffelpreis=@staffelpreis" << "staffel";
        // A quantity role alone is enough for "staffel", even beside a normal price. The flag
        // given as 1 counts as true; otherwise @price would appear under "sonst:@price".
        QTest::newRow("staffel-menge") << "[{'selektor':'td.tier-quantity'},{'selektor':'@price','ist_preis':1}]"
                                       << "preis=@price;staffelmenge=.tier-quantity" << "staffel";
        // A base price does not settle the kind, so a variant with nothing else stays "unbekannt".
        QTest::newRow("nur-grundpreis") << "[{'selektor':'@grundpreis','ist_preis':true}]"
                                        << "grundpreis=@grundpreis" << "unbekannt";
        // Roles whose ways have no signature remain in the map with an empty set. That keeps the
        // price visible, and the kind is still "einzel".
        QTest::newRow("leere-menge") << "[{'selektor':'div > span'},{'selektor':'p > i','ist_preis':true}]"
                                     << "preis=;sonst:div > span=" << "einzel";
        // Two fields of the same role pour their signatures into one set instead of the second
        // replacing the first.
        QTest::newRow("gemeinsame-menge") << "[{'selektor':'.a','ist_preis':true},{'selektor':'.b','ist_preis':true}]"
                                          << "preis=.a,.b" << "einzel";
        QTest::newRow("ohne-felder") << "[]" << "" << "unbekannt";
    }
    void rollensignaturen_und_art() {
        QFETCH(QString, felder);
        QFETCH(QString, signaturen);
        QFETCH(QString, art);
        const Json v{{"name", "V"}, {"felder", j(felder)}};
        QCOMPARE(signaturen_text(Datenbank::_rollen_signaturen(v)), signaturen);
        QCOMPARE(Datenbank::_technische_variantenart(v), art);
    }

    void variante_ohne_feldliste() {
        // A missing list, a null list, a null variant and a text in place of the list must all
        // behave like a variant without fields and must not throw.
        for (const Json& v : {Json{{"name", "V"}}, Json{{"felder", nullptr}}, Json(nullptr), Json{{"felder", "x"}}}) {
            QVERIFY(Datenbank::_rollen_signaturen(v).empty());
            QCOMPARE(Datenbank::_technische_variantenart(v), QStringLiteral("unbekannt"));
        }
    }

    // ---- Likeness -----------------------------------------------------------------------

    void aehnlich_data() {
        QTest::addColumn<QString>("links");
        QTest::addColumn<QString>("rechts");
        QTest::addColumn<bool>("belegt");
        QTest::addColumn<QStringList>("rollen");
        const QString einzel = "[{'selektor':'.price','ist_preis':true},{'selektor':'h1.title'},"
                                   "{'selektor':'.sku'}]";
        // Both sides agree completely, yet without a price their kind is "unbekannt". That ends
        // the comparison before any role is reported.
        QTest::newRow("unbekannt-identisch") << "[{'selektor':'h1.t'},{'selektor':'.sku'}]"
                                             << "[{'selektor':'h1.t'},{'selektor':'.sku'}]" << false
                                             << QStringList{};
        // One side is "einzel", the other "staffel" because of .tier-price. Different kinds are
        // never alike, and the shared price and title are not listed.
        QTest::newRow("einzel-gegen-staffel") << einzel
                                              << "[{'selektor':'.price','ist_preis':true},"
                                                     "{'selektor':'.tier-price','ist_preis':true},"
                                                     "{'selektor':'h1.title'}]"
                                              << false << QStringList{};
        QTest::newRow("selbst") << einzel << einzel << true << QStringList{"preis", "bezeichnung", "nummer"};
        // Data ways such as @price would agree on very different pages, so they are no evidence.
        // The title still matches but can't carry the likeness without a price.
        QTest::newRow("selbst-nur-datenpreis") << "[{'selektor':'@price','ist_preis':true},{'selektor':'h1.t'}]"
                                               << "[{'selektor':'@price','ist_preis':true},{'selektor':'h1.t'}]"
                                               << false << QStringList{"bezeichnung"};
        // One shared signature is enough for a role: .price matches although the right side also
        // has .p2. The differing numbers only drop out of the list, since the title already gives
        // the identity.
        QTest::newRow("nummer-uneins")
            << "[{'selektor':'.price','ist_preis':true},{'selektor':'h1.title'},{'selektor':'.sku-a'}]"
            << "[{'selektor':'.price','selektor_alt':['.p2'],'ist_preis':true},{'selektor':'h1.title'},"
                   "{'selektor':'.sku-b'}]"
            << true << QStringList{"preis", "bezeichnung"};
        // A matching price needs support from a title or a number. Here the title is missing on
        // one side, so the price is reported but the likeness is not granted.
        QTest::newRow("ohne-identitaet") << "[{'selektor':'.price','ist_preis':true},{'selektor':'h1.title'}]"
                                         << "[{'selektor':'.price','ist_preis':true}]" << false
                                         << QStringList{"preis"};
        QTest::newRow("preise-verschieden") << "[{'selektor':'.price','ist_preis':true},{'selektor':'h1.title'}]"
                                            << "[{'selektor':'.preis','ist_preis':true},{'selektor':'h1.title'}]"
                                            << false << QStringList{};
        // Titles that contradict each other, with no number to make up for it, also empty the role
        // list, unlike the row above where the title is merely missing on one side.
        QTest::newRow("identitaet-verschieden")
            << "[{'selektor':'.price','ist_preis':true},{'selektor':'h1.a'}]"
            << "[{'selektor':'.price','ist_preis':true},{'selektor':'h2.b'}]" << false << QStringList{};
        // One agreeing identity role is enough, the other may disagree.
        QTest::newRow("eine-identitaet-genuegt")
            << "[{'selektor':'.price','ist_preis':true},{'selektor':'h1.a'},{'selektor':'.sku'}]"
            << "[{'selektor':'.price','ist_preis':true},{'selektor':'h2.b'},{'selektor':'.sku'}]" << true
            << QStringList{"preis", "nummer"};
        const QString staffel_links = "[{'selektor':'.price','ist_preis':true},"
                                          "{'selektor':'.tier-price','ist_preis':true},"
                                          "{'selektor':'h1.title'},{'selektor':'.staffelmenge-a'}]";
        // Quantities found at different places veto the likeness, although the three other roles
        // agree and are still reported.
        QTest::newRow("staffelmengen-verschieden")
            << staffel_links
            << "[{'selektor':'.price','ist_preis':true},{'selektor':'.tier-price','ist_preis':true},"
                   "{'selektor':'h1.title'},{'selektor':'.staffelmenge-b'}]"
            << false << QStringList{"preis", "staffelpreis", "bezeichnung"};
        // The right side has only the data key for the quantity. With no selector to compare there
        // is no contradiction, so the veto does not apply.
        QTest::newRow("staffelmenge-einseitig")
            << staffel_links
            << "[{'selektor':'.price','ist_preis':true},{'selektor':'.tier-price','ist_preis':true},"
                   "{'selektor':'h1.title'},{'selektor':'@staffelmenge'}]"
            << true << QStringList{"preis", "staffelpreis", "bezeichnung"};
        // In tiered variants the tier price decides, so the differing plain prices only drop out
        // of the list. For the kind "einzel" the same difference prevents the likeness.
        QTest::newRow("staffel-preis-uneins")
            << "[{'selektor':'.price-a','ist_preis':true},{'selektor':'.tier-price','ist_preis':true},"
                   "{'selektor':'h1.title'}]"
            << "[{'selektor':'.price-b','ist_preis':true},{'selektor':'.tier-price','ist_preis':true},"
                   "{'selektor':'h1.title'}]"
            << true << QStringList{"staffelpreis", "bezeichnung"};
        QTest::newRow("staffelpreise-verschieden")
            << "[{'selektor':'.price','ist_preis':true},{'selektor':'.tier-price-a','ist_preis':true},"
                   "{'selektor':'h1.title'}]"
            << "[{'selektor':'.price','ist_preis':true},{'selektor':'.tier-price-b','ist_preis':true},"
                   "{'selektor':'h1.title'}]"
            << false << QStringList{"preis", "bezeichnung"};
        // Base price, image and "sonst:" roles agree on both sides but are neither counted nor
        // reported, and @price and @name are data keys. Nothing is left as evidence.
        QTest::newRow("nur-nebenrollen")
            << "[{'selektor':'@price','ist_preis':true},{'selektor':'.grundpreis','ist_preis':true},"
                   "{'selektor':'img.product-image'},{'selektor':'.x'},{'selektor':'@name'}]"
            << "[{'selektor':'@price','ist_preis':true},{'selektor':'.grundpreis','ist_preis':true},"
                   "{'selektor':'img.product-image'},{'selektor':'.x'},{'selektor':'@name'}]"
            << false << QStringList{};
        QTest::newRow("nur-daten") << "[{'selektor':'@price','ist_preis':true},{'selektor':'@name'}]"
                                   << "[{'selektor':'@price','ist_preis':true},{'selektor':'@name'}]" << false
                                   << QStringList{};
    }
    void aehnlich() {
        QFETCH(QString, links);
        QFETCH(QString, rechts);
        QFETCH(bool, belegt);
        QFETCH(QStringList, rollen);
        const Json l{{"name", "L"}, {"felder", j(links)}};
        const Json r{{"name", "R"}, {"felder", j(rechts)}};
        const Json l_vorher = l, r_vorher = r;
        const std::pair<bool, QStringList> erwartet{belegt, rollen};
        QCOMPARE(Datenbank::_varianten_technisch_aehnlich(l, r), erwartet);
        // Swapping the sides must change neither the verdict nor the order of the roles.
        QCOMPARE(Datenbank::_varianten_technisch_aehnlich(r, l), erwartet);
        QCOMPARE(l, l_vorher);
        QCOMPARE(r, r_vorher);
    }

    // ---- Uniting fields -------------------------------------------------------------------

    void vereinen_fuehrende_variante_data() {
        QTest::addColumn<QString>("zielname");
        QTest::addColumn<QString>("preis");
        // The target variant supplies the main selector .b; the others follow in list order as
        // alternatives.
        QTest::newRow("ziel-fuehrt") << "B" << "Preis|.b|.a,.c|P";
        QTest::newRow("kein-ziel-erste-fuehrt") << "X" << "Preis|.a|.b,.c|P";
        // The second variant of that name counts as a further one.
        QTest::newRow("erste-gleichnamige") << "A" << "Preis|.a|.b,.c|P";
    }
    void vereinen_fuehrende_variante() {
        QFETCH(QString, zielname);
        QFETCH(QString, preis);
        const Json varianten = Json::array({variante("A", "[{'name':'P','selektor':'.a','ist_preis':true}]"),
                                            variante("B", "[{'name':'P','selektor':'.b','ist_preis':true}]"),
                                            variante("A", "[{'name':'P','selektor':'.c','ist_preis':true}]")});
        // All three fields have the role preis, so they collapse into the one field at index 0.
        QCOMPARE(kurz(Datenbank::_variantenfelder_vereinen(varianten, zielname).at(0)), preis);
    }

    void vereinen_wege() {
        const Json varianten = Json::array(
            {variante("Ziel", "[{'name':'Mein Preis','selektor':'a','selektor_alt':['b'],'ist_preis':true},"
                                  "{'name':'Zweiter','selektor':'e','ist_preis':true},"
                                  "{'name':'Titel','selektor':'','selektor_alt':['h1.t','h1.u']}]"),
             variante("Andere", "[{'name':'X','selektor':'c','selektor_alt':'[`b`, `d`]','ist_preis':true},"
                                    "{'name':'Titel','selektor':'h1.v'},"
                                    "{'name':'Lager','selektor':'.stock-status'}]")});
        const Json vorher = varianten;
        const Json felder = Datenbank::_variantenfelder_vereinen(varianten, QStringLiteral("Ziel"));
        // For the price, a leads and brings b; the second price field of the same variant adds e;
        // the other variant adds c and d, while its b is already there. The empty title selector
        // is filled from its first alternative, h1.t. Names give way to the fixed name of the
        // role.
        QCOMPARE(kurzliste(felder), (QStringList{"Preis|a|b,e,c,d|P", "Bezeichnung beim Händler|h1.t|h1.u,h1.v|-",
                                                 "Verfügbarkeit|.stock-status||-", "Produktbild|@image||-"}));
        // Only the image field gains a read value; the arguments stay as they were.
        QVERIFY(!felder.at(0).contains("wert"));
        // Nobody supplied an image, so the image field is added with the data way @image and an
        // empty value.
        QCOMPARE(felder.at(3).at("wert"), Json(""));
        QCOMPARE(varianten, vorher);
    }

    void vereinen_datenwege() {
        const Json varianten = Json::array(
            {variante("A", "[{'name':'Preis','selektor':'.p','ist_preis':true},"
                               "{'name':'Staffel','selektor':'td.tier-price','ist_preis':true},"
                               "{'name':'Menge','selektor':'td.tier-quantity'},"
                               "{'name':'Bild','selektor':'img.product-image'}]"),
             variante("B", "[{'name':'SP','selektor':'@staffelpreis','selektor_alt':['.tier-price-b'],'ist_preis':true},"
                               "{'name':'Hinweis','selektor':'.promotion-label'},"
                               "{'name':'Leere Menge','selektor_alt':'kaputt'}]")});
        const Json felder = Datenbank::_variantenfelder_vereinen(varianten, QStringLiteral("A"));
        // Tier price, quantity, promotion and image get their data key as main way even if no
        // variant had it, and the selectors move behind it. The plain price keeps .p. The
        // unreadable alternatives leave "Leere Menge" without a way, but the field is kept and
        // sorted to the end.
        QCOMPARE(kurzliste(felder),
                 (QStringList{"Preis|.p||P", "Staffelpreis|@staffelpreis|td.tier-price,.tier-price-b|P",
                              "Staffelmenge|@staffelmenge|td.tier-quantity|-",
                              "Aktionshinweis|@aktion_text|.promotion-label|-",
                              "Produktbild|@image|img.product-image|-", "Leere Menge|||-"}));
    }

    void vereinen_reihenfolge() {
        // Met in scrambled order, placed by role; "sonst:" roles by role text, names kept.
        const Json varianten = Json::array(
            {variante("A", "[{'name':'Zzz','selektor':'.b-sonst'},{'name':'Bild','selektor':'@image'},"
                               "{'name':'Aktion','selektor':'@aktion_text'},{'name':'Lager','selektor':'@availability'},"
                               "{'name':'Inhalt','selektor':'@content'},{'name':'GP','selektor':'@unitprice','ist_preis':true},"
                               "{'name':'SM','selektor':'@staffelmenge'},{'name':'SP','selektor':'@staffelpreis','ist_preis':true},"
                               "{'name':'Nr','selektor':'@sku'},{'name':'Titel','selektor':'@name'},"
                               "{'name':'','selektor':'.a-sonst'},{'name':'P','selektor':'@price','ist_preis':true}]")});
        const Json felder = Datenbank::_variantenfelder_vereinen(varianten, QStringLiteral("A"));
        QStringList namen;
        for (const Json& f : felder) namen << QString::fromStdString(f.at("name").get<std::string>());
        // The twelve input fields have twelve roles, so none merge and the existing image is not
        // added again. The nameless field is called "Feld" and precedes "Zzz" because its role
        // sonst:.a-sonst sorts before sonst:.b-sonst.
        QCOMPARE(namen, (QStringList{"Preis", "Bezeichnung beim Händler", "Artikelnummer des Händlers", "Staffelpreis",
                                     "Staffelmenge", "Grundpreis", "Inhalt / Einheit", "Verfügbarkeit",
                                     "Aktionshinweis", "Produktbild", "Feld", "Zzz"}));
    }

    void vereinen_rolle_nur_in_weiterer_variante() {
        const Json varianten = Json::array(
            {variante("A", "[{'name':'P','selektor':'.p','ist_preis':true}]"),
             variante("B", "[{'name':'Extra','selektor':'','selektor_alt':['span.extra','span.extra2']},"
                               "{'name':'Grund','selektor':'.base-price','ist_preis':true}]")});
        const Json felder = Datenbank::_variantenfelder_vereinen(varianten, QStringLiteral("A"));
        // The image field is appended after all united fields.
        QCOMPARE(kurzliste(felder), (QStringList{"Preis|.p||P", "Grundpreis|.base-price||P",
                                                 "Extra|span.extra|span.extra2|-", "Produktbild|@image||-"}));
    }

    void vereinen_fehler() {
        // An empty group has no leading variant and is refused with an input error.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 Datenbank::_variantenfelder_vereinen(Json::array(), QStringLiteral("A")));
        // Variants that bring no field at all are refused too, so a result made up of nothing but
        // the added image field can't arise.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                 Datenbank::_variantenfelder_vereinen(
                                     Json::array({variante("A", "[]"), Json{{"name", "B"}}}), QStringLiteral("A")));
    }
};

// Runs on a core application without a GUI, so the tests need no display. The moc output is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestVorlagenregeln)
#include "test_vorlagenregeln.moc"
