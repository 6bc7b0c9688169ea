// Reading a package file in one streaming pass, so that a backup-mode package of a large
// database never has to stand in memory as one value: nlohmann's SAX parser over the file,
// a builder that keeps everything but the article records' history rows, and the package
// checks of paket_lesen on what it kept. A second pass hands out the complete records one by
// one for the import.
#include "paket/einspielen.h"

#include "basis/abbruch.h"
#include "basis/fehler.h"
#include "paket/paket.h"
#include "sprache/sprache.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <cmath>
#include <deque>
#include <istream>
#include <limits>
#include <mutex>
#include <streambuf>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace paket {

using basis::Json;

namespace {

constexpr qint64 STUECK = qint64(1) << 20;  // bytes per read
// A number token up to this length is looked at whole; a longer one (nobody writes such)
// goes to the parser as it stands.
constexpr size_t ZAHL_HOECHSTENS = 1024;

bool leerraum(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// What may follow a value directly.
bool trenner(char c) { return leerraum(c) || c == ',' || c == ']' || c == '}'; }
bool ziffer(char c) { return c >= '0' && c <= '9'; }

// The file as a stream for the SAX parser: reads chunk by chunk, reports the bytes read,
// checks the cancel flag before every read and knows the line of any position.
//
// paket_lesen reads with the program's own JSON reader, which takes a little more than strict
// JSON: NaN, Infinity and -Infinity (the writer produces them for such floats), numbers
// beyond the range of a double (infinity or zero) and lone UTF-16 surrogate escapes (U+FFFD).
// nlohmann's parser refuses all of these. So that both readers take and refuse the same
// files, the stream replaces each by a strict token of the same length (positions and lines
// stay as in the file); a replaced number's true value waits in `ersatz_` for the parser's
// number callback at that position.
class Paketquelle : public std::streambuf {
public:
    Paketquelle(const QString& pfad, std::function<void(qint64, qint64)> fortschritt,
                const std::atomic<bool>* abbruch)
        : datei_(pfad), pfad_(pfad), fortschritt_(std::move(fortschritt)), abbruch_(abbruch) {
        if (!datei_.open(QIODevice::ReadOnly)) throw paket_oeffnen_fehler(pfad_, datei_.errorString());
        gesamt_ = datei_.size();
    }

    qint64 gesamt() const { return gesamt_; }

    // How many bytes the parser has taken so far.
    qint64 verbraucht() const { return puffer_anfang_ + (gptr() - eback()); }

    // The 1-based line of the byte at `stelle` (a position the parser has reached). Only a
    // fault asks, so the file is counted again from its start: replaced tokens hold no line
    // breaks, so the file's lines are the stream's.
    size_t zeile_bei(qint64 stelle) const {
        QFile datei(pfad_);
        size_t zeile = 1;
        if (!datei.open(QIODevice::ReadOnly)) return zeile;
        std::string stueck(size_t(STUECK), '\0');
        for (qint64 rest = stelle; rest > 0;) {
            const qint64 n = datei.read(stueck.data(), std::min(rest, STUECK));
            if (n <= 0) break;
            zeile += static_cast<size_t>(std::count(stueck.begin(), stueck.begin() + static_cast<std::ptrdiff_t>(n), '\n'));
            rest -= n;
        }
        return zeile;
    }

    // At a number callback: the true value when the parser's number is a replaced token.
    // The parser has read the token and one byte beyond it (none at the end of the file).
    std::optional<Json> ersatz_fuer_zahl() {
        const qint64 stelle = verbraucht();
        while (!ersatz_.empty() && ersatz_.front().ende + 1 < stelle) ersatz_.pop_front();
        if (ersatz_.empty() || (ersatz_.front().ende + 1 != stelle && ersatz_.front().ende != stelle)) return {};
        Json wert = std::move(ersatz_.front().wert);
        ersatz_.pop_front();
        return wert;
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        // The chunk handed out is used up; so are replacements the parser has passed
        // without asking (values nobody keeps).
        puffer_anfang_ += qint64(fertig_);
        roh_.erase(0, fertig_);
        fertig_ = 0;
        setg(nullptr, nullptr, nullptr);
        while (!ersatz_.empty() && ersatz_.front().ende < puffer_anfang_) ersatz_.pop_front();
        while (true) {
            if (dateiende_ && roh_.empty()) return traits_type::eof();
            if (!dateiende_) nachlesen();
            fertig_ = filtern();
            if (fertig_ > 0) {
                setg(roh_.data(), roh_.data(), roh_.data() + fertig_);
                return traits_type::to_int_type(*gptr());
            }
        }
    }

private:
    struct Ersatz {
        qint64 ende;  // stream position after the token
        Json wert;
    };

    void nachlesen() {
        basis::abbruch_pruefen(abbruch_);
        const size_t alt = roh_.size();
        roh_.resize(alt + size_t(STUECK));
        const qint64 n = datei_.read(roh_.data() + alt, STUECK);
        if (n < 0) throw paket_lesen_fehler(pfad_, datei_.errorString());
        roh_.resize(alt + size_t(n));
        if (n == 0) dateiende_ = true;
        gelesen_ += n;
        if (fortschritt_ && n > 0) fortschritt_(gelesen_, std::max(gesamt_, gelesen_));
    }

    long vier_hex(size_t i) const {
        if (i + 4 > roh_.size()) return -1;
        long wert = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = roh_[i + k];
            const int h = ziffer(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (h < 0) return -1;
            wert = wert * 16 + h;
        }
        return wert;
    }

    // The end of the number starting at `r`, by the grammar of the program's reader;
    // `offen` when the bytes at hand end before the token is certain to.
    size_t zahl_ende(size_t r, bool& offen) const {
        const size_t n = roh_.size();
        offen = false;
        const auto ziffer_bei = [&](size_t k) {
            if (k >= n) {
                offen = true;
                return false;
            }
            return ziffer(roh_[k]);
        };
        const auto zeichen_bei = [&](size_t k, char a, char b) {
            if (k >= n) {
                offen = true;
                return false;
            }
            return roh_[k] == a || roh_[k] == b;
        };
        size_t i = r;
        if (roh_[i] == '-') ++i;
        if (!ziffer_bei(i)) return i;
        if (roh_[i] == '0')
            ++i;
        else
            while (ziffer_bei(i)) ++i;
        if (zeichen_bei(i, '.', '.') && ziffer_bei(i + 1)) {
            i += 2;
            while (ziffer_bei(i)) ++i;
        }
        if (zeichen_bei(i, 'e', 'E')) {
            size_t j = i + 1;
            if (zeichen_bei(j, '+', '-')) ++j;
            if (ziffer_bei(j)) {
                while (ziffer_bei(j)) ++j;
                i = j;
            }
        }
        return i;
    }

    // Makes as much of `roh_` ready for the parser as can be judged now, in place, and
    // returns how much; the rest (an unfinished token) waits for the next read.
    size_t filtern() {
        const bool ende = dateiende_;
        const size_t n = roh_.size();
        size_t r = 0;
        const auto weiter = [&](size_t k) { r += k; };
        const auto ersetzen = [&](std::string_view text, std::optional<Json> wert) {
            roh_.replace(r, text.size(), text);
            r += text.size();
            if (wert) ersatz_.push_back({puffer_anfang_ + qint64(r), std::move(*wert)});
        };
        if (anfang_) {
            if (n < 3 && !ende) return 0;
            anfang_ = false;
            if (roh_.compare(0, 3, "\xEF\xBB\xBF") == 0) weiter(3);
        }
        while (r < n) {
            if (im_text_) {
                const char* const von = roh_.data() + r;
                const char* const bis = roh_.data() + n;
                const char* k = static_cast<const char*>(std::memchr(von, '"', size_t(bis - von)));
                if (!k) k = bis;
                if (const void* escape = std::memchr(von, '\\', size_t(k - von))) k = static_cast<const char*>(escape);
                weiter(size_t(k - von));
                if (r == n) break;
                if (roh_[r] == '"') {
                    weiter(1);
                    im_text_ = false;
                    continue;
                }
                // An escape; a surrogate pair takes twelve bytes.
                if (r + 12 > n && !ende) break;
                if (r + 1 >= n || roh_[r + 1] != 'u') {
                    weiter(std::min<size_t>(2, n - r));
                    continue;
                }
                const long einheit = vier_hex(r + 2);
                if (einheit >= 0xD800 && einheit <= 0xDBFF) {
                    const long tief = roh_.compare(r + 6, 2, "\\u") == 0 ? vier_hex(r + 8) : -1;
                    if (tief >= 0xDC00 && tief <= 0xDFFF)
                        weiter(12);
                    else
                        ersetzen("\\uFFFD", std::nullopt);
                } else if (einheit >= 0xDC00 && einheit <= 0xDFFF) {
                    ersetzen("\\uFFFD", std::nullopt);
                } else {
                    weiter(einheit < 0 ? 2 : 6);  // a broken escape: the parser refuses it
                }
                continue;
            }
            const char c = roh_[r];
            if (zahl_roh_) {
                if (ziffer(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                    weiter(1);
                    continue;
                }
                zahl_roh_ = false;
            }
            if (leerraum(c)) {
                weiter(1);
                continue;
            }
            if (c == '"') {
                weiter(1);
                im_text_ = true;
                wertanfang_ = false;
                continue;
            }
            if (c == ',' || c == ':' || c == '[' || c == '{') {
                weiter(1);
                wertanfang_ = true;
                continue;
            }
            if (!wertanfang_) {
                weiter(1);
                continue;
            }
            // A value starts here. Replaced are only tokens that stand alone (a delimiter or
            // the end follows), so the parser sees them as the same single token.
            if (c == '-' && r + 1 >= n && !ende) break;
            if (c == 'N' || c == 'I' || (c == '-' && r + 1 < n && roh_[r + 1] == 'I')) {
                const std::string_view wort = c == 'N' ? "NaN" : c == 'I' ? "Infinity" : "-Infinity";
                if (r + wort.size() + 1 > n && !ende) break;
                wertanfang_ = false;
                const bool steht = roh_.compare(r, wort.size(), wort) == 0 &&
                                   (r + wort.size() == n || trenner(roh_[r + wort.size()]));
                if (!steht) {
                    weiter(1);
                    continue;
                }
                const double wert = c == 'N'   ? std::numeric_limits<double>::quiet_NaN()
                                    : c == 'I' ? std::numeric_limits<double>::infinity()
                                               : -std::numeric_limits<double>::infinity();
                ersetzen(c == 'N' ? "0.0" : c == 'I' ? "0.000000" : "-0.000000", Json(wert));
                continue;
            }
            if (c == '-' || ziffer(c)) {
                bool offen = false;
                const size_t e = zahl_ende(r, offen);
                if (offen && !ende) {
                    if (n - r <= ZAHL_HOECHSTENS) break;
                    zahl_roh_ = true;
                    wertanfang_ = false;
                    continue;
                }
                wertanfang_ = false;
                const bool steht = e > r + (c == '-' ? 1 : 0) && (e == n || trenner(roh_[e]));
                if (!steht) {
                    weiter(std::max<size_t>(1, e - r));
                    continue;
                }
                const std::string_view zahl(roh_.data() + r, e - r);
                if (zahl.size() > 300 || zahl.find_first_of("eE") != std::string_view::npos) {
                    double d = 0.0;
                    if (std::from_chars(zahl.data(), zahl.data() + zahl.size(), d).ec == std::errc::result_out_of_range) {
                        std::string text = zahl.front() == '-' ? "-0e" : "0e";
                        text.append(zahl.size() - text.size(), '0');
                        ersetzen(text, basis::json_lesen(zahl));
                        continue;
                    }
                }
                weiter(e - r);
                continue;
            }
            wertanfang_ = false;
            weiter(1);
        }
        return r;
    }

    QFile datei_;
    QString pfad_;
    std::function<void(qint64, qint64)> fortschritt_;
    const std::atomic<bool>* abbruch_;
    qint64 gesamt_ = 0;
    qint64 gelesen_ = 0;
    std::string roh_;  // read, not yet used up by the parser
    size_t fertig_ = 0;  // the start of `roh_` that the parser reads
    qint64 puffer_anfang_ = 0;  // stream position of roh_[0]
    bool dateiende_ = false;
    bool anfang_ = true;  // a byte order mark may stand here
    bool im_text_ = false;
    bool wertanfang_ = true;
    bool zahl_roh_ = false;
    std::deque<Ersatz> ersatz_;
};

// The parser's short description of a fault, in the words of the program's own reader
// where there is one.
QString beschreibung(std::string_view text) {
    static constexpr std::pair<std::string_view, const char*> TABELLE[] = {
        {"unexpected end of input", "Text vorzeitig zu Ende"},
        {"expected end of input", "weitere Daten nach dem Wert"},
        {"control character", "Steuerzeichen in Zeichenkette"},
        {"ill-formed UTF-8", "ungültiges UTF-8"},
        {"forbidden character after backslash", "ungültige Escape-Folge"},
        {"must be followed by 4 hex digits", "ungültige \\u-Folge"},
        {"missing closing quote", "Zeichenkette nicht abgeschlossen"},
        {"invalid BOM", "ungültige Byte-Order-Mark"},
        {"number overflow", "ungültige Zahl"},
        {"invalid number", "ungültige Zahl"},
        {"invalid literal", "ungültiger Wert"},
        {"unexpected '", "unerwartetes Zeichen"},
    };
    for (const auto& [muster, deutsch] : TABELLE)
        if (text.find(muster) != std::string_view::npos) return QString::fromUtf8(deutsch);
    return QStringLiteral("Syntaxfehler");
}

enum class Rolle { sonst, wurzel, artikelliste, satz, verlauf };

struct Ebene {
    Json* ziel = nullptr;  // where the members go; null: not kept
    Rolle rolle = Rolle::sonst;
    bool abgeben = false;   // second pass: a complete record, handed out when it closes
    bool nicht_leer = false;  // a skipped history had rows
    bool platzhalter = false;  // a record whose `verlauf` stands for rows left out
    std::string schluessel;   // objects: the member being read
    std::unordered_map<std::string, size_t> stellen;  // large objects: index by key
};

// Builds the package from the parser's callbacks. First pass: the whole object, but the
// rows of every record's non-empty `verlauf` are only counted. Second pass: nothing but the
// records of the `artikel` key that counts, each complete and handed to `je_satz`.
class Aufbau {
public:
    Aufbau(Paketquelle& quelle, bool zweiter, size_t artikel_stelle,
           std::function<void(size_t, Json&&)> je_satz = {})
        : quelle_(quelle), zweiter_(zweiter), stelle_(artikel_stelle), je_satz_(std::move(je_satz)) {}

    Json daten;
    std::vector<bool> mit_verlauf;
    size_t artikel_vorkommen = 0;

    bool null() { return verworfen() || wert(Json(nullptr), false); }
    bool boolean(bool b) { return verworfen() || wert(Json(b), false); }
    bool number_integer(std::int64_t z) { return verworfen() || zahl(Json(z)); }
    bool number_unsigned(std::uint64_t z) { return verworfen() || zahl(Json(z)); }
    bool number_float(double z, const std::string&) { return verworfen() || zahl(Json(z)); }
    bool string(std::string& s) { return verworfen() || wert(Json(std::move(s)), false); }
    bool binary(Json::binary_t&) { return wert(Json(nullptr), false); }  // never in JSON text
    bool start_object(std::size_t) { return wert(Json::object(), true); }
    bool start_array(std::size_t) { return wert(Json::array(), true); }
    bool key(std::string& s) {
        ebenen_.back().schluessel = std::move(s);
        return true;
    }
    bool end_object() { return schliessen(); }
    bool end_array() { return schliessen(); }
    bool parse_error(std::size_t stelle, const std::string&, const nlohmann::detail::exception& fehler) {
        throw paket_syntaxfehler(quelle_.zeile_bei(qint64(stelle) - 1), beschreibung(fehler.what()));
    }

private:
    // A plain value that nobody keeps (history rows in the first pass, everything but the
    // records in the second) is not built at all.
    bool verworfen() {
        if (ebenen_.empty()) return false;
        Ebene& oben = ebenen_.back();
        if (oben.rolle == Rolle::verlauf) {
            oben.nicht_leer = true;
            return true;
        }
        return oben.rolle == Rolle::sonst && !oben.ziel;
    }

    bool zahl(Json z) {
        if (auto echt = quelle_.ersatz_fuer_zahl()) z = std::move(*echt);
        return wert(std::move(z), false);
    }

    // A member of an object keeps the place of its first occurrence and the last value, as
    // the program's own reader does.
    static Json* einfuegen(Ebene& e, Json w) {
        Json& ziel = *e.ziel;
        if (ziel.is_array()) {
            ziel.get_ref<Json::array_t&>().push_back(std::move(w));
            return &ziel.get_ref<Json::array_t&>().back();
        }
        auto& paare = static_cast<Json::object_t::Container&>(ziel.get_ref<Json::object_t&>());
        constexpr size_t linear_bis = 16;
        size_t gefunden = paare.size();
        if (paare.size() <= linear_bis) {
            for (size_t i = 0; i < paare.size(); ++i)
                if (paare[i].first == e.schluessel) gefunden = i;
        } else {
            if (e.stellen.empty())
                for (size_t i = 0; i < paare.size(); ++i) e.stellen.emplace(paare[i].first, i);
            if (auto it = e.stellen.find(e.schluessel); it != e.stellen.end()) gefunden = it->second;
        }
        if (gefunden < paare.size()) {
            paare[gefunden].second = std::move(w);
            return &paare[gefunden].second;
        }
        if (!e.stellen.empty()) e.stellen.emplace(e.schluessel, paare.size());
        paare.emplace_back(std::move(e.schluessel), std::move(w));
        return &paare.back().second;
    }

    bool wert(Json w, bool behaelter) {
        Ebene neu;
        if (ebenen_.empty()) {
            if (w.is_object()) neu.rolle = Rolle::wurzel;
            if (!zweiter_) {
                // Only an object is kept with its content; anything else fails the package
                // checks by its kind alone (an array stays empty).
                daten = std::move(w);
                if (neu.rolle == Rolle::wurzel) neu.ziel = &daten;
            }
        } else {
            Ebene& oben = ebenen_.back();
            if (oben.rolle == Rolle::verlauf) {
                oben.nicht_leer = true;
            } else if (oben.rolle == Rolle::wurzel && oben.schluessel == "artikel") {
                // A repeated key: the last one counts, as its value replaces the earlier.
                ++artikel_vorkommen;
                const bool zaehlt = !zweiter_ || artikel_vorkommen == stelle_;
                if (w.is_array() && zaehlt) neu.rolle = Rolle::artikelliste;
                if (!zweiter_) {
                    mit_verlauf.clear();
                    neu.ziel = einfuegen(oben, std::move(w));
                }
            } else if (oben.rolle == Rolle::artikelliste) {
                if (!zweiter_) {
                    mit_verlauf.push_back(false);
                    if (w.is_object()) neu.rolle = Rolle::satz;
                    neu.ziel = einfuegen(oben, std::move(w));
                } else {
                    satz_ = std::move(w);
                    if (!behaelter) {
                        abgeben();
                        return true;
                    }
                    neu.ziel = &satz_;
                    neu.abgeben = true;
                }
            } else if (oben.rolle == Rolle::satz && oben.schluessel == "verlauf") {
                if (behaelter && w.is_array()) {
                    neu.rolle = Rolle::verlauf;  // its rows are read again in the second pass
                } else {
                    mit_verlauf.back() = false;
                    oben.platzhalter = false;
                    neu.ziel = einfuegen(oben, std::move(w));
                }
            } else if (oben.ziel) {
                neu.ziel = einfuegen(oben, std::move(w));
            }
        }
        if (behaelter) {
            ebenen_.push_back(std::move(neu));
            if (ebenen_.size() > size_t(basis::JsonLesen{}.max_tiefe))
                throw paket_syntaxfehler(quelle_.zeile_bei(quelle_.verbraucht() - 1),
                                         QStringLiteral("zu tief verschachtelt"));
        }
        return true;
    }

    bool schliessen() {
        Ebene e = std::move(ebenen_.back());
        ebenen_.pop_back();
        if (e.rolle == Rolle::verlauf) {
            // The member keeps its place (a later `verlauf` of the record replaces it there); rows
            // that were left out leave a placeholder, removed when the record closes.
            Ebene& satz = ebenen_.back();
            mit_verlauf.back() = e.nicht_leer;
            satz.schluessel = "verlauf";
            einfuegen(satz, e.nicht_leer ? Json(nullptr) : Json::array());
            satz.platzhalter = e.nicht_leer;
        } else if (e.rolle == Rolle::satz && e.platzhalter) {
            e.ziel->erase("verlauf");
        }
        if (e.abgeben) abgeben();
        return true;
    }

    void abgeben() {
        Json satz = std::move(satz_);
        satz_ = Json();
        je_satz_(saetze_++, std::move(satz));
    }

    Paketquelle& quelle_;
    bool zweiter_;
    size_t stelle_;
    std::function<void(size_t, Json&&)> je_satz_;
    std::vector<Ebene> ebenen_;
    Json satz_;
    size_t saetze_ = 0;
};

void durchlaufen(Paketquelle& quelle, Aufbau& aufbau) {
    std::istream ein(&quelle);
    // Faults end the pass by exception (the builder throws the reader's message).
    Json::sax_parse(ein, &aufbau);
}

[[noreturn]] void veraendert(const QString& pfad) {
    throw basis::Eingabefehler(
        sprache::t("Die Paketdatei „{pfad}“ hat sich seit dem Einlesen geändert. Bitte lesen Sie sie erneut ein.",
                   {{u"pfad", pfad}}));
}

}  // namespace

void Paketinhalt::artikel_durchgehen(const std::function<void(size_t, const Json&)>& je_satz) const {
    const auto it = daten.find("artikel");
    const size_t anzahl = it != daten.end() && it->is_array() ? it->size() : 0;
    if (pfad.isEmpty()) {
        for (size_t i = 0; i < anzahl; ++i) je_satz(i, (*it)[i]);
        return;
    }
    // The second pass must see the file the first one checked.
    const QFileInfo info(pfad);
    if (!info.exists() || info.size() != groesse || info.lastModified() != geaendert) veraendert(pfad);

    // The file is parsed on a thread of its own while the caller takes the records over, so
    // that a large package costs the longer of the two, not their sum. A few records wait
    // between them at most.
    struct Kanal {
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::pair<size_t, Json>> schlange;
        bool fertig = false;
        bool halt = false;  // the caller stopped: the reader ends at its next record
        std::exception_ptr fehler;
    } k;
    struct Halt {};
    constexpr size_t PLAETZE = 32;
    std::thread leser([&] {
        try {
            Paketquelle quelle(pfad, {}, nullptr);
            Aufbau aufbau(quelle, true, artikel_stelle, [&](size_t index, Json&& satz) {
                std::unique_lock sperre(k.m);
                k.cv.wait(sperre, [&] { return k.schlange.size() < PLAETZE || k.halt; });
                if (k.halt) throw Halt{};
                k.schlange.emplace_back(index, std::move(satz));
                k.cv.notify_all();
            });
            durchlaufen(quelle, aufbau);
        } catch (const Halt&) {
        } catch (...) {
            std::lock_guard sperre(k.m);
            k.fehler = std::current_exception();
        }
        std::lock_guard sperre(k.m);
        k.fertig = true;
        k.cv.notify_all();
    });
    const auto anhalten = [&] {
        {
            std::lock_guard sperre(k.m);
            k.halt = true;
        }
        k.cv.notify_all();
        leser.join();
    };

    size_t gesehen = 0;
    try {
        for (;;) {
            std::pair<size_t, Json> satz;
            {
                std::unique_lock sperre(k.m);
                k.cv.wait(sperre, [&] { return !k.schlange.empty() || k.fertig; });
                // A reading error ends the pass before the records still waiting.
                if (k.fehler || k.schlange.empty()) break;
                satz = std::move(k.schlange.front());
                k.schlange.pop_front();
            }
            k.cv.notify_all();
            if (satz.first >= anzahl) veraendert(pfad);
            je_satz(satz.first, satz.second);
            ++gesehen;
        }
    } catch (...) {
        anhalten();
        throw;
    }
    anhalten();
    if (k.fehler) std::rethrow_exception(k.fehler);
    if (gesehen != anzahl) veraendert(pfad);
}

Paketinhalt paket_einlesen(const QString& pfad, const std::function<void(qint64, qint64)>& fortschritt,
                           const std::atomic<bool>* abbruch) {
    // Taken before reading, so that a change while reading shows in the second pass.
    const QDateTime geaendert = QFileInfo(pfad).lastModified();
    Paketquelle quelle(pfad, fortschritt, abbruch);
    Aufbau aufbau(quelle, false, 0);
    durchlaufen(quelle, aufbau);
    basis::abbruch_pruefen(abbruch);
    paket_pruefen(aufbau.daten);
    Paketinhalt inhalt;
    inhalt.daten = std::move(aufbau.daten);
    inhalt.mit_verlauf = std::move(aufbau.mit_verlauf);
    // Rows were left out only where a record of the `artikel` that counts still lacks them.
    if (std::find(inhalt.mit_verlauf.begin(), inhalt.mit_verlauf.end(), true) != inhalt.mit_verlauf.end()) {
        inhalt.pfad = pfad;
        inhalt.groesse = quelle.gesamt();
        inhalt.geaendert = geaendert;
        inhalt.artikel_stelle = aufbau.artikel_vorkommen;
    }
    return inhalt;
}

}  // namespace paket
