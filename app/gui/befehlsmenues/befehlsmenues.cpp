// The menu builder, the explanation of unavailable entries and the import menu.
#include "befehlsmenues/befehlsmenues.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <memory>

using sprache::t;

namespace befehlsmenues {

// Takes over the whole binding once; the menus read it again each time they are built, so the
// functions in it must stay callable as long as this object can open menus.
Befehlsmenues::Befehlsmenues(Anbindung anbindung, QObject* eltern) : QObject(eltern), a_(std::move(anbindung)) {}

void Befehlsmenues::melden(const QString& text) {
    if (a_.melden) a_.melden(text);
}

QList<qint64> Befehlsmenues::markierte() const { return a_.markierte_ids ? a_.markierte_ids() : QList<qint64>{}; }

bool Befehlsmenues::laeuft() const { return a_.lauf_aktiv && a_.lauf_aktiv(); }

// The result can always be called; calling an empty `std::function` would throw. An unbound
// command therefore shows as available and does nothing when clicked.
std::function<void()> Befehlsmenues::befehl(const std::function<void()>& befehl) {
    return befehl ? befehl : [] {};
}

// Goes through the entries in order and connects each one either to its command or to its
// explanation. No action is disabled, because a disabled `QAction` does not emit `triggered` and
// the reason could not be shown on a click.
QMenu* Befehlsmenues::_menue_bauen(const Eintraege& eintraege) {
    auto* menue = new QMenu(a_.fenster);
    for (const std::optional<Eintrag>& eintrag : eintraege) {
        if (!eintrag) {
            menue->addSeparator();
            continue;
        }
        QAction* aktion = menue->addAction(eintrag->text);
        // Null when the state holds a text, so only a stored true passes the test below; false and
        // any text go on to the explanation.
        const bool* frei = std::get_if<bool>(&eintrag->zustand);
        if (frei && *frei) {
            connect(aktion, &QAction::triggered, this, basis::geschuetzt_ohne_argumente("menue", eintrag->aktion));
            continue;
        }
        const QString* text = std::get_if<QString>(&eintrag->zustand);
        // Taken now: the entry keeps the reason of the moment the menu was built.
        const QString grund = text ? *text : t("Das ist gerade nicht möglich.");
        aktion->setToolTip(grund);
        // Caption and reason are captured by value, since the slot runs later and must not depend
        // on the entry list.
        connect(aktion, &QAction::triggered, this,
                basis::geschuetzt_ohne_argumente("menue", [this, titel = eintrag->text, grund] { _warum_nicht(titel, grund); }));
    }
    // `QMenu` does not show the tool tips of its actions by default; without this the reasons
    // would appear only on a click.
    menue->setToolTipsVisible(true);
    return menue;
}

QPushButton* Befehlsmenues::knopf(const QString& name) const { return a_.knopf ? a_.knopf(name) : nullptr; }

// Converts the button's lower left corner to screen coordinates. Without a button the menu opens
// at the point (0, 0).
void Befehlsmenues::unter_knopf(QMenu* menue, QWidget* knopf) {
    rueckfrage::dienst().menue(menue, knopf ? knopf->mapToGlobal(knopf->rect().bottomLeft()) : QPoint());
}

// The menu is deleted on leaving, so the prompt service must not return before it has closed.
void Befehlsmenues::_menue_zeigen(QWidget* knopf, const Eintraege& eintraege) {
    std::unique_ptr<QMenu> menue(_menue_bauen(eintraege));
    unter_knopf(menue.get(), knopf);
}

// The caption „Löschen …“ becomes the box title „Löschen“. The status line is written after the
// box call has returned.
void Befehlsmenues::_warum_nicht(const QString& titel, const QString& grund) {
    QString kopf = titel;
    kopf.remove(QStringLiteral(" …"));
    kopf.remove(QStringLiteral("  ▾"));
    rueckfrage::information(a_.fenster, kopf, grund);
    melden(grund);
}

// With no articles or no database, asking for a selection would not help, so the reason points to
// creating one first. Otherwise `zweck` completes the sentence: "der gelöscht werden soll" gives
// „… den Artikel auswählen, der gelöscht werden soll.“
QString Befehlsmenues::_grund_auswahl(const QString& zweck) {
    if (!a_.db || a_.db->anzahl_artikel() == 0)
        return t("Es gibt noch keinen Artikel. Zuerst über „Artikel anlegen“ einen anlegen – danach steht dieser Punkt "
                 "zur Verfügung.");
    return t("Bitte zuerst in der Liste den Artikel auswählen, {zweck}.", {{u"zweck", zweck}});
}

QMenu* Befehlsmenues::_import_menue_bauen() {
    auto* menue = new QMenu(a_.fenster);
    menue->setToolTipsVisible(true);
    // Captures by reference and is therefore only for use inside this method; the connection
    // itself receives its own copy of the command from `befehl`.
    auto eintrag = [&](const QString& text, const QString& tipp, const std::function<void()>& aktion) {
        QAction* a = menue->addAction(text);
        a->setToolTip(tipp);
        connect(a, &QAction::triggered, this, basis::geschuetzt_ohne_argumente("import_menue", befehl(aktion)));
    };
    eintrag(t("Artikelliste aus Excel oder CSV …"),
            t("Eine Tabelle mit Artikelnummern und Adressen einlesen – der übliche Weg, um viele Artikel auf einmal "
              "anzulegen."),
            a_.artikel_importieren);
    // Article packages may carry prices and history; what they never carry are logins.
    eintrag(t("Artikelpaket einlesen (.kvpaket) …"),
            t("Ein Artikelpaket ist eine einzelne Datei, die ein Kollege über\n„Export → Artikel weitergeben“ erzeugt "
              "hat. Darin stecken\nArtikel samt Feldmarkierungen und Händler-Vorlagen – also die\nEinrichtungsarbeit, die "
              "dann hier nicht noch einmal anfällt.\nAuch eigene Sicherungen werden hierüber zurückgespielt.\n"
              "Anmeldedaten sind bewusst nie enthalten."),
            a_.paket_einlesen);
    menue->addSeparator();
    eintrag(t("Vollständiges Paket eines Kollegen einlesen (.kvvoll) …"),
            t("Ersetzt den GESAMTEN Bestand dieses Rechners durch den eines Kollegen: Artikel, Preise, Verlauf und die "
              "Anmeldungen/Cookies.\nDer bisherige Stand wird vorher automatisch gesichert. Das Einspielen geschieht "
              "beim nächsten Start."),
            a_.vollpaket_einlesen);
    return menue;
}

// Does not go through `_menue_zeigen`, because this menu carries a tool tip on available entries
// too, which an `Eintrag` has no field for.
void Befehlsmenues::import_menue() {
    std::unique_ptr<QMenu> menue(_import_menue_bauen());
    unter_knopf(menue.get(), knopf(QStringLiteral("btn_import")));
}

}  // namespace befehlsmenues
