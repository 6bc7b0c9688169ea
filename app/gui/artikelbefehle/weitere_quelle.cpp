// Adding the same own article at one more retailer.
#include "artikelbefehle/artikelbefehle.h"

#include "arbeitsfenster/arbeitsfenster.h"

#include "artikelbefehle/werte.h"
#include "layouthilfe/layouthilfe.h"
#include "picker/vorschlaege.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/wert.h"
#include "preise/preistext.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"
#include "webjs/preisstellen.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <algorithm>

using sprache::t;

namespace artikelbefehle {

void Artikelbefehle::quelle_hinzufuegen() {
    const QList<qint64> ids = d_.markierte_ids ? d_.markierte_ids() : QList<qint64>{};
    if (ids.isEmpty()) {
        melden(t("Bitte einen Artikel markieren, zu dem eine weitere Quelle gehören soll."));
        return;
    }
    const std::optional<db::Zeile> referenz = db_.artikel(ids.first());
    if (!referenz) return;
    const QString nummer = db::als_text((*referenz)[u"eigene_nummer"]);
    const QString schluessel = QStringLiteral("quelle:neu:") + nummer;
    if (d_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;

    // The same field names and price flags, without positions or values. A further price
    // field that the detection can only look for as "a price" (an original price, a list
    // price) would be placed on the new page's normal price: it is not copied, and the new
    // page's own product data offer it where that page shows one.
    basis::Json vorlage = basis::Json::array();
    bool preis_gesehen = false;
    for (const db::Zeile& f : db_.felder(ids.first())) {
        const QString name = db::als_text(f[u"name"]);
        const bool ist_preis = db::als_ganz(f[u"ist_preis"]).value_or(0) != 0;
        if (ist_preis) {
            const bool nur_als_preis = webjs::art_aus_name(name, true) == QLatin1String("preis");
            if (preis_gesehen && nur_als_preis) continue;
            if (nur_als_preis) preis_gesehen = true;
        }
        basis::Json feld = basis::Json::object();
        feld["name"] = name.toStdString();
        feld["selektor"] = "";
        feld["letzter_wert"] = "";
        feld["ist_preis"] = ist_preis;
        vorlage.push_back(feld);
    }
    picker::ArtikelDialog::Vorgaben v;
    v.parent = d_.eltern;
    v.datenbank = &db_;
    v.nur_quelle = true;
    if (!vorlage.empty()) v.felder = vorlage;
    picker::ArtikelDialog* dialog = dialog_machen(v);
    dialog->setWindowTitle(t("Weitere Quelle anlegen"));
    dialog->weitere_quelle = true;
    // The other retailer's extra fields are a checklist: one left without a position here is
    // dropped. Price fields are still asked about, and the image field is the dialog's own.
    QStringList vorgeschlagen;
    for (const basis::Json& feld : vorlage)
        if (!feld.value("ist_preis", false) && !db::ist_produktbild_feld(feld))
            vorgeschlagen << QString::fromStdString(feld["name"].get<std::string>());
    dialog->setProperty(picker::VORGESCHLAGENE_FELDER, vorgeschlagen);

    dialog->feld_nummer->setText(nummer);
    dialog->feld_bezeichnung->setText(db::als_text((*referenz)[u"bezeichnung"]));
    dialog->feld_bereich->setText(db::als_text((*referenz)[u"bereich"]));
    if (const std::optional<double> vk = db::als_zahl((*referenz)[u"eigener_preis"]))
        dialog->feld_vk->setText(preise::betrag_anzeige(*vk));
    const std::optional<db::Datenbank::Stammdaten> stamm = db_.gruppen_stammdaten(nummer);
    const QString basis = stamm && !stamm->vk_preisbasis.isEmpty() ? stamm->vk_preisbasis : QStringLiteral("brutto");
    dialog->feld_vk_basis->setCurrentIndex(std::max(0, dialog->feld_vk_basis->findData(basis)));
    dialog->feld_mwst->setValue(stamm ? stamm->mwst_satz : 19.0);
    dialog->feld_ean->setText(stamm ? stamm->ean : QString());
    dialog->feld_marke->setText(stamm ? stamm->marke : QString());
    dialog->feld_inhalt->setText(stamm ? stamm->inhalt : QString());
    dialog->feld_notiz->setText(stamm ? stamm->notiz : QString());
    layouthilfe::anfang_zeigen({dialog->feld_nummer, dialog->feld_bezeichnung, dialog->feld_bereich, dialog->feld_ean,
                                dialog->feld_marke, dialog->feld_inhalt, dialog->feld_notiz});
    dialog->feld_url->clear();
    dialog->feld_url->setPlaceholderText(t("Adresse desselben Artikels bei einem anderen Händler"));
    dialog->feld_url->setFocus();

    QStringList haendler;
    for (const db::Zeile& q : db_.quellen_der_nummer(nummer)) {
        const QString domain = db::domain_von(db::als_text(q[u"url"]));
        if (!haendler.contains(domain)) haendler << domain;
    }
    haendler.sort();
    dialog->_melden(t("Weitere Quelle für {nummer} – bereits vorhanden: {haendler}. Jetzt die Adresse beim anderen "
                      "Händler eintragen und laden.",
                      {{u"nummer", nummer},
                       {u"haendler", haendler.isEmpty() ? t("keine") : haendler.join(QStringLiteral(", "))}}));

    QPointer<Artikelbefehle> selbst(this);
    d_.arbeitsfenster->_arbeitsfenster_zeigen(schluessel, dialog, [selbst](int ausgang, QDialog* fenster) {
        auto* artikeldialog = qobject_cast<picker::ArtikelDialog*>(fenster);
        if (!selbst || !artikeldialog) return;
        selbst->_weitere_quelle_beendet(ausgang, ergebnis_von(*artikeldialog));
    });
}

void Artikelbefehle::_weitere_quelle_beendet(int ausgang, const Dialogergebnis& dialog) {
    if (ausgang == picker::ArtikelDialog::ERGEBNIS_AKTUALISIEREN) {
        _quelle_aktualisieren(dialog);
        return;
    }
    if (ausgang == picker::ArtikelDialog::ERGEBNIS_SPRINGEN) {
        if (dialog.springe_zu && *dialog.springe_zu != 0) zu_artikel_springen(*dialog.springe_zu);
        return;
    }
    if (ausgang != QDialog::Accepted) return;
    const QString nummer = werttext(dialog.werte, "eigene_nummer");
    const QString url = werttext(dialog.werte, "url");
    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(rueckgaengig::beschreibung(rueckgaengig::WEITERE_QUELLE, {{u"nummer", nummer}}), std::nullopt, true,
                        true);
    const qint64 id = db_.artikel_anlegen(neuer_artikel(dialog.werte, dialog.felder));
    db_.erstwerte_uebernehmen(id, dialog.felder);
    schritt_schliessen(schritt);
    bild_vorholen(id);
    auffrischen(filter | tabelle);
    melden(t("Weitere Quelle für {nummer} angelegt.", {{u"nummer", nummer}}));
    // With the template name and the stored row, as the other commands do: the new source is
    // linked to its variant.
    _vorlage_verteilen(url, dialog.felder, dialog.vorlage_name, db_.artikel(id));
    if (d_.shopliste_nach_artikelaenderung) d_.shopliste_nach_artikelaenderung(url);
}

}  // namespace artikelbefehle
