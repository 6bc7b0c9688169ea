// The undo history's recording and the reset point of the last price run.

#include "rueckgaengig/schrittverlauf.h"

#include "basis/zeit.h"
#include "db/datenbank.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace rueckgaengig {

namespace {

// 128 bits from the system's cryptographic source as 32 lower-case hex digits: the
// identifier names the reset point that a later undo takes back, so it must not be guessable.
QString neue_kennung() {
    quint32 teile[4];
    QRandomGenerator::system()->fillRange(teile);
    QByteArray bytes;
    for (const quint32 t : teile)
        for (int i = 3; i >= 0; --i) bytes.append(static_cast<char>((t >> (8 * i)) & 0xff));
    return QString::fromLatin1(bytes.toHex());
}

QString text_von(const basis::Json& eintrag, const char* schluessel) {
    if (!eintrag.is_object()) return QString();
    const auto it = eintrag.find(schluessel);
    if (it == eintrag.end() || it->is_null()) return QStringLiteral("");
    return basis::json_wert_text(*it, basis::JsonStil::python_roh);
}

}  // namespace

basis::Json Schrittverlauf::merken(const QString& beschreibung, const std::optional<QList<qint64>>& artikel_ids, bool,
                                   bool, bool) {
    // No snapshot yet, so nothing goes on the stack: moeglich() stays false.
    basis::Json eintrag = basis::Json::object();
    eintrag["beschreibung"] = beschreibung.toStdString();
    if (artikel_ids) {
        basis::Json ids = basis::Json::array();
        for (const qint64 id : *artikel_ids) ids.push_back(id);
        eintrag["artikel_ids"] = std::move(ids);
    } else {
        eintrag["artikel_ids"] = nullptr;
    }
    return eintrag;
}

void Schrittverlauf::abschliessen(const basis::Json&) {}

QString Schrittverlauf::abruf_vormerken(basis::Json& eintrag, qint64 artikel_anzahl, bool automatisch) {
    const QString kennung = neue_kennung();
    if (!eintrag.is_object()) eintrag = basis::Json::object();
    eintrag["abruf_kennung"] = kennung.toStdString();
    const QByteArray json = QByteArray::fromStdString(basis::json_text(eintrag, basis::JsonStil::kompakt));
    // qCompress puts a four-byte length in front of a plain zlib stream; the stored form is
    // the stream alone.
    const QByteArray daten = qCompress(json, 6).mid(4);
    db->con.ausfuehren(
        u"INSERT OR REPLACE INTO abruf_ruecksetzung (id, kennung, gestartet, beendet, status, beschreibung, "
        u"artikel_anzahl, automatisch, daten) VALUES (1, ?, ?, '', 'laufend', ?, ?, ?, ?)",
        {kennung, basis::iso_jetzt(), text_von(eintrag, "beschreibung"), artikel_anzahl, qint64(automatisch ? 1 : 0),
         daten});
    db->con.commit();
    return kennung;
}

bool Schrittverlauf::abruf_abschliessen(const QString& kennung, const QString& status) {
    if (kennung.isEmpty()) return false;
    db->con.ausfuehren(u"UPDATE abruf_ruecksetzung SET beendet = ?, status = ? WHERE id = 1 AND kennung = ?",
                       {basis::iso_jetzt(), status.isEmpty() ? QStringLiteral("abgeschlossen") : status, kennung});
    const bool geaendert = db->con.geaendert() > 0;
    db->con.commit();
    return geaendert;
}

}  // namespace rueckgaengig
