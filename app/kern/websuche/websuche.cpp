#include "websuche/websuche.h"

#include "basis/fremdhosts.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/url.h"
#include "ressourcen/skript.h"

namespace websuche {

namespace {

QString https(QStringView host, QStringView pfad) { return QStringLiteral("https://") + host.toString() + pfad.toString(); }

QString text_von(const basis::Json& eintrag, const char* schluessel) {
    const auto da = eintrag.find(schluessel);
    if (da == eintrag.end() || !da->is_string()) return QString();
    return QString::fromStdString(da->get<std::string>());
}

// A host the script may not have parsed the way we would: brackets left over from a broken
// IPv6 literal, blanks or control characters.
bool host_wohlgeformt(QStringView host) {
    for (const QChar c : host)
        if (c == u'[' || c == u']' || c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

// A bracketed IPv6 host must be closed and stand alone: "http://[::1/p" is no address.
bool klammern_stimmen(QStringView netzort) {
    const QStringView host = netzort.mid(netzort.lastIndexOf(u'@') + 1);
    const qsizetype auf = host.count(u'['), zu = host.count(u']');
    if (auf == 0 && zu == 0) return true;
    return auf == 1 && zu == 1 && host.startsWith(u'[') && host.indexOf(u']') > 1;
}

}  // namespace

const QList<Maschine> MASCHINEN = {
    {QStringLiteral("DuckDuckGo"), https(basis::fremdhosts::DUCKDUCKGO_HTML, u"/html/?q={suche}&kl=de-de")},
    {QStringLiteral("Google"), https(basis::fremdhosts::GOOGLE, u"/search?q={suche}&hl=de")},
    {QStringLiteral("Bing"), https(basis::fremdhosts::BING, u"/search?q={suche}&setlang=de")},
    {QStringLiteral("Ecosia"), https(basis::fremdhosts::ECOSIA, u"/search?q={suche}")},
    {QStringLiteral("Startpage"), https(basis::fremdhosts::STARTPAGE, u"/sp/search?query={suche}")},
};

const std::array<QStringView, 14> UNINTERESSANT = {
    u"duckduckgo.", u"google.",   u"bing.",      u"ecosia.",      u"startpage.",
    u"yahoo.",      u"youtube.",  u"facebook.",  u"instagram.",   u"pinterest.",
    u"wikipedia.",  u"doubleclick.", u"googleadservices.", u"googlesyndication.",
};

QString adresse_bauen(const QString& maschine, const QString& begriff, const QString& shop) {
    for (const Maschine& m : MASCHINEN) {
        if (m.name != maschine) continue;
        QString frage = basis::trimmen(begriff);
        if (!shop.isEmpty()) frage += QStringLiteral(" site:") + shop;
        QString adresse = m.vorlage;
        return adresse.replace(QStringLiteral("{suche}"), basis::form_kodieren(frage));
    }
    return QString();
}

bool brauchbar(const QString& adresse) {
    // The scheme as written: a product page's address comes with it in lower case.
    if (!adresse.startsWith(u"http://") && !adresse.startsWith(u"https://")) return false;
    if (!basis::ist_web_adresse(adresse)) return false;
    if (!klammern_stimmen(basis::url_teilen(adresse).netzort)) return false;
    const QString host = basis::url_host(adresse);
    if (host.isEmpty() || !host_wohlgeformt(host)) return false;
    for (QStringView stueck : UNINTERESSANT)
        if (host.contains(stueck)) return false;
    return true;
}

QString treffer_lesen_js() {
    // Runs in the program's own world: the page can neither replace URL, JSON or the DOM
    // methods used here nor read the result. Every failing step only skips its link.
    return ressourcen::kern_skript(u"websuche/skripte/treffer.js");
}

QList<Treffer> treffer_auswerten(const std::optional<QString>& rohdaten, int hoechstens) {
    QList<Treffer> liste;
    if (!rohdaten || rohdaten->isEmpty() || rohdaten->size() > ROHDATEN_HOECHSTENS || hoechstens <= 0) return liste;
    const std::optional<basis::Json> wert = basis::json_versuchen(rohdaten->toStdString(), {false, 8});
    if (!wert || !wert->is_array()) return liste;
    for (const basis::Json& eintrag : *wert) {
        if (!eintrag.is_object()) continue;
        Treffer t{text_von(eintrag, "titel"), text_von(eintrag, "url"), text_von(eintrag, "shop")};
        // The page made this answer: hold it to what the script promises before it is listed.
        if (!brauchbar(t.url)) continue;
        if (t.titel.size() < 8 || t.titel.size() > 220) continue;
        if (t.shop.size() > 253) t.shop.clear();
        liste.append(std::move(t));
        if (liste.size() >= hoechstens) break;
    }
    return liste;
}

QList<Treffer> treffer_auswerten(const QVariant& rohdaten, int hoechstens) {
    if (rohdaten.typeId() != QMetaType::QString) return {};
    return treffer_auswerten(std::optional<QString>(rohdaten.toString()), hoechstens);
}

}  // namespace websuche
