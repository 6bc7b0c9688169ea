// The shop window's retailer choice and market profiles: a retailer's start address, opening
// it on choice, finding the retailer a profile is named after, the shop dealt with; switching,
// creating (as a safe copy) and renaming profiles, and the profile's state line.
#include "shopfenster/shopfenster.h"

#include "basis/text.h"
#include "basis/titelschrift.h"
#include "browser/kopieren.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "db/zeilen.h"
#include "markttraining/rezepte.h"
#include "matcher/tabellen.h"
#include "rueckfrage/rueckfrage.h"
#include "shopzugang/shopzugang.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QWebEngineView>


namespace shopfenster {

using sprache::t;

QString ShopFenster::_shop_startadresse(const QString& domain) {
    if (domain.isEmpty()) return QString();
    if (db)
        for (const db::Zeile& artikel : db->artikel_mit_domain(domain)) {
            const QString url = basis::trimmen(db::als_text(artikel[u"url"]));
            if (!url.isEmpty()) return url;
        }
    // A machine's key (an IP address, "localhost", with its port) is its own host.
    const bool maschine = domain.contains(u':') || !domain.contains(u'.') || domain.back().isDigit();
    return (maschine ? QStringLiteral("https://") : QStringLiteral("https://www.")) + domain + QLatin1Char('/');
}

void ShopFenster::_shop_ausgewaehlt(int /*_index*/) {
    const QString domain = shopwahl ? shopwahl->currentData().toString() : QString();
    if (domain.isEmpty()) return;
    adresse->setText(_shop_startadresse(domain));
    _oeffnen();
}

bool ShopFenster::_shop_aus_profilname_vorwaehlen(const QString& profilname) {
    if (!shopwahl) return false;
    const QString schluessel = basis::falten(profilname);
    for (int i = 1; i < shopwahl->count(); ++i) {
        const QString domain = basis::falten(shopwahl->itemData(i).toString());
        const QString text = shopwahl->itemText(i);
        const qsizetype punkt = text.indexOf(QChar(0x00b7));
        const QString name = basis::falten(basis::trimmen(punkt >= 0 ? text.left(punkt) : text));
        // An empty domain or name occurs in every key; it names no retailer.
        const bool passt = (!domain.isEmpty() && schluessel.contains(domain)) ||
                           (!name.isEmpty() && schluessel.contains(name));
        if (passt) {
            shopwahl->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void ShopFenster::_profil_wechseln() {
    const QString profil = _aktuelles_profil();
    btn_profil_umbenennen->setEnabled(profil != QLatin1String("Standard"));
    _browserseite_setzen(profil);
    _stand_zeigen();
    _anmeldedaten_knopf_aktualisieren();
    const QString text = basis::trimmen(adresse->text());
    if (!text.isEmpty() && text != QLatin1String("https://"))
        _oeffnen();
    else
        _shop_aus_profilname_vorwaehlen(profil);
}

QString ShopFenster::_seitendomain(const QUrl& adresse) {
    return adresse.host().isEmpty() ? QString() : db::domain_von(adresse.toString());
}

QString ShopFenster::_adressdomain() const {
    return adresse ? db::domain_von(basis::trimmen(adresse->text())) : QString();
}

QString ShopFenster::_gezeigter_shop_domain() {
    const QString gewaehlt = shopwahl ? shopwahl->currentData().toString() : QString();
    if (!gewaehlt.isEmpty()) return gewaehlt;
    const QUrl seite = ansicht ? ansicht->url() : QUrl();
    // A shown address whose domain comes out empty does not fall back to the address line.
    if (!seite.isEmpty()) return _seitendomain(seite);
    return _adressdomain();
}

QString ShopFenster::_aktueller_shop_domain() {
    // The same, except that a shown page without a domain falls back to the address line.
    const QString gezeigt = _gezeigter_shop_domain();
    return gezeigt.isEmpty() ? _adressdomain() : gezeigt;
}

void ShopFenster::_profil_anlegen() {
    if (!db) return;
    const QString quelle = _aktuelles_profil();
    QString domain = shopwahl ? shopwahl->currentData().toString() : QString();
    if (domain.isEmpty()) domain = _adressdomain();
    const QString vorschlag = domain.isEmpty() ? QStringLiteral("Neuer Markt – in Prüfung")
                                               : basis::titelschrift(domain.section(QLatin1Char('.'), 0, 0)) +
                                                     QStringLiteral(" – neuer Markt");
    QPointer<ShopFenster> selbst(this);
    const std::optional<QString> eingabe = rueckfrage::dienst().text_eingabe(
        this, {t("Anderen Markt sicher testen"),
               t("Der Zustand von „{quelle}“ wird zuerst kopiert. In der Kopie können Sie Standorte durchprobieren, "
                 "ohne den bisherigen Markt zu verändern. Der Arbeitsname lässt sich später umbenennen.\n\nName:",
                 {{u"quelle", quelle}}),
               vorschlag});
    if (!selbst || _beendet || !eingabe) return;
    const QString name = basis::trimmen(*eingabe);
    if (name.isEmpty()) return;

    // The copy finds both folders through the map, which takes the new name with the record.
    const auto [angelegt, meldung] = browser::profil_anlegen(*db, name);
    if (!angelegt) {
        rueckfrage::warnung(this, t("Nicht angelegt"), meldung);
        return;
    }
    // The copy must come before the new profile is opened: an opened profile is not copied into.
    const QString kopie = browser::profilzustand_kopieren(quelle, name).second;
    if (!selbst || _beendet) return;
    matcher::woerterbuch_aus(*db);

    profilwahl->addItem(name, name);
    profilwahl->setCurrentIndex(profilwahl->count() - 1);
    if (!selbst || _beendet) return;
    rueckfrage::information(
        this, t("Profil angelegt"),
        t("„{name}“ ist als sichere Kopie angelegt.\n\n", {{u"name", name}}) + kopie + QStringLiteral("\n\n") +
            t("Wählen Sie jetzt in dieser Kopie den anderen Standort und prüfen Sie die Produktseite. „{quelle}“ bleibt dabei "
              "unverändert.",
              {{u"quelle", quelle}}));
}

void ShopFenster::_profil_umbenennen() {
    if (!db) return;
    const QString alt = _aktuelles_profil();
    if (alt == QLatin1String("Standard")) return;
    QPointer<ShopFenster> selbst(this);
    const std::optional<QString> eingabe = rueckfrage::dienst().text_eingabe(
        this, {t("Marktprofil umbenennen"),
               t("Wie heißt der gefundene Betrieb oder Standort?\n\nBeispiel: Markt Innenstadt"), alt});
    if (!selbst || _beendet || !eingabe) return;
    const QString neu = basis::trimmen(*eingabe);
    if (neu.isEmpty() || neu == alt) return;
    if (!browser::profil_umbenennen(*db, alt, neu)) {
        rueckfrage::information(this, t("Name nicht möglich"),
                                t("Der Name ist bereits vergeben oder darf nicht verwendet werden."));
        return;
    }
    {
        // The open page keeps running in the same profile under its new name: no switch.
        const QSignalBlocker sperre(profilwahl);
        const int i = profilwahl->currentIndex();
        profilwahl->setItemText(i, neu);
        profilwahl->setItemData(i, neu);
    }
    btn_profil_umbenennen->setEnabled(true);
    _stand_zeigen();
    // {alt} is filled before {neu}.
    _browser_melden(t("Marktprofil „{alt}“ heißt jetzt „{neu}“. Anmeldung, Markt und Artikelzuordnungen wurden "
                      "vollständig beibehalten.",
                      {{u"alt", alt}, {u"neu", neu}}),
                    QStringLiteral("gut"));
}

void ShopFenster::_stand_zeigen() {
    if (!profilinfo) return;
    const QString profil = _aktuelles_profil();
    const QString domain = _gezeigter_shop_domain();
    bool eingerichtet = false;
    try {
        eingerichtet = browser::profil_eingerichtet(profil);
    } catch (const std::exception&) {
        // A profile whose folder cannot be used holds no saved state for this window.
    }
    if (!eingerichtet) {
        profilinfo->setText(t("Für diesen Markt ist noch nichts gespeichert. Unten den Händler aufrufen, gegebenenfalls "
                              "anmelden und den Markt wählen – danach den Zugang auf einer Produktseite prüfen."));
        return;
    }
    const QString status = _zugang_des_profils(domain, profil);
    QStringList teile{t("Browserzustand gespeichert")};
    if (status == QLatin1String("angemeldet"))
        teile << t("Anmeldung auf der Seite bestätigt");
    else if (status == QLatin1String("geprueft"))
        teile << t("Zugang ohne Anmeldung geprüft");
    else if (!domain.isEmpty())
        teile << t("Zugang noch nicht bestätigt");
    const qint64 zahl = db ? db->artikel_im_profil(profil) : 0;
    if (zahl > 0) teile << sprache::t_n("{n} Quelle nutzt ihn", "{n} Quellen nutzen ihn", zahl);
    profilinfo->setText(teile.join(QStringLiteral("   ·   ")));
}

QString ShopFenster::_zugang_des_profils(const QString& domain, const QString& profil) {
    if (!db || domain.isEmpty()) return QString();
    const QString name = profil.isEmpty() ? QStringLiteral("Standard") : profil;
    // The rule the retailer list and the market profiles show: a stored confirmation, else a
    // good reading with a price of one of the profile's sources at this retailer. The caller
    // has checked that the profile's folder holds browser state.
    QMap<QString, QString> eingerichtet;
    eingerichtet.insert(db->profil_ordner(name), name);
    shopzugang::Paarquellen quellen;
    std::vector<qint64>& ids = quellen[domain][name];
    for (const db::Zeile& quelle : db->artikel_mit_domain(domain)) {
        const QString von = db::Datenbank::profil_von(quelle);
        if ((von.isEmpty() ? QStringLiteral("Standard") : von) == name) ids.push_back(db::ganz_oder(quelle, u"id"));
    }
    const std::map<QString, shopzugang::Zugangskarte> zugaenge = shopzugang::zugaenge_ermitteln(*db, quellen, eingerichtet);
    const auto karte = zugaenge.find(domain);
    if (karte == zugaenge.end()) return QString();
    const auto stand = karte->second.find(name);
    return stand == karte->second.end() ? QString() : stand->second;
}

QString ShopFenster::_freier_name(const QString& basis_name, qsizetype laenge) {
    return markttraining::freier_profilname(basis_name, db ? db->profilnamen(true) : QStringList(), laenge);
}

}  // namespace shopfenster
