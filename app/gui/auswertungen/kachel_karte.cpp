// The card around every tile: upper-case title, the to-do tile's badges, the "i" button with
// the tile's explanation and the current filter, and the content or its builder's error.

#include "auswertungen/auswertungen_fenster.h"

#include "basis/fehler.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace auswertungen {

using sprache::t;

// Frame and content in one go. The two steps are separate so that a frame with its loading hint
// can also stand alone until _karte_fuellen is called. The height returned is the one measured
// with the real content, since filling overwrites the value taken from the hint. The Kartenplatz
// ends here; the widgets live on in the card, which the caller receives without a parent.
std::pair<QWidget*, int> AuswertungenFenster::_karte(const QString& titel, const QString& cat, int minh, Bauer bauer,
                                                     const QString& kid) {
    Kartenplatz platz = _karte_rahmen(titel, cat, minh, kid);
    _karte_fuellen(platz, bauer, minh);
    return {platz.karte, platz.noetig};
}

// Builds everything except the content and runs no builder. The kid decides the object name, the
// info text and, later in _karte_fuellen, the badges; an empty one gives the plain name "karte"
// and no info button. The returned Kartenplatz holds plain pointers into the card, so it must not
// be used once the card is deleted.
AuswertungenFenster::Kartenplatz AuswertungenFenster::_karte_rahmen(const QString& titel, const QString& cat, int minh,
                                                                     const QString& kid) {
    const theme::Palette& f = *farben;
    Kartenplatz platz;
    platz.kid = kid;
    auto* karte = new QFrame;
    platz.karte = karte;
    karte->setObjectName(kid.isEmpty() ? QStringLiteral("karte") : QStringLiteral("karte_") + kid);
    karte->setProperty("rolle", "karte");
    karte->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    const bool kennzahl = cat == u"kennzahl";
    // The margins count towards the height the card asks for: 8 + 9 = 17 pixels for a key figure,
    // 10 + 11 = 21 for the other cards.
    const QMargins raender = kennzahl ? QMargins(12, 8, 12, 9) : QMargins(14, 10, 14, 11);
    platz.spalte = new QVBoxLayout(karte);
    platz.spalte->setContentsMargins(raender);
    platz.spalte->setSpacing(6);

    platz.kopf = new QHBoxLayout;
    platz.kopf->setContentsMargins(0, 0, 0, 0);
    platz.kopf->setSpacing(8);
    // Full case mapping: "ß" becomes "SS".
    platz.titelzeile = new QLabel(titel.toUpper(), karte);
    platz.titelzeile->setObjectName(QStringLiteral("kartentitel"));
    platz.titelzeile->setTextFormat(Qt::PlainText);
    platz.titelzeile->setStyleSheet(QStringLiteral("color:%1;font-weight:700;font-size:8.5pt;letter-spacing:.04em")
                                        .arg(theme::farbtext(f, "schrift_leise")));
    platz.titelzeile->setWordWrap(true);
    // The title takes the head's spare room, so it wraps only where one line does not fit; a
    // wrapping label alone would settle for a narrow guess. The spacer keeps the badges' place.
    platz.kopf->addWidget(platz.titelzeile, 1);
    // The head row is title at index 0, this spacer at 1 and the info button, if any, at 2.
    // _karte_fuellen inserts the badges by index, so a new item in front would shift them.
    platz.kopf->addStretch();

    // The text is put together now and copied into the click handler. It names the filter in force
    // when the card was built; a changed filter appears only in a newly built card.
    const QString info = _kachel_info(kid);
    if (!info.isEmpty()) {
        auto* knopf = new QToolButton(karte);
        knopf->setObjectName(QStringLiteral("kachelinfo"));
        knopf->setText(QStringLiteral("i"));
        knopf->setFixedSize(20, 20);
        knopf->setToolTip(t("Berechnung und Bedeutung anzeigen"));
        knopf->setAccessibleName(t("Information zu {titel}", {{u"titel", titel}}));
        knopf->setCursor(Qt::PointingHandCursor);
        // A radius of 10 on the fixed 20 by 20 button makes it a circle; change size and radius
        // together.
        knopf->setStyleSheet(QStringLiteral("QToolButton{color:%1;background:%2;border:1px solid %3;border-radius:10px;"
                                            "font-size:9pt;font-weight:800;padding:0;}"
                                            "QToolButton:hover{color:%4;border-color:%4;}")
                                 .arg(theme::farbtext(f, "schrift_leise"), theme::farbtext(f, "flaeche_alt"),
                                      theme::farbtext(f, "rand"), theme::farbtext(f, "akzent")));
        // The connection ends with the card, but the card has no parent yet and does not share the
        // window's lifetime. The guarded pointer turns null when the window is destroyed, and the
        // click then does nothing.
        QPointer<AuswertungenFenster> fenster(this);
        connect(knopf, &QToolButton::clicked, karte, [fenster, titel, info] {
            basis::geschuetzt("Kachelinfo", [&] {
                if (fenster) rueckfrage::information(fenster, titel, info);
            });
        });
        platz.kopf->addWidget(knopf, 0, Qt::AlignRight | Qt::AlignTop);
        // The button's fixed height, kept so that the head is reckoned at least this tall even
        // where the title is lower.
        platz.rechts = 20;
    }
    platz.spalte->addLayout(platz.kopf);
    // Has to come last: setting the content appends it below the head and reads the title and
    // platz.rechts to work out the needed height.
    _karte_hinweis(platz, QStringLiteral("kachel_laedt"), t("Wird geladen …"), minh);
    return platz;
}

// Puts the builder's widget in place of the loading hint and updates platz, which is why it comes
// by reference. Call it once per card: another call would add the badges again and replace real
// content, while _karte_inhalt_setzen is made for replacing hints.
void AuswertungenFenster::_karte_fuellen(Kartenplatz& platz, Bauer bauer, int minh) {
    if (platz.kid == u"todo") {
        QWidget* badges = _handlungs_badges();
        badges->setParent(platz.karte);
        // The taller of button and badges counts, so with badges 26 pixels high the head is
        // reckoned at 26 instead of 20. This must happen before the content is set, because the
        // height is worked out there.
        platz.rechts = std::max(platz.rechts, badges->sizeHint().height());
        // Before the info button, when there is one.
        platz.kopf->insertWidget(2, badges, 0, Qt::AlignRight | Qt::AlignTop);
    }
    QWidget* inhalt = nullptr;
    // A builder that fails with a standard exception costs only its own tile: the message becomes
    // the content, and the caller can go on with the next card.
    try {
        inhalt = bauer ? (this->*bauer)() : nullptr;
    } catch (const std::exception& e) {
        inhalt = nullptr;
        // The message may carry outside text (a database's own words): never markup.
        auto* hinweis = new QLabel(basis::fehlertext(e));
        hinweis->setTextFormat(Qt::PlainText);
        hinweis->setWordWrap(true);
        hinweis->setProperty("rolle", "hinweis");
        hinweis->setObjectName(QStringLiteral("kachelfehler"));
        inhalt = hinweis;
    }
    // Reached with null when there is no builder or the builder returned none. The next call
    // dereferences the widget, so an empty one stands in.
    if (!inhalt) inhalt = new QWidget;
    _karte_inhalt_setzen(platz, inhalt, minh);
    // Also set when the builder failed: a card showing its error counts as filled.
    platz.gefuellt = true;
}

// Hints take the same path as real content, so the needed height is right from the start and the
// next content finds the hint in platz.inhalt to replace it.
void AuswertungenFenster::_karte_hinweis(Kartenplatz& platz, const QString& name, const QString& text, int minh) {
    auto* hinweis = new QLabel(text);
    hinweis->setObjectName(name);
    hinweis->setTextFormat(Qt::PlainText);
    hinweis->setWordWrap(true);
    hinweis->setProperty("rolle", "hinweis");
    hinweis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _karte_inhalt_setzen(platz, hinweis, minh);
}

// Keeps one content widget below the head and measures the card anew on each change. The new
// widget must not be null, and title, margins and platz.rechts must already be final. The layout
// makes the widget a child of the card.
void AuswertungenFenster::_karte_inhalt_setzen(Kartenplatz& platz, QWidget* inhalt, int minh) {
    if (platz.inhalt) {
        // Only a hint is ever replaced, and a hint handles no event that could lead here.
        platz.spalte->removeWidget(platz.inhalt);
        // Deleted at once and not with deleteLater(), which would leave the old hint visible over
        // the new content until the event loop runs.
        delete platz.inhalt;
    }
    platz.inhalt = inhalt;
    platz.spalte->addWidget(inhalt, 1);
    const QMargins raender = platz.spalte->contentsMargins();
    // A table with a fixed height reports it as its minimum height, while its size hint is a
    // general one and may be smaller. The largest of the three keeps such content from being cut.
    const int inhalt_h = std::max({inhalt->minimumHeight(), inhalt->sizeHint().height(), inhalt->minimumSizeHint().height()});
    const int kopf_h = std::max(platz.titelzeile->sizeHint().height(), platz.rechts);
    // Example with margins 10 + 11, a head of 20 and spacing 6: content of 100 needs 147, so a
    // minh of 160 wins; content of 150 needs 197 and exceeds it.
    platz.noetig = std::max(minh, raender.top() + raender.bottom() + kopf_h + platz.spalte->spacing() + inhalt_h);
}

// An empty result means no explanation and makes _karte_rahmen leave the button out; that covers
// an empty kid, an unknown one and an empty text. The map is held in a local because the iterator
// points into it.
QString AuswertungenFenster::_kachel_info(const QString& kid) {
    if (kid.isEmpty()) return QString();
    const auto texte = _kachel_info_texte();
    const auto it = texte.find(kid);
    if (it == texte.end() || it->second.isEmpty()) return QString();
    return it->second + QStringLiteral("\n\n") + t("Aktueller Bezug: {filter}", {{u"filter", _filter_text()}});
}

// The keys must match the kid given to the card. A misspelt key raises no error; the tile merely
// loses its info button. Limits named in the texts, such as 20 % or ±2 %, are plain wording with
// no link to the calculation, so whoever changes a limit must change the text too.
std::map<QString, QString> AuswertungenFenster::_kachel_info_texte() {
    return {
        {QStringLiteral("k_artikel"), t("Anzahl eindeutiger eigener Artikelnummern, die derzeit aktiv überwacht werden. Mehrere Händlerquellen desselben Artikels zählen nur einmal. Aussage: Der Wert beschreibt die Größe des überwachten Sortiments, nicht dessen Qualität. Mehr ist daher nicht automatisch besser.")},
        {QStringLiteral("k_quellen"), t("Links stehen die im gewählten Zeitraum tatsächlich geprüften Händler, rechts alle eingerichteten Händler. Eine Produktquelle ist eine konkrete Artikelseite. Aussage: Eine Lücke zeigt, dass Händler im Zeitraum oder durch den Filter nicht erfasst wurden; sie sagt nichts über deren Preise aus.")},
        {QStringLiteral("k_abdeckung"), t("Anteil der aktiven Produktquellen mit mindestens einem Abfrageversuch im gewählten Zeitraum. 100 % bedeutet: Jede gefilterte Produktseite wurde mindestens einmal angefragt. Ein niedrigerer Wert zeigt Abfragelücken, nicht automatisch fehlerhafte Preise. Das Delta vergleicht Prozentpunkte mit dem unmittelbar vorherigen, gleich langen Zeitraum.")},
        {QStringLiteral("k_letzter"), t("Zeit seit der jüngsten Abfrage. Ein kleiner Zeitraum bedeutet, dass die Datenerfassung kürzlich aktiv war. Die Erfolgsquote darunter zeigt, welcher Anteil aller Versuche im gewählten Zeitraum einen nutzbaren Wert lieferte. Das Delta vergleicht Prozentpunkte mit der unmittelbar vorherigen, gleich langen Periode.")},
        {QStringLiteral("k_bewegungen"), t("Zahl erkannter Preisänderungen im gewählten Zeitraum; die eingestellte Mindeständerung wird berücksichtigt. Ein hoher Wert bedeutet viel Preisaktivität, aber nicht automatisch eine positive oder negative Entwicklung. Das neutrale Delta vergleicht die Anzahl mit der unmittelbar vorherigen, gleich langen Periode.")},
        {QStringLiteral("k_auffaellig"), t("Eindeutige Artikel mit mindestens 20 % Preisänderung oder mindestens 20 % Abstand des eigenen Brutto-VK zur Marktmitte. Aussage: Das sind priorisierte Prüfkandidaten, keine automatisch bestätigten Fehler.")},
        {QStringLiteral("datenqualitaet"), t("Erfolgsquote aller Abfrageversuche. Je näher an 100 %, desto häufiger lieferte die Technik einen nutzbaren Wert. „Prüfen“ sind gelesene, aber unplausible Werte; Fehler lieferten keinen verwendbaren Wert. Das beweist nicht die inhaltliche Richtigkeit jedes Preises. Die Aktualitätsfelder zeigen, wie frisch jede gefilterte Produktquelle ist; Quellen ohne Abfrage stehen im schlechtesten Feld.")},
        {QStringLiteral("quellenstatus"), t("Erfolgsquote je Händler im gewählten Zeitraum. Hohe Werte bedeuten stabile technische Abrufe; niedrige Werte sprechen für Login-, Seiten- oder Erkennungsprobleme. Die Quote sagt nicht, ob Ihr eigener Preis günstig oder teuer ist.")},
        {QStringLiteral("position"), t("Verglichen wird Ihr eigener Brutto-VK mit dem Median der aktuellen, auf Brutto umgerechneten Händlerpreise desselben Artikels. ±2 % gelten als Marktniveau. Aussage: „Über Markt“ kennzeichnet Prüfpotenzial, ist aber je nach Marge und Strategie nicht automatisch falsch.")},
        {QStringLiteral("bereiche"), t("Durchschnittlicher prozentualer Abstand Ihres Brutto-VK zur Marktmitte je Warengruppe. +11,4 % bedeutet: Die vergleichbaren Artikel liegen im Mittel 11,4 % über dem Median ihrer Händlerpreise; negative Werte liegen darunter. So erkennen Sie Warengruppen mit systematisch hoher oder niedriger Positionierung.")},
        {QStringLiteral("top_abweichler"), t("Artikel mit dem größten Abstand zwischen eigenem Brutto-VK und Median der aktuellen Händlerpreise. Positiv bedeutet über, negativ unter der Marktmitte. Große Abstände sollten zuerst geprüft werden, sind allein aber noch kein Preisfehler.")},
        {QStringLiteral("preisindex"), t("So lesen Sie den Index: Jede Produktquelle startet am ersten Messpunkt des gewählten Zeitraums bei 100. Ein späterer Wert von 105 bedeutet, dass die beobachteten Preise dieses Verkaufskanals im Mittel etwa 5 % über ihrem jeweiligen Startwert liegen; 95 bedeutet etwa 5 % darunter. Die Kurve zeigt damit die gemeinsame Preisrichtung, nicht das absolute Preisniveau und nicht, welcher Händler am günstigsten ist. Es werden nur vorhandene Messwerte verwendet.")},
        {QStringLiteral("verlauf"), t("Anzahl erkannter Preisänderungen pro Tag. Ein hoher Punkt bedeutet viele geänderte Produktpreise an diesem Tag, nicht insgesamt hohe Preise. Oben stehen Gesamtzahl, Tage mit Änderungen und die mittlere absolute Änderungsstärke. Den exakten Tageswert sehen Sie direkt am Punkt.")},
        {QStringLiteral("todo"), t("Priorisierte Arbeitsliste aus Preisänderungen, Abständen zur Marktmitte und fehlenden Marktpreisen. Gleiche Artikel werden zu einer Zeile zusammengeführt. Warnung gilt ab 10 %, kritisch ab 20 %. „Entstanden“ zeigt den Zeitpunkt des zugrunde liegenden Befunds. Mit „Geprüft“ blenden Sie nur diesen konkreten Befund aus; neue Werte lassen ihn wieder erscheinen.")},
    };
}

}  // namespace auswertungen
