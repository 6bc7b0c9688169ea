#include "marktsuche/diagnose.h"

#include "db/datenbank.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <mutex>

namespace marktsuche {

namespace {

// Lines of the GUI thread and of pool jobs go through one append at a time, so two lines
// never mix inside the file.
std::mutex& schreibsperre() {
    static std::mutex sperre;
    return sperre;
}

bool druckbar(char32_t c) {
    if (c == U' ') return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
        return false;
    default:
        return true;
    }
}

QString hex(char32_t c, int stellen) { return QString::number(uint(c), 16).rightJustified(stellen, u'0'); }

}  // namespace

void _rewe_diag(const QString& text) {
    try {
        const std::lock_guard<std::mutex> halten(schreibsperre());
        const QDir ordner(db::data_dir());
        if (!QFileInfo::exists(ordner.filePath(DIAG_SCHALTER))) return;
        QFile datei(ordner.filePath(DIAG_DATEI));
        if (!datei.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        // One write per line: the text and its line break reach the file together.
        datei.write((text + u'\n').toUtf8());
        datei.close();
    } catch (...) {
        // The log must never disturb the search.
    }
}

QString zitiert(QStringView text) {
    const bool doppelt = text.contains(u'\'') && !text.contains(u'"');
    const QChar anf = doppelt ? u'"' : u'\'';
    QString aus;
    aus.reserve(text.size() + 2);
    aus += anf;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A proper surrogate pair is one character; a lone half stays a (non-printable) unit.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c == U'\\' || c == anf.unicode()) {
            aus += u'\\';
            aus += QChar(c);
        } else if (c == U'\t') {
            aus += u"\\t";
        } else if (c == U'\n') {
            aus += u"\\n";
        } else if (c == U'\r') {
            aus += u"\\r";
        } else if (c < 0x20 || c == 0x7f) {
            aus += QStringLiteral("\\x") + hex(c, 2);
        } else if (c < 0x7f) {
            aus += QChar(c);
        } else if (druckbar(c)) {
            aus += QString::fromUcs4(&c, 1);
        } else if (c <= 0xff) {
            aus += QStringLiteral("\\x") + hex(c, 2);
        } else if (c <= 0xffff) {
            aus += QStringLiteral("\\u") + hex(c, 4);
        } else {
            aus += QStringLiteral("\\U") + hex(c, 8);
        }
    }
    aus += anf;
    return aus;
}

QString gepolstert(const QString& text, int breite) {
    return breite < 0 ? text.leftJustified(-breite, u' ') : text.rightJustified(breite, u' ');
}

QString wahrheit(bool wert) { return wert ? QStringLiteral("True") : QStringLiteral("False"); }

QString uhrzeit_jetzt() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

QString cookie_kurz(const QString& wert) {
    if (wert.isEmpty()) return QStringLiteral("-");
    const QByteArray summe = QCryptographicHash::hash(wert.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(summe.toHex().left(10));
}

QString rdfa_kurz(const http::Kopfliste& cookies) {
    for (const auto& [name, wert] : cookies)
        if (name == u"_rdfa") return cookie_kurz(wert);
    return QStringLiteral("-");
}

namespace {
QString zahl(qint64 n, int breite = 0) { return gepolstert(QString::number(n), breite); }
}  // namespace

QString zeile_browser_kopf(const QString& begriff, const QString& zeit) {
    return QStringLiteral("--- REWE (Browser, JS aus) %1 @ %2 ---").arg(zitiert(begriff), zeit);
}

QString zeile_browser_profil(const QString& profil, qsizetype laenge, int treffer, int preise, int unbekannt,
                             int echt, bool standort) {
    return QStringLiteral("  Profil ") + gepolstert(profil, -22) + QStringLiteral(" html=") + zahl(laenge, 7) +
           QStringLiteral(" treffer=") + zahl(treffer, 2) + QStringLiteral(" preise=") + zahl(preise) +
           QStringLiteral(" | roh: unknown=") + zahl(unbekannt) + QStringLiteral(" echt=") + zahl(echt) +
           QStringLiteral(" standort=") + wahrheit(standort);
}

QString zeile_ergebnisseite(const QString& domain, const QString& phase, const QString& versuch, int roh,
                            int gefiltert, const QStringList& roh_titel) {
    QStringList titel;
    for (qsizetype i = 0; i < roh_titel.size() && i < 4; ++i) titel << roh_titel[i].left(45);
    return u'[' + domain + QStringLiteral("] phase=") + phase + QStringLiteral(" versuch=") + versuch +
           QStringLiteral(" roh=") + zahl(roh) + QStringLiteral(" gefiltert=") + zahl(gefiltert) +
           QStringLiteral(" | roh-titel: ") + titel.join(QStringLiteral(" || "));
}

QString zeile_kandidat_ohne(const QString& profil) {
    return QStringLiteral("  (Kandidat ") + profil + QStringLiteral(": keine rewe-Cookies)");
}

QString zeile_suche_kopf(const QString& begriff, const QString& zeit) {
    return QStringLiteral("--- REWE-Suche %1 @ %2 ---").arg(zitiert(begriff), zeit);
}

QString zeile_suche_profil(const QString& profil, int cookies, const QString& rdfa, int treffer, int preise) {
    return QStringLiteral("  Profil ") + gepolstert(profil, -22) + QStringLiteral(" cookies=") + zahl(cookies, 2) +
           QStringLiteral(" _rdfa=") + gepolstert(rdfa, -10) + QStringLiteral(" treffer=") + zahl(treffer, 2) +
           QStringLiteral(" preise=") + zahl(preise);
}

}  // namespace marktsuche
