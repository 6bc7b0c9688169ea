#pragma once
// Helpers of the article dialog's template tests (widget, web and end-to-end tests).

#include "basis/json.h"
#include "bib/antworten.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "picker/artikeldialog.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vorlagetest {

// The fixture shop of tests/daten/web/www.dialog-vorlage.test/ and its retailer key.
inline const QString SHOP = QStringLiteral("https://www.dialog-vorlage.test/");
inline const QString DOMAIN = QStringLiteral("dialog-vorlage.test");

// The layout of its single-price pages (schrauber.html, bohrer.html); the number's own
// selector is gone, its fall-back still finds it.
inline const char* EINZEL = R"([{"name": "Preis", "selektor": ".preisbereich .preis-aktuell", "ist_preis": true},
                               {"name": "Artikelnummer des Händlers", "selektor": ".gibt-es-nicht",
                                "selektor_alt": [".artikelnummer"]}])";
// The layout of its tier-price page (schrauben-staffel.html).
inline const char* STAFFEL = R"([{"name": "Preis", "selektor": "#kaufbox .betrag", "ist_preis": true},
                                {"name": "Staffelpreis", "selektor": ".staffel-tabelle .stueckpreis", "ist_preis": true},
                                {"name": "Staffelmenge", "selektor": ".staffel-tabelle .menge"},
                                {"name": "Artikelnummer des Händlers", "selektor": ".sku-code"}])";

// A text entry of a record; missing and non-text values give the empty text.
inline QString text(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

inline QStringList namen(const basis::Json& felder) {
    QStringList n;
    for (const basis::Json& f : felder) n << text(f, "name");
    return n;
}

// The stored fields of a source as "name=selektor;...".
inline QString selektoren(db::Datenbank& datenbank, qint64 artikel) {
    QStringList teile;
    for (const db::Zeile& f : datenbank.felder(artikel))
        teile << db::als_text(f[u"name"]) + u'=' + db::text_oder(f, u"selektor", QString());
    return teile.join(u';');
}

inline bool gefragt(const testbib::Antworten& antworten, const QString& titel) {
    for (const auto& g : antworten.gefragt())
        if (g.titel == titel) return true;
    return false;
}

// Lets every script the dialog started answer before the dialog goes (scripts of one page
// answer in order): the pane's script runner must not be answered while the view is being
// destroyed.
inline void skripte_abwarten(picker::ArtikelDialog& d) {
    if (!d.ansicht) return;
    bool da = false;
    QPointer<picker::ArtikelDialog> zeiger(&d);
    d._skript(QStringLiteral("1"), [&da](const QVariant&) { da = true; });
    testbib::warten_bis([&] { return da || !zeiger; }, 5000);
}

struct Schliessen {
    void operator()(picker::ArtikelDialog* d) const {
        if (!d) return;
        skripte_abwarten(*d);
        delete d;
    }
};
using Dialog = std::unique_ptr<picker::ArtikelDialog, Schliessen>;

// A database of its own and scripted answers for one web test.
struct Webumfeld {
    QTemporaryDir ordner;
    db::Datenbank datenbank{ordner.filePath(QStringLiteral("test.db"))};
    testbib::Antworten antworten;
};

}  // namespace vorlagetest
