// The ribbon: its content table, how it is built into the tool area (tabs, rows, the leading
// undo button or placeholder, the selection label), its own buttons' commands, and the
// selection-dependent captions and enabled states.
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "bib/antworten.h"
#include "bib/bildpruefung.h"
#include "maerkte/profiledialog.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "mainwindow/band.h"
#include "mainwindow/hauptfenster.h"
#include "serverdienste/serverdienste.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "theme/faltknopf.h"
#include "theme/farben.h"
#include "theme/fluss.h"
#include "vokabular/vokabular.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QSpacerItem>
#include <QTableWidgetItem>
#include <QTest>
#include <QTimer>

#include <map>
#include <optional>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A part of the window by its object name; null when there is none.
template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

// The tab button and the band row of a ribbon page.
QPushButton* reiterknopf(const Hauptfenster& f, const QString& seite) {
    return f.findChild<QPushButton*>(QStringLiteral("reiter_") + seite);
}
QWidget* bandzeile(const Hauptfenster& f, const QString& seite) {
    return f.findChild<QWidget*>(QStringLiteral("band_") + seite);
}

const QString GRUND = s("Dafür zuerst eine Zeile in der Liste auswählen.");

// The colour of an icon's most opaque pixel: antialiased edges say little.
QColor kernfarbe(const QPixmap& bild) {
    const QImage b = bild.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor beste(0, 0, 0, 0);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (const QColor c = b.pixelColor(x, y); c.alpha() > beste.alpha()) beste = c;
    beste.setAlpha(255);
    return beste;
}
QColor kernfarbe(const QIcon& symbol, int groesse) { return kernfarbe(symbol.pixmap(QSize(groesse, groesse))); }

bool nah(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

void vorher_einstellen(const QString& schluessel, const QString& wert) {
    db::Datenbank d;
    d.einstellung_setzen(schluessel, wert);
    d.schliessen();
}

// The widgets of a band row, in order; a spacer shows as nullptr with its width in `abstaende`.
struct Zeileninhalt {
    QList<QWidget*> teile;
    std::map<int, int> abstaende;
};

Zeileninhalt inhalt(QWidget* zeile) {
    Zeileninhalt z;
    auto* fluss = qobject_cast<Flussbereich*>(zeile);
    if (!fluss) return z;
    for (int i = 0; i < fluss->zeile->count(); ++i) {
        QLayoutItem* teil = fluss->zeile->itemAt(i);
        z.teile.append(teil->widget());
        if (teil->spacerItem()) z.abstaende[i] = teil->spacerItem()->sizeHint().width();
    }
    return z;
}

// One table row of the fixture: check mark, source ids (UserRole + 1), own number (stored
// under UserRole + 3 on rows that are no group row), for a group row its key (UserRole + 2),
// and the number cell's text when it differs from the number (follow-up rows show none).
struct Zeile {
    bool haken = false;
    QList<qint64> ids;
    QString nummer;
    std::optional<QString> gruppe;
    std::optional<QString> angezeigt;
};

void ansicht_setzen(Hauptfenster& f, const char* ansicht) {
    auto* wahl = teil<QComboBox>(f, "ansichtswahl");
    const int stelle = wahl->findData(s(ansicht));
    QVERIFY(stelle >= 0);
    // No reload: the fixture fills the table itself.
    const bool alt = wahl->blockSignals(true);
    wahl->setCurrentIndex(stelle);
    wahl->blockSignals(alt);
}

void fuellen(Hauptfenster& f, const QList<Zeile>& zeilen) {
    auto* tab = teil<tabellen::ZoomTabelle>(f, "tabelle");
    tab->clearSelection();
    tab->setRowCount(0);
    tab->setColumnCount(13);
    tab->setRowCount(int(zeilen.size()));
    for (int r = 0; r < zeilen.size(); ++r) {
        const Zeile& z = zeilen[r];
        auto* haken = new QTableWidgetItem();
        haken->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        haken->setCheckState(z.haken ? Qt::Checked : Qt::Unchecked);
        QVariantList ids;
        for (qint64 id : z.ids) ids.append(id);
        if (!z.ids.isEmpty()) haken->setData(Qt::UserRole, z.ids.first());
        haken->setData(Qt::UserRole + 1, ids);
        if (z.gruppe)
            haken->setData(Qt::UserRole + 2, *z.gruppe);
        else
            haken->setData(Qt::UserRole + 3, z.nummer);
        tab->setItem(r, vokabular::SPALTE_HAKEN, haken);
        tab->setItem(r, vokabular::SPALTE_NUMMER, new QTableWidgetItem(z.angezeigt.value_or(z.nummer)));
    }
}

void waehlen(Hauptfenster& f, const QList<int>& zeilen) {
    auto* tabelle = teil<tabellen::ZoomTabelle>(f, "tabelle");
    for (int r : zeilen)
        tabelle->selectionModel()->select(tabelle->model()->index(r, 2), QItemSelectionModel::Select);
}

}  // namespace

Q_DECLARE_METATYPE(Zeile)

class TestBand : public QObject {
    Q_OBJECT

private slots:
    void inhalt_der_seiten() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        const auto seiten = mainwindow::_bandinhalt();
        QStringList schluessel, texte;
        for (const auto& seite : seiten) {
            schluessel << seite.schluessel;
            texte << seite.text;
            QVERIFY(!seite.knoepfe.empty());
            // Only the first button of a page is its main button.
            for (std::size_t i = 0; i < seite.knoepfe.size(); ++i)
                QCOMPARE(seite.knoepfe[i].haupt, i == 0);
            // Every entry names a button that exists in a fully built window.
            for (const auto& k : seite.knoepfe) QVERIFY2(fenster._bandknopf(k.attribut), qPrintable(k.attribut));
        }
        QCOMPARE(schluessel, (QStringList{"artikel", "shops", "auswertung", "import", "hilfe"}));
        QCOMPARE(texte, (QStringList{s("Artikel"), s("Händler"), s("Auswertung"), s("Import / Export"), s("Hilfe")}));
        QStringList artikel;
        for (const auto& k : seiten[0].knoepfe) artikel << k.attribut;
        QCOMPARE(artikel, (QStringList{"btn_neu", "btn_marktvergleich", "btn_alle", "btn_stopp", "btn_bearbeiten",
                                       "btn_quelle", "btn_profil_zuweisen", "btn_loeschen"}));
        QCOMPARE(seiten[0].knoepfe[2].text, s("Preise aktualisieren  \u25BE"));
        QCOMPARE(seiten[2].symbol, s("bericht"));
        QCOMPARE(seiten[3].symbol, s("daten"));
        QVERIFY(!fenster._bandknopf(s("gibt_es_nicht")));
    }

    void aufbau_der_zeilen() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* auswahllabel = teil<QLabel>(fenster, "auswahllabel");
        QCOMPARE(fenster.findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^reiter_"))).size(), 5);
        QCOMPARE(fenster.findChildren<Flussbereich*>(QRegularExpression(QStringLiteral("^band_"))).size(), 5);

        const auto seiten = mainwindow::_bandinhalt();
        for (const auto& seite : seiten) {
            QPushButton* tab = reiterknopf(fenster, seite.schluessel);
            QVERIFY(tab);
            QCOMPARE(tab->text(), QString(seite.text).replace(u'&', s("&&")));
            QVERIFY(tab->isCheckable());
            QCOMPARE(tab->property("rolle").toString(), s("reiter"));
            QCOMPARE(tab->iconSize(), QSize(16, 16));

            const Zeileninhalt z = inhalt(bandzeile(fenster, seite.schluessel));
            QVERIFY(!z.teile.isEmpty());
            // The same 38 x 34 start on every page lines the first buttons up.
            QWidget* erstes = z.teile.first();
            QCOMPARE(erstes->size(), QSize(38, 34));
            if (seite.schluessel == QLatin1String("artikel"))
                QCOMPARE(erstes, static_cast<QWidget*>(teil<QPushButton>(fenster, "btn_zurueck")));
            else
                QCOMPARE(erstes->objectName(), s("bandplatz"));

            QList<QWidget*> erwartet;
            for (const auto& k : seite.knoepfe) {
                QPushButton* knopf = fenster._bandknopf(k.attribut);
                if (k.attribut == QLatin1String("btn_bearbeiten")) {
                    erwartet << nullptr << auswahllabel;
                }
                erwartet << knopf;
                // The edit button's caption follows the selection from the first refresh on,
                // the set-up step button's the selected retailer's next step (none: access).
                if (k.attribut == QLatin1String("btn_shopschritt"))
                    QCOMPARE(knopf->text(), s("Zugang prüfen"));
                else if (k.attribut != QLatin1String("btn_bearbeiten"))
                    QCOMPARE(knopf->text(), QString(k.text).replace(u'&', s("&&")));
                // A caption is literal text: no "&" turns into a shortcut mark.
                QVERIFY2(QKeySequence::mnemonic(knopf->text()).isEmpty(), qPrintable(knopf->text()));
                QCOMPARE(knopf->property("rolle").toString() == QLatin1String("haupt"), k.haupt);
                QVERIFY2(!knopf->isHidden(), qPrintable(k.attribut));
            }
            QCOMPARE(z.teile.mid(1), erwartet);
        }

        // "Auswahl:" stands between "Abbrechen" and "Bearbeiten", after an 8-pixel gap.
        QVERIFY(auswahllabel);
        QCOMPARE(auswahllabel->property("rolle").toString(), s("bandgruppe"));
        const Zeileninhalt artikel = inhalt(bandzeile(fenster, s("artikel")));
        const int label_an = int(artikel.teile.indexOf(auswahllabel));
        QCOMPARE(artikel.teile.at(label_an - 2), static_cast<QWidget*>(teil<QPushButton>(fenster, "btn_stopp")));
        QCOMPARE(artikel.abstaende.at(label_an - 1), 8);
        QCOMPARE(artikel.abstaende.size(), std::size_t(1));

        // The tab row and the band sit in the tool area with their roles and margins.
        auto* reiterzeile = reiterknopf(fenster, s("artikel"))->parentWidget()->parentWidget();
        QCOMPARE(reiterzeile->property("rolle").toString(), s("reiterzeile"));
        QCOMPARE(reiterzeile->layout()->contentsMargins(), QMargins(0, 4, 0, 0));
        auto* band = bandzeile(fenster, s("artikel"))->parentWidget();
        QCOMPARE(band->property("rolle").toString(), s("band"));
        QCOMPARE(band->layout()->contentsMargins(), QMargins(0, 7, 0, 7));
        QCOMPARE(qobject_cast<Flussbereich*>(reiterknopf(fenster, s("artikel"))->parentWidget())->zeile->abstand(), 2);
        QCOMPARE(qobject_cast<Flussbereich*>(bandzeile(fenster, s("hilfe")))->zeile->abstand(), 6);
    }

    // The icon painter gives every tab and ribbon button its icon; tabs get room for icon and text.
    void zeichen() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        fenster._zeichen_setzen();
        for (const auto& seite : mainwindow::_bandinhalt()) {
            QPushButton* tab = reiterknopf(fenster, seite.schluessel);
            QVERIFY(!tab->icon().isNull());
            QCOMPARE(tab->font().weight(), QFont::DemiBold);
            QCOMPARE(tab->minimumWidth(), QFontMetrics(tab->font()).horizontalAdvance(tab->text()) + 56);
            for (const auto& k : seite.knoepfe) {
                QPushButton* knopf = fenster._bandknopf(k.attribut);
                QVERIFY2(!knopf->icon().isNull(), qPrintable(k.attribut));
                QCOMPARE(knopf->iconSize(), QSize(16, 16));
                QVERIFY(knopf->minimumWidth() >= knopf->sizeHint().width());
            }
        }
    }

    // Every repaint paints the header and ribbon icons in the palette roles of their state: the
    // checked tab in `schrift` and the others quieter, following a tab switch; primary buttons
    // on the accent in `akzent_schrift`; the notices button in `akzent` only while there are
    // notices. A tab's width reserve never shrinks.
    void zeichenfarben_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::newRow("hell") << false;
        QTest::newRow("dunkel") << true;
    }
    void zeichenfarben() {
        QFETCH(bool, dunkel);
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        if (dunkel) teil<QPushButton>(fenster, "btn_thema")->click();
        const theme::Palette& f = fenster.farben();
        QCOMPARE(f, theme::palette(dunkel));
        const auto rolle = [&f](const char* name) { return QColor(f.at(s(name))); };
        const auto pruefen = [&](const QIcon& symbol, int groesse, const char* erwartet, const QString& wo) {
            const QColor c = kernfarbe(symbol, groesse);
            QVERIFY2(nah(c, rolle(erwartet)), qPrintable(wo + u' ' + c.name() + s(" statt ") + rolle(erwartet).name()));
        };
        auto* mitteilungen = teil<QPushButton>(fenster, "btn_mitteilungen");
        for (const int anzahl : {0, 3, 0}) {
            // The count comes from a completed notices check, as in the program.
            basis::Json eintraege = basis::Json::array();
            for (int i = 0; i < anzahl; ++i)
                eintraege.push_back(basis::Json{{"id", std::to_string(i)}, {"wichtigkeit", "info"}, {"titel", "T"}});
            fenster.serverdienste()->_mitteilungen_fertig(true, QVariant::fromValue(eintraege), QString());
            fenster._zeichen_setzen();
            pruefen(mitteilungen->icon(), 17, anzahl ? "akzent" : "schrift_leise", s("Mitteilungen %1").arg(anzahl));
        }
        pruefen(teil<QPushButton>(fenster, "btn_einstellungen")->icon(), 17, "schrift_leise", s("Einstellungen"));

        for (const QString& gewaehlt : {s("shops"), s("artikel")}) {
            fenster.reiter_waehlen(gewaehlt);
            for (const auto& seite : mainwindow::_bandinhalt()) {
                QPushButton* tab = reiterknopf(fenster, seite.schluessel);
                QCOMPARE(tab->isChecked(), seite.schluessel == gewaehlt);
                pruefen(tab->icon(), 16, tab->isChecked() ? "schrift" : "schrift_leise", gewaehlt + u'/' + seite.schluessel);
                for (const auto& k : seite.knoepfe) {
                    QPushButton* knopf = fenster._bandknopf(k.attribut);
                    const bool haupt = knopf->property("rolle").toString() == QLatin1String("haupt");
                    pruefen(knopf->icon(), 16, haupt ? "akzent_schrift" : "schrift_leise", k.attribut);
                }
            }
        }

        QPushButton* tab = reiterknopf(fenster, s("hilfe"));
        const int breiter = tab->minimumWidth() + 40;
        tab->setMinimumWidth(breiter);
        fenster._zeichen_setzen();
        QCOMPARE(tab->minimumWidth(), breiter);
    }

    // The tab opened at start is checked before the style sheet reaches it; shown, it is still
    // wide enough for its text in the style sheet's bolder font, its icon and its padding.
    // The platform's default font is smaller than the style sheet's, as under X11.
    void starttab_breit_genug_data() {
        QTest::addColumn<QString>("start");
        for (const auto& seite : mainwindow::_bandinhalt()) QTest::newRow(qPrintable(seite.schluessel)) << seite.schluessel;
    }
    void starttab_breit_genug() {
        QFETCH(QString, start);
        testbib::Datenordner ordner;
        vorher_einstellen(s("reiter"), start);
        const QFont vorher = QApplication::font();
        QFont klein = vorher;
        klein.setPointSize(7);
        QApplication::setFont(klein);
        int breite = 0;
        int noetig = 0;
        {
            Hauptfenster fenster(false);
            // High enough for the full layout, whose tabs carry their icons.
            fenster.resize(1300, 900);
            fenster.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fenster));
            QPushButton* tab = reiterknopf(fenster, start);
            QVERIFY(tab->isChecked());
            QFont fett = tab->font();
            fett.setPointSizeF(10);  // the style sheet's size
            fett.setWeight(QFont::DemiBold);
            // Icon 16, a gap of 4, padding 14 on each side.
            noetig = QFontMetrics(fett).horizontalAdvance(tab->text()) + 16 + 4 + 28;
            breite = tab->width();
        }
        QApplication::setFont(vorher);
        QVERIFY2(breite >= noetig, qPrintable(QStringLiteral("%1 < %2").arg(breite).arg(noetig)));
    }

    // The long explanations are wrapping rich text that shows the sentence as written.
    void ribbon_tooltips() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        const auto gezeigt = [&](const char* name) {
            const QString tipp = teil<QPushButton>(fenster, name)->toolTip();
            if (!Qt::mightBeRichText(tipp)) return QString();
            return QTextDocumentFragment::fromHtml(tipp).toPlainText().remove(QChar(0x200b));
        };
        QVERIFY(gezeigt("btn_maerkte").startsWith(s("Märkte/Profile sind getrennte Anmelde-Zustände")));
        QVERIFY(gezeigt("btn_haendler_hinzu").endsWith(s("„Suchen“ bzw. „Weitere Quelle“.")));
        QVERIFY(gezeigt("btn_auswertungshub").startsWith(s("Öffnet das Auswertungs-Cockpit")));
        QVERIFY(gezeigt("btn_rundgang").startsWith(s("Interaktive Tutorials")));
        QVERIFY(gezeigt("btn_rechtliches").contains(s("englischer Übersetzung")));
        QVERIFY(teil<QPushButton>(fenster, "btn_suchvorlage")->toolTip().isEmpty());
    }

    // The interface addresses the user as "Sie": no caption or tooltip of the ribbon uses
    // the familiar form.
    void sie_form() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        const QRegularExpression du(s("\\b(du|dich|dir|dein\\w*)\\b"), QRegularExpression::CaseInsensitiveOption |
                                                                            QRegularExpression::UseUnicodePropertiesOption);
        int geprueft = 0;
        for (const auto& seite : mainwindow::_bandinhalt())
            for (const auto& k : seite.knoepfe) {
                QPushButton* knopf = fenster._bandknopf(k.attribut);
                if (!knopf) continue;
                ++geprueft;
                QVERIFY2(!du.match(knopf->toolTip()).hasMatch(), qPrintable(knopf->toolTip()));
                QVERIFY2(!du.match(knopf->text()).hasMatch(), qPrintable(knopf->text()));
            }
        QVERIFY(geprueft > 20);
        QVERIFY(teil<QPushButton>(fenster, "btn_maerkte")->toolTip().contains(s("Hier melden Sie sich an")));
    }

    // Disabled ribbon buttons show their icon in the palette's faint text colour, in both
    // themes and after a theme change; enabled ones keep their own colour.
    void gesperrte_symbole_data() {
        QTest::addColumn<QString>("thema");
        QTest::addColumn<bool>("wechseln");
        QTest::newRow("dunkel") << "dunkel" << false;
        QTest::newRow("hell") << "hell" << false;
        QTest::newRow("hell, dann dunkel") << "hell" << true;
    }
    void gesperrte_symbole() {
        QFETCH(QString, thema);
        QFETCH(bool, wechseln);
        testbib::Datenordner ordner;
        {
            db::Datenbank d;
            d.einstellung_setzen(s("thema"), thema);
        }
        Hauptfenster fenster(false);
        if (wechseln) teil<QPushButton>(fenster, "btn_thema")->click();
        const theme::Palette& f = fenster.farben();
        QCOMPARE(f, theme::palette(wechseln || thema == s("dunkel")));
        const QColor zart(f.at(s("schrift_zart")));
        const QStringList namen{s("btn_neu"), s("btn_bearbeiten"), s("btn_loeschen"), s("btn_export")};
        for (const QString& name : namen) {
            QPushButton* knopf = fenster._bandknopf(name);
            QVERIFY(knopf);
            const QColor aus = kernfarbe(knopf->icon().pixmap(QSize(16, 16), QIcon::Disabled));
            QVERIFY2(nah(aus, zart), qPrintable(name + u' ' + aus.name()));
            QVERIFY2(kernfarbe(knopf->icon().pixmap(QSize(16, 16), QIcon::Normal)) != aus, qPrintable(name));
        }
    }

    // The assign button asks for a marked source first.
    void profil_knopf() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        QPushButton* b = fenster._bandknopf(s("btn_profil_zuweisen"));
        QVERIFY(b);
        b->setEnabled(true);
        b->click();
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(fenster.findChild<QLabel*>(s("meldung"))->text(),
                 s("Bitte zuerst Artikel auswählen – etwa über „Alle angezeigten“."));
    }

    // The update button starts the check: its result comes in a box over the window.
    void update_knopf_prueft() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        auftraege::auftragsdienste().manifest_laden = []() -> basis::Json {
            throw basis::Laufzeitfehler(s("Derzeit ist noch kein Update veröffentlicht."));
        };
        Hauptfenster fenster(false);
        QPushButton* b = fenster._bandknopf(s("btn_update"));
        QVERIFY(b);
        b->setEnabled(true);
        b->click();
        const auto gezeigt = [&] {
            for (const auto& g : antworten.gefragt())
                if (g.titel == s("Aktualisierung nicht möglich")) return g.text;
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(gezeigt(), s("Derzeit ist noch kein Update veröffentlicht."), 20000);
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        auftraege::auftragsdienste() = auftraege::standard_auftragsdienste();
    }

    // Adding retailers opens the onboarding for the active market country; closing it
    // changes nothing and says so.
    void haendler_hinzufuegen_oeffnet_onboarding() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        QString titel;
        QTimer::singleShot(0, &fenster, [&titel] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                titel = dialog->metaObject()->className();
                if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
            }
        });
        QPushButton* b = fenster._bandknopf(s("btn_haendler_hinzu"));
        b->setEnabled(true);
        b->click();
        QCOMPARE(titel, s("markt_onboarding::MarktOnboarding"));
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        QCOMPARE(teil<QLabel>(fenster, "meldung")->text(), s("Händlerauswahl unverändert."));
    }

    // The retailer page's own buttons without a selected retailer: the step button reads the
    // first step and is disabled; the search set-up asks for a selection in the status line.
    void haendlerknoepfe_ohne_auswahl() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        fenster.band_zustand();
        QPushButton* schritt = fenster._bandknopf(s("btn_shopschritt"));
        QVERIFY(schritt);
        QCOMPARE(schritt->text(), sprache::t("Zugang prüfen"));
        QVERIFY(!schritt->isEnabled());
        fenster._bandknopf(s("btn_suchvorlage"))->click();
        QCOMPARE(fenster.findChild<QLabel*>(s("meldung"))->text(), sprache::t("Bitte zuerst einen Händler auswählen."));
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // The retailer page's main button, disabled while no retailer is chosen, stays readable on
    // the surface it is painted on, in both themes.
    void gesperrter_schrittknopf_lesbar_data() {
        QTest::addColumn<QString>("thema");
        QTest::newRow("hell") << "hell";
        QTest::newRow("dunkel") << "dunkel";
    }
    void gesperrter_schrittknopf_lesbar() {
        QFETCH(QString, thema);
        testbib::Datenordner ordner;
        vorher_einstellen(s("thema"), thema);
        Hauptfenster fenster(false);
        fenster.resize(1366, 700);
        fenster.reiter_waehlen(s("shops"));
        fenster.band_zustand();
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QPushButton* schritt = fenster._bandknopf(s("btn_shopschritt"));
        QVERIFY(schritt && schritt->isVisible() && !schritt->isEnabled());
        // Through the window: what the user sees, the surfaces behind the button included.
        const QImage bild = fenster.grab(QRect(schritt->mapTo(&fenster, QPoint(0, 0)), schritt->size())).toImage();
        const qreal f = bild.devicePixelRatio();
        // Beside the text, inside the border: the button's own surface.
        const QColor flaeche = bild.pixelColor(bild.width() - int(5 * f), bild.height() / 2);
        const QColor schrift = schritt->palette().color(QPalette::Disabled, QPalette::ButtonText);
        QVERIFY2(testbib::kontrast(schrift, flaeche) >= 4.5, qPrintable(schrift.name() + s(" auf ") + flaeche.name()));
        const QColor gemalt = testbib::staerkster_gegensatz(bild, bild.rect(), flaeche);
        QVERIFY2(testbib::kontrast(gemalt, flaeche) >= 4.5, qPrintable(gemalt.name() + s(" auf ") + flaeche.name()));
    }

    // The market profiles button opens the dialog, one at a time, and asks nothing.
    void maerkte_knopf() {
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        QPushButton* b = fenster._bandknopf(s("btn_maerkte"));
        QVERIFY(b);
        b->setEnabled(true);
        b->click();
        b->click();
        const auto dialoge = fenster.findChildren<maerkte::ProfileDialog*>();
        QCOMPARE(dialoge.size(), 1);
        QVERIFY(dialoge.first()->isVisible());
        QVERIFY(antworten.gefragt().isEmpty());
        dialoge.first()->reject();
    }

    void startseite_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("keine") << QString() << "artikel";
        QTest::newRow("leer") << "" << "artikel";
        QTest::newRow("shops") << "shops" << "shops";
        QTest::newRow("hilfe") << "hilfe" << "hilfe";
    }

    void startseite() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, erwartet);
        testbib::Datenordner ordner;
        if (!gespeichert.isNull()) vorher_einstellen(s("reiter"), gespeichert);
        Hauptfenster fenster(false);
        QCOMPARE(fenster.db->einstellung(s("reiter")), erwartet);
        int sichtbar = 0;
        for (const auto& seite : mainwindow::_bandinhalt()) {
            const QString& schluessel = seite.schluessel;
            QCOMPARE(!bandzeile(fenster, schluessel)->isHidden(), schluessel == erwartet);
            sichtbar += bandzeile(fenster, schluessel)->isHidden() ? 0 : 1;
            QCOMPARE(reiterknopf(fenster, schluessel)->isChecked(), schluessel == erwartet);
        }
        QCOMPARE(sichtbar, 1);
    }

    void nichts_markiert() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* btn_bearbeiten = teil<QPushButton>(fenster, "btn_bearbeiten");
        ansicht_setzen(fenster, "einzeln");
        fuellen(fenster, {{false, {1}, "A-1"}, {false, {2}, "A-2"}});
        fenster.band_zustand();
        QCOMPARE(teil<QLabel>(fenster, "auswahllabel")->text(), s("Auswahl:"));
        QCOMPARE(btn_bearbeiten->text(), s("Händlerquelle bearbeiten"));
        for (QPushButton* b : {btn_bearbeiten, teil<QPushButton>(fenster, "btn_quelle"), teil<QPushButton>(fenster, "btn_profil_zuweisen"),
                               teil<QPushButton>(fenster, "btn_loeschen")}) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(b->toolTip(), GRUND);
        }
    }

    void markierung_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QList<Zeile>>("zeilen");
        QTest::addColumn<QList<int>>("gewaehlt");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("bearbeiten");
        QTest::addColumn<QString>("bearbeiten_text");
        QTest::addColumn<bool>("quellen");

        const QString quelle = s("Händlerquelle bearbeiten");
        QTest::newRow("einzeln zwei Haken, ein Artikel")
            << "einzeln" << QList<Zeile>{{true, {1}, "A-1"}, {true, {2}, "A-1"}, {false, {3}, "B-2"}} << QList<int>{}
            << s("Markiert: 1 Artikel · 2 Quellen") << false << quelle << true;
        QTest::newRow("einzeln zwei gewaehlt, zwei Artikel")
            << "einzeln" << QList<Zeile>{{false, {1}, "A-1"}, {false, {2}, "B-2"}} << QList<int>{0, 1}
            << s("Markiert: 2 Artikel · 2 Quellen") << false << quelle << true;
        QTest::newRow("Haken vor Auswahl")
            << "einzeln"
            << QList<Zeile>{{true, {1}, "A-1"}, {false, {2}, "B-2"}, {false, {3}, "C-3"}, {false, {4}, "D-4"}}
            << QList<int>{1, 2, 3} << s("Markiert: 1 Artikel · 1 Quelle") << true << quelle << true;
        // The stored number counts, not the cell: follow-up rows of an article show none.
        QTest::newRow("einzeln Folgezeile ohne Nummerntext")
            << "einzeln"
            << QList<Zeile>{{true, {1}, "A-1"}, {true, {2}, "A-1", std::nullopt, s("")}, {true, {3}, "B-2"}}
            << QList<int>{} << s("Markiert: 2 Artikel · 3 Quellen") << false << quelle << true;
        // Numbers count by the key the groups are formed by.
        QTest::newRow("einzeln Nummern nach Schluessel")
            << "einzeln" << QList<Zeile>{{true, {1}, "A-1"}, {true, {2}, " a-1"}} << QList<int>{}
            << s("Markiert: 1 Artikel · 2 Quellen") << false << quelle << true;
        QTest::newRow("einzeln eine gewaehlt")
            << "einzeln" << QList<Zeile>{{false, {7}, "A-1"}} << QList<int>{0}
            << s("Markiert: 1 Artikel · 1 Quelle") << true << quelle << true;
        QTest::newRow("Gruppe mit drei Quellen")
            << "gruppe"
            << QList<Zeile>{{false, {1, 2, 3}, "A-1", s("a-1")}, {false, {4}, "B-2", s("b-2")}} << QList<int>{0}
            << s("Markiert: 1 Artikel · 3 Quellen") << true << s("Stammdaten bearbeiten") << true;
        QTest::newRow("Gruppe ohne Nummer")
            << "gruppe" << QList<Zeile>{{false, {5, 6}, "", s("")}} << QList<int>{0}
            << s("Markiert: 1 Artikel · 2 Quellen") << true << s("Stammdaten bearbeiten") << true;
        QTest::newRow("Quellenzeile unter Gruppe")
            << "gruppe" << QList<Zeile>{{false, {1, 2}, "A-1", s("a-1")}, {false, {1}, ""}, {false, {2}, ""}}
            << QList<int>{2} << s("Markiert: 1 Artikel · 1 Quelle") << true << quelle << true;
        QTest::newRow("zwei Gruppen")
            << "gruppe"
            << QList<Zeile>{{true, {1, 2}, "A-1", s("a-1")}, {true, {3, 4, 5}, "B-2", s("b-2")}} << QList<int>{}
            << s("Markiert: 2 Artikel · 5 Quellen") << false << quelle << true;
        // The unfolded rows name their sources a second time; each counts once.
        QTest::newRow("Gruppe offen, alles gehakt")
            << "gruppe"
            << QList<Zeile>{{true, {1, 2}, "A-1", s("a-1")}, {true, {1}, ""}, {true, {2}, ""}, {true, {3}, "B-2", s("b-2")}}
            << QList<int>{} << s("Markiert: 2 Artikel · 3 Quellen") << false << quelle << true;
        QTest::newRow("Gruppe ohne Quellen")
            << "gruppe" << QList<Zeile>{{false, {}, "A-1", s("a-1")}} << QList<int>{0} << s("Auswahl:") << true
            << s("Stammdaten bearbeiten") << false;
    }

    void markierung() {
        QFETCH(QString, ansicht);
        QFETCH(QList<Zeile>, zeilen);
        QFETCH(QList<int>, gewaehlt);
        QFETCH(QString, label);
        QFETCH(bool, bearbeiten);
        QFETCH(QString, bearbeiten_text);
        QFETCH(bool, quellen);

        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* btn_bearbeiten = teil<QPushButton>(fenster, "btn_bearbeiten");
        ansicht_setzen(fenster, ansicht.toLatin1().constData());
        fuellen(fenster, zeilen);
        waehlen(fenster, gewaehlt);
        fenster.band_zustand();

        QCOMPARE(teil<QLabel>(fenster, "auswahllabel")->text(), label);
        QCOMPARE(btn_bearbeiten->text(), bearbeiten_text);
        QCOMPARE(btn_bearbeiten->isEnabled(), bearbeiten);
        QCOMPARE(btn_bearbeiten->toolTip(), bearbeiten ? QString() : GRUND);
        for (QPushButton* b : {teil<QPushButton>(fenster, "btn_quelle"), teil<QPushButton>(fenster, "btn_profil_zuweisen"), teil<QPushButton>(fenster, "btn_loeschen")}) {
            QCOMPARE(b->isEnabled(), quellen);
            QCOMPARE(b->toolTip(), quellen ? QString() : GRUND);
        }
    }

    // Enabling clears only the reason; a tool tip set elsewhere survives both directions of
    // the reason's own handling.
    void grund_nur_eigener_text() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* btn_quelle = teil<QPushButton>(fenster, "btn_quelle");
        auto* btn_loeschen = teil<QPushButton>(fenster, "btn_loeschen");
        ansicht_setzen(fenster, "einzeln");
        fuellen(fenster, {{false, {1}, "A-1"}});
        fenster.band_zustand();
        QCOMPARE(btn_quelle->toolTip(), GRUND);

        btn_loeschen->setToolTip(s("Eigener Hinweis"));
        waehlen(fenster, {0});
        fenster.band_zustand();
        QCOMPARE(btn_quelle->toolTip(), QString());
        QCOMPARE(btn_loeschen->toolTip(), s("Eigener Hinweis"));
        QVERIFY(btn_loeschen->isEnabled());
    }

    void bearbeiten_wird_nicht_schmaler() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* btn_bearbeiten = teil<QPushButton>(fenster, "btn_bearbeiten");
        ansicht_setzen(fenster, "gruppe");
        fuellen(fenster, {{false, {1, 2}, "A-1", s("a-1")}, {false, {1}, ""}});
        waehlen(fenster, {0});
        fenster.band_zustand();
        QCOMPARE(btn_bearbeiten->text(), s("Stammdaten bearbeiten"));
        const int breit = btn_bearbeiten->minimumWidth();
        QVERIFY(breit >= btn_bearbeiten->sizeHint().width());

        teil<tabellen::ZoomTabelle>(fenster, "tabelle")->clearSelection();
        waehlen(fenster, {1});
        fenster.band_zustand();
        QCOMPARE(btn_bearbeiten->text(), s("Händlerquelle bearbeiten"));
        QVERIFY(btn_bearbeiten->minimumWidth() >= breit);
    }

    // The ribbon's buttons keep their places whatever is marked: nothing, one source, a
    // group of several (a click where one button stood never reaches another), on both screens.
    void knoepfe_bleiben_stehen_data() {
        QTest::addColumn<int>("breite");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1024") << 1024;
    }
    void knoepfe_bleiben_stehen() {
        QFETCH(int, breite);
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        fenster.resize(breite, 700);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        ansicht_setzen(fenster, "gruppe");
        fuellen(fenster, {{false, {1, 2, 3}, "A-1", s("a-1")}, {false, {4}, "B-2"}});
        auto* zeile = teil<QWidget>(fenster, "band_artikel");
        const auto orte = [&] {
            fenster.band_zustand();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            QStringList liste;
            for (QPushButton* b : zeile->findChildren<QPushButton*>())
                liste << b->objectName() + u'@' + QString::number(b->mapTo(&fenster, QPoint(0, 0)).x()) + u',' +
                             QString::number(b->mapTo(&fenster, QPoint(0, 0)).y()) + u'/' +
                             QString::number(b->width());
            return liste;
        };
        const QStringList leer = orte();
        waehlen(fenster, {1});
        const QStringList eine = orte();
        teil<tabellen::ZoomTabelle>(fenster, "tabelle")->clearSelection();
        waehlen(fenster, {0});
        const QStringList gruppe = orte();
        QCOMPARE(teil<QPushButton>(fenster, "btn_bearbeiten")->text(), s("Stammdaten bearbeiten"));
        QVERIFY(teil<QLabel>(fenster, "auswahllabel")->text().startsWith(s("Markiert: ")));
        QCOMPARE(eine, leer);
        QCOMPARE(gruppe, leer);
    }

    // A low window keeps every page's command row on one line: the selection label takes two
    // lines, buttons fold to their icons from the right, the main button and the menu
    // buttons keep their captions; a high window unfolds all, each row on one line again. The
    // fold starts below 800 px: a window exactly 800 high keeps the full layout. A start on
    // another page, whose rows were hidden while the window folded, ends the same.
    void niedriges_fenster_eine_zeile_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<bool>("niedrig");
        QTest::addColumn<QString>("start");
        QTest::newRow("1024x600") << QSize(984, 570) << true << s("artikel");
        QTest::newRow("1366x768") << QSize(1326, 708) << true << s("artikel");
        QTest::newRow("799 hoch") << QSize(1326, 799) << true << s("artikel");
        QTest::newRow("800 hoch") << QSize(1326, 800) << false << s("artikel");
        QTest::newRow("1024x600 ab auswertung") << QSize(984, 570) << true << s("auswertung");
        QTest::newRow("1366x768 ab auswertung") << QSize(1326, 708) << true << s("auswertung");
        QTest::newRow("1366x768 ab hilfe") << QSize(1326, 708) << true << s("hilfe");
    }
    void niedriges_fenster_eine_zeile() {
        QFETCH(QSize, groesse);
        QFETCH(bool, niedrig);
        QFETCH(QString, start);
        testbib::Datenordner ordner;
        // The first start's tour offer opens a modal dialog 1.4 s after start: a check that
        // keeps waiting would hang in it instead of failing.
        vorher_einstellen(s("tour_gemacht"), s("1"));
        vorher_einstellen(s("reiter"), start);
        Hauptfenster fenster(false);
        fenster.resize(groesse);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QCOMPARE(fenster.height(), groesse.height());
        const auto einzeilig = [&](const QString& seite) {
            QWidget* zeile = bandzeile(fenster, seite);
            int hoechster = 0;
            for (QPushButton* b : zeile->findChildren<QPushButton*>()) hoechster = std::max(hoechster, b->height());
            return zeile->height() == hoechster;
        };
        // The article page first as it comes up, nothing marked yet.
        fenster.reiter_waehlen(s("artikel"));
        if (niedrig) QTRY_VERIFY(einzeilig(s("artikel")));
        ansicht_setzen(fenster, "gruppe");
        fuellen(fenster, {{false, {1, 2, 3}, "A-1", s("a-1")}, {false, {4}, "B-2"}});
        waehlen(fenster, {0});
        fenster.band_zustand();
        if (niedrig) {
            for (const mainwindow::BandSeite& seite : mainwindow::_bandinhalt()) {
                fenster.reiter_waehlen(seite.schluessel);
                QTRY_VERIFY2(einzeilig(seite.schluessel), qPrintable(seite.schluessel));
                for (const mainwindow::BandKnopf& k : seite.knoepfe) {
                    auto* knopf = teil<Faltknopf>(fenster, k.attribut.toLatin1().constData());
                    QVERIFY2(knopf, qPrintable(k.attribut));
                    if (k.haupt || k.text.contains(QChar(0x25BE))) QVERIFY2(!knopf->gefaltet(), qPrintable(k.attribut));
                    QVERIFY(!knopf->text().isEmpty());
                }
            }
            QCOMPARE(teil<QLabel>(fenster, "auswahllabel")->text(), s("Markiert: 1 Artikel\n3 Quellen"));
            QVERIFY(teil<Faltknopf>(fenster, "btn_loeschen")->gefaltet());

            fenster.resize(1300, 900);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(!teil<Faltknopf>(fenster, "btn_loeschen")->gefaltet());
        for (const mainwindow::BandSeite& seite : mainwindow::_bandinhalt())
            for (const mainwindow::BandKnopf& k : seite.knoepfe)
                QVERIFY2(!teil<Faltknopf>(fenster, k.attribut.toLatin1().constData())->gefaltet(), qPrintable(k.attribut));
        QCOMPARE(teil<QLabel>(fenster, "auswahllabel")->text(), s("Markiert: 1 Artikel · 3 Quellen"));
        // No row keeps more height than its buttons need at its width.
        for (const mainwindow::BandSeite& seite : mainwindow::_bandinhalt()) {
            fenster.reiter_waehlen(seite.schluessel);
            auto* zeile = qobject_cast<Flussbereich*>(bandzeile(fenster, seite.schluessel));
            QTRY_COMPARE(zeile->height(), zeile->heightForWidth(zeile->width()));
        }
    }

    // While a run is active the run's lock decides: nothing selection-dependent changes.
    void waehrend_des_laufs() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* auswahllabel = teil<QLabel>(fenster, "auswahllabel");
        auto* btn_quelle = teil<QPushButton>(fenster, "btn_quelle");
        ansicht_setzen(fenster, "einzeln");
        fuellen(fenster, {{false, {1}, "A-1"}, {false, {2}, "B-2"}});
        fenster.band_zustand();
        QObject lauf;
        fenster.lauf = &lauf;
        waehlen(fenster, {0, 1});
        fenster.band_zustand();
        QCOMPARE(auswahllabel->text(), s("Auswahl:"));
        QVERIFY(!btn_quelle->isEnabled());
        QCOMPARE(btn_quelle->toolTip(), GRUND);

        fenster.lauf = nullptr;
        fenster.band_zustand();
        QCOMPARE(auswahllabel->text(), s("Markiert: 2 Artikel · 2 Quellen"));
        QVERIFY(btn_quelle->isEnabled());
    }
};

QTEST_MAIN(TestBand)
#include "test_band.moc"
