// The master card "Ausgewählter Artikel": title, retailer line, master data, and the
// promotion and product-hint lines at its foot. The product picture is in bild.cpp.
#include "detailbereich/detailbereich.h"

#include "bilder/bilder.h"

#include "basis/anzeige.h"
#include "basis/zahlen.h"
#include "db/domain.h"
#include "db/wert.h"
#include "db/zeilen.h"
#include "einheiten/einheiten.h"
#include "preise/preistext.h"
#include "produktintelligenz/identitaet.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QLabel>
#include <QPixmap>

using sprache::t;

namespace detailbereich {

namespace {

// The first value that counts as set (missing, NULL, the empty text and 0 do not); "—" for
// none.
QString erstes(std::initializer_list<db::Wert> kandidaten) {
    // The order of the candidates is their precedence. For a group, the callers put the group's
    // value first and the source row's second, so an empty group EAN falls through to the row's
    // EAN, and a stored 0 is passed over like a missing value.
    for (const db::Wert& k : kandidaten)
        if (db::ist_gesetzt(k)) return db::als_text(k);
    return QStringLiteral("—");
}

}  // namespace

// Three states share these labels: no article, a single source, and a group represented by one of
// its source rows. Every path writes each label it owns or hides it, so nothing of the previous
// selection stays visible. The labels outside the master-data rows are checked for null before
// they are touched here.
void Detailbereich::_stammkarte_fuellen(const std::optional<db::Zeile>& artikel,
                                        const std::optional<db::Datenbank::Stammdaten>& stamm) {
    if (!artikel) {
        if (artikeltitel_) artikeltitel_->setText(t("Kein Artikel ausgewählt"));
        if (artikelshop_) artikelshop_->setText(t("Eine Zeile in der Liste anklicken."));
        if (artikelbild_) {
            // The pixmap is cleared before the text is set because a QLabel holds only one kind of
            // content: setting a pixmap afterwards would remove the placeholder text again.
            artikelbild_->setPixmap(QPixmap());
            artikelbild_->setText(t("kein\nBild"));
            artikelbild_->setCursor(Qt::ArrowCursor);
            artikelbild_->setToolTip(QString());
            // A load still pending for the previous article is dropped, and so are its fetch
            // and its decode.
            artikelbild_->setProperty("bild_gewuenscht", QString());
        }
        bilder::zurueckziehen(this);
        // The kept picture goes together with the label's, since a null `bild_` is what stands for
        // no picture.
        bild_ = QPixmap();
        for (const auto& [schluessel, angabe] : stammangaben_) angabe.second->setText(QStringLiteral("—"));
        if (aktionszeile_) aktionszeile_->hide();
        if (produkthinweiszeile_) produkthinweiszeile_->hide();
        return;
    }

    const db::Zeile& a = *artikel;
    // A group record lists at least one source; one without any counts as no group.
    const bool gruppe = stamm && !stamm->ids.isEmpty();
    // Reads one text field of the group record through a member pointer. Without a group it yields
    // an empty value, which `erstes` skips, so the table below needs no separate branch for single
    // sources.
    const auto aus_stamm = [&](QString db::Datenbank::Stammdaten::*feld) {
        return gruppe ? db::Wert((*stamm).*feld) : db::Wert();
    };

    // The title falls back from the group's name to the row's name and then to a fixed text, so
    // the label is not left blank when both names are missing.
    QString titel = gruppe ? stamm->bezeichnung : QString();
    if (titel.isEmpty()) titel = db::text_oder(a, u"bezeichnung");
    if (titel.isEmpty()) titel = t("ohne Bezeichnung");
    if (artikeltitel_) artikeltitel_->setText(einheiten::zusammenhalten(titel));

    if (artikelshop_) {
        if (gruppe)
            artikelshop_->setText(
                sprache::t_n("Oberartikel · {n} Händlerquelle", "Oberartikel · {n} Händlerquellen", stamm->ids.size()));
        else
            artikelshop_->setText(db::domain_von(db::text_oder(a, u"url")));
    }

    // Unlike the texts below, this flag has no fallback: a group's own flag decides alone, and a
    // group not marked important shows "Normal" even if the source row is marked.
    const bool wichtig = gruppe ? stamm->wichtig : db::ist_gesetzt(db::wert_oder(a, u"wichtig", qint64(0)));
    const std::map<QString, QString> werte = {
        {QStringLiteral("nummer"),
         erstes({aus_stamm(&db::Datenbank::Stammdaten::eigene_nummer), db::wert_oder(a, u"eigene_nummer")})},
        {QStringLiteral("bereich"), erstes({aus_stamm(&db::Datenbank::Stammdaten::bereich), db::wert_oder(a, u"bereich")})},
        {QStringLiteral("ean"), erstes({aus_stamm(&db::Datenbank::Stammdaten::ean), db::wert_oder(a, u"ean")})},
        {QStringLiteral("marke"), erstes({aus_stamm(&db::Datenbank::Stammdaten::marke), db::wert_oder(a, u"marke")})},
        {QStringLiteral("prioritaet"), wichtig ? t("Wichtig") : t("Normal")},
    };
    // The rows on the card drive the loop, not the map: a row whose key has no entry in `werte`
    // shows the dash instead of keeping its old text.
    for (const auto& [schluessel, angabe] : stammangaben_) {
        const auto it = werte.find(schluessel);
        angabe.second->setText(it == werte.end() ? QStringLiteral("—") : it->second);
    }

    // The promotion line looks only at the given source row, even when a group is shown, while the
    // product hints below cover all sources of the group.
    _aktion_anzeigen(a);
    // A row without a readable id leads to an empty id list rather than a made-up id.
    const std::optional<qint64> id = db::als_ganz(db::wert_oder(a, u"id"));
    _produkthinweis_anzeigen(gruppe ? stamm->ids : (id ? QList<qint64>{*id} : QList<qint64>{}));
    const auto [adresse, herkunft] = _bildquelle(a);
    _bild_zeigen(adresse, herkunft);
}

namespace {

// (crossed-out price, current price, discount in percent) of a source's last reading.
struct Aktionsinfo {
    double statt = 0;
    double preis = 0;
    // Share of the crossed-out price, unrounded; rounding happens only when the line is put
    // together.
    double rabatt = 0;
};

// Gives a result only if the source has a positive last price, a readable id and a field
// "Originalpreis" whose amount lies above that price. Otherwise the caller falls back to the row's
// promotion flag and text.
std::optional<Aktionsinfo> aktionsinfo(db::Datenbank& datenbank, const db::Zeile& artikel) {
    const std::optional<double> p = db::als_zahl(db::wert_oder(artikel, u"letzter_preis"));
    // Written as a negated comparison so that a NaN is rejected along with 0 and negative prices.
    if (!p || !(*p > 0)) return std::nullopt;
    const std::optional<qint64> id = db::als_ganz(db::wert_oder(artikel, u"id"));
    if (!id) return std::nullopt;
    std::optional<double> o;
    for (const db::Zeile& feld : datenbank.felder(*id)) {
        if (db::text_oder(feld, u"name") != u"Originalpreis") continue;
        // The stored number has priority; the field's text is parsed for a price only when there
        // is no number.
        o = db::als_zahl(db::wert_oder(feld, u"letzte_zahl"));
        if (!o) {
            const QString gelesen = db::text_oder(feld, u"letzter_wert");
            if (!gelesen.isEmpty()) o = preise::find_price(gelesen).betrag;
        }
        break;  // the first field of that name decides, whatever it holds
    }
    // The margin of 0.001 keeps two equal prices that differ only by floating-point noise from
    // counting as a discount. It also guarantees a divisor above 0 below.
    if (!o || !(*o > *p + 0.001)) return std::nullopt;
    // With 20.00 crossed out and 15.00 now, the discount is (20 − 15) / 20 · 100 = 25 percent.
    return Aktionsinfo{*o, *p, (*o - *p) / *o * 100.0};
}

}  // namespace

// The line appears when a real discount can be computed or when the row carries a promotion flag;
// either is enough. The wording then depends on which of the two holds.
void Detailbereich::_aktion_anzeigen(const std::optional<db::Zeile>& artikel) {
    if (!aktionszeile_) return;
    const std::optional<Aktionsinfo> info = artikel ? aktionsinfo(db_, *artikel) : std::nullopt;
    const bool markiert = artikel && db::ist_gesetzt(db::wert_oder(*artikel, u"letzte_aktion", qint64(0)));
    // Both conditions are false without an article, so past this return `artikel` holds a row and
    // may be dereferenced.
    if (!info && !markiert) {
        aktionszeile_->hide();
        aktionszeile_->setText(QString());
        return;
    }
    const db::Zeile& a = *artikel;
    QString art = db::text_oder(a, u"letzte_aktionsart", QStringLiteral("aktion"));
    // The default above covers a missing value; this covers one that is stored but empty. A kind
    // not handled below keeps the general label.
    if (art.isEmpty()) art = QStringLiteral("aktion");
    const char* wort = "Aktion";
    if (art == u"coupon")
        wort = "Coupon-/App-Preis";
    else if (art == u"kundenpreis")
        wort = "Kundenkartenpreis";
    const QString bezeichnung = t(wort);
    // A shop's badge that only says what the label says ("Aktion", "AKTION!") adds nothing.
    const auto wiederholt = [&](const QString& hinweis) {
        const auto kern = [](const QString& text) {
            // Case folding and cutting trailing punctuation make "AKTION!" and "Aktion" both
            // "aktion"; punctuation inside the text stays, so longer badges remain distinct.
            QString k = text.trimmed().toCaseFolded();
            while (!k.isEmpty() && !k.back().isLetterOrNumber()) k.chop(1);
            return k;
        };
        const QString h = kern(hinweis);
        // The badge is compared with the translated label and with the German source word, because
        // a shop's German badge would not match the label in another interface language.
        return h == kern(bezeichnung) || h == kern(QString::fromUtf8(wort));
    };

    QStringList teile{QStringLiteral("· ") + bezeichnung};
    // Computed prices take precedence over the shop's promotion text, which is used only without
    // them and only if it says more than the label.
    if (info) {
        QString waehrung = db::text_oder(a, u"letzte_waehrung");
        if (waehrung.isEmpty()) waehrung = QStringLiteral("€");
        // The discount is finite: the crossed-out price is above a positive price.
        teile << t("{preis} {waehrung} statt {statt}  (−{rabatt} %)",
                   {{u"preis", preise::betrag_anzeige(info->preis)},
                    {u"waehrung", waehrung},
                    {u"statt", preise::betrag_anzeige(info->statt)},
                    {u"rabatt", basis::ganz_anzeige(basis::runden_ganz(info->rabatt))}});
    } else if (const QString aktionstext = db::text_oder(a, u"letzter_aktion_text");
               !aktionstext.isEmpty() && !wiederholt(aktionstext)) {
        teile << aktionstext;
    }
    const QString pruefung = db::text_oder(a, u"letzte_aktionspruefung");
    // A check result containing "Zu wenige" is left out of the line; any other non-empty one is
    // appended, with or without prices.
    if (!pruefung.isEmpty() && !pruefung.contains(u"Zu wenige")) teile << pruefung;

    aktionszeile_->setStyleSheet(QStringLiteral("color: ") + theme::farbtext(farben_, "gut") +
                                 QStringLiteral("; font-weight: 600; padding-top: 4px;"));
    aktionszeile_->setText(teile.join(QStringLiteral(" · ")));
    aktionszeile_->show();
}

// Fills one line from two sources in fixed precedence: product events first, then the evidence of
// how the product was recognised. If neither gives anything, the line is cleared and hidden. Each
// branch that shows the line sets its own style sheet, text and tooltip, since the same label is
// reused for all of them.
void Detailbereich::_produkthinweis_anzeigen(const QList<qint64>& artikel_ids) {
    if (!produkthinweiszeile_) return;

    const std::vector<db::Zeile> ereignisse = db_.produkt_ereignisse(artikel_ids, true, 2);
    if (!ereignisse.empty()) {
        const db::Zeile& e = ereignisse.front();
        QString zeile =
            QStringLiteral("⚠ ") + db::text_oder(e, u"titel") + QStringLiteral(": ") + db::text_oder(e, u"details");
        if (ereignisse.size() == 2)
            zeile += sprache::t_n(" · +{n} weiterer Hinweis", " · +{n} weitere Hinweise", qint64(ereignisse.size()) - 1);
        // Any severity other than "fehler" is coloured as a warning, including a missing one.
        const char* rolle = db::text_oder(e, u"schwere") == u"fehler" ? "fehler" : "warnung";
        produkthinweiszeile_->setStyleSheet(QStringLiteral("color: ") + theme::farbtext(farben_, rolle) +
                                            QStringLiteral("; font-weight: 600; padding-top: 4px;"));
        produkthinweiszeile_->setText(zeile);
        produkthinweiszeile_->setToolTip(theme::fremdtext_tooltip(
            t("Produkt- und Packungsänderungen werden getrennt von Preisänderungen geführt. Bitte Produktseite "
              "und Stammdaten prüfen.")));
        produkthinweiszeile_->show();
        return;
    }

    std::vector<db::Wert> ids;
    ids.reserve(artikel_ids.size());
    for (qint64 id : artikel_ids) ids.emplace_back(id);
    const std::vector<db::Zeile> schnappschuesse = db_.produkt_zuordnungen(ids);
    const produktintelligenz::Uebersetzen uebersetzen = [](const QString& s) { return t(s); };
    bool warnen = false;
    QStringList kurz;
    QStringList erklaerungen;
    // At most the first two snapshots are looked at, and one skipped for lack of page evidence
    // still counts towards the two.
    for (std::size_t i = 0; i < schnappschuesse.size() && i < 2; ++i) {
        // Only the page's evidence is named: a basis confirmed from master data and one from
        // before the page's evidence was kept apart name none until the source's next reading.
        const db::Zeile& basis = schnappschuesse[i];
        if (db::ganz_oder(basis, u"nachweis_seite", 0) != 1) continue;
        const produktintelligenz::Identitaetsanzeige anzeige =
            produktintelligenz::identitaetsanzeige_aus_nachweis(db::text_oder(basis, u"nachweis"), uebersetzen);
        // The warning is collected before the duplicate check, so a second source with the same
        // short text can still turn the whole line into a warning.
        warnen = warnen || anzeige.warnen;
        // Two sources recognised the same way say it once.
        if (kurz.contains(anzeige.kurz)) continue;
        kurz << anzeige.kurz;
        erklaerungen << anzeige.kurz + QStringLiteral(": ") + anzeige.erklaerung;
    }
    if (!kurz.isEmpty()) {
        const QString c = theme::farbtext(farben_, warnen ? "warnung" : "gut");
        // A single argument fills both places of %1, so text and border share the colour.
        produkthinweiszeile_->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 5px; "
                                                           "padding: 3px 7px; font-weight: 600;")
                                                .arg(c));
        produkthinweiszeile_->setText((warnen ? QStringLiteral("⚠") : QStringLiteral("✓")) + u' ' +
                                      kurz.join(QStringLiteral(" / ")));
        produkthinweiszeile_->setToolTip(theme::fremdtext_tooltip(erklaerungen.join(u'\n')));
        produkthinweiszeile_->show();
        return;
    }

    produkthinweiszeile_->setText(QString());
    produkthinweiszeile_->hide();
}

}  // namespace detailbereich
