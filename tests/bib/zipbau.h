/*
 * Collects members in memory and turns them into archive bytes only when asked, so a member's
 * settings can still change after it was added. Names are neither checked nor compared, and
 * members are written in the order they were added. Each one goes to the output as local header
 * plus data, while its directory entry grows in a second buffer that is appended at the end,
 * followed by the closing record.
 */
#pragma once
// A ZIP archive written byte by byte, for archives that no well-behaved writer makes: any
// member name ("../x", "/abs", "a\\b"), links, a name twice, and stated sizes that lie.
//
//   testbib::Zipbau zip;
//   zip.datei("uebergabe.json", manifest);
//   zip.datei("profile/../x", "böse").link = true;
//   zip.speichern(pfad);

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <optional>
#include <vector>

namespace testbib {

class Zipbau {
public:
    struct Eintrag {
        QByteArray name;
        // For a link, this is the target path.
        QByteArray daten;
        bool deflate = true;
        bool link = false;                          // a symbolic link of Unix
        // Stated in place of the true size; from 0xFFFFFFFF on in a ZIP64 extra field.
        std::optional<quint64> angegebene_groesse;
    };

    // The reference points into the vector, so set the options before the next call: another
    // member may move the storage.
    Eintrag& datei(const QByteArray& name, const QByteArray& daten) {
        eintraege_.push_back({name, daten});
        return eintraege_.back();
    }
    Eintrag& datei(const QString& name, const QByteArray& daten) { return datei(name.toUtf8(), daten); }

    // Without members only the 22-byte closing record comes out.
    QByteArray bytes() const {
        QByteArray aus, verzeichnis;
        for (const Eintrag& e : eintraege_) {
            // Checksum and packed size come from the real data even when the stated size differs.
            const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(e.daten.constData()), uInt(e.daten.size())));
            const QByteArray gepackt = e.deflate ? roh_deflate(e.daten) : e.daten;
            const quint64 angegeben = e.angegebene_groesse.value_or(quint64(e.daten.size()));
            // 0xFFFFFFFF itself is the marker for "see the extra field", so that value already
            // needs ZIP64. A stated 5368709120 (0x140000000) gives the marker in groesse, then
            // 0x40000000 and 1 as low and high half in the extra field.
            const bool zip64 = angegeben >= 0xFFFFFFFFu;
            const quint32 groesse = zip64 ? 0xFFFFFFFFu : quint32(angegeben);
            QByteArray extra;
            if (zip64) {
                u16(extra, 0x0001);
                u16(extra, 8);
                u32(extra, quint32(angegeben & 0xFFFFFFFFu));
                u32(extra, quint32(angegeben >> 32));
            }
            const quint16 methode = e.deflate ? 8 : 0;
            // Taken before the header is appended, since the directory entry must point at the
            // header's first byte.
            const quint32 versatz = quint32(aus.size());
            // Local header.
            u32(aus, 0x04034b50);
            u16(aus, 20);
            u16(aus, 0x0800);  // names in UTF-8
            u16(aus, methode);
            u16(aus, 0);
            u16(aus, 0x21);  // 1980-01-01
            u32(aus, crc);
            u32(aus, quint32(gepackt.size()));
            u32(aus, groesse);
            u16(aus, quint16(e.name.size()));
            // No extra field here; the 64-bit size stands only in the directory entry.
            u16(aus, 0);
            aus += e.name;
            aus += gepackt;
            // Central directory entry.
            u32(verzeichnis, 0x02014b50);
            u16(verzeichnis, (3 << 8) | 20);  // made by Unix
            u16(verzeichnis, 20);
            u16(verzeichnis, 0x0800);
            u16(verzeichnis, methode);
            u16(verzeichnis, 0);
            u16(verzeichnis, 0x21);
            u32(verzeichnis, crc);
            u32(verzeichnis, quint32(gepackt.size()));
            u32(verzeichnis, groesse);
            u16(verzeichnis, quint16(e.name.size()));
            u16(verzeichnis, quint16(extra.size()));
            u16(verzeichnis, 0);
            u16(verzeichnis, 0);
            u16(verzeichnis, 0);
            // The Unix file mode sits in the upper 16 bits: 0120777 is a symbolic link, 0100644 a
            // regular file.
            u32(verzeichnis, (e.link ? 0120777u : 0100644u) << 16);
            u32(verzeichnis, versatz);
            verzeichnis += e.name;
            verzeichnis += extra;
        }
        const quint32 beginn = quint32(aus.size());
        aus += verzeichnis;
        u32(aus, 0x06054b50);
        u16(aus, 0);
        u16(aus, 0);
        u16(aus, quint16(eintraege_.size()));
        u16(aus, quint16(eintraege_.size()));
        u32(aus, quint32(verzeichnis.size()));
        u32(aus, beginn);
        u16(aus, 0);
        return aus;
    }

    bool speichern(const QString& pfad) const {
        QFile f(pfad);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        const QByteArray b = bytes();
        return f.write(b) == b.size();
    }

private:
    // Low byte first, as ZIP wants: 0x0800 becomes 00 08.
    static void u16(QByteArray& b, quint16 v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    }
    static void u32(QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    }
    static QByteArray roh_deflate(const QByteArray& daten) {
        z_stream z{};
        // Negative window bits give a raw stream without zlib header and trailer, the form ZIP
        // members hold.
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // Room for the worst case lets the single Z_FINISH call below complete; the buffer is then
        // cut to the bytes written.
        QByteArray aus(int(deflateBound(&z, uLong(daten.size()))), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(daten.constData()));
        z.avail_in = uInt(daten.size());
        z.next_out = reinterpret_cast<Bytef*>(aus.data());
        z.avail_out = uInt(aus.size());
        deflate(&z, Z_FINISH);
        aus.resize(int(z.total_out));
        deflateEnd(&z);
        return aus;
    }

    std::vector<Eintrag> eintraege_;
};

}  // namespace testbib
