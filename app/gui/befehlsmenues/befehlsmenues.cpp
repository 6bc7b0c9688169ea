#include "befehlsmenues/befehlsmenues.h"

#include "basis/fehler.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <memory>

using sprache::t;

namespace befehlsmenues {

Befehlsmenues::Befehlsmenues(Anbindung anbindung, QObject* eltern) : QObject(eltern), a_(std::move(anbindung)) {}

QMenu* Befehlsmenues::_import_menue_bauen() {
    auto* menue = new QMenu(a_.fenster);
    menue->setToolTipsVisible(true);
    auto eintrag = [&](const QString& text, const QString& tipp, const std::function<void()>* befehl) {
        QAction* aktion = menue->addAction(text);
        aktion->setToolTip(tipp);
        connect(aktion, &QAction::triggered, this, [befehl] {
            basis::geschuetzt_als("import_menue", [befehl] {
                if (*befehl) (*befehl)();
            })();
        });
    };
    eintrag(t("Artikelliste aus Excel oder CSV …"),
            t("Eine Tabelle mit Artikelnummern und Adressen einlesen – der übliche Weg, um viele Artikel auf einmal "
              "anzulegen."),
            &a_.artikel_importieren);
    eintrag(t("Artikelpaket einlesen (.kvpaket) …"),
            t("Ein Artikelpaket ist eine einzelne Datei, die ein Kollege über\n„Export → Artikel weitergeben“ erzeugt "
              "hat. Darin stecken\nArtikel samt Feldmarkierungen und Händler-Vorlagen – also die\nEinrichtungsarbeit, die "
              "dann hier nicht noch einmal anfällt.\nAuch eigene Sicherungen werden hierüber zurückgespielt.\nPreise, "
              "Verlauf und Anmeldedaten sind bewusst nicht enthalten."),
            &a_.paket_einlesen);
    menue->addSeparator();
    eintrag(t("Vollständiges Paket eines Kollegen einlesen (.kvvoll) …"),
            t("Ersetzt den GESAMTEN Bestand dieses Rechners durch den eines Kollegen: Artikel, Preise, Verlauf und die "
              "Anmeldungen/Cookies.\nDer bisherige Stand wird vorher automatisch gesichert. Das Einspielen geschieht "
              "beim nächsten Start."),
            &a_.vollpaket_einlesen);
    return menue;
}

void Befehlsmenues::import_menue() {
    std::unique_ptr<QMenu> menue(_import_menue_bauen());
    QPushButton* knopf = a_.btn_import ? a_.btn_import() : nullptr;
    const QPoint punkt = knopf ? knopf->mapToGlobal(knopf->rect().bottomLeft()) : QPoint();
    rueckfrage::dienst().menue(menue.get(), punkt);
}

}  // namespace befehlsmenues
