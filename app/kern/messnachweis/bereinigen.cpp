#include "messnachweis/bereinigen.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "messnachweis/messnachweis.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QRegularExpression>

#include <cmath>
#include <string>
#include <string_view>

namespace messnachweis {

namespace {

const QString MARKE_EMAIL = QStringLiteral("[E-Mail entfernt]");


QRegularExpression bauen(const char* text) {
    return basis::suchmuster(QString::fromUtf8(text), u"Nachweisbereinigung", basis::Schreibung::ohne_gross_klein);
}

const QRegularExpression& email_muster() {
    static const QRegularExpression m = bauen(R"((?<![\w.+-])[\w.+-]+@[\w-]+(?:\.[\w-]+)+(?![\w.-]))");
    return m;
}

const QRegularExpression& konto_muster() {
    static const QRegularExpression m = bauen(
        R"(\b(?P<label>kundennummer|kundenkonto|benutzername|username|user\s*id|customer\s*(?:id|number)|account\s*id|e-?mail)\s*[:#=-]?\s*(?P<wert>[^|;,\n]{3,80}))");
    return m;
}

const QRegularExpression& gruss_muster() {
    static const QRegularExpression m = bauen(
        "\\b(?P<gruss>hallo|willkommen|hello|welcome)\\s+(?P<name>[A-Z\xC3\x84\xC3\x96\xC3\x9C]"
        "[A-Za-z\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F'\xE2\x80\x99-]{1,30}"
        "(?:\\s+[A-Z\xC3\x84\xC3\x96\xC3\x9C][A-Za-z\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F'\xE2\x80\x99-]{1,30})?)");
    return m;
}

const QRegularExpression& geheim_muster() {
    static const QRegularExpression m = bauen(
        "token|session|auth|secret|signature|credential|password|passwort|email|e-mail|user|kunde|customer|account|login|code");
    return m;
}

const QRegularExpression& tracking_muster() {
    static const QRegularExpression m = bauen("^(?:utm_.+|gclid|fbclid|msclkid|referrer)$");
    return m;
}

// Step 3: account labels. A label word that is the "E-Mail" of a marker written for an
// address is no label; the marker only goes when it lies inside a genuine label's value.
QString konten_ersetzen(const QString& roh) {
    const QRegularExpression& m = konto_muster();
    // Checked once, not at every search from a new offset.
    const QString text = basis::utf16_geprueft(roh);
    QString aus;
    qsizetype rest = 0;  // start of the text not yet copied
    qsizetype ab = 0;    // where the next search begins
    while (ab <= text.size()) {
        const QRegularExpressionMatch treffer = basis::ab_suchen(m, text, ab);
        if (!treffer.hasMatch()) break;
        const qsizetype anfang = treffer.capturedStart(u"label");
        if (anfang > 0 && QStringView(text).sliced(anfang - 1).startsWith(MARKE_EMAIL)) {
            ab = anfang + 1;
            continue;
        }
        aus += QStringView(text).sliced(rest, treffer.capturedStart() - rest);
        aus += treffer.captured(u"label");
        aus += QStringLiteral(": [entfernt]");
        rest = treffer.capturedEnd();
        ab = rest > treffer.capturedStart() ? rest : rest + 1;
    }
    aus += QStringView(text).sliced(rest);
    return aus;
}

QString gruesse_ersetzen(const QString& text) {
    QString aus;
    qsizetype rest = 0;
    auto it = gruss_muster().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch treffer = it.next();
        aus += QStringView(text).sliced(rest, treffer.capturedStart() - rest);
        aus += treffer.captured(u"gruss");
        aus += QStringLiteral(" [Name entfernt]");
        rest = treffer.capturedEnd();
    }
    aus += QStringView(text).sliced(rest);
    return aus;
}

QString abschneiden(const QString& text, int maximum) {
    if (maximum <= 0) return QString();
    return basis::anfang_codepunkte(text, maximum);
}

// A bracketed host must be an IPv6 address or an IPvFuture literal ("v1.x").
bool klammerhost_gueltig(const QString& host) {
    if (host.startsWith(u'v') || host.startsWith(u'V')) {
        static const QRegularExpression zukunft =
            basis::suchmuster(QStringLiteral("\\A[vV][a-fA-F0-9]+\\..+\\z"), u"Nachweisbereinigung");
        return zukunft.match(host).hasMatch();
    }
    QHostAddress adresse;
    return adresse.setAddress(host) && adresse.protocol() == QAbstractSocket::IPv6Protocol;
}

// Whether the authority cannot be split safely: unpaired brackets, a bracketed host that is
// no address, or characters whose compatibility form hides a delimiter ("／", "＠", ...),
// which a later reader would split differently.
bool netzort_fehlerhaft(const QString& netzort) {
    const bool auf = netzort.contains(u'[');
    const bool zu = netzort.contains(u']');
    if (auf != zu) return true;
    if (auf) {
        const qsizetype a = netzort.indexOf(u'[');
        const qsizetype b = netzort.indexOf(u']', a + 1);
        const QString host = b < 0 ? netzort.mid(a + 1) : netzort.mid(a + 1, b - a - 1);
        if (!klammerhost_gueltig(host)) return true;
    }
    bool ascii = true;
    for (const QChar c : netzort)
        if (c.unicode() > 0x7F) ascii = false;
    if (ascii) return false;
    QString ohne = netzort;
    for (const char16_t c : {u'@', u':', u'#', u'?'}) ohne.remove(QChar(c));
    const QString kompat = ohne.normalized(QString::NormalizationForm_KC);
    if (kompat == ohne) return false;
    for (const char16_t c : {u'/', u'?', u'#', u'@', u':'})
        if (kompat.contains(QChar(c))) return true;
    return false;
}

// The fall-back for an address that cannot be split: cut at "?" and "#", and drop what
// looks like user information after "//".
QString notbehelf(const QString& adresse) {
    QString text = adresse.section(u'?', 0, 0);
    text = text.section(u'#', 0, 0);
    const qsizetype doppel = text.indexOf(QStringLiteral("//"));
    if (doppel >= 0) {
        const qsizetype anfang = doppel + 2;
        qsizetype ende = text.indexOf(u'/', anfang);
        if (ende < 0) ende = text.size();
        const qsizetype at = text.lastIndexOf(u'@', ende - 1);
        if (at >= anfang) text.remove(anfang, at + 1 - anfang);
    }
    return text;
}

// Whether one of the three patterns could match at all: each needs an "@" or one of these
// words, in any case. Caseless matching lets only two characters outside ASCII stand for an
// ASCII letter: KELVIN SIGN for "k" and LONG S for "s". Most page texts hold none of them and
// are spared the three pattern searches.
bool koennte_treffen(const QString& text) {
    static constexpr std::string_view WOERTER[] = {"kunden", "benutzername", "user",  "customer",   "account",
                                                   "mail",   "hallo",        "hello", "willkommen", "welcome"};
    std::string klein;
    klein.reserve(static_cast<size_t>(text.size()));
    for (const QChar zeichen : text) {
        const char16_t c = zeichen.unicode();
        if (c == u'@') return true;
        if (c >= u'A' && c <= u'Z')
            klein.push_back(static_cast<char>(c - u'A' + 'a'));
        else if (c < 0x80)
            klein.push_back(static_cast<char>(c));
        else if (c == 0x212A)
            klein.push_back('k');
        else if (c == 0x017F)
            klein.push_back('s');
        else
            klein.push_back('\0');  // part of no word
    }
    for (const std::string_view wort : WOERTER)
        if (klein.find(wort) != std::string::npos) return true;
    return false;
}

}  // namespace

QString text_bereinigen(const QString& wert, int maximum) {
    QString text = _text(wert);
    if (text.isEmpty() || maximum <= 0) return QString();
    if (koennte_treffen(text)) {
        text.replace(email_muster(), MARKE_EMAIL);
        text = konten_ersetzen(text);
        text = gruesse_ersetzen(text);
    }
    return abschneiden(text, maximum);
}

QString text_bereinigen(const basis::Json& wert, int maximum) {
    return text_bereinigen(_text(wert), maximum);
}

QString url_bereinigen(const QString& adresse) {
    const QString text = _text(adresse);
    if (text.isEmpty()) return QString();
    basis::UrlTeile teile = basis::url_teilen(text);
    if (teile.hat_netzort && netzort_fehlerhaft(teile.netzort)) return notbehelf(text);

    QList<QPair<QString, QString>> sicher;
    if (teile.hat_abfrage) {
        for (const QString& stueck : teile.abfrage.split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype gleich = stueck.indexOf(u'=');
            const QString name = basis::form_dekodieren(gleich < 0 ? stueck : stueck.left(gleich));
            const QString wert = gleich < 0 ? QString() : basis::form_dekodieren(stueck.mid(gleich + 1));
            if (geheim_muster().match(name).hasMatch()) continue;
            if (tracking_muster().match(name).hasMatch()) continue;
            sicher.append({name, wert});
        }
    }
    const qsizetype at = teile.netzort.lastIndexOf(u'@');
    if (at >= 0) teile.netzort.remove(0, at + 1);
    teile.abfrage = basis::form_paare(sicher);
    teile.hat_abfrage = !sicher.isEmpty();
    teile.fragment.clear();
    teile.hat_fragment = false;
    return basis::url_zusammensetzen(teile);
}

QString _auszug(const basis::Json& treffer) {
    const basis::Json leer = basis::Json::object();
    const basis::Json& t = treffer.is_object() ? treffer : leer;
    const auto feld = [&](const char* name) -> basis::Json {
        const auto it = t.find(name);
        return it == t.end() ? basis::Json(nullptr) : *it;
    };
    QStringList teile;
    const QString titel = text_bereinigen(feld("titel"), 180);
    if (!titel.isEmpty()) teile << titel;
    if (const std::optional<double> preis = _zahl(feld("preis"))) {
        QString waehrung = _text(feld("waehrung"));
        if (waehrung.isEmpty()) waehrung = QStringLiteral("EUR");
        // Rounded half to even on the exact value first, so a tie such as 0.125 gives 0.12.
        const double wert = std::isfinite(*preis) && std::fabs(*preis) < 1e15 ? basis::runden(*preis, 2) : *preis;
        teile << QString::number(wert, 'f', 2) + u' ' + waehrung;
    }
    const std::pair<const char*, const char*> paare[] = {{"EAN/GTIN", "ean"}, {"Marke", "marke"}, {"Inhalt", "inhalt"}};
    for (const auto& [label, schluessel] : paare) {
        const basis::Json wert = feld(schluessel);
        if (_text(wert).isEmpty()) continue;
        teile << QString::fromUtf8(label) + QStringLiteral(": ") + text_bereinigen(wert, 120);
    }
    return text_bereinigen(teile.join(QStringLiteral(" | ")), _MAX_AUSZUG);
}

}  // namespace messnachweis
