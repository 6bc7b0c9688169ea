// Delimited text files: strict UTF-8, the dialect guessed from the first characters, records
// parsed as spreadsheet programs write them.
#include "importieren/leser.h"
#include "importieren/tabellenbau.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <utility>

namespace importieren {

using sprache::t;

namespace {

bool zeilenende(QChar c) { return c == u'\n' || c == u'\r'; }

// Offset of the first byte that starts no valid UTF-8 sequence (overlong forms, surrogates
// and values above U+10FFFF included); -1 when every byte is valid.
qsizetype erster_fehler(QByteArrayView b) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int laenge = 0;
        char32_t wert = 0;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { laenge = 2; wert = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { laenge = 3; wert = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { laenge = 4; wert = c & 0x07; }
        else return i;
        if (i + laenge > n) return i;
        for (int k = 1; k < laenge; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return i;
            wert = (wert << 6) | (p[i + k] & 0x3F);
        }
        if ((laenge == 3 && (wert < 0x800 || (wert >= 0xD800 && wert <= 0xDFFF))) ||
            (laenge == 4 && (wert < 0x10000 || wert > 0x10FFFF)))
            return i;
        i += laenge;
    }
    return -1;
}

// Whether the start of the file is no UTF-8 text: a quarter of its pairs of bytes hold a zero
// on the same side, or it is UTF-16 without a byte-order mark. UTF-16 is told by the side its
// zero bytes stand on, not by their share: its Latin letters, digits, delimiters and line ends
// each carry theirs on the same side of their pair (the high byte, first in big-endian, second
// in little-endian order), while a Cyrillic or Greek text has them for those alone, its other
// pairs being bytes that UTF-8 reads as valid text. A zero byte that UTF-8 text holds by damage
// stands on either side alike, and a run of zeros fills both bytes of its pairs, which tells
// nothing. So: pairs with a zero on one side, at least one in 64 of the probe and no fewer than
// 8 (a quarter of the pairs of a short file, as few as its text may hold beside its letters),
// and at most one in 16 of them with the zero on the other side (room for a character such as
// U+4E00, whose low byte is zero).
bool nullbytes_statt_utf8(QByteArrayView b) {
    const qsizetype paare = std::min<qsizetype>(b.size(), 2 * qsizetype(CSV_PROBE)) / 2;
    qsizetype vorn = 0, hinten = 0;            // pairs with their zero on that side alone
    qsizetype vorn_alle = 0, hinten_alle = 0;  // pairs with a zero on that side
    for (qsizetype k = 0; k < paare; ++k) {
        const bool erstes = b[2 * k] == '\0', zweites = b[2 * k + 1] == '\0';
        vorn += erstes && !zweites;
        hinten += zweites && !erstes;
        vorn_alle += erstes;
        hinten_alle += zweites;
    }
    if (std::max(vorn_alle, hinten_alle) > 0 && std::max(vorn_alle, hinten_alle) * 4 >= paare) return true;
    const qsizetype eine = std::max(vorn, hinten), andere = std::min(vorn, hinten);
    const qsizetype mindest = std::max(paare / 64, std::min<qsizetype>((paare + 3) / 4, 8));
    return eine > 0 && eine >= mindest && andere * 16 <= eine;
}

// The 1-based line that byte `bis` stands in: LF, CR LF and a bare CR (the line end of
// Macintosh text files) each end a line, as they end a record.
qsizetype zeilen_bis(QByteArrayView b, qsizetype bis) {
    qsizetype zeile = 1;
    for (qsizetype i = 0; i < bis; ++i)
        if (b[i] == '\n' || (b[i] == '\r' && (i + 1 >= b.size() || b[i + 1] != '\n'))) ++zeile;
    return zeile;
}

// The parser behind both uses, fed the text piece by piece: `feld` at the end of every field,
// `satz` at the end of every record, so that a reader can keep less than every field and
// never needs the whole text at once. A field is collected up to one character beyond
// `grenze`: enough for the cell cap to refuse it, no more held.
class Zerleger {
public:
    using Feld = std::function<void(QString&&)>;
    using Satz = std::function<void()>;

    Zerleger(const CsvDialekt& d, qsizetype grenze, Feld feld, Satz satz)
        : d_(d), grenze_(grenze), feld_fertig_(std::move(feld)), satz_fertig_(std::move(satz)) {}

    void weiter(QStringView text) {
        for (const QChar c : text) {
            // CR LF is one record end, also when the two stand in different pieces.
            if (std::exchange(nach_cr_, false) && c == u'\n') continue;
            switch (stand_) {
            case Stand::satzanfang:
                if (zeilenende(c)) {  // a blank line: a record without fields
                    satz_ende(c);
                    break;
                }
                stand_ = Stand::feldanfang;
                [[fallthrough]];
            case Stand::feldanfang:
                if (d_.leer_nach_trenner && c == u' ') break;
                if (c == d_.anfuehrung) {
                    stand_ = Stand::zitat;
                } else if (!grenze(c)) {
                    anfuegen(c);
                    stand_ = Stand::feld;
                }
                break;
            case Stand::feld:
                if (!grenze(c)) anfuegen(c);
                break;
            case Stand::zitat:
                if (c == d_.anfuehrung)
                    stand_ = Stand::nach_zitat;
                else
                    anfuegen(c);
                break;
            case Stand::nach_zitat:
                if (c == d_.anfuehrung && d_.doppelte_anfuehrung) {
                    anfuegen(c);
                    stand_ = Stand::zitat;
                } else if (!grenze(c)) {
                    // Text after a closing quote belongs to the field, as spreadsheets read it.
                    anfuegen(c);
                    stand_ = Stand::feld;
                }
                break;
            }
        }
    }

    // The end of the text: the last record without a line end (an open quote runs to the end
    // of the file).
    void schluss() {
        if (stand_ == Stand::satzanfang) return;
        feld_ende();
        satz_fertig_();
        stand_ = Stand::satzanfang;
    }

private:
    enum class Stand { satzanfang, feldanfang, feld, zitat, nach_zitat };

    void anfuegen(QChar c) {
        if (feld_.size() <= grenze_) feld_ += c;
    }
    void feld_ende() {
        feld_fertig_(std::move(feld_));
        feld_ = QString();
    }
    void satz_ende(QChar c) {
        satz_fertig_();
        nach_cr_ = c == u'\r';
        stand_ = Stand::satzanfang;
    }
    // Outside quotes a delimiter ends the field, a line end the field and the record.
    bool grenze(QChar c) {
        if (c == d_.trenner) {
            feld_ende();
            stand_ = Stand::feldanfang;
        } else if (zeilenende(c)) {
            feld_ende();
            satz_ende(c);
        } else {
            return false;
        }
        return true;
    }

    CsvDialekt d_;
    qsizetype grenze_;
    Feld feld_fertig_;
    Satz satz_fertig_;
    QString feld_;
    Stand stand_ = Stand::satzanfang;
    bool nach_cr_ = false;  // the last character ended a record with CR
};

}  // namespace

std::vector<QStringList> csv_zerlegen(QStringView text, const CsvDialekt& d) {
    std::vector<QStringList> saetze;
    QStringList felder;
    Zerleger zerleger(
        d, std::numeric_limits<qsizetype>::max() - 1, [&](QString&& feld) { felder << std::move(feld); },
        [&] {
            saetze.push_back(std::move(felder));
            felder = QStringList();
        });
    zerleger.weiter(text);
    zerleger.schluss();
    return saetze;
}

std::optional<CsvDialekt> dialekt_raten(QStringView probe) {
    static constexpr std::array<char16_t, 3> KANDIDATEN = {u';', u',', u'\t'};
    std::optional<CsvDialekt> bester;
    qsizetype beste_treffer = 0;
    for (const char16_t trenner : KANDIDATEN) {
        CsvDialekt d;
        d.trenner = QChar(trenner);
        std::vector<QStringList> saetze = csv_zerlegen(probe, d);
        // The sample may end inside a record; that one does not count.
        if (saetze.size() > 1 && probe.size() >= CSV_PROBE) saetze.pop_back();
        std::erase_if(saetze, [](const QStringList& s) { return s.isEmpty(); });
        if (saetze.empty() || saetze.front().size() < 2) continue;
        // Records that split like the heading row: a delimiter that only occurs inside
        // values ("1,99" in a semicolon file) splits them unevenly.
        const qsizetype breite = saetze.front().size();
        const qsizetype treffer =
            std::count_if(saetze.begin(), saetze.end(), [&](const QStringList& s) { return s.size() == breite; });
        if (treffer > beste_treffer) {
            beste_treffer = treffer;
            bester = d;
        }
    }
    if (!bester) return std::nullopt;

    // Blanks after the delimiter are skipped when every delimiter outside quotes has one.
    bool in_zitat = false;
    qsizetype trenner = 0;
    qsizetype mit_blank = 0;
    for (qsizetype i = 0; i < probe.size(); ++i) {
        const QChar c = probe[i];
        if (c == bester->anfuehrung) in_zitat = !in_zitat;
        else if (!in_zitat && c == bester->trenner) {
            ++trenner;
            if (i + 1 < probe.size() && probe[i + 1] == u' ') ++mit_blank;
        }
    }
    bester->leer_nach_trenner = trenner > 0 && mit_blank == trenner;
    return bester;
}

Tabelle csv_lesen(const QByteArray& roh, const Lesegrenzen& grenzen) {
    // Every character takes at most three bytes per UTF-16 unit: more bytes than that are
    // more text than the cap, without decoding them.
    if (roh.size() / 3 > grenzen.text) Tabellenbau::text_zu_lang(0, grenzen.text);
    QByteArrayView bytes(roh);
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    // UTF-16 with its mark fails at the mark, in line 1; without one it would read as text full
    // of zero characters or as other letters, and is refused the same way.
    const qsizetype fehler = nullbytes_statt_utf8(bytes) ? 0 : erster_fehler(bytes);
    if (fehler >= 0) {
        const qsizetype zeile = zeilen_bis(bytes, fehler);
        throw basis::Eingabefehler(
            t("Die Datei ist nicht als UTF-8 gespeichert (unlesbares Zeichen in Zeile {zeile}). Speichern Sie sie "
              "in Ihrem Tabellenprogramm als „CSV UTF-8“ und wählen Sie sie erneut.",
              {{u"zeile", QString::number(zeile)}}));
    }
    // The text is decoded piece by piece as the parser goes: the whole of it is never held
    // beside the bytes. A character takes at most three bytes per unit, so the bytes for the
    // sample hold it whole.
    const QString probe =
        QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
            .decode(bytes.first(std::min<qsizetype>(bytes.size(), 3 * qsizetype(CSV_PROBE) + 3)));
    const CsvDialekt dialekt = dialekt_raten(QStringView(probe).left(CSV_PROBE)).value_or(CsvDialekt{});
    // Fields go straight into the table, which keeps only what the caps and the row end
    // allow: a line of a million delimiters costs nothing, a field of millions of characters
    // no more than the cell cap.
    Tabellenbau bau(grenzen, QString());
    qint64 satz = 0;
    qint64 spalte = 0;
    bool offen = false;  // the current record has begun in the table
    auto beginnen = [&] {
        if (offen) return;
        bau.zeile(++satz);
        spalte = 0;
        offen = true;
    };
    Zerleger zerleger(
        dialekt, grenzen.zelle,
        [&](QString&& feld) {
            beginnen();
            bau.zelle(++spalte, std::move(feld));
        },
        [&] {
            beginnen();  // a blank line is a record without fields
            offen = false;
        });
    QStringDecoder dekoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    for (qsizetype ab = 0; ab < bytes.size(); ab += CSV_STUECK) {
        const QString stueck = dekoder.decode(bytes.sliced(ab, std::min(CSV_STUECK, bytes.size() - ab)));
        zerleger.weiter(stueck);
    }
    zerleger.schluss();
    return bau.fertig();
}

}  // namespace importieren
