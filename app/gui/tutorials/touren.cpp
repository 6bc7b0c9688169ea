// The two tours of the main window: the overview of the program and the retailer set-up.
// Each target is a lookup that runs when its step is shown, so a step finds the widget that
// exists then (the ribbon or a page may have been rebuilt since the list was made). The
// overlay may outlive this object while the window is taken down: the lookups then give nothing.
#include "tutorials/tutorials.h"

#include "sprache/sprache.h"

using sprache::t;

namespace tutorials {

// Gives a step the action that brings its page to the front: when run, it hands `name` to
// a_.reiter_waehlen. Without that callback, or once this object is gone, the action does nothing,
// so the tour can go on without checking for either case.
std::function<void()> Tutorials::_reiter_wechsel(const QString& name) {
    // `name` is captured as a copy because the action runs long after this call; a reference would
    // dangle, as callers pass temporaries such as QStringLiteral("artikel").
    return [selbst = QPointer<Tutorials>(this), name] {
        // The order of the tests matters: a_ is a member, so `selbst` has to be known to be alive
        // before the callback in it is looked at.
        if (selbst && selbst->a_.reiter_waehlen) selbst->a_.reiter_waehlen(name);
    };
}

// The list is put together anew on each call and handed over to the caller; nothing is kept here,
// so a change to the connected callbacks needs no refresh of stored steps.
std::vector<rundgang::Schritt> Tutorials::_rundgang_schritte(const QString& name) {
    // Exact comparison: every other name, also "Haendler", gives the overview.
    return name == QLatin1String("haendler") ? _haendler() : _ueberblick();
}

// Each step gives, in this order, the target lookup, the title, the text and the action that
// switches the page. The greeting has an empty lookup because it belongs to no widget. Steps that
// point at a tab button carry no action, while those that point at something belonging to the
// article page carry zu_artikeln.
std::vector<rundgang::Schritt> Tutorials::_ueberblick() {
    // Turns a tab key into a lookup for a step. The outer lambda uses `this` just while the list
    // is being built; the lookup it returns holds a weak pointer and its own copy of the key, so
    // it depends on nothing from this call. reiter("shops") thus becomes a later call of
    // a_.reiterknopf("shops").
    const auto reiter = [this](const char* seite) -> std::function<QWidget*()> {
        const QString schluessel = QString::fromLatin1(seite);
        return [selbst = QPointer<Tutorials>(this), schluessel]() -> QWidget* {
            // A null result stands for "no widget" and covers two cases here: the object is gone
            // or the callback is not set. The callback's own result is passed on unchanged.
            return selbst && selbst->a_.reiterknopf ? selbst->a_.reiterknopf(schluessel) : nullptr;
        };
    };
    // The same pattern for ribbon buttons, found by name through a_.bandknopf. The name is a plain
    // string that the compiler cannot check, so renaming a button means changing it here and in
    // _haendler() as well.
    const auto knopf = [this](const char* attribut) -> std::function<QWidget*()> {
        const QString name = QString::fromLatin1(attribut);
        return [selbst = QPointer<Tutorials>(this), name]() -> QWidget* {
            return selbst && selbst->a_.bandknopf ? selbst->a_.bandknopf(name) : nullptr;
        };
    };
    // One action shared by the four steps about the article page. Each step gets its own copy of
    // the function, and with it a copy of the weak pointer and the key, so this local may end with
    // the call.
    const std::function<void()> zu_artikeln = _reiter_wechsel(QStringLiteral("artikel"));
    return {
        {{},
         t("Kurzer Rundgang"),
         t("Ich zeige Ihnen die wichtigsten Stellen. Mit „Weiter“ geht es Schritt für Schritt weiter; „Beenden“ "
           "oder Esc bricht ab."),
         {}},
        {reiter("artikel"),
         t("Die Reiter oben"),
         t("Hier wechseln Sie zwischen Artikel, Händler, Auswertung, Import/Export und Hilfe. Darunter erscheinen "
           "jeweils die passenden Knöpfe."),
         {}},
        {knopf("btn_neu"),
         t("Artikel anlegen"),
         t("Hier legen Sie einen Artikel an: eigene Nummer und die Produktseite beim Händler. Die Adresse können "
           "Sie auch „Im Web suchen“."),
         zu_artikeln},
        {knopf("btn_marktvergleich"),
         t("Marktvergleich"),
         t("Findet denselben Artikel bei vielen Händlern auf einmal (oder – über die Häkchen – nur bei einzelnen) "
           "und übernimmt passende Treffer als Vergleichsquelle."),
         zu_artikeln},
        {knopf("btn_alle"),
         t("Preise aktualisieren"),
         t("Holt für alle Artikel die aktuellen Preise von den Händlerseiten und schreibt sie in die Liste."),
         zu_artikeln},
        {[selbst = QPointer<Tutorials>(this)]() -> QWidget* {
             // The table has a callback of its own instead of a name, so neither helper above fits
             // and the lookup is written out. It is asked for again at each lookup, and no table
             // pointer is stored in the step.
             return selbst && selbst->a_.tabelle ? selbst->a_.tabelle() : nullptr;
         },
         t("Die Artikelliste"),
         t("Je Artikel sehen Sie den günstigsten Händler, Ihren eigenen Preis und den Abstand dazu. Pfeil vorne "
           "klappt die einzelnen Händlerquellen auf."),
         zu_artikeln},
        {reiter("shops"),
         t("Händler einrichten"),
         t("Im Reiter „Händler“ richten Sie Händler ein, melden sich an (bei Großhandel bzw. Märkten mit "
           "Marktwahl) und fügen empfohlene Händler hinzu."),
         {}},
        {reiter("auswertung"),
         t("Auswertung"),
         t("„Auswertungs-Cockpit“, „Datenqualität“, „Marktposition“ und „Preisänderungen“ – die Auswertungen über "
           "alle Artikel."),
         {}},
        {reiter("hilfe"),
         t("Hilfe & Handbuch"),
         t("Das Handbuch (mit Sprungmarken direkt ins Programm) und diese Hilfe finden Sie jederzeit hier. Viel "
           "Erfolg!"),
         {}},
    };
}

// Same step layout as in _ueberblick(), but without a greeting: the first step already points at
// the retailer table. Two buttons serve two steps each, btn_shopschritt and btn_maerkte, because
// one button stands for two subjects; the steps differ in title and text while the lookup finds
// the same name.
std::vector<rundgang::Schritt> Tutorials::_haendler() {
    const auto knopf = [this](const char* attribut) -> std::function<QWidget*()> {
        const QString name = QString::fromLatin1(attribut);
        // The weak pointer is made here, while this object surely exists; making it inside the
        // lookup would need a `this` that may be gone by then.
        return [selbst = QPointer<Tutorials>(this), name]() -> QWidget* {
            return selbst && selbst->a_.bandknopf ? selbst->a_.bandknopf(name) : nullptr;
        };
    };
    // Every step shows a widget of the retailer page: each one switches there first, also
    // when the user left the page in between.
    const std::function<void()> zu_haendlern = _reiter_wechsel(QStringLiteral("shops"));
    // A step added here needs zu_haendlern as its last field; with an empty action it would rely
    // on the page the user happens to have open.
    return {
        {[selbst = QPointer<Tutorials>(this)]() -> QWidget* {
             // Tests the object first, then the callback, and gives null when either is missing,
             // just as the button lookups do.
             return selbst && selbst->a_.shoptabelle ? selbst->a_.shoptabelle() : nullptr;
         },
         t("Die Händlerliste"),
         t("Hier stehen Ihre Händler. Sie ergeben sich aus den Adressen Ihrer Artikel – ein Händler erscheint, "
           "sobald Sie bei ihm einen Artikel/eine Quelle haben."),
         zu_haendlern},
        {knopf("btn_haendler_hinzu"),
         t("Händler hinzufügen"),
         t("Empfohlene Händler (passend zu Land und Bereich) auswählen – oder einen eigenen Händler anlegen."),
         zu_haendlern},
        {knopf("btn_shopschritt"),
         t("Händler einrichten"),
         t("Dieser Knopf sagt, was als Nächstes dran ist: anmelden, Preisstelle festlegen, Suche einrichten – je "
           "nach Stand des markierten Händlers."),
         zu_haendlern},
        {knopf("btn_shopschritt"),
         t("Marktwechsel einmal schulen"),
         t("Bei Händlern mit mehreren Betrieben öffnen Sie hier den Händler und zeigen Kelvaro den Marktwechsel "
           "genau einmal. Die Schulung gehört zum Händler, verändert kein bestehendes Marktprofil und kann später "
           "beim Artikel über „Märkte prüfen“ alle Betriebe temporär durchsuchen."),
         zu_haendlern},
        {knopf("btn_vorlagen"),
         t("Preisstelle"),
         t("Mit „Felder erkennen und testen“ lernt Kelvaro Preis, Staffelpreis und weitere Angaben. "
           "Wiederkehrende Seitenlayouts werden als Händler-Vorlagen übernommen; bei einem abweichenden Layout "
           "entsteht bei Bedarf eine weitere Vorlage."),
         zu_haendlern},
        {knopf("btn_maerkte"),
         t("Märkte / Profile – was ist das?"),
         t("Ein Markt/Profil ist ein getrennter Anmelde- und Marktzustand: eigene Anmeldung samt gewähltem Markt "
           "(PLZ/Filiale). Das ist NICHT der Händler selbst. So können Sie denselben Händler in zwei Zuständen "
           "getrennt abfragen."),
         zu_haendlern},
        {knopf("btn_maerkte"),
         t("Profile verwalten"),
         t("Hier verwalten Sie nur tatsächlich benötigte Marktprofile. Es ist nicht nötig, alle Betriebe von Hand "
           "anzulegen: „Märkte prüfen“ testet sie temporär und speichert erst nach einem passenden Produktfund "
           "genau den gewählten Markt."),
         zu_haendlern},
    };
}

}  // namespace tutorials
