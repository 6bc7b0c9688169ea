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

std::pair<QWidget*, int> AuswertungenFenster::_karte(const QString& titel, const QString& cat, int minh, Bauer bauer,
                                                     const QString& kid) {
    const theme::Palette& f = *farben;
    auto* karte = new QFrame;
    karte->setObjectName(kid.isEmpty() ? QStringLiteral("karte") : QStringLiteral("karte_") + kid);
    karte->setProperty("rolle", "karte");
    karte->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    const bool kennzahl = cat == u"kennzahl";
    const QMargins raender = kennzahl ? QMargins(12, 8, 12, 9) : QMargins(14, 10, 14, 11);
    auto* spalte = new QVBoxLayout(karte);
    spalte->setContentsMargins(raender);
    spalte->setSpacing(6);

    auto* kopf = new QHBoxLayout;
    kopf->setContentsMargins(0, 0, 0, 0);
    kopf->setSpacing(8);
    // Full case mapping: "ß" becomes "SS".
    auto* titelzeile = new QLabel(titel.toUpper(), karte);
    titelzeile->setObjectName(QStringLiteral("kartentitel"));
    titelzeile->setTextFormat(Qt::PlainText);
    titelzeile->setStyleSheet(QStringLiteral("color:%1;font-weight:700;font-size:8.5pt;letter-spacing:.04em")
                                  .arg(theme::farbtext(f, "schrift_leise")));
    titelzeile->setWordWrap(true);
    kopf->addWidget(titelzeile);
    kopf->addStretch();

    int rechts = 0;
    if (kid == u"todo") {
        QWidget* badges = _handlungs_badges();
        badges->setParent(karte);
        rechts = badges->sizeHint().height();
        kopf->addWidget(badges, 0, Qt::AlignRight | Qt::AlignTop);
    }
    const QString info = _kachel_info(kid);
    if (!info.isEmpty()) {
        auto* knopf = new QToolButton(karte);
        knopf->setObjectName(QStringLiteral("kachelinfo"));
        knopf->setText(QStringLiteral("i"));
        knopf->setFixedSize(20, 20);
        knopf->setToolTip(t("Berechnung und Bedeutung anzeigen"));
        knopf->setAccessibleName(t("Information zu {titel}", {{u"titel", titel}}));
        knopf->setCursor(Qt::PointingHandCursor);
        knopf->setStyleSheet(QStringLiteral("QToolButton{color:%1;background:%2;border:1px solid %3;border-radius:10px;"
                                            "font-size:9pt;font-weight:800;padding:0;}"
                                            "QToolButton:hover{color:%4;border-color:%4;}")
                                 .arg(theme::farbtext(f, "schrift_leise"), theme::farbtext(f, "flaeche_alt"),
                                      theme::farbtext(f, "rand"), theme::farbtext(f, "akzent")));
        QPointer<AuswertungenFenster> fenster(this);
        connect(knopf, &QToolButton::clicked, karte, [fenster, titel, info] {
            basis::geschuetzt("Kachelinfo", [&] {
                if (fenster) rueckfrage::information(fenster, titel, info);
            });
        });
        kopf->addWidget(knopf, 0, Qt::AlignRight | Qt::AlignTop);
        rechts = std::max(rechts, 20);
    }
    spalte->addLayout(kopf);

    QWidget* inhalt = nullptr;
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
    if (!inhalt) inhalt = new QWidget;
    spalte->addWidget(inhalt, 1);

    const int inhalt_h = std::max({inhalt->minimumHeight(), inhalt->sizeHint().height(), inhalt->minimumSizeHint().height()});
    const int kopf_h = std::max(titelzeile->sizeHint().height(), rechts);
    const int noetig = raender.top() + raender.bottom() + kopf_h + spalte->spacing() + inhalt_h;
    return {karte, std::max(minh, noetig)};
}

QString AuswertungenFenster::_kachel_info(const QString& kid) {
    if (kid.isEmpty()) return QString();
    const auto texte = _kachel_info_texte();
    const auto it = texte.find(kid);
    if (it == texte.end() || it->second.isEmpty()) return QString();
    return it->second + QStringLiteral("\n\n") + t("Aktueller Bezug: {filter}", {{u"filter", _filter_text()}});
}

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
