// Reading a package file in one streaming pass, so that a backup-mode package of a large
// database never has to stand in memory as one value: nlohmann's SAX parser over the file,
// a builder that keeps everything but the article records' history rows, and the package
// checks of paket_lesen on what it kept. The history arrays are skipped by bracket and
// checked on helper threads meanwhile; where they stand is noted, so that the import reads
// each again from its range, on helper threads too, and gets the complete records in order.
#include "paket/einspielen.h"

#include "basis/abbruch.h"
#include "basis/anzeige.h"
#include "db/stammdatengrenzen.h"
#include "basis/fehler.h"
#include "paket/paket.h"
#include "sicherungen/sicherungen.h"
#include "sprache/sprache.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <any>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <cmath>
#include <deque>
#include <istream>
#include <limits>
#include <mutex>
#include <optional>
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

// Whether the UTF-8 text `s` holds more than `grenze` UTF-16 units: a text of no more bytes
// never does.
bool laenger_als(std::string_view s, qsizetype grenze) {
    return qsizetype(s.size()) > grenze && db::textlaenge(s) > grenze;
}

// What the texts of `s` add to the file's total: its bytes where they are all ASCII.
qint64 textmenge(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return db::textlaenge(s);
    return qint64(s.size());
}

// The cap on a text of the package: a member of an article record as the restore takes it
// into its column of `artikel` (db::lesegrenze), anything else, names included, up to the
// long-text cap, as the restore takes the columns it lands in.
qsizetype textgrenze(bool im_satz, const std::string& schluessel) {
    return im_satz ? db::lesegrenze(u"artikel", QString::fromStdString(schluessel)) : db::LANGTEXT_HOECHSTENS;
}

basis::Eingabefehler zu_lang_fehler(size_t zeile, const std::string& schluessel, qsizetype grenze) {
    QString name = QString::fromStdString(schluessel.substr(0, 200));
    if (name.size() > 60) name = name.left(59) + u'…';
    return basis::Eingabefehler(
        sprache::t("Zeile {zeile} der Paketdatei: Der Text „{feld}“ ist länger als {grenze} Zeichen. Die Paketdatei "
                   "wird nicht eingelesen.",
                   {{u"zeile", basis::ganz_anzeige(static_cast<long long>(zeile))},
                    {u"feld", name},
                    {u"grenze", basis::ganz_anzeige(grenze)}}));
}

[[noreturn]] void zu_viele_zeilen(size_t zeile) {
    throw basis::Eingabefehler(
        sprache::t("Zeile {zeile} der Paketdatei: Die Paketdatei enthält mehr als {grenze} Artikel und Verlaufszeilen. "
                   "Die Paketdatei wird nicht eingelesen.",
                   {{u"zeile", basis::ganz_anzeige(static_cast<long long>(zeile))},
                    {u"grenze", basis::ganz_anzeige(paketgrenzen.zeilen)}}));
}

[[noreturn]] void zu_viel_text(size_t zeile) {
    throw basis::Eingabefehler(
        sprache::t("Zeile {zeile} der Paketdatei: Die Texte der Paketdatei umfassen mehr als {grenze} Zeichen. Die "
                   "Paketdatei wird nicht eingelesen.",
                   {{u"zeile", basis::ganz_anzeige(static_cast<long long>(zeile))},
                    {u"grenze", basis::ganz_anzeige(paketgrenzen.gesamttext)}}));
}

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

    // The bytes [von, bis) of the file alone, one value from its first byte (no byte order
    // mark there); positions count from `von`.
    Paketquelle(const QString& pfad, qint64 von, qint64 bis, const std::atomic<bool>* abbruch = nullptr)
        : Paketquelle(pfad, {}, abbruch) {
        if (!datei_.seek(von)) throw paket_lesen_fehler(pfad_, datei_.errorString());
        rest_ = std::max<qint64>(0, bis - von);
        anfang_ = false;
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

    // Just after the '[' of an array: moves on to its matching ']' without handing the bytes
    // in between to the parser, which reads that ']' next. Gives the position of the ']'
    // and whether anything but white space stood before it; none when the file ends first.
    // Only brackets outside texts count, so the bytes skipped must be checked on their own.
    std::optional<std::pair<qint64, bool>> ueberspringen() {
        size_t tiefe = 1;
        bool text = false, escape = false, inhalt = false;
        for (;;) {
            if (gptr() == egptr() && underflow() == traits_type::eof()) return std::nullopt;
            const char* p = gptr();
            const char* const ende = egptr();
            while (p < ende) {
                if (text) {
                    if (escape) {
                        escape = false;
                        ++p;
                        continue;
                    }
                    const char* const zu = static_cast<const char*>(std::memchr(p, '"', size_t(ende - p)));
                    const char* const bis = zu ? zu : ende;
                    if (const void* e = std::memchr(p, '\\', size_t(bis - p))) {
                        p = static_cast<const char*>(e) + 1;
                        escape = true;
                        continue;
                    }
                    if (!zu) {
                        p = ende;
                        break;
                    }
                    p = zu + 1;
                    text = false;
                    continue;
                }
                const char c = *p;
                if (c == '"') {
                    text = inhalt = true;
                } else if (c == '[' || c == '{') {
                    ++tiefe;
                    inhalt = true;
                } else if (c == ']' || c == '}') {
                    if (--tiefe == 0) {
                        setg(eback(), const_cast<char*>(p), egptr());
                        return std::pair{puffer_anfang_ + (p - eback()), inhalt};
                    }
                } else if (!leerraum(c)) {
                    inhalt = true;
                }
                ++p;
            }
            setg(eback(), egptr(), egptr());
        }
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
        const qint64 wunsch = rest_ < 0 ? STUECK : std::min(STUECK, rest_);
        roh_.resize(alt + size_t(wunsch));
        const qint64 n = wunsch > 0 ? datei_.read(roh_.data() + alt, wunsch) : 0;
        if (n < 0) throw paket_lesen_fehler(pfad_, datei_.errorString());
        roh_.resize(alt + size_t(n));
        if (n == 0) dateiende_ = true;
        if (rest_ > 0) rest_ -= n;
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
    qint64 rest_ = -1;  // a range: the bytes still to read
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
    // The package box shows it as its technical detail, in the interface language.
    for (const auto& [muster, deutsch] : TABELLE)
        if (text.find(muster) != std::string_view::npos) return sprache::t(deutsch);
    return sprache::t("Syntaxfehler");
}

enum class Rolle { sonst, wurzel, artikelliste, satz, verlauf };

// The quick reading met something it cannot judge alone: the file is read the exact way.
struct Umweg {};

struct Ebene {
    Json* ziel = nullptr;  // where the members go; null: not kept
    Rolle rolle = Rolle::sonst;
    bool nicht_leer = false;  // a skipped history had rows
    size_t zeilen = 0;        // how many
    qint64 anfang = 0;        // a skipped history: the position of its '['
    bool platzhalter = false;  // a record whose `verlauf` stands for rows left out
    std::string schluessel;   // objects: the member being read
    std::unordered_map<std::string, size_t> stellen;  // large objects: index by key
};

// Helper threads beside the one that reads or writes: a core each, four at most.
unsigned helferzahl() { return std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1; }

template <typename Sax>
void durchlaufen(Paketquelle& quelle, Sax& sax) {
    std::istream ein(&quelle);
    // Faults end the pass by exception (the builder throws the reader's message).
    Json::sax_parse(ein, &sax);
}

// Counts the rows of one skipped history and checks them as the whole pass would: any fault
// (syntax, depth) sends the reading the exact way, which names the first fault of the file.
struct Zeilenzaehler {
    size_t aussen;  // the history's own depth in the file
    size_t tiefe = 0;
    size_t zeilen = 0;

    bool kind() {
        if (tiefe == 1) ++zeilen;
        return true;
    }
    bool tiefer() {
        if (aussen - 1 + ++tiefe > size_t(basis::JsonLesen{}.max_tiefe)) throw Umweg{};
        return true;
    }
    bool null() { return kind(); }
    bool boolean(bool) { return kind(); }
    bool number_integer(std::int64_t) { return kind(); }
    bool number_unsigned(std::uint64_t) { return kind(); }
    bool number_float(double, const std::string&) { return kind(); }
    bool string(std::string& s) {
        if (laenger_als(s, db::LANGTEXT_HOECHSTENS)) throw Umweg{};
        return kind();
    }
    bool binary(Json::binary_t&) { return kind(); }
    bool start_object(std::size_t) { return kind() && tiefer(); }
    bool start_array(std::size_t) { return kind() && tiefer(); }
    bool key(std::string& s) {
        if (laenger_als(s, db::LANGTEXT_HOECHSTENS)) throw Umweg{};
        return true;
    }
    bool end_object() { return --tiefe, true; }
    bool end_array() { return --tiefe, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { throw Umweg{}; }
};

// Helper threads that check the skipped histories while the reading goes on.
class Verlaufspruefung {
public:
    struct Auftrag {
        qint64 von, bis;
        size_t tiefe, folge, satz, zeilen;
    };

    Verlaufspruefung(const QString& pfad, const std::atomic<bool>* abbruch) : pfad_(pfad), abbruch_(abbruch) {
        for (unsigned k = 0; k < helferzahl(); ++k) helfer_.emplace_back([this] { pruefen(); });
    }
    ~Verlaufspruefung() { beenden(); }
    Verlaufspruefung(const Verlaufspruefung&) = delete;
    Verlaufspruefung& operator=(const Verlaufspruefung&) = delete;

    void auftrag(const Auftrag& a) {
        std::lock_guard sperre(m_);
        offen_.push_back(a);
        cv_.notify_one();
    }

    // Waits for every check; throws Umweg when one failed, else what a helper threw.
    std::vector<Auftrag> abschliessen() {
        {
            std::lock_guard sperre(m_);
            alles_da_ = true;
        }
        cv_.notify_all();
        beenden();
        if (fehler_) std::rethrow_exception(fehler_);
        if (umweg_) throw Umweg{};
        return std::move(fertig_);
    }

private:
    void pruefen() {
        for (;;) {
            Auftrag a{};
            {
                std::unique_lock sperre(m_);
                cv_.wait(sperre, [&] { return !offen_.empty() || alles_da_ || halt_; });
                if (halt_ || offen_.empty()) return;
                a = offen_.front();
                offen_.pop_front();
            }
            try {
                Paketquelle quelle(pfad_, a.von, a.bis, abbruch_);
                Zeilenzaehler zaehler{a.tiefe};
                durchlaufen(quelle, zaehler);
                a.zeilen = zaehler.zeilen;
                std::lock_guard sperre(m_);
                fertig_.push_back(a);
            } catch (const Umweg&) {
                std::lock_guard sperre(m_);
                umweg_ = halt_ = true;
                cv_.notify_all();
            } catch (...) {
                std::lock_guard sperre(m_);
                if (!fehler_) fehler_ = std::current_exception();
                halt_ = true;
                cv_.notify_all();
            }
        }
    }

    void beenden() {
        {
            std::lock_guard sperre(m_);
            if (!alles_da_) halt_ = true;
        }
        cv_.notify_all();
        for (std::thread& t : helfer_)
            if (t.joinable()) t.join();
    }

    const QString pfad_;
    const std::atomic<bool>* abbruch_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Auftrag> offen_;
    std::vector<Auftrag> fertig_;
    bool alles_da_ = false;
    bool halt_ = false;
    bool umweg_ = false;
    std::exception_ptr fehler_;
    std::vector<std::thread> helfer_;
};

// Builds the package from the parser's callbacks: the whole object, but the rows of every
// record's non-empty `verlauf` are only counted, and where they stand is noted. `einzeln`:
// the one value of a range, complete (a history read again for the import).
class Aufbau {
public:
    Aufbau(Paketquelle& quelle, bool einzeln, Verlaufspruefung* pruefung = nullptr)
        : quelle_(quelle), einzeln_(einzeln), pruefung_(pruefung) {}

    Json daten;
    std::vector<bool> mit_verlauf;
    std::vector<Paketinhalt::Verlaufsbereich> bereiche;  // beside mit_verlauf

    bool null() { return verworfen() || wert(Json(nullptr), false); }
    bool boolean(bool b) { return verworfen() || wert(Json(b), false); }
    bool number_integer(std::int64_t z) { return verworfen() || zahl(Json(z)); }
    bool number_unsigned(std::uint64_t z) { return verworfen() || zahl(Json(z)); }
    bool number_float(double z, const std::string&) { return verworfen() || zahl(Json(z)); }
    bool string(std::string& s) {
        const bool im_satz = !ebenen_.empty() && ebenen_.back().rolle == Rolle::satz;
        const std::string& feld = im_satz ? ebenen_.back().schluessel : std::string();
        if (const qsizetype grenze = textgrenze(im_satz, feld); laenger_als(s, grenze)) zu_lang(feld, grenze);
        // A text nobody keeps (a history row's: the import reads the rows again record by
        // record) counts to the rows' cap, not to that of the texts held.
        if (verworfen()) return true;
        text_zaehlen(s);
        return wert(Json(std::move(s)), false);
    }
    bool binary(Json::binary_t&) { return wert(Json(nullptr), false); }  // never in JSON text
    bool start_object(std::size_t) { return wert(Json::object(), true); }
    bool start_array(std::size_t) { return wert(Json::array(), true); }
    bool key(std::string& s) {
        if (laenger_als(s, db::LANGTEXT_HOECHSTENS)) zu_lang(s, db::LANGTEXT_HOECHSTENS);
        if (ebenen_.back().rolle != Rolle::sonst || ebenen_.back().ziel) text_zaehlen(s);
        ebenen_.back().schluessel = std::move(s);
        return true;
    }
    bool end_object() { return schliessen(); }
    bool end_array() { return schliessen(); }
    bool parse_error(std::size_t stelle, const std::string&, const nlohmann::detail::exception& fehler) {
        if (einzeln_) throw Bruch{};
        if (pruefung_) throw Umweg{};
        throw paket_syntaxfehler(quelle_.zeile_bei(qint64(stelle) - 1), beschreibung(fehler.what()));
    }

    // A range that is no JSON value (the file changed since the first pass).
    struct Bruch {};

private:
    // A text beyond its cap refuses the file, named by its line; the quick pass goes the exact
    // way for that, which meets the faults in file order.
    [[noreturn]] void zu_lang(const std::string& feld, qsizetype grenze) {
        if (einzeln_) throw Bruch{};
        if (pruefung_) throw Umweg{};
        throw zu_lang_fehler(quelle_.zeile_bei(quelle_.verbraucht() - 1), feld, grenze);
    }

    // The rows and the texts held of the file so far, against their caps; the quick pass adds
    // the skipped histories' rows at its end. A range read again was checked with its file.
    void zeile_zaehlen() {
        if (einzeln_ || ++zeilen <= paketgrenzen.zeilen) return;
        if (pruefung_) throw Umweg{};
        zu_viele_zeilen(quelle_.zeile_bei(quelle_.verbraucht() - 1));
    }
    void text_zaehlen(std::string_view s) {
        if (einzeln_ || (text += textmenge(s)) <= paketgrenzen.gesamttext) return;
        if (pruefung_) throw Umweg{};
        zu_viel_text(quelle_.zeile_bei(quelle_.verbraucht() - 1));
    }

    // A plain value that nobody keeps (history rows) is not built at all.
    bool verworfen() {
        if (ebenen_.empty()) return false;
        Ebene& oben = ebenen_.back();
        if (oben.rolle == Rolle::verlauf) {
            oben.nicht_leer = true;
            ++oben.zeilen;
            zeile_zaehlen();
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
        if (paare.size() == paare.capacity()) {
            // The members' key is const, so the vector's own growth would copy every value,
            // a whole list of records included: the values are moved over here instead.
            std::remove_reference_t<decltype(paare)> groesser;
            groesser.reserve(std::max<size_t>(8, paare.size() * 2));
            for (auto& [schluessel, wert] : paare) groesser.emplace_back(schluessel, std::move(wert));
            paare.swap(groesser);
        }
        paare.emplace_back(std::move(e.schluessel), std::move(w));
        return &paare.back().second;
    }

    bool wert(Json w, bool behaelter) {
        Ebene neu;
        if (ebenen_.empty()) {
            if (w.is_object() && !einzeln_) neu.rolle = Rolle::wurzel;
            // Only an object is kept with its content; anything else fails the package checks
            // by its kind alone (an array stays empty). A range's value is kept whole.
            daten = std::move(w);
            if (neu.rolle == Rolle::wurzel || einzeln_) neu.ziel = &daten;
        } else {
            Ebene& oben = ebenen_.back();
            if (oben.rolle == Rolle::verlauf) {
                oben.nicht_leer = true;
                ++oben.zeilen;
                zeile_zaehlen();
            } else if (oben.rolle == Rolle::wurzel && oben.schluessel == "artikel") {
                // A repeated key: the last one counts, as its value replaces the earlier.
                if (w.is_array()) neu.rolle = Rolle::artikelliste;
                mit_verlauf.clear();
                bereiche.clear();
                ++folge;
                neu.ziel = einfuegen(oben, std::move(w));
            } else if (oben.rolle == Rolle::artikelliste) {
                zeile_zaehlen();
                mit_verlauf.push_back(false);
                bereiche.emplace_back();
                if (w.is_object()) neu.rolle = Rolle::satz;
                neu.ziel = einfuegen(oben, std::move(w));
            } else if (oben.rolle == Rolle::satz && oben.schluessel == "verlauf") {
                if (behaelter && w.is_array()) {
                    // Its rows are read again for the import, from the '[' just read on.
                    neu.rolle = Rolle::verlauf;
                    neu.anfang = quelle_.verbraucht() - 1;
                } else {
                    mit_verlauf.back() = false;
                    bereiche.back() = {};
                    oben.platzhalter = false;
                    neu.ziel = einfuegen(oben, std::move(w));
                }
            } else if (oben.ziel) {
                neu.ziel = einfuegen(oben, std::move(w));
            }
        }
        if (behaelter) {
            ebenen_.push_back(std::move(neu));
            if (ebenen_.size() > size_t(basis::JsonLesen{}.max_tiefe)) {
                if (pruefung_) throw Umweg{};
                throw paket_syntaxfehler(quelle_.zeile_bei(quelle_.verbraucht() - 1),
                                         QStringLiteral("zu tief verschachtelt"));
            }
            if (pruefung_ && ebenen_.back().rolle == Rolle::verlauf) ueberspringen();
        }
        return true;
    }

    // The rows go to the checker; the parser goes on at the array's end.
    void ueberspringen() {
        const auto ende = quelle_.ueberspringen();
        if (!ende) throw Umweg{};
        Ebene& e = ebenen_.back();
        e.nicht_leer = ende->second;
        if (e.nicht_leer) pruefung_->auftrag({e.anfang, ende->first + 1, ebenen_.size(), folge, bereiche.size() - 1, 0});
    }

    bool schliessen() {
        Ebene e = std::move(ebenen_.back());
        ebenen_.pop_back();
        if (e.rolle == Rolle::verlauf) {
            // The member keeps its place (a later `verlauf` of the record replaces it there); rows
            // that were left out leave a placeholder, removed when the record closes.
            Ebene& satz = ebenen_.back();
            mit_verlauf.back() = e.nicht_leer;
            bereiche.back() = e.nicht_leer ? Paketinhalt::Verlaufsbereich{e.anfang, quelle_.verbraucht(), 0, e.zeilen}
                                           : Paketinhalt::Verlaufsbereich{};
            satz.schluessel = "verlauf";
            einfuegen(satz, e.nicht_leer ? Json(nullptr) : Json::array());
            satz.platzhalter = e.nicht_leer;
        } else if (e.rolle == Rolle::satz && e.platzhalter) {
            // Where the rows go back in (a repeated key keeps its first place).
            const auto& paare = static_cast<const Json::object_t::Container&>(e.ziel->get_ref<const Json::object_t&>());
            for (size_t i = 0; i < paare.size(); ++i)
                if (paare[i].first == "verlauf") bereiche.back().platz = i;
            e.ziel->erase("verlauf");
        }
        return true;
    }

public:
    size_t folge = 0;  // counts the `artikel` members: a checker's result for an earlier one is stale
    qint64 zeilen = 0;
    qint64 text = 0;

private:
    Paketquelle& quelle_;
    bool einzeln_;
    Verlaufspruefung* pruefung_;
    std::vector<Ebene> ebenen_;
};


[[noreturn]] void veraendert(const QString& pfad) {
    throw basis::Eingabefehler(
        sprache::t("Die Paketdatei „{pfad}“ hat sich seit dem Einlesen geändert. Bitte lesen Sie sie erneut ein.",
                   {{u"pfad", pfad}}));
}

// A record's history rows from their range of the file, put back at their place.
Json mit_verlauf_aus(const QString& pfad, const Json& ohne, const Paketinhalt::Verlaufsbereich& bereich) {
    Json verlauf;
    try {
        Paketquelle quelle(pfad, bereich.von, bereich.bis);
        Aufbau aufbau(quelle, true);
        durchlaufen(quelle, aufbau);
        verlauf = std::move(aufbau.daten);
    } catch (const Aufbau::Bruch&) {
        veraendert(pfad);
    }
    if (!verlauf.is_array() || verlauf.size() != bereich.zeilen || !ohne.is_object()) veraendert(pfad);
    Json satz = Json::object();
    auto& paare = static_cast<Json::object_t::Container&>(satz.get_ref<Json::object_t&>());
    paare.reserve(ohne.size() + 1);
    for (auto it = ohne.begin(); it != ohne.end(); ++it) {
        if (paare.size() == bereich.platz) paare.emplace_back("verlauf", std::move(verlauf));
        paare.emplace_back(it.key(), it.value());
    }
    if (paare.size() == bereich.platz) paare.emplace_back("verlauf", std::move(verlauf));
    return satz;
}

}  // namespace

// Rows as the restore takes them. The texts held (every text but the history rows', which
// the import reads again record by record and the rows' cap bounds): they pass the reader
// twice and stay in memory for the preview and the import, so a thousand million characters
// already cost minutes and gigabytes; beyond that the window would seem frozen.
Paketgrenzen paketgrenzen{sicherungen::ZEILEN_HOECHSTENS, 1'000'000'000};

size_t Paketinhalt::verlaufszeilen() const {
    size_t zeilen = 0;
    for (const Verlaufsbereich& b : verlauf_bereiche) zeilen += b.zeilen;
    return zeilen;
}

void Paketinhalt::artikel_durchgehen(const std::function<void(size_t, const Json&)>& je_satz) const {
    artikel_durchgehen({}, [&](size_t index, const Json& satz, std::any&) { je_satz(index, satz); });
}

void Paketinhalt::artikel_durchgehen(const Vorarbeit& vorarbeit, const Satzannahme& je_satz) const {
    const auto it = daten.find("artikel");
    const size_t anzahl = it != daten.end() && it->is_array() ? it->size() : 0;
    if (pfad.isEmpty()) {
        for (size_t i = 0; i < anzahl; ++i) {
            std::any beilage;
            if (!vorarbeit) {
                je_satz(i, (*it)[i], beilage);
                continue;
            }
            Json satz = (*it)[i];
            beilage = vorarbeit(satz);
            je_satz(i, satz, beilage);
        }
        return;
    }
    // The second pass must see the file the first one checked.
    const QFileInfo info(pfad);
    if (!info.exists() || info.size() != groesse || info.lastModified() != geaendert) veraendert(pfad);
    if (mit_verlauf.size() != anzahl || verlauf_bereiche.size() != anzahl) veraendert(pfad);

    // Helpers read the records' histories from their ranges of the file and do the work
    // before each record, a window of records ahead of the caller, who takes them over in
    // order: a large package costs about its writing, not its reading on top.
    struct Bereit {
        Json satz;
        std::any beilage;
    };
    constexpr size_t FENSTER = 32;
    struct Lage {
        std::mutex m;
        std::condition_variable cv;
        std::vector<std::optional<Bereit>> plaetze = std::vector<std::optional<Bereit>>(FENSTER);
        size_t naechster = 0;  // the next record a helper takes
        size_t genommen = 0;   // the next record the caller takes
        bool halt = false;
        std::exception_ptr fehler;
        std::vector<Bereit> verbraucht;  // freed by the helpers, where it was made
    } lage;
    const auto helfen = [&] {
        for (;;) {
            std::vector<Bereit> weg;
            size_t i = 0;
            {
                std::unique_lock sperre(lage.m);
                lage.cv.wait(sperre, [&] {
                    return lage.halt || lage.fehler || lage.naechster >= anzahl || lage.naechster < lage.genommen + FENSTER;
                });
                if (lage.halt || lage.fehler || lage.naechster >= anzahl) return;
                i = lage.naechster++;
                weg.swap(lage.verbraucht);
            }
            weg.clear();
            try {
                Bereit b{mit_verlauf[i] ? mit_verlauf_aus(pfad, (*it)[i], verlauf_bereiche[i]) : (*it)[i], {}};
                if (vorarbeit) b.beilage = vorarbeit(b.satz);
                std::lock_guard sperre(lage.m);
                lage.plaetze[i % FENSTER] = std::move(b);
            } catch (...) {
                std::lock_guard sperre(lage.m);
                if (!lage.fehler) lage.fehler = std::current_exception();
            }
            lage.cv.notify_all();
        }
    };
    std::vector<std::thread> helfer;
    for (unsigned k = 0; k < helferzahl(); ++k) helfer.emplace_back(helfen);
    const auto anhalten = [&] {
        {
            std::lock_guard sperre(lage.m);
            lage.halt = true;
        }
        lage.cv.notify_all();
        for (std::thread& t : helfer) t.join();
    };

    try {
        for (size_t i = 0; i < anzahl; ++i) {
            Bereit b;
            {
                std::unique_lock sperre(lage.m);
                lage.cv.wait(sperre, [&] { return lage.fehler || lage.plaetze[i % FENSTER].has_value(); });
                // A reading error ends the pass before the records still waiting.
                if (lage.fehler) break;
                b = std::move(*lage.plaetze[i % FENSTER]);
                lage.plaetze[i % FENSTER].reset();
                ++lage.genommen;
            }
            lage.cv.notify_all();
            je_satz(i, b.satz, b.beilage);
            std::lock_guard sperre(lage.m);
            lage.verbraucht.push_back(std::move(b));
        }
    } catch (...) {
        anhalten();
        throw;
    }
    anhalten();
    if (lage.fehler) std::rethrow_exception(lage.fehler);
}

namespace {

// `schnell`: the histories' rows are skipped by bracket and checked on helper threads while
// the reading goes on; a fault anywhere throws Umweg instead of a message.
Paketinhalt einlesen(const QString& pfad, const std::function<void(qint64, qint64)>& fortschritt,
                     const std::atomic<bool>* abbruch, bool schnell) {
    // Taken before reading, so that a change while reading shows in the second pass.
    const QDateTime geaendert = QFileInfo(pfad).lastModified();
    Paketquelle quelle(pfad, fortschritt, abbruch);
    std::optional<Verlaufspruefung> pruefung;
    if (schnell) pruefung.emplace(pfad, abbruch);
    Aufbau aufbau(quelle, false, pruefung ? &*pruefung : nullptr);
    durchlaufen(quelle, aufbau);
    if (pruefung)
        for (const Verlaufspruefung::Auftrag& a : pruefung->abschliessen()) {
            // Over a cap: the exact way names the line where the file passes it.
            aufbau.zeilen += qint64(a.zeilen);
            if (aufbau.zeilen > paketgrenzen.zeilen) throw Umweg{};
            if (a.folge != aufbau.folge || a.satz >= aufbau.bereiche.size()) continue;
            Paketinhalt::Verlaufsbereich& b = aufbau.bereiche[a.satz];
            if (aufbau.mit_verlauf[a.satz] && b.von == a.von) b.zeilen = a.zeilen;
        }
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
        inhalt.verlauf_bereiche = std::move(aufbau.bereiche);
    }
    return inhalt;
}

}  // namespace

Paketinhalt paket_einlesen(const QString& pfad, const std::function<void(qint64, qint64)>& fortschritt,
                           const std::atomic<bool>* abbruch) {
    try {
        return einlesen(pfad, fortschritt, abbruch, true);
    } catch (const Umweg&) {
    }
    // A fault somewhere: read again in one pass that meets the faults in file order and
    // names the first, line included.
    return einlesen(pfad, fortschritt, abbruch, false);
}

}  // namespace paket
