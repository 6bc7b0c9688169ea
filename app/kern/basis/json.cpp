/*
 * Writes Json values as text in several styles and reads JSON text back into Json values.
 * Functions such as json_text and json_lesen set up a Schreiber or a Leser for a single call.
 * Schreiber descends the value and appends to the caller's string. Leser is a recursive descent
 * parser that moves one position, p_, through the text; its reading methods leave p_ just behind
 * what they read. Both check bytes with utf8_folge: ill-formed ones are replaced when writing and
 * refused when reading.
 */
#include "basis/json.h"
#include "basis/json_puffer.h"

#include "basis/fehler.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace basis {

namespace {

// ---------------------------------------------------------------- UTF-8

// Length of the well-formed UTF-8 sequence at s[i] (1..4) and its code point, or 0 for
// an ill-formed one (overlong forms, surrogates and values above U+10FFFF included).
int utf8_folge(std::string_view s, size_t i, char32_t& punkt) {
    // Bytes are compared as unsigned, since a plain char may be signed and 0x80 upwards would then
    // be negative.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        punkt = c;
        return 1;
    }
    int n;
    char32_t wert;
    char32_t minimum;
    // C0 and C1 could only begin overlong two-byte forms, and F5 upwards would lie above U+10FFFF,
    // so these ranges leave them out along with the continuation bytes 80 to BF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, wert = c & 0x1F, minimum = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, wert = c & 0x0F, minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, wert = c & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is ill-formed; the test also keeps the loop below
    // within the text.
    if (i + static_cast<size_t>(n) > s.size()) return 0;
    for (int k = 1; k < n; ++k) {
        const unsigned char f = b(i + static_cast<size_t>(k));
        if ((f & 0xC0) != 0x80) return 0;
        wert = (wert << 6) | (f & 0x3F);
    }
    // The minimum catches overlong forms that the lead byte lets through: E0 80 80 has a valid
    // shape but yields 0, below 0x800.
    if (wert < minimum || wert > 0x10FFFF || (wert >= 0xD800 && wert <= 0xDFFF)) return 0;
    punkt = wert;
    return n;
}

// Checks nothing itself: `p` must be no surrogate and at most 0x10FFFF, which both callers see to
// by putting U+FFFD in place of what is not. U+20AC becomes E2 82 AC.
void utf8_anhaengen(std::string& aus, char32_t p) {
    if (p < 0x80) {
        aus.push_back(static_cast<char>(p));
    } else if (p < 0x800) {
        aus.push_back(static_cast<char>(0xC0 | (p >> 6)));
        aus.push_back(static_cast<char>(0x80 | (p & 0x3F)));
    } else if (p < 0x10000) {
        aus.push_back(static_cast<char>(0xE0 | (p >> 12)));
        aus.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
        aus.push_back(static_cast<char>(0x80 | (p & 0x3F)));
    } else {
        aus.push_back(static_cast<char>(0xF0 | (p >> 18)));
        aus.push_back(static_cast<char>(0x80 | ((p >> 12) & 0x3F)));
        aus.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
        aus.push_back(static_cast<char>(0x80 | (p & 0x3F)));
    }
}

// ---------------------------------------------------------------- writer

constexpr char hex[] = "0123456789abcdef";

// Takes one UTF-16 unit; bits above the lowest 16 would be lost, so the caller splits larger code
// points into surrogates first.
void u_escape(std::string& aus, unsigned einheit) {
    aus += "\\u";
    aus.push_back(hex[(einheit >> 12) & 0xF]);
    aus.push_back(hex[(einheit >> 8) & 0xF]);
    aus.push_back(hex[(einheit >> 4) & 0xF]);
    aus.push_back(hex[einheit & 0xF]);
}

// The writer for one target string, which it holds by reference and which must outlive it. It only
// appends: what stood there before stays, and so does the part already written when a value that
// cannot be written throws midway.
class Schreiber {
public:
    Schreiber(JsonStil stil, std::string& aus) : aus_(aus) {
        // The style is broken down into independent flags here, and the methods below ask for the
        // flags alone. `kompakt` sets none of them: no blanks, no line breaks, keys in insertion
        // order, UTF-8 as it is.
        ascii_ = stil == JsonStil::python;
        weit_ = stil == JsonStil::python || stil == JsonStil::python_roh;
        einzug_ = stil == JsonStil::eingerueckt;
        sortiert_ = stil == JsonStil::kanonisch;
    }

    void wert(const Json& w) { schreiben(w, 0); }
    void text(std::string_view s) { zeichenkette(s); }

private:
    void neue_zeile(int ebene) {
        aus_.push_back('\n');
        aus_.append(static_cast<size_t>(ebene) * 2, ' ');
    }

    // `ebene` is the level of the elements, not of the bracket around them. Indenting takes
    // precedence, so no blank is left at the end of a line.
    void trenner(int ebene) {
        aus_.push_back(',');
        if (einzug_)
            neue_zeile(ebene);
        else if (weit_)
            aus_.push_back(' ');
    }

    void zeichenkette(std::string_view s) {
        aus_.push_back('"');
        size_t i = 0;
        while (i < s.size()) {
            // Printable ASCII other than the quote and the backslash stands as it is in every
            // style: a run of it is copied at once.
            size_t ende = i;
            while (ende < s.size()) {
                const auto c = static_cast<unsigned char>(s[ende]);
                // 0x7F ends the run as well, because the style `python` escapes it.
                if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
                ++ende;
            }
            if (ende > i) {
                aus_.append(s.substr(i, ende - i));
                i = ende;
                continue;
            }
            char32_t p;
            const int n = utf8_folge(s, i, p);
            if (n == 0) {
                // Not UTF-8: written as U+FFFD, so the output always is.
                p = 0xFFFD;
                // Only the one byte is given up, so a good character behind it survives: C3 41 is
                // written as U+FFFD followed by "A".
                ++i;
            } else {
                i += static_cast<size_t>(n);
            }
            // The `continue` in these cases goes on with the enclosing while loop, past the
            // general handling below.
            switch (p) {
                case '"': aus_ += "\\\""; continue;
                case '\\': aus_ += "\\\\"; continue;
                case '\n': aus_ += "\\n"; continue;
                case '\r': aus_ += "\\r"; continue;
                case '\t': aus_ += "\\t"; continue;
                case '\b': aus_ += "\\b"; continue;
                case '\f': aus_ += "\\f"; continue;
                default: break;
            }
            if (p < 0x20) {
                u_escape(aus_, p);
            } else if (ascii_ && p >= 0x7F) {
                if (p >= 0x10000) {
                    // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give d83d, its lower
                    // ten 0x200 give de00.
                    u_escape(aus_, 0xD800 + ((p - 0x10000) >> 10));
                    u_escape(aus_, 0xDC00 + ((p - 0x10000) & 0x3FF));
                } else {
                    u_escape(aus_, p);
                }
            } else if (n == 0) {
                // The replacement character does not stand in `s`, so it has to be encoded rather
                // than copied.
                utf8_anhaengen(aus_, p);
            } else {
                // `i` already stands behind the character, hence the step back by n.
                aus_.append(s.substr(i - static_cast<size_t>(n), static_cast<size_t>(n)));
            }
        }
        aus_.push_back('"');
    }

    // These three words are not standard JSON, but Leser::wert accepts the same spellings, so such
    // values survive writing and reading.
    void zahl(double d) {
        if (std::isnan(d))
            aus_ += "NaN";
        else if (std::isinf(d))
            aus_ += d > 0 ? "Infinity" : "-Infinity";
        else
            aus_ += float_zeichen(d);
    }

    // `ebene` is the level at which `w` itself stands; liste and objekt hand on one more for what
    // they contain. Binary and discarded values have no JSON form and end in the exception.
    void schreiben(const Json& w, int ebene) {
        switch (w.type()) {
            case Json::value_t::null: aus_ += "null"; return;
            case Json::value_t::boolean: aus_ += w.get<bool>() ? "true" : "false"; return;
            case Json::value_t::number_integer: aus_ += std::to_string(w.get<std::int64_t>()); return;
            case Json::value_t::number_unsigned: aus_ += std::to_string(w.get<std::uint64_t>()); return;
            case Json::value_t::number_float: zahl(w.get<double>()); return;
            case Json::value_t::string: zeichenkette(w.get_ref<const std::string&>()); return;
            case Json::value_t::array: liste(w, ebene); return;
            case Json::value_t::object: objekt(w, ebene); return;
            case Json::value_t::binary:
            case Json::value_t::discarded: break;
        }
        throw Eingabefehler(sprache::t("Dieser Wert lässt sich nicht als JSON schreiben."));
    }

    void liste(const Json& w, int ebene) {
        // An empty list stays "[]" on one line in the indented style too; objekt does the same
        // with "{}".
        if (w.empty()) {
            aus_ += "[]";
            return;
        }
        aus_.push_back('[');
        if (einzug_) neue_zeile(ebene + 1);
        bool erst = true;
        for (const Json& e : w) {
            if (!erst) trenner(ebene + 1);
            erst = false;
            schreiben(e, ebene + 1);
        }
        if (einzug_) neue_zeile(ebene);
        aus_.push_back(']');
    }

    void objekt(const Json& w, int ebene) {
        const auto& paare = w.get_ref<const Json::object_t&>();
        if (paare.empty()) {
            aus_ += "{}";
            return;
        }
        aus_.push_back('{');
        if (einzug_) neue_zeile(ebene + 1);
        bool erst = true;
        const auto paar_schreiben = [&](const Json::object_t::value_type& paar) {
            if (!erst) trenner(ebene + 1);
            erst = false;
            zeichenkette(paar.first);
            aus_ += (weit_ || einzug_) ? ": " : ":";
            schreiben(paar.second, ebene + 1);
        };
        if (sortiert_) {
            // Pointers are sorted rather than pairs, so nothing is copied and the value keeps its
            // own order. They hold because `w` is not changed while it is written.
            std::vector<const Json::object_t::value_type*> reihe;
            reihe.reserve(paare.size());
            for (const auto& paar : paare) reihe.push_back(&paar);
            // Byte order of UTF-8 is code point order.
            std::sort(reihe.begin(), reihe.end(), [](auto* x, auto* y) { return x->first < y->first; });
            for (const auto* paar : reihe) paar_schreiben(*paar);
        } else {
            // Insertion order needs no list of its own: large exports write millions of records.
            for (const auto& paar : paare) paar_schreiben(paar);
        }
        if (einzug_) neue_zeile(ebene);
        aus_.push_back('}');
    }

    bool ascii_ = false, weit_ = false, einzug_ = false, sortiert_ = false;
    std::string& aus_;
};

// ---------------------------------------------------------------- reader

// What a silent reading throws: the text does not read.
struct Unlesbar {};

// Reads one text once. It keeps a view, so the text must outlive it, and a second dokument() after
// a successful one finds the text used up and fails.
class Leser {
public:
    // `still`: only whether the text reads is asked, so no message is worded (and no miss of
    // the catalogue recorded while the catalogue itself is read).
    Leser(std::string_view text, const JsonLesen& optionen, bool still = false)
        : t_(text), max_tiefe_(optionen.max_tiefe), still_(still) {
        if (t_.substr(0, 3) == "\xEF\xBB\xBF") {
            if (optionen.bom_ablehnen) fehler("Byte-Order-Mark am Anfang nicht erlaubt", 0);
            p_ = 3;
        }
    }

    // Exactly one value with blanks around it: "1 2" is refused at the 2, and an empty text fails
    // in wert.
    Json dokument() {
        leer();
        Json w = wert(0);
        leer();
        if (p_ < t_.size()) fehler("weitere Daten nach dem Wert", p_);
        return w;
    }

private:
    // `was`: the reason in German, worded in the interface language here.
    [[noreturn]] void fehler(const char* was, size_t wo) const {
        if (still_) throw Unlesbar{};
        // Line and column are counted afresh from the start of the text, so that reading itself
        // need not keep them. Both begin at 1, and UTF-8 continuation bytes do not count: an error
        // right behind a leading "ä" is in column 2, not 3.
        size_t zeile = 1, spalte = 1;
        for (size_t i = 0; i < wo && i < t_.size(); ++i) {
            const auto c = static_cast<unsigned char>(t_[i]);
            if (c == '\n') {
                ++zeile;
                spalte = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++spalte;
            }
        }
        const QString beschreibung = sprache::t(was);
        throw JsonLesefehler(sprache::t("Ungültiges JSON: {beschreibung} (Zeile {zeile}, Spalte {spalte}).",
                                        {{u"beschreibung", beschreibung},
                                         {u"zeile", QString::number(zeile)},
                                         {u"spalte", QString::number(spalte)}}),
                             zeile, spalte, beschreibung);
    }

    void leer() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
    }

    // Near the end of the text substr gives a shorter piece, which then compares unequal. p_ may
    // equal the size but not exceed it, or substr throws.
    bool folgt(std::string_view wort) const { return t_.substr(p_, wort.size()) == wort; }

    // The caller has skipped blanks. `tiefe` counts the lists and objects already open around this
    // value, 0 for the outermost.
    Json wert(int tiefe) {
        if (p_ >= t_.size()) fehler("Wert erwartet, Text zu Ende", p_);
        switch (t_[p_]) {
            case '"': return Json(zeichenkette());
            case '{': return objekt(tiefe + 1);
            case '[': return liste(tiefe + 1);
            default: break;
        }
        // What follows the word is not looked at here: "nullx" reads as null, and the caller then
        // stumbles over the x.
        if (folgt("null")) return p_ += 4, Json(nullptr);
        if (folgt("true")) return p_ += 4, Json(true);
        if (folgt("false")) return p_ += 5, Json(false);
        if (folgt("NaN")) return p_ += 3, Json(std::numeric_limits<double>::quiet_NaN());
        if (folgt("Infinity")) return p_ += 8, Json(std::numeric_limits<double>::infinity());
        // Must come before zahl, which would take the minus sign and then miss a digit.
        if (folgt("-Infinity")) return p_ += 9, Json(-std::numeric_limits<double>::infinity());
        return zahl();
    }

    // Bounds the recursion through wert, liste and objekt, and with it the use of the stack. With
    // a limit of 2, "[[1]]" reads and "[[[1]]]" fails. p_ still stands on the opening bracket, so
    // the message points there.
    void tiefe_pruefen(int tiefe) const {
        if (tiefe > max_tiefe_) fehler("zu tief verschachtelt", p_);
    }

    Json liste(int tiefe) {
        tiefe_pruefen(tiefe);
        ++p_;
        Json liste = Json::array();
        leer();
        if (p_ < t_.size() && t_[p_] == ']') {
            ++p_;
            return liste;
        }
        while (true) {
            leer();
            // After a comma a value has to follow: "[1,]" fails here with "Wert erwartet" at the
            // bracket.
            liste.push_back(wert(tiefe));
            leer();
            if (p_ < t_.size() && t_[p_] == ',') {
                ++p_;
                continue;
            }
            if (p_ < t_.size() && t_[p_] == ']') {
                ++p_;
                return liste;
            }
            fehler("',' oder ']' erwartet", p_);
        }
    }

    Json objekt(int tiefe) {
        tiefe_pruefen(tiefe);
        ++p_;
        Json objekt = Json::object();
        // The map's own insert searches linearly; large objects get an index by key.
        auto& paare = static_cast<Json::object_t::Container&>(objekt.get_ref<Json::object_t&>());
        // From key to index in `paare`. It stays empty while the object is small; once filled it
        // must learn of new pairs, or a later repeat would be added twice.
        std::unordered_map<std::string, size_t> stelle;
        constexpr size_t linear_bis = 16;
        leer();
        if (p_ < t_.size() && t_[p_] == '}') {
            ++p_;
            return objekt;
        }
        while (true) {
            leer();
            if (p_ >= t_.size() || t_[p_] != '"') fehler("Schlüssel in Anführungszeichen erwartet", p_);
            std::string schluessel = zeichenkette();
            leer();
            if (p_ >= t_.size() || t_[p_] != ':') fehler("':' erwartet", p_);
            ++p_;
            leer();
            Json w = wert(tiefe);
            // A repeated key keeps its first place and takes the last value.
            size_t gefunden = paare.size();
            // Up to 16 pairs a plain search does. The index is first filled when a key arrives
            // with 17 pairs present, that is at the 18th different key.
            if (paare.size() <= linear_bis) {
                for (size_t i = 0; i < paare.size(); ++i)
                    if (paare[i].first == schluessel) gefunden = i;
            } else {
                if (stelle.empty())
                    for (size_t i = 0; i < paare.size(); ++i) stelle.emplace(paare[i].first, i);
                if (auto it = stelle.find(schluessel); it != stelle.end()) gefunden = it->second;
            }
            if (gefunden < paare.size()) {
                paare[gefunden].second = std::move(w);
            } else {
                // Has to come before the next line: the key is still whole here, and the present
                // size is the index the new pair is about to get.
                if (!stelle.empty()) stelle.emplace(schluessel, paare.size());
                paare.emplace_back(std::move(schluessel), std::move(w));
            }
            leer();
            if (p_ < t_.size() && t_[p_] == ',') {
                ++p_;
                continue;
            }
            if (p_ < t_.size() && t_[p_] == '}') {
                ++p_;
                return objekt;
            }
            fehler("',' oder '}' erwartet", p_);
        }
    }

    static int hexwert(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits at position i, or -1.
    long vier_hex(size_t i) const {
        // Too few characters left counts as no digits. The caller can tell -1 from a result, as
        // four digits give 0 to 65535.
        if (i + 4 > t_.size()) return -1;
        long wert = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int h = hexwert(t_[i + k]);
            if (h < 0) return -1;
            wert = wert * 16 + h;
        }
        return wert;
    }

    // Called with p_ on the opening quote. That place is kept so that an unclosed string is
    // reported where it begins rather than at the end of the text.
    std::string zeichenkette() {
        const size_t anfang = p_;
        ++p_;
        std::string aus;
        while (true) {
            if (p_ >= t_.size()) fehler("Zeichenkette nicht abgeschlossen", anfang);
            const auto c = static_cast<unsigned char>(t_[p_]);
            if (c == '"') {
                ++p_;
                return aus;
            }
            // Raw line breaks and tabs are refused as well; inside a string they must be written
            // as escapes.
            if (c < 0x20) fehler("Steuerzeichen in Zeichenkette", p_);
            if (c == '\\') {
                if (p_ + 1 >= t_.size()) fehler("Zeichenkette nicht abgeschlossen", anfang);
                const char e = t_[p_ + 1];
                switch (e) {
                    case '"': aus.push_back('"'); break;
                    case '\\': aus.push_back('\\'); break;
                    case '/': aus.push_back('/'); break;
                    case 'b': aus.push_back('\b'); break;
                    case 'f': aus.push_back('\f'); break;
                    case 'n': aus.push_back('\n'); break;
                    case 'r': aus.push_back('\r'); break;
                    case 't': aus.push_back('\t'); break;
                    case 'u': {
                        long einheit = vier_hex(p_ + 2);
                        if (einheit < 0) fehler("ungültige \\u-Folge", p_);
                        p_ += 6;
                        char32_t punkt = static_cast<char32_t>(einheit);
                        if (einheit >= 0xD800 && einheit <= 0xDBFF && folgt("\\u")) {
                            const long tief = vier_hex(p_ + 2);
                            if (tief >= 0xDC00 && tief <= 0xDFFF) {
                                punkt = 0x10000 + ((static_cast<char32_t>(einheit) - 0xD800) << 10) +
                                        (static_cast<char32_t>(tief) - 0xDC00);
                                p_ += 6;
                            }
                        }
                        // A lone surrogate has no UTF-8 form; it stands for a lost character.
                        if (punkt >= 0xD800 && punkt <= 0xDFFF) punkt = 0xFFFD;
                        utf8_anhaengen(aus, punkt);
                        // p_ has already moved past the escape, so the step of two for the short
                        // escapes below must be skipped.
                        continue;
                    }
                    default: fehler("ungültige Escape-Folge", p_);
                }
                p_ += 2;
                continue;
            }
            char32_t punkt;
            const int n = utf8_folge(t_, p_, punkt);
            if (n == 0) fehler("ungültiges UTF-8", p_);
            aus.append(t_.substr(p_, static_cast<size_t>(n)));
            p_ += static_cast<size_t>(n);
        }
    }

    bool ziffer_bei(size_t i) const { return i < t_.size() && t_[i] >= '0' && t_[i] <= '9'; }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?: with '.' or an exponent a float, else
    // an integer (one beyond 64 bits a float too).
    Json zahl() {
        const size_t anfang = p_;
        size_t i = p_;
        const bool negativ = i < t_.size() && t_[i] == '-';
        if (negativ) ++i;
        if (!ziffer_bei(i)) fehler("Wert erwartet", anfang);
        const size_t ganz_anfang = i;
        // A leading zero ends the whole part: "012" reads as 0, and the "12" left over makes the
        // caller fail.
        if (t_[i] == '0')
            ++i;
        else
            while (ziffer_bei(i)) ++i;
        const size_t ganz_ende = i;
        bool gleitend = false;
        // Without a digit behind it the point is not taken: "1." reads as 1 and the caller meets
        // the point. An "e" without digits is left in the same way.
        if (i < t_.size() && t_[i] == '.' && ziffer_bei(i + 1)) {
            gleitend = true;
            ++i;
            while (ziffer_bei(i)) ++i;
        }
        long long exponent = 0;
        if (i < t_.size() && (t_[i] == 'e' || t_[i] == 'E')) {
            size_t j = i + 1;
            bool eneg = false;
            if (j < t_.size() && (t_[j] == '+' || t_[j] == '-')) eneg = t_[j++] == '-';
            if (ziffer_bei(j)) {
                gleitend = true;
                while (ziffer_bei(j)) {
                    // The cap keeps a long exponent from overflowing. The value itself is read
                    // from the text by from_chars; `exponent` serves just to tell overflow from
                    // underflow.
                    exponent = std::min<long long>(exponent * 10 + (t_[j] - '0'), 1'000'000'000LL);
                    ++j;
                }
                if (eneg) exponent = -exponent;
                i = j;
            }
        }
        p_ = i;
        const char* a = t_.data() + anfang;
        const char* e = t_.data() + i;
        if (!gleitend) {
            // Signed comes first, so 9223372036854775807 is still signed, 9223372036854775808
            // becomes unsigned, and 18446744073709551616 falls through to the float below.
            std::int64_t ganz = 0;
            if (std::from_chars(a, e, ganz).ec == std::errc()) return Json(ganz);
            std::uint64_t ohne = 0;
            if (!negativ && std::from_chars(a, e, ohne).ec == std::errc()) return Json(ohne);
        }
        double d = 0.0;
        const auto r = std::from_chars(a, e, d);
        if (r.ec == std::errc::result_out_of_range) {
            // Out of range is no error: overflow gives infinity, underflow zero. The first
            // significant digit's decimal position tells which.
            long long stelle = 0;
            // "1e400" has one whole digit, 1 + 400 is positive, so infinity. "0.001e-400" has two
            // zeros behind the point, -2 - 400 is negative, so zero.
            if (t_[ganz_anfang] != '0') {
                stelle = static_cast<long long>(ganz_ende - ganz_anfang);
            } else {
                size_t k = ganz_ende + 1;
                while (k < i && t_[k] == '0') ++k, --stelle;
            }
            d = stelle + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
            // The sign is put back by hand, so "-1e400" gives minus infinity and a negative
            // underflow gives -0.0.
            if (negativ) d = -d;
        } else if (r.ec != std::errc()) {
            fehler("ungültige Zahl", anfang);
        }
        return Json(d);
    }

    std::string_view t_;
    size_t p_ = 0;
    int max_tiefe_;
    bool still_;
};

}  // namespace

std::string json_text(const Json& wert, JsonStil stil) {
    std::string aus;
    Schreiber(stil, aus).wert(wert);
    return aus;
}

// Adds to what `aus` already holds, so a large text can be put together from parts without a
// string for each value.
void json_anhaengen(std::string& aus, const Json& wert, JsonStil stil) { Schreiber(stil, aus).wert(wert); }

// Quotes and escapes a text as the writer would, without a Json made for it first.
void json_zeichenkette_anhaengen(std::string& aus, std::string_view text, JsonStil stil) {
    Schreiber(stil, aus).text(text);
}

QString json_qtext(const Json& wert, JsonStil stil) { return QString::fromStdString(json_text(wert, stil)); }

// A text for reading, not JSON: strings come without quotes or escapes and null gives a null
// QString. `stil` matters just for the values that reach the default branch, such as lists and
// objects.
QString json_wert_text(const Json& wert, JsonStil stil) {
    switch (wert.type()) {
    case Json::value_t::null: return QString();
    case Json::value_t::string: {
        const std::string& s = wert.get_ref<const std::string&>();
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }
    case Json::value_t::boolean: return wert.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    case Json::value_t::number_unsigned: return QString::number(wert.get<std::uint64_t>());
    case Json::value_t::number_integer: return QString::number(wert.get<std::int64_t>());
    case Json::value_t::number_float: return float_text(wert.get<double>());
    default: return json_qtext(wert, stil);
    }
}

// Whether a value counts as filled, judged by its type: 0, "", [] and {} are false. The text "0"
// and the list [0] are true, and so is NaN, as it differs from 0.0.
bool json_wahr(const Json& wert) {
    switch (wert.type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return wert.get<bool>();
    case Json::value_t::number_unsigned: return wert.get<std::uint64_t>() != 0;
    case Json::value_t::number_integer: return wert.get<std::int64_t>() != 0;
    case Json::value_t::number_float: return wert.get<double>() != 0.0;
    case Json::value_t::string: return !wert.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return !wert.empty();
    default: return false;
    }
}

Json json_lesen(std::string_view text, JsonLesen optionen) { return Leser(text, optionen).dokument(); }

// nullopt means the text does not read; the text "null" does read and gives a Json holding null.
// Exceptions other than the two caught here, such as a lack of memory, still reach the caller.
std::optional<Json> json_versuchen(std::string_view text, JsonLesen optionen) {
    try {
        return Leser(text, optionen, true).dokument();
    } catch (const Unlesbar&) {
        return std::nullopt;
    } catch (const Eingabefehler&) {
        return std::nullopt;
    }
}

Json json_liste(const QStringList& texte) {
    Json liste = Json::array();
    for (const QString& text : texte) liste.push_back(text.toStdString());
    return liste;
}

// No object, no such key and a null under the key all give the same null QString, so a caller
// cannot tell them apart. A nested list or object comes back as compact JSON.
QString json_feld_text(const Json& satz, std::string_view schluessel) {
    if (!satz.is_object()) return QString();
    const auto it = satz.find(schluessel);
    return it == satz.end() ? QString() : json_wert_text(*it, JsonStil::kompakt);
}

}  // namespace basis
