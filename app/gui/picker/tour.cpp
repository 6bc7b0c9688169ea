// The guided tour of the dialog.
#include "picker/artikeldialog.h"

#include "basis/uhr.h"
#include "rundgang/rundgang.h"
#include "sprache/sprache.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace picker {

using sprache::t;

void ArtikelDialog::_tutorial_starten() {
    if (_browser_an) {
        _melden(t("Das Tutorial ist in der Händler-Großansicht ausgeschaltet. Zuerst oben „Bearbeitung zeigen“ wählen."),
                QStringLiteral("warnung"));
        return;
    }
    // One tour at a time: a second start keeps the running one at its step.
    if (_artikel_tour) return;

    // Each target is looked up when its step is shown, not now.
    QPointer<ArtikelDialog> selbst(this);
    auto schritt = [](std::function<QWidget*()> z, const char* titel, const char* text) {
        return rundgang::Schritt{std::move(z), t(titel), t(text), {}};
    };
    // The members are of different widget classes; each is read afresh through its member pointer.
    auto von = [selbst](auto ArtikelDialog::*glied) -> std::function<QWidget*()> {
        return [selbst, glied]() -> QWidget* { return selbst ? static_cast<QWidget*>(selbst.data()->*glied) : nullptr; };
    };
    std::vector<rundgang::Schritt> schritte{
        schritt(von(&ArtikelDialog::feld_nummer), "Eigene Artikelnummer",
                "In dieses Feld gehört Ihre Nummer aus dem eigenen System – sie verbindet später alle Händlerquellen zu "
                "diesem einen Artikel. Pflichtfeld. Während des Rundgangs ist das Fenster gesperrt; danach beginnt die "
                "Eingabe hier."),
        schritt(von(&ArtikelDialog::feld_bezeichnung), "Bezeichnung",
                "Optional, zur Wiedererkennung in der Liste (z. B. „Pflanzenmargarine 2,5 kg“)."),
        schritt(von(&ArtikelDialog::feld_url), "Adresse der Produktseite",
                "Die Seite des Artikels beim Händler – NICHT die Suchergebnisseite. Ist die Adresse nicht bekannt, findet "
                "„Im Web suchen“ sie (nächster Schritt)."),
        schritt(von(&ArtikelDialog::btn_websuche), "Im Web suchen",
                "Findet die Adresse über den Artikelnamen: Die Treffer werden aufgelistet, ein Klick auf einen Treffer "
                "übernimmt die Adresse."),
        schritt(von(&ArtikelDialog::btn_laden), "Seite laden",
                "Lädt die Seite rechts ins Fenster – danach können Sie den Preis darauf markieren."),
        schritt(von(&ArtikelDialog::feld_profil), "Markt / Anmeldung",
                "Hier steht, mit welcher gespeicherten Anmeldung und welchem Betrieb der Artikel geprüft wird. Ein Artikel "
                "gehört immer genau zu einem solchen Profil."),
        schritt(von(&ArtikelDialog::btn_profile_pruefen), "Märkte prüfen",
                "Dieser Knopf prüft zuerst Ihre gespeicherten Profile. Ist ein Marktwechsel geschult, werden danach immer "
                "auch alle Betriebe aus der aktuellen Händler-Marktliste nacheinander im Hintergrund geprüft. Der "
                "Marktvergleich kennzeichnet gespeicherte und nur temporär geprüfte Funde getrennt; dauerhaft neu angelegt "
                "wird nur ein von Ihnen ausgewählter Dropdown-Markt. Nach dem ersten Preisfund können Sie sofort die "
                "bisherigen Funde auswählen oder weitere Märkte prüfen lassen. Abgebrochene lange Prüfungen lassen sich "
                "fortsetzen; das Berichtssymbol daneben zeigt frühere Prüfprotokolle."),
        schritt(von(&ArtikelDialog::btn_profil_neu), "Anderen Markt sicher testen",
                "Für eine manuelle Prüfung wird eine Kopie der bestehenden Anmeldung angelegt. So überschreibt ein "
                "versuchsweise gewählter Betrieb niemals das bisherige Marktprofil."),
        schritt(von(&ArtikelDialog::feld_vk), "Eigener VK (optional)",
                "Ihr Verkaufspreis. Damit zeigt die Übersicht den Abstand zum günstigsten Wettbewerber."),
        schritt(von(&ArtikelDialog::btn_staffel), "Eigene VK-Staffel (optional)",
                "Aufklappbar: Ihre eigenen mengenabhängigen Verkaufspreise. Die Staffel des Händlers erkennt Kelvaro "
                "separat aus der Produktseite."),
        schritt(von(&ArtikelDialog::btn_auto), "Felder erkennen und testen",
                "Nach dem Laden der Seite erkennt dieser Knopf Preis & Co. meist von selbst; sonst wird ein Feld gewählt "
                "und seine Stelle auf der Seite angeklickt. Das ist nur beim ERSTEN Artikel eines Layouts nötig – daraus "
                "wird eine Händler-Vorlage. Vorhandene funktionierende Preisstellen werden bei einem Fehlschlag nicht "
                "gelöscht."),
        schritt(von(&ArtikelDialog::btn_ok), "Speichern",
                "Legt den Artikel an, sobald Nummer und Adresse eingetragen sind; er steht dann in der Liste. Über "
                "„Preise aktualisieren“ kommen später die Preise herein."),
    };

    auto* tour = new rundgang::Rundgang(this, std::move(schritte), farben, [selbst] {
        if (selbst) selbst->_artikel_tour = nullptr;
    });
    // The first step says that the typing begins in the number field: so it does, also when
    // the tour was started from its button. Where the number cannot be changed (a source of a
    // stored article), in the address, the dialog's first field then.
    tour->eingabe_danach = [selbst]() -> QWidget* {
        if (!selbst) return nullptr;
        return selbst->feld_nummer->isReadOnly() ? selbst->feld_url : selbst->feld_nummer;
    };
    _artikel_tour = tour;
    tour->starten();
}

void ArtikelDialog::showEvent(QShowEvent* ereignis) {
    QDialog::showEvent(ereignis);
    // Styled now: the table's titles have the width they are drawn with.
    _tabellenbreite_anpassen();
    if (_tutorial && !_tutorial_lief) {
        _tutorial_lief = true;
        basis::einmal(350, this, [this] { _tutorial_starten(); });
    }
}

}  // namespace picker
