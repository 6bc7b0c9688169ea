// The tutorials dialog and the start of a main-window tour.
#include "tutorials/tutorials.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using sprache::t;

namespace tutorials {

// Takes the connection by value and moves it into a_, so the callbacks live as long as this
// object; the window and the database in it are used through plain pointers.
Tutorials::Tutorials(Anbindung anbindung, QObject* eltern) : QObject(eltern), a_(std::move(anbindung)) {}

Tutorials::~Tutorials() = default;

// The order here sets the order of the buttons and their object names. The actions capture `this`
// directly, so they must not run after this object has gone.
std::vector<Tutorials::Eintrag> Tutorials::_eintraege() {
    return {
        {t("Überblick über das Programm"), t("Ein kurzer Rundgang durch die wichtigsten Stellen."),
         [this] { programm_rundgang(QStringLiteral("ueberblick")); }},
        {t("Ersten Artikel anlegen (geführt)"), t("Öffnet das Artikelfenster und führt Sie Feld für Feld durch."),
         [this] {
             // The callback is optional: without it the button still closes the dialog and nothing
             // follows.
             if (a_.artikel_anlegen) a_.artikel_anlegen(true);
         }},
        {t("Händler einrichten (inkl. Märkte / Profile)"),
         t("Händler hinzufügen, anmelden, Felder erkennen, den Marktwechsel schulen und nur benötigte "
           "Marktprofile speichern."),
         [this] { programm_rundgang(QStringLiteral("haendler")); }},
    };
}

QDialog* Tutorials::_hub_bauen() {
    auto* dialog = new QDialog(a_.fenster);
    dialog->setObjectName(QStringLiteral("tutorials"));
    dialog->setWindowTitle(t("Tutorials"));
    dialog->setMinimumWidth(460);
    auto* spalte = new QVBoxLayout(dialog);
    spalte->setContentsMargins(18, 16, 18, 14);
    spalte->setSpacing(8);

    // The dialog is the parent of each label and deletes it. Plain text keeps a "<" or "&" in a
    // translation from being read as markup.
    auto beschriftung = [dialog](const QString& text, const char* rolle, bool umbrechen) {
        auto* label = new QLabel(text, dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(umbrechen);
        label->setProperty("rolle", QString::fromLatin1(rolle));
        return label;
    };
    spalte->addWidget(beschriftung(t("Was möchten Sie lernen?"), "ueberschrift", false));
    spalte->addWidget(beschriftung(
        t("Jeden Teil können Sie einzeln starten – Sie müssen nicht das ganze Tutorial durchklicken."), "hinweis", true));

    int nummer = 0;
    for (Eintrag& eintrag : _eintraege()) {
        // The arrow is no text to translate: it goes in front of the translated title.
        auto* knopf = new QPushButton(QStringLiteral("▶  ") + eintrag.titel, dialog);
        // Counted up before use, so the names run from tutorial_1 to tutorial_3. Reordering the
        // entries changes which tutorial a name starts.
        knopf->setObjectName(QStringLiteral("tutorial_%1").arg(++nummer));
        knopf->setProperty("rolle", QStringLiteral("haupt"));
        knopf->setToolTip(theme::fremdtext_tooltip(eintrag.beschreibung));
        spalte->addWidget(knopf);
        spalte->addWidget(beschriftung(eintrag.beschreibung, "hinweis", true));
        // The dialog ends its modal run first; the tour or the article window comes once it
        // has gone, so neither opens under a closing dialog.
        QPointer<QDialog> fenster(dialog);
        // `this` as the context ends the connection when this object is destroyed. The action is
        // moved out of the entry, so this has to stay the entry's last use in the loop.
        connect(knopf, &QPushButton::clicked, this,
                basis::geschuetzt_ohne_argumente("Tutorial wählen", [this, fenster, starten = std::move(eintrag.starten)] {
                    if (fenster) fenster->accept();
                    basis::einmal(UEBERGABE_MS, this, starten);
                }));
    }

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    if (QPushButton* schliessen = knoepfe->button(QDialogButtonBox::Close)) schliessen->setText(t("Schließen"));
    // The Close button has the reject role, so a click on it arrives as rejected and not as
    // accepted.
    connect(knoepfe, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    spalte->addWidget(knoepfe);
    return dialog;
}

void Tutorials::tutorial_hub() {
    QPointer<QDialog> dialog = _hub_bauen();
    dialog->exec();
    // The main window may have gone during the modal run, and the dialog with it.
    delete dialog.data();
}

// A call during a running tour is ignored. Without a main window it returns before the mark is
// written, so the offer at the first start is still open; otherwise the mark is set even when the
// tour is broken off at its first step.
void Tutorials::programm_rundgang(const QString& name) {
    if (_rundgang) return;
    if (!a_.fenster) return;
    if (a_.db) a_.db->einstellung_setzen(QStringLiteral("tour_gemacht"), QStringLiteral("1"));
    std::vector<rundgang::Schritt> schritte = _rundgang_schritte(name);
    QPointer<Tutorials> selbst(this);
    auto* tour = new rundgang::Rundgang(a_.fenster, std::move(schritte), a_.farben ? a_.farben() : theme::palette(false),
                                        [selbst] {
                                            // Clearing the pointer is what lets the next call past
                                            // the check at the top. The tour may report its end
                                            // after this object is gone, hence the weak pointer.
                                            if (selbst) selbst->_rundgang = nullptr;
                                        });
    // Stored before the start: if the tour ended within starten(), a later assignment would put
    // back the pointer the callback had just cleared, and further tours would be refused.
    _rundgang = tour;
    tour->starten();
}

}  // namespace tutorials
