// Palettes, the application style sheet and the glyph files it refers to.
#include "bib/bildpruefung.h"
#include "bib/datenordner.h"
#include "bib/umgebung.h"
#include "plattform/instanz.h"
#include "theme/farben.h"
#include "theme/platzhalter.h"
#include "theme/symboldateien.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// What the sheet gave before any application object existed (filled in by main()).
QString sheet_ohne_anwendung;
// Starts as true so that ohne_anwendung() fails unless main() has really looked and stored false
// here.
bool ordner_ohne_anwendung_angelegt = true;

// One rule as regeln() cuts it out of the sheet. The selector is the whole comma list kept as a
// single string, so a lookup has to spell the complete list.
struct Regel {
    QString selektor;
    QList<QPair<QString, QString>> angaben;  // property -> value, in their order
};

// The rules of a filled sheet, in order; comments removed, blanks normalised.
QList<Regel> regeln(QString text) {
    // Comments go first, because a brace or semicolon inside one would be taken for the sheet's
    // own. The lazy match stops at the first end mark, so two comments do not swallow the rules
    // between them, and the dot has to match line breaks for comments of several lines.
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                   QRegularExpression::DotMatchesEverythingOption));
    QList<Regel> aus;
    // Neither the selector nor the body may contain a brace, so each match is one flat rule.
    // "QLabel { color: red; }" gives "QLabel " and " color: red; ". Nested blocks are not
    // understood.
    static const QRegularExpression muster(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    for (auto it = muster.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        Regel r;
        r.selektor = m.captured(1).simplified();
        // Every semicolon ends an entry, also one inside a value. The empty-part filter does not
        // catch a part made of blanks: " color: red; " yields " color: red" and " ", and the
        // second drops out below because it has no colon.
        for (const QString& angabe : m.captured(2).split(u';', Qt::SkipEmptyParts)) {
            // Only the first colon divides, so a value may hold more of them: "image:
            // url(C:/x.png)" becomes "image" and "url(C:/x.png)".
            const qsizetype doppelpunkt = angabe.indexOf(u':');
            if (doppelpunkt < 0)
                continue;
            r.angaben.append({angabe.left(doppelpunkt).simplified(), angabe.mid(doppelpunkt + 1).simplified()});
        }
        aus.append(r);
    }
    return aus;
}

// Compares the selector text exactly and returns the first hit, or -1 if there is none. When a
// selector occurs twice in the sheet, the second rule stays out of reach for wert() as well.
qsizetype regel_index(const QList<Regel>& liste, const QString& selektor) {
    for (qsizetype i = 0; i < liste.size(); ++i)
        if (liste[i].selektor == selektor)
            return i;
    return -1;
}

// Value of a property in the rule with exactly this selector (the last one wins in a rule).
std::optional<QString> wert(const QList<Regel>& liste, const QString& selektor, const QString& eigenschaft) {
    const qsizetype i = regel_index(liste, selektor);
    if (i < 0)
        return std::nullopt;
    // Stays empty when the rule exists but lacks the property. A comparison with an expected
    // string then fails, where a plain empty QString could pass for an empty value.
    std::optional<QString> gefunden;
    for (const auto& [name, w] : liste[i].angaben)
        if (name == eigenschaft)
            gefunden = w;
    return gefunden;
}

// "{rolle}" in an expected value stands for the palette's colour.
QString erwartet(QString muster, const theme::Palette& pal) {
    // The braces belong to the search text, so "{rand}" does not touch "{rand_stark}". A value
    // without marks passes through unchanged, and a role the palette lacks keeps its braces and
    // makes the caller's comparison fail.
    for (const auto& [rolle, farbe] : pal)
        muster.replace(u'{' + rolle + u'}', farbe);
    return muster;
}

// Takes image pixels, not widget coordinates, so the caller multiplies by the image's device pixel
// ratio first.
QColor pixel(const QImage& bild, int x, int y) { return bild.pixelColor(x, y); }

}  // namespace

// Checks the sheet on three levels: as text cut up by regeln(), as pixels and palettes of real
// widgets, and as the PNG files that symbole() writes. Two things are shared between the tests:
// the style sheet set on the application and the data folder in daten. init() and cleanup() renew
// both, so a test may change the mode or damage glyph files without disturbing the next one.
class TestTheme : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> daten;

    // Asks daten each time because init() replaces it, so this may be called only between init()
    // and cleanup(); outside them the pointer is null. It does not follow a test that points
    // XDG_RUNTIME_DIR elsewhere, and such tests build their expected path themselves.
    QString ordner() const { return daten->laufzeit() + QStringLiteral("/kelvaro_symbole"); }

private slots:
    // Fusion ships with Qt on every platform, so the pixels and palettes read below do not depend
    // on the desktop's native style. The application takes ownership of the style object.
    void initTestCase() {
        qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // QtTest calls this before each data row too, not just once per test function, so every row of
    // regelwerte() begins with an empty glyph folder.
    void init() {
        // A fresh runtime folder per test: glyph files of one test never serve another.
        daten = std::make_unique<testbib::Datenordner>();
    }
    // Mode and sheet belong to the whole process, so a test that ends in dark would colour the
    // next one. QtTest runs this after a failed test as well. The theme is reset while the folder
    // still exists, because building the sheet may write glyph files.
    void cleanup() {
        theme::anwenden(qApp, false);
        daten.reset();
    }

    void paletten() {
        for (const theme::Palette* pal : {&theme::HELL, &theme::DUNKEL}) {
            // Pins the size of both palettes, so a new role needs this number changed along with
            // the palettes and the role list.
            QCOMPARE(pal->size(), size_t(17));
            for (const char* rolle : theme::ROLLEN) {
                QVERIFY2(pal->count(QString::fromLatin1(rolle)), rolle);
                // Lower case and exactly six digits are required because other tests compare
                // colours as text: "#0B62D4" would not equal the "#0b62d4" found in the sheet or
                // returned by QColor::name().
                QVERIFY(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$"))
                            .match(pal->at(QString::fromLatin1(rolle)))
                            .hasMatch());
            }
        }
        QCOMPARE(theme::HELL.at("akzent"), QStringLiteral("#0b62d4"));
        QCOMPARE(theme::DUNKEL.at("akzent_schrift"), QStringLiteral("#0b1017"));
        QCOMPARE(theme::DUNKEL.at("fehler_grund"), QStringLiteral("#2a1a18"));
        // The constants themselves, not copies.
        QCOMPARE(&theme::palette(true), &theme::DUNKEL);
        QCOMPARE(&theme::palette(false), &theme::HELL);
    }

    // The mode starts light whatever was stored; anwenden switches flag, palette and sheet.
    void anwenden_und_zustand() {
        // Asks only that flag and palette agree, so it holds in whichever mode the test begins.
        QCOMPARE(&theme::aktuelle_palette(), theme::ist_dunkel() ? &theme::DUNKEL : &theme::HELL);
        theme::anwenden(qApp, true);
        QVERIFY(theme::ist_dunkel());
        QCOMPARE(&theme::aktuelle_palette(), &theme::DUNKEL);
        // The right side is built anew. Both texts name glyph files by full path, so they are
        // equal only while the runtime folder stays the same between the two calls.
        QCOMPARE(qApp->styleSheet(), theme::stylesheet(true));
        theme::anwenden(qApp, true);  // same mode again: same text
        QCOMPARE(qApp->styleSheet(), theme::stylesheet(true));
        theme::anwenden(qApp, false);
        QVERIFY(!theme::ist_dunkel());
        QCOMPARE(&theme::aktuelle_palette(), &theme::HELL);
        QCOMPARE(qApp->styleSheet(), theme::stylesheet(false));
        QVERIFY(theme::stylesheet(false) != theme::stylesheet(true));
    }

    // Only reads what main() stored. Without an application object the images come out as "none",
    // while the colours are filled in as usual.
    void ohne_anwendung() {
        // Computed in main() before the application object existed.
        QVERIFY(!sheet_ohne_anwendung.isEmpty());
        QVERIFY(!ordner_ohne_anwendung_angelegt);
        const auto liste = regeln(sheet_ohne_anwendung);
        QCOMPARE(wert(liste, "QComboBox::down-arrow", "image"), QStringLiteral("none"));
        QCOMPARE(wert(liste, "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow", "image"),
                 QStringLiteral("none"));
        QCOMPARE(wert(liste, "QCheckBox::indicator:checked, QGroupBox::indicator:checked", "image"),
                 QStringLiteral("none"));
        QCOMPARE(wert(liste, "QWidget", "background-color"), QStringLiteral("#f5f7fa"));
        // The same number of rules with and without an application: missing pictures change values
        // but drop no rule.
        QCOMPARE(regeln(theme::stylesheet(false)).size(), liste.size());
    }

    void vollstaendig_gefuellt() {
        // Proves that the template still has placeholders and doubled braces. Without this, the
        // checks below that none are left would pass on a template that never had any.
        QVERIFY(theme::vorlage().contains(QStringLiteral("{pfeil_ab}")));
        QVERIFY(theme::vorlage().contains(QStringLiteral("{{")));
        for (bool dunkel : {false, true}) {
            const QString text = theme::stylesheet(dunkel);
            QVERIFY(!text.contains(QStringLiteral("{{")));
            QVERIFY(!text.contains(QStringLiteral("}}")));
            // Matches a brace pair that holds nothing but small letters and underscores, such as
            // "{pfeil_ab}". A rule body like "{ color: red; }" contains blanks and a colon and is
            // not mistaken for a placeholder.
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\{[a-z_]+\\}"))), "placeholder left");
            // After the doubled braces are resolved each opening one needs its partner. An odd
            // brace would also make regeln() misread the rules around it.
            QCOMPARE(text.count(u'{'), text.count(u'}'));
            // Every colour of the text is one of the palette's.
            const theme::Palette& pal = theme::palette(dunkel);
            // The word boundary keeps a longer number from matching by its first six digits:
            // "#11223344" is passed over, not read as "#112233". Capitals are matched on purpose
            // of the search, yet the comparison below is exact, so a colour written in capitals
            // counts as unknown.
            for (auto it = QRegularExpression(QStringLiteral("#[0-9a-fA-F]{6}\\b")).globalMatch(text); it.hasNext();) {
                const QString farbe = it.next().captured(0);
                bool bekannt = false;
                for (const auto& [rolle, f] : pal)
                    bekannt = bekannt || f == farbe;
                QVERIFY2(bekannt, qPrintable(farbe));
            }
        }
    }

    // The toolkit parses the whole text without complaint.
    void qt_liest_das_blatt() {
        // The message handler is a plain function pointer, so its lambda cannot capture anything
        // and writes to a static list. A static keeps its content between calls, hence the
        // clearing.
        static QStringList warnungen;
        warnungen.clear();
        const auto alt = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            warnungen << m;
        });
        for (bool dunkel : {false, true}) {
            theme::anwenden(qApp, dunkel);
            // Qt reads the application's sheet when a widget is polished. Setting the sheet alone
            // might report nothing, so each mode gets a window and a button that are shown and
            // polished while the handler is listening.
            QWidget w;
            auto* k = new QPushButton(QStringLiteral("Knopf"), &w);
            k->setProperty("rolle", "haupt");
            w.show();
            w.ensurePolished();
            k->ensurePolished();
        }
        // The old handler comes back before the first check, because a failing QVERIFY2 leaves the
        // function at once and would keep the handler installed for all later tests.
        qInstallMessageHandler(alt);
        // Looks only for messages about parsing, so unrelated warnings from the platform do not
        // fail the test.
        for (const QString& m : warnungen)
            QVERIFY2(!m.contains(QStringLiteral("parse"), Qt::CaseInsensitive), qPrintable(m));
    }

    void regelwerte_data() {
        QTest::addColumn<QString>("selektor");
        QTest::addColumn<QString>("eigenschaft");
        QTest::addColumn<QString>("wert");
        // The row name joins selector and property, so a failure names both. The values keep their
        // "{rolle}" marks here, because one row serves both modes and regelwerte() fills in the
        // colours of each.
        auto zeile = [](const char* s, const char* e, const char* w) {
            QTest::addRow("%s | %s", s, e) << QString::fromUtf8(s) << QString::fromUtf8(e) << QString::fromUtf8(w);
        };
        zeile("QWidget", "background-color", "{grund}");
        zeile("QWidget", "color", "{schrift}");
        zeile("QWidget", "font-size", "10pt");
        // The quotation marks are part of the expected value; regeln() tidies blanks but leaves
        // quotes alone.
        zeile("QWidget", "font-family", "\"Segoe UI\", sans-serif");
        zeile("QDialog, QMainWindow", "background-color", "{grund}");
        zeile("Flussbereich, QWidget#namensblock, QWidget#bandplatz", "background-color", "transparent");
        zeile("QLabel[rolle=\"ziffer\"]", "border-radius", "11px");
        zeile("QLabel[rolle=\"ziffer\"]", "color", "{akzent_schrift}");
        zeile("QLabel[rolle=\"ueberschrift\"]", "padding", "2px 0 6px 0");
        zeile("QFrame[rolle=\"leiste\"]", "border-bottom", "1px solid {rand}");
        zeile("QPushButton[rolle=\"reiter\"]", "padding", "6px 14px 10px 14px");
        zeile("QPushButton[rolle=\"reiter\"]:checked", "border-bottom", "2px solid {akzent}");
        zeile("QFrame[rolle=\"leiste\"] QPushButton[rolle=\"haupt\"]:hover", "background-color", "{akzent_dunkel}");
        // This selector names a frame, its role and a label, which makes it more specific than the
        // picture rule in the next row. A picture label inside a card therefore loses its own
        // ground, which karte_macht_labels_durchsichtig() checks in pixels.
        zeile("QFrame[rolle=\"karte\"] QLabel", "background-color", "transparent");
        zeile("QLabel[rolle=\"bild\"]", "background-color", "{flaeche_alt}");
        zeile("QGroupBox", "padding", "14px 14px 12px 14px");
        zeile("QGroupBox::title", "background-color", "{grund}");
        zeile("QGroupBox::title", "left", "12px");
        zeile("QTabWidget::pane", "top", "-1px");
        zeile("QTabBar", "qproperty-drawBase", "0");
        zeile("QTabWidget[rolle=\"detailreiter\"] QTabBar::tab", "margin-right", "0");
        zeile("QComboBox", "combobox-popup", "0");
        zeile("QComboBox QAbstractItemView::item:hover", "background-color", "{hinweis_grund}");
        // The shared field rule is found only by its full list. "QComboBox" alone, as used for
        // combobox-popup above, is a separate rule with its own entries.
        zeile("QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QTimeEdit", "padding", "8px 10px");
        zeile("QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QTimeEdit", "selection-background-color", "{akzent}");
        zeile("QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QTimeEdit:focus", "border",
              "1px solid {akzent}");
        zeile("QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button",
              "border-bottom-right-radius", "6px");
        zeile("QLineEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QComboBox:disabled, QTimeEdit:disabled", "color",
              "{schrift_leise}");
        // A field that cannot be edited looks as a disabled one does.
        zeile("QLineEdit:read-only", "background-color", "{flaeche_alt}");
        zeile("QComboBox[zustand=\"teilweise\"]", "color", "{warnung}");
        zeile("QComboBox[kompakt=\"true\"]", "padding-top", "2px");
        zeile("QPushButton:disabled", "border-color", "transparent");
        zeile("QPushButton[rolle=\"haupt\"]:disabled", "background-color", "{rand}");
        zeile("QPushButton[rolle=\"zoomknopf\"]", "font-size", "15px");
        zeile("QPushButton[rolle=\"gefahr\"]:hover", "background-color", "{fehler_grund}");
        zeile("QPushButton[rolle=\"filterchip\"]", "border-radius", "12px");
        // A property can be checked only under the selector that sets it. The test does not work
        // out which rule wins on a real widget.
        zeile("QPushButton:focus, QCheckBox:focus, QTabBar::tab:selected:focus", "border-color", "{akzent}");
        zeile("QTableWidget, QTableView#fixierteArtikelspalten, QTableView[rolle=\"lesetabelle\"]", "alternate-background-color", "{flaeche_alt}");
        zeile("QTableWidget::indicator, QTableView#fixierteArtikelspalten::indicator, QTableView[rolle=\"lesetabelle\"]::indicator", "border",
              "1.5px solid {rand_stark}");
        zeile("QHeaderView::section", "border-right", "1px solid {rand}");
        zeile("QHeaderView::section", "padding", "11px 8px");
        zeile("QMenu::item", "padding", "7px 22px 7px 14px");
        zeile("QFrame[rolle=\"statusfeld\"]", "border-left", "4px solid {akzent}");
        zeile("QScrollArea > QWidget > QWidget", "background-color", "transparent");
        zeile("QScrollBar::add-line, QScrollBar::sub-line", "width", "0");
        zeile("QScrollBar::handle:horizontal", "min-width", "30px");
        zeile("QLabel[rolle=\"marke\"]", "color", "{schrift_leise}");
        zeile("QLabel[rolle=\"gross\"]", "font-size", "19pt");
        zeile("QLineEdit[rolle=\"gross\"]", "padding", "6px 10px");
        zeile("QLabel[rolle=\"feldname\"]", "padding-top", "2px");
        zeile("QLabel[rolle=\"hinweis\"]", "color", "{schrift_zart}");
        zeile("QFrame[rolle=\"kopftrenner\"]", "background-color", "{rand}");
        zeile("QLabel[rolle=\"wortmarke\"]", "letter-spacing", "0.6px");
        zeile("QLabel[rolle=\"unterzeile\"]", "color", "{schrift_zart}");
        zeile("QFrame[rolle=\"reiterzeile\"]", "border-bottom", "1px solid {rand}");
        zeile("QPushButton[rolle=\"reiter\"]:hover", "background-color", "{flaeche_alt}");
        zeile("QFrame[rolle=\"band\"]", "border", "none");
        zeile("QLabel[rolle=\"bandgruppe\"]", "padding", "0 2px");
        zeile("QFrame[rolle=\"leiste\"] QPushButton", "background-color", "transparent");
        zeile("QFrame[rolle=\"leiste\"] QPushButton:hover", "background-color", "{flaeche_alt}");
        zeile("QFrame[rolle=\"karte\"]", "border-radius", "10px");
        zeile("QLabel[rolle=\"kartentitel\"]", "text-transform", "uppercase");
        zeile("QLabel[rolle=\"kartenname\"]", "font-size", "11pt");
        zeile("QLabel[rolle=\"angabe\"]", "font-weight", "600");
        zeile("QGroupBox", "margin-top", "16px");
        zeile("QGroupBox::title", "subcontrol-origin", "margin");
        zeile("QTabBar::tab", "padding", "9px 18px");
        zeile("QTabBar::tab:selected", "color", "{akzent}");
        zeile("QTabBar::tab:focus", "outline", "none");
        zeile("QComboBox QAbstractItemView", "border", "1px solid {rand_stark}");
        zeile("QComboBox QAbstractItemView", "selection-background-color", "{auswahl}");
        zeile("QComboBox QAbstractItemView::item", "min-height", "26px");
        zeile("QComboBox::drop-down", "subcontrol-position", "center right");
        zeile("QComboBox::drop-down", "width", "26px");
        zeile("QComboBox::down-arrow", "margin-right", "8px");
        zeile("QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button", "subcontrol-position",
              "top right");
        zeile("QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button", "border-left", "1px solid {rand}");
        zeile("QLineEdit::placeholder", "color", "{schrift_zart}");
        zeile("QComboBox[zustand=\"bestanden\"]", "color", "{gut}");
        zeile("QComboBox[zustand=\"fehlgeschlagen\"]", "color", "{fehler}");
        zeile("QComboBox[zustand=\"ungeprueft\"]", "color", "{schrift_leise}");
        zeile("QPushButton", "padding", "8px 14px");
        zeile("QPushButton:hover", "border-color", "{rand_stark}");
        zeile("QPushButton:pressed", "background-color", "{auswahl}");
        zeile("QPushButton[rolle=\"haupt\"]", "color", "{akzent_schrift}");
        zeile("QPushButton[rolle=\"haupt\"]:hover", "border-color", "{akzent_dunkel}");
        zeile("QPushButton[rolle=\"zoomknopf\"]:hover", "border-color", "{rand}");
        zeile("QLabel[rolle=\"kopfstatus\"]", "padding", "6px 8px");
        zeile("QPushButton[rolle=\"gefahr\"]", "color", "{fehler}");
        zeile("QPushButton[rolle=\"filterchip\"]:hover", "border-color", "{akzent}");
        zeile("QTableWidget, QTableView#fixierteArtikelspalten, QTableView[rolle=\"lesetabelle\"]", "gridline-color", "{rand}");
        zeile("QTableWidget::item:selected, QTableView#fixierteArtikelspalten::item:selected, QTableView[rolle=\"lesetabelle\"]::item:selected", "background-color",
              "{auswahl}");
        zeile("QHeaderView::section:hover", "background-color", "{hinweis_grund}");
        zeile("QTableCornerButton::section", "background-color", "{flaeche_alt}");
        zeile("QCheckBox::indicator:checked, QGroupBox::indicator:checked", "background-color", "{akzent}");
        zeile("QCheckBox:disabled", "color", "{schrift_leise}");
        zeile("QMenu", "border", "1px solid {rand_stark}");
        zeile("QMenu::separator", "margin", "4px 8px");
        zeile("QListWidget::item", "border-radius", "3px");
        zeile("QProgressBar", "text-align", "center");
        zeile("QProgressBar::chunk", "border-radius", "5px");
        // The centred text stays readable on the filled part: a light fill under dark text.
        zeile("QProgressBar", "color", "{schrift}");
        zeile("QProgressBar::chunk", "background-color", "{auswahl}");
        zeile("QProgressBar::chunk", "border", "1px solid {akzent}");
        zeile("QFrame[rolle=\"filterleiste\"]", "background-color", "{flaeche_alt}");
        zeile("QSplitter::handle", "width", "2px");
        zeile("QScrollArea", "border", "none");
        zeile("QToolTip", "padding", "5px");
        zeile("QScrollBar:vertical", "width", "11px");
        zeile("QScrollBar::handle:vertical", "min-height", "30px");
        zeile("QScrollBar:horizontal", "height", "11px");
        // The zoom slider's groove stands out from the surface in both themes.
        zeile("QSlider::groove:horizontal", "background-color", "{rand_stark}");
        zeile("QSlider::handle:horizontal", "border", "2px solid {akzent}");
    }
    void regelwerte() {
        QFETCH(QString, selektor);
        QFETCH(QString, eigenschaft);
        QFETCH(QString, wert);
        for (bool dunkel : {false, true}) {
            const auto liste = regeln(theme::stylesheet(dunkel));
            // Checked apart from the value, so that a renamed or missing selector is reported by
            // its name and not as an empty result.
            QVERIFY2(regel_index(liste, selektor) >= 0, qPrintable(selektor));
            // The leading colons are needed because the fetched variable wert hides the function
            // of the same name. In light mode "2px solid {akzent}" is expected as "2px solid
            // #0b62d4".
            QCOMPARE(::wert(liste, selektor, eigenschaft), erwartet(wert, theme::palette(dunkel)));
        }
    }

    // Every rule, in the order that decides between equally specific selectors.
    void alle_regeln_in_reihenfolge() {
        // The complete list, compared entry by entry: a rule that is added, removed, renamed,
        // moved or repeated in the sheet needs the same change here. The texts must match the
        // sheet after its blanks are normalised, including the order inside a comma list.
        const QStringList soll{
            "QWidget",
            "QDialog, QMainWindow",
            "QLabel",
            "Flussbereich, QWidget#namensblock, QWidget#bandplatz",
            "QLabel[rolle=\"marke\"]",
            "QLabel[rolle=\"gross\"]",
            "QLineEdit[rolle=\"gross\"]",
            "QLabel[rolle=\"ziffer\"]",
            "QLabel[rolle=\"ueberschrift\"]",
            "QLabel[rolle=\"feldname\"]",
            "QLabel[rolle=\"hinweis\"]",
            "QFrame[rolle=\"leiste\"]",
            "QFrame[rolle=\"leiste\"] QPushButton",
            "QFrame[rolle=\"kopftrenner\"]",
            "QLabel[rolle=\"wortmarke\"]",
            "QLabel[rolle=\"unterzeile\"]",
            "QFrame[rolle=\"reiterzeile\"]",
            "QPushButton[rolle=\"reiter\"]",
            "QPushButton[rolle=\"reiter\"]:hover",
            "QPushButton[rolle=\"reiter\"]:checked",
            "QFrame[rolle=\"band\"]",
            "QLabel[rolle=\"bandgruppe\"]",
            "QFrame[rolle=\"leiste\"] QPushButton:hover",
            "QFrame[rolle=\"leiste\"] QPushButton[rolle=\"haupt\"]",
            "QFrame[rolle=\"leiste\"] QPushButton[rolle=\"haupt\"]:hover",
            "QFrame[rolle=\"leiste\"] QPushButton[rolle=\"haupt\"]:disabled",
            "QFrame[rolle=\"karte\"]",
            "QFrame[rolle=\"karte\"] QLabel",
            "QLabel[rolle=\"kartentitel\"]",
            "QLabel[rolle=\"kartenname\"]",
            "QLabel[rolle=\"angabe\"]",
            "QLabel[rolle=\"bild\"]",
            "QGroupBox",
            "QGroupBox::title",
            "QTabWidget::pane",
            "QTabBar",
            "QTabBar::tab",
            "QTabBar::tab:hover",
            "QTabBar::tab:selected",
            "QTabBar::tab:focus",
            "QTabBar::tab:selected:focus",
            "QTabWidget[rolle=\"detailreiter\"] QTabBar::tab",
            "QComboBox",
            "QComboBox QAbstractItemView",
            "QComboBox QAbstractItemView::item",
            "QComboBox QAbstractItemView::item:hover",
            "QComboBox QAbstractItemView::item:selected",
            "QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QTimeEdit",
            "QLineEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover, QComboBox:hover, QTimeEdit:hover",
            "QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QTimeEdit:focus",
            "QComboBox::drop-down",
            "QComboBox::down-arrow",
            "QDialogButtonBox",
            "QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button",
            "QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button",
            "QSpinBox::up-button:hover, QSpinBox::down-button:hover, QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover, QTimeEdit::up-button:hover, QTimeEdit::down-button:hover",
            "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow",
            "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QTimeEdit::down-arrow",
            "QLineEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QComboBox:disabled, QTimeEdit:disabled",
            "QLineEdit:read-only",
            "QLineEdit::placeholder",
            "QTextEdit, QPlainTextEdit",
            "QTextEdit:focus, QPlainTextEdit:focus",
            "QLabel[verweis=\"true\"]",
            "QLabel[verweis=\"true\"]:focus",
            "QComboBox[zustand=\"bestanden\"]",
            "QComboBox[zustand=\"teilweise\"]",
            "QComboBox[zustand=\"fehlgeschlagen\"]",
            "QComboBox[zustand=\"ungeprueft\"]",
            "QComboBox[kompakt=\"true\"]",
            "QPushButton",
            "QPushButton:hover",
            "QPushButton:pressed",
            "QPushButton:disabled",
            "QPushButton[rolle=\"haupt\"]",
            "QPushButton[rolle=\"haupt\"]:hover",
            "QPushButton[rolle=\"haupt\"]:disabled",
            "QPushButton[rolle=\"zoomknopf\"]",
            "QPushButton[rolle=\"zoomknopf\"]:hover",
            "QPushButton[rolle=\"zoomknopf\"]:pressed",
            "QLabel[rolle=\"kopfstatus\"]",
            "QPushButton[rolle=\"gefahr\"]",
            "QPushButton[rolle=\"gefahr\"]:hover",
            "QPushButton[rolle=\"filterchip\"]",
            "QPushButton[rolle=\"filterchip\"]:hover",
            "QPushButton:focus, QCheckBox:focus, QTabBar::tab:selected:focus",
            "QPushButton[rolle=\"haupt\"]:focus",
            "QTableWidget, QTableView#fixierteArtikelspalten, QTableView[rolle=\"lesetabelle\"]",
            "QTableWidget:focus, QTableView[rolle=\"lesetabelle\"]:focus",
            "QTableWidget::item, QTableView#fixierteArtikelspalten::item, QTableView[rolle=\"lesetabelle\"]::item",
            "QTableWidget::item:hover, QTableView#fixierteArtikelspalten::item:hover, QTableView[rolle=\"lesetabelle\"]::item:hover",
            "QTableWidget::item:selected, QTableView#fixierteArtikelspalten::item:selected, QTableView[rolle=\"lesetabelle\"]::item:selected",
            "QTableWidget::indicator, QTableView#fixierteArtikelspalten::indicator, QTableView[rolle=\"lesetabelle\"]::indicator",
            "QTableWidget::indicator:hover, QTableView#fixierteArtikelspalten::indicator:hover, QTableView[rolle=\"lesetabelle\"]::indicator:hover",
            "QTableWidget::indicator:checked, QTableView#fixierteArtikelspalten::indicator:checked, QTableView[rolle=\"lesetabelle\"]::indicator:checked",
            "QHeaderView",
            "QHeaderView::section",
            "QHeaderView::section:hover",
            "QTableCornerButton::section",
            "QCheckBox::indicator, QGroupBox::indicator",
            "QCheckBox::indicator:hover, QGroupBox::indicator:hover",
            "QCheckBox::indicator:checked, QGroupBox::indicator:checked",
            "QCheckBox:focus",
            "QCheckBox:disabled",
            "QMenu",
            "QMenu::item",
            "QMenu::item:selected",
            "QMenu::item:disabled",
            "QMenu::separator",
            "QListWidget",
            "QListWidget::item",
            "QListWidget::item:selected",
            "QProgressBar",
            "QProgressBar::chunk",
            "QFrame[rolle=\"statusfeld\"]",
            "QFrame[rolle=\"filterleiste\"]",
            "QSplitter::handle",
            "QScrollArea",
            "QScrollArea > QWidget > QWidget",
            "QToolTip",
            "QScrollBar:vertical",
            "QScrollBar::handle:vertical",
            "QScrollBar::add-line, QScrollBar::sub-line",
            "QScrollBar:horizontal",
            "QScrollBar::handle:horizontal",
            "QSlider::groove:horizontal",
            "QSlider::sub-page:horizontal",
            "QSlider::handle:horizontal",
            "QSlider::handle:horizontal:disabled"};
        // Both modes are held to the same list, because the mode may change values but not rules.
        // This is also why reihenfolge() can do with the light sheet.
        for (bool dunkel : {false, true}) {
            QStringList ist;
            for (const Regel& r : regeln(theme::stylesheet(dunkel)))
                ist << r.selektor;
            QCOMPARE(ist, soll);
        }
    }

    // Between equally specific rules the later one wins; these pairs must stay in this order.
    void reihenfolge_data() {
        QTest::addColumn<QString>("frueher");
        QTest::addColumn<QString>("spaeter");
        // One type plus one attribute weighs as much as one type plus one pseudo-state, so
        // position decides. With the danger rule later, its text colour survives disabling;
        // gefahr_bleibt_rot_wenn_gesperrt() checks the effect on a button.
        QTest::newRow("gefahr über disabled") << "QPushButton:disabled" << "QPushButton[rolle=\"gefahr\"]";
        // Again a tie between attribute and pseudo-state. If the general hover rule came later, it
        // would override the main button's own colours wherever the main button's hover rule sets
        // nothing.
        QTest::newRow("haupt über hover") << "QPushButton:hover" << "QPushButton[rolle=\"haupt\"]";
        // A row can be hovered and selected at once, and both selectors weigh the same. The
        // selection has to come later to stay visible under the pointer.
        QTest::newRow("zeile gewählt über hover") << "QTableWidget::item:hover, QTableView#fixierteArtikelspalten::item:hover, QTableView[rolle=\"lesetabelle\"]::item:hover"
                                                  << "QTableWidget::item:selected, QTableView#fixierteArtikelspalten::item:selected, QTableView[rolle=\"lesetabelle\"]::item:selected";
        QTest::newRow("reiter gewählt über hover") << "QTabBar::tab:hover" << "QTabBar::tab:selected";
        QTest::newRow("liste gewählt über hover") << "QComboBox QAbstractItemView::item:hover"
                                                  << "QComboBox QAbstractItemView::item:selected";
        QTest::newRow("zustand nach feldern") << "QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QTimeEdit"
                                              << "QComboBox[zustand=\"bestanden\"]";
        QTest::newRow("zustände") << "QComboBox[zustand=\"fehlgeschlagen\"]" << "QComboBox[zustand=\"ungeprueft\"]";
        QTest::newRow("kompakt nach feldern") << "QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QTimeEdit"
                                              << "QComboBox[kompakt=\"true\"]";
        QTest::newRow("leistenknopf vor hover") << "QFrame[rolle=\"leiste\"] QPushButton"
                                                << "QFrame[rolle=\"leiste\"] QPushButton:hover";
        // A ticked box under the pointer matches both rules, and the later one keeps it looking
        // ticked.
        QTest::newRow("haken nach hover") << "QCheckBox::indicator:hover, QGroupBox::indicator:hover"
                                          << "QCheckBox::indicator:checked, QGroupBox::indicator:checked";
    }
    void reihenfolge() {
        QFETCH(QString, frueher);
        QFETCH(QString, spaeter);
        const auto liste = regeln(theme::stylesheet(false));
        const qsizetype a = regel_index(liste, frueher);
        const qsizetype b = regel_index(liste, spaeter);
        // Both must be found before the positions are compared. A missing first selector gives -1,
        // and -1 < b would pass without proving anything.
        QVERIFY2(a >= 0, qPrintable(frueher));
        QVERIFY2(b >= 0, qPrintable(spaeter));
        QVERIFY(a < b);
    }

    void symbolfarben() {
        for (bool dunkel : {false, true}) {
            const auto liste = regeln(theme::stylesheet(dunkel));
            // File names carry the colour without its number sign: in dark mode "#9aa3b1" leads to
            // "chevron_9aa3b1.png".
            const QString leise = theme::palette(dunkel).at("schrift_leise").mid(1);
            QCOMPARE(wert(liste, "QComboBox::down-arrow", "image"),
                     QStringLiteral("url(%1/chevron_%2.png)").arg(ordner(), leise));
            // The spin boxes' up and down arrows are drawn as plus and minus; the chevron serves
            // the combo box alone.
            QCOMPARE(wert(liste, "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow", "image"),
                     QStringLiteral("url(%1/plus_%2.png)").arg(ordner(), leise));
            QCOMPARE(wert(liste, "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QTimeEdit::down-arrow", "image"),
                     QStringLiteral("url(%1/minus_%2.png)").arg(ordner(), leise));
            // The tick's file name is fixed for both modes, unlike the other glyphs, whose names
            // follow the muted text colour.
            QCOMPARE(wert(liste, "QTableWidget::indicator:checked, QTableView#fixierteArtikelspalten::indicator:checked, QTableView[rolle=\"lesetabelle\"]::indicator:checked",
                          "image"),
                     QStringLiteral("url(%1/haken_ffffff.png)").arg(ordner()));
            // A dialog's close mark takes the theme's colour, not the style's black.
            QCOMPARE(wert(liste, "QDialogButtonBox", "dialog-close-icon"),
                     QStringLiteral("url(%1/kreuz_%2.png)").arg(ordner(), leise));
        }
        // Two palettes: four glyphs each plus the one white tick.
        QCOMPARE(QDir(ordner()).entryList(QDir::Files).size(), 9);
    }

    // What the engine makes of the sheet: specificity before order.
    void karte_macht_labels_durchsichtig() {
        // Two labels with the same role, one in a card and one beside it, so any difference in
        // their ground comes from the card rule. The window is captured as a whole, since a
        // transparent label shows whatever its parent has painted.
        theme::anwenden(qApp, false);
        QWidget grund;
        grund.resize(400, 200);
        auto* karte = new QFrame(&grund);
        karte->setProperty("rolle", "karte");
        karte->setGeometry(0, 0, 200, 200);
        auto* innen = new QLabel(karte);
        innen->setProperty("rolle", "bild");
        innen->setGeometry(20, 20, 160, 160);
        auto* aussen = new QLabel(&grund);
        aussen->setProperty("rolle", "bild");
        aussen->setGeometry(220, 20, 160, 160);
        auto* ohne_regel = new QLabel(&grund);
        ohne_regel->setProperty("rolle", "gibt_es_nicht");
        grund.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grund));
        const QImage bild = grund.grab().toImage();
        // The captured image has device pixels. On a display with ratio 2 the logical point (100,
        // 100) lies at (200, 200), so every probe is scaled.
        const qreal f = bild.devicePixelRatio();
        // The point (100, 100) is inside the inner label, which covers 20 to 180 both ways, and
        // yet it shows the card's surface. The next probe at (300, 100) is inside the outer label,
        // which keeps the ground of its role.
        QCOMPARE(pixel(bild, int(100 * f), int(100 * f)), QColor(theme::HELL.at("flaeche")));
        QCOMPARE(pixel(bild, int(300 * f), int(100 * f)), QColor(theme::HELL.at("flaeche_alt")));
        // The border of its role still applies inside the card.
        QCOMPARE(pixel(bild, int(100 * f), int(20 * f)), QColor(theme::HELL.at("rand")));
    }

    void gefahr_bleibt_rot_wenn_gesperrt() {
        theme::anwenden(qApp, true);
        QPushButton knopf(QStringLiteral("Löschen"));
        knopf.setProperty("rolle", "gefahr");
        knopf.setEnabled(false);
        // The button is never shown, so it has to be polished by hand. Only then does the style
        // sheet's text colour arrive in the widget's palette, where the next line reads it.
        knopf.ensurePolished();
        QCOMPARE(knopf.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(theme::DUNKEL.at("fehler")));
    }

    // A disabled button stays readable wherever it stands: its text against the surface the
    // engine really paints behind it, in both modes, also where a more specific rule (the
    // header bar's main buttons) colours the surface.
    void gesperrt_lesbar_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<QString>("rolle");
        QTest::addColumn<bool>("in_leiste");
        // Twenty rows: two modes, five kinds of button, each inside and outside the header bar.
        for (bool dunkel : {false, true})
            for (const char* rolle : {"", "haupt", "gefahr", "filterchip", "zoomknopf"})
                for (bool leiste : {false, true})
                    QTest::addRow("%s %s%s", dunkel ? "dunkel" : "hell", *rolle ? rolle : "schlicht",
                                  leiste ? " in der Leiste" : "")
                        << dunkel << QString::fromLatin1(rolle) << leiste;
    }
    void gesperrt_lesbar() {
        QFETCH(bool, dunkel);
        QFETCH(QString, rolle);
        QFETCH(bool, in_leiste);
        theme::anwenden(qApp, dunkel);
        QWidget grund;
        grund.resize(400, 120);
        QWidget* eltern = &grund;
        // The bar fills the whole window, so the button's surroundings are entirely the bar's and
        // the rules for buttons inside it apply.
        if (in_leiste) {
            auto* leiste = new QFrame(&grund);
            leiste->setProperty("rolle", "leiste");
            leiste->setGeometry(0, 0, 400, 120);
            eltern = leiste;
        }
        auto* knopf = new QPushButton(QString::fromUtf8("Zugang prüfen"), eltern);
        // The role is set before the button is polished, because attribute selectors are evaluated
        // then. A property changed later takes effect only after the widget is polished again.
        if (!rolle.isEmpty()) knopf->setProperty("rolle", rolle);
        knopf->setEnabled(false);
        knopf->ensurePolished();
        // Room on both sides of the text, so that the ground can be read beside it.
        knopf->setGeometry(10, 10, knopf->sizeHint().width() + 40, knopf->sizeHint().height());
        grund.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grund));
        // Through the window: a button without a surface of its own shows what lies behind it.
        const QImage bild = grund.grab(QRect(knopf->mapTo(&grund, QPoint(0, 0)), knopf->size())).toImage();
        const qreal f = bild.devicePixelRatio();
        // The button is 40 pixels wider than its size hint, so centred text leaves about 20 extra
        // on each side. Five pixels in is past the border and clear of the letters, and half the
        // height keeps away from the rounded corners.
        const QColor flaeche = bild.pixelColor(int(5 * f), bild.height() / 2);
        const QColor schrift = knopf->palette().color(QPalette::Disabled, QPalette::ButtonText);
        // First the colour the engine put into the palette, against the ground that was really
        // painted; the painted text is measured separately below.
        QVERIFY2(testbib::kontrast(schrift, flaeche) >= 4.5,
                 qPrintable(schrift.name() + QStringLiteral(" auf ") + flaeche.name()));
        // What is painted is that text colour, not only what the palette says.
        const QColor gemalt = testbib::staerkster_gegensatz(bild, bild.rect(), flaeche);
        QVERIFY2(testbib::kontrast(gemalt, flaeche) >= 4.5,
                 qPrintable(gemalt.name() + QStringLiteral(" auf ") + flaeche.name()));
    }

    // Glyph files -----------------------------------------------------------------------

    void symbolsatz_hell() {
        // symbole() returns key and value pairs in a fixed order. Other tests reach them by index,
        // such as 2 for the minus and 3 for the tick, so a new glyph in the middle would shift
        // those as well.
        const auto satz = theme::symbole(QStringLiteral("#57606e"));
        QCOMPARE(int(satz.size()), 5);
        const QStringList schluessel{"pfeil_ab", "plus", "minus", "haken", "kreuz"};
        const QStringList dateien{"chevron_57606e.png", "plus_57606e.png", "minus_57606e.png", "haken_ffffff.png",
                                  "kreuz_57606e.png"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(satz[size_t(i)].first, schluessel[i]);
            QCOMPARE(satz[size_t(i)].second, QStringLiteral("url(%1/%2)").arg(ordner(), dateien[i]));
            // A backslash starts an escape in a style sheet, so the path must use forward slashes
            // on Windows too.
            QVERIFY(!satz[size_t(i)].second.contains(u'\\'));
            const QImage bild(ordner() + u'/' + dateien[i], "PNG");
            QVERIFY(!bild.isNull());
            // The tick and the cross are drawn on a field of 16 units, the first three on 18.
            // Files hold two pixels a unit, hence 32 and 36.
            QCOMPARE(bild.size(), i >= 3 ? QSize(32, 32) : QSize(36, 36));
        }
#ifndef Q_OS_WIN
        // Masks the read and write bits of group and others, and none of them may be set: nobody
        // but the owner can list the folder or put files into it.
        QCOMPARE(QFileInfo(ordner()).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                      QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
#endif
        // No temporary leftovers of the atomic write.
        QCOMPARE(QDir(ordner()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    }

    void haken_immer_weiss() {
        const auto satz = theme::symbole(QStringLiteral("#123456"));
        // The call asks for another colour, but the tick's name and picture stay white.
        QCOMPARE(satz[3].second, QStringLiteral("url(%1/haken_ffffff.png)").arg(ordner()));
        const QImage bild(ordner() + QStringLiteral("/haken_ffffff.png"));
        // A point on the second stroke of the tick: (0.6 g, 0.51 g) at g = 16, two pixels a unit.
        const QColor c = bild.pixelColor(int(0.6 * 16 * 2), int(0.51 * 16 * 2));
        // Strokes are smoothed at their edges, so the test asks for a nearly opaque pixel, not a
        // fully opaque one. The point above comes to 19.2 and 16.32 and is cut to pixel (19, 16).
        QVERIFY(c.alpha() > 200);
        // The mask drops the alpha byte, so a pixel with slight transparency still compares by
        // colour alone.
        QCOMPARE(c.rgb() & 0xffffff, QColor(Qt::white).rgb() & 0xffffff);
    }

    // The drawer gets a round pen of 1.8 logical pixels in the asked colour, whatever the
    // size; in the file (two pixels a unit) a straight stroke is 3.6 pixels thick.
    void stift() {
        // Static, so that the lambda can reach them without a capture. The counter is set back
        // below because the initial value is assigned only the first time.
        static QPen gesehen;
        static int aufrufe = 0;
        aufrufe = 0;
        const auto messen = [](QPainter& maler, int g) {
            gesehen = maler.pen();
            ++aufrufe;
            // The real minus is drawn as well, so the same file can be measured for the stroke's
            // thickness afterwards.
            theme::minus_zeichnen(maler, g);
        };
        // A glyph name used nowhere else in this class: an existing file would be kept as it is,
        // and then the drawer would not be called. The size of 16 units gives the 32 pixel image
        // checked below.
        const QString pfad = theme::_symbol_datei("probe", "#57606e", messen, 16);
        QCOMPARE(aufrufe, 1);
        QCOMPARE(gesehen.widthF(), 1.8);
        QCOMPARE(gesehen.capStyle(), Qt::RoundCap);
        QCOMPARE(gesehen.joinStyle(), Qt::RoundJoin);
        QCOMPARE(gesehen.color(), QColor(QStringLiteral("#57606e")));

        // Coverage summed down one column through the middle of the minus stroke.
        const QImage bild(pfad);
        QCOMPARE(bild.size(), QSize(32, 32));
        double deckung = 0;
        // Adding up the coverage measures the thickness even where the edges fall inside a pixel.
        // A stroke of 3.6 centred on 16 runs from 14.2 to 17.8, and its four pixels give 0.8 + 1 +
        // 1 + 0.8.
        for (int y = 0; y < bild.height(); ++y) deckung += bild.pixelColor(16, y).alphaF();
        QVERIFY2(qAbs(deckung - 3.6) < 0.25, qPrintable(QString::number(deckung)));
    }

    // The test library's data folder is also the runtime and temporary folder, so applying
    // the theme never writes into the session's own (here a stand-in) glyph folder.
    void glyphen_im_datenordner() {
        QTemporaryDir sitzung;
        const testbib::Umgebung echt("XDG_RUNTIME_DIR", sitzung.path());
        {
            const testbib::Datenordner eigen;
            theme::anwenden(qApp, true);
            QVERIFY(QFile::exists(eigen.laufzeit() + QStringLiteral("/kelvaro_symbole/chevron_9aa3b1.png")));
        }
        // Looked at after the block, so that anything written while the data folder is being torn
        // down would show as well.
        QVERIFY(QDir(sitzung.path()).isEmpty());
    }

    // Where the strokes are: opaque on the line, clear away from it (file pixels = 2 x logical).
    void geometrie_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("groesse");
        QTest::addColumn<QPointF>("punkt");
        QTest::addColumn<bool>("gedeckt");
        // Points are in the glyph's own units and are doubled for the file: (9, 11.2) is read at
        // pixel (18, 22) of the 36 by 36 image.
        QTest::newRow("chevron spitze") << "chevron" << 18 << QPointF(9, 11.2) << true;
        QTest::newRow("chevron links") << "chevron" << 18 << QPointF(5.2, 7.2) << true;
        QTest::newRow("chevron innen leer") << "chevron" << 18 << QPointF(9, 6.5) << false;
        QTest::newRow("chevron unten leer") << "chevron" << 18 << QPointF(9, 15) << false;
        QTest::newRow("plus senkrecht") << "plus" << 18 << QPointF(9, 5) << true;
        QTest::newRow("plus waagrecht") << "plus" << 18 << QPointF(5, 9) << true;
        QTest::newRow("plus ecke leer") << "plus" << 18 << QPointF(5, 5) << false;
        QTest::newRow("minus mitte") << "minus" << 18 << QPointF(9, 9) << true;
        // The same point is covered in the plus, so this row tells the two glyphs apart.
        QTest::newRow("minus ohne senkrechte") << "minus" << 18 << QPointF(9, 5) << false;
        QTest::newRow("minus ende") << "minus" << 18 << QPointF(15.5, 9) << false;
        QTest::newRow("haken knick") << "haken" << 16 << QPointF(6.88, 11.0) << true;
        QTest::newRow("haken oben rechts") << "haken" << 16 << QPointF(12.0, 5.3) << true;
        QTest::newRow("haken oben links leer") << "haken" << 16 << QPointF(4, 3) << false;
    }
    void geometrie() {
        QFETCH(QString, name);
        QFETCH(int, groesse);
        QFETCH(QPointF, punkt);
        QFETCH(bool, gedeckt);
        // Writes all the glyphs; the row then reads the one it names. The returned values are not
        // needed here.
        theme::symbole(QStringLiteral("#57606e"));
        const QString farbe = name == "haken" ? QStringLiteral("ffffff") : QStringLiteral("57606e");
        const QImage bild(QStringLiteral("%1/%2_%3.png").arg(ordner(), name, farbe));
        QCOMPARE(bild.size(), QSize(2 * groesse, 2 * groesse));
        const QColor c = bild.pixelColor(int(punkt.x() * 2), int(punkt.y() * 2));
        if (gedeckt) {
            QVERIFY2(c.alpha() > 200, qPrintable(QString::number(c.alpha())));
            QCOMPARE(c.rgb() & 0xffffff, QColor(u'#' + farbe).rgb() & 0xffffff);
        } else {
            // Clear means an alpha of exactly 0, so smoothing must not reach the point either.
            // With a pen of 1.8 units, a new row's empty point has to lie clearly more than 0.9
            // units from the middle of any stroke.
            QCOMPARE(c.alpha(), 0);
        }
        // Holds for every row: the canvas starts transparent and no glyph reaches the corner.
        QCOMPARE(bild.pixelColor(0, 0).alpha(), 0);
    }

    void farbteil_des_namens() {
        // The colour goes into the file name just as it was written, so capitals and small letters
        // give two names for the same colour. Where the file system ignores case, both names mean
        // one file, and the existence check below still holds.
        const QString gross = theme::_symbol_datei("chevron", "#57606E", &theme::chevron_zeichnen);
        const QString klein = theme::_symbol_datei("chevron", "#57606e", &theme::chevron_zeichnen);
        QCOMPARE(gross, ordner() + QStringLiteral("/chevron_57606E.png"));
        QCOMPARE(klein, ordner() + QStringLiteral("/chevron_57606e.png"));
        // Both leading number signs are stripped, not just the first.
        QCOMPARE(theme::_symbol_datei("plus", "##abcdef", &theme::plus_zeichnen),
                 ordner() + QStringLiteral("/plus_abcdef.png"));
        QVERIFY(QFile::exists(gross) && QFile::exists(klein));
        // Name parts never leave the folder.
        QCOMPARE(theme::_symbol_datei("../x", "#57606e", &theme::plus_zeichnen), QString());
        // The colour is refused on the same terms as the glyph name: with the number sign gone,
        // "../../x" would climb out of the folder. A refusal shows as an empty path.
        QCOMPARE(theme::_symbol_datei("plus", "#../../x", &theme::plus_zeichnen), QString());
    }

    void vorhandene_datei_bleibt() {
        // The test makes the folder itself, because init() left a new data folder in which no
        // glyph has been drawn yet.
        QVERIFY(QDir().mkpath(ordner()));
        QFile leer(ordner() + QStringLiteral("/minus_57606e.png"));
        QVERIFY(leer.open(QIODevice::WriteOnly));
        leer.close();
        // The empty file is no valid PNG, which makes it a good marker: any redrawing would give
        // it content. It is still named in the result, so existence alone decides and the content
        // is not checked.
        const auto satz = theme::symbole(QStringLiteral("#57606e"));
        QCOMPARE(satz[2].second, QStringLiteral("url(%1)").arg(leer.fileName()));
        QCOMPARE(QFileInfo(leer.fileName()).size(), 0);
        // A deleted file is drawn again by the next build of the sheet.
        const QString chevron = ordner() + QStringLiteral("/chevron_57606e.png");
        // Removing succeeds only if the file is there, so this also shows that the call above drew
        // the missing chevron beside the kept minus.
        QVERIFY(QFile::remove(chevron));
        // Called for its side effect alone: the light sheet asks for the same colour and so for
        // the same file name.
        theme::stylesheet(false);
        QVERIFY(!QImage(chevron).isNull());
    }

    // A blank in the folder (a user name with a blank) must not cut the image value short.
    void pfad_mit_leerzeichen() {
        const QString basis = daten->pfad() + QStringLiteral("/Max Muster");
        QVERIFY(QDir().mkpath(basis));
        // From here on ordner() no longer names the folder in use, so the expected paths are built
        // from basis.
        const testbib::Umgebung xdg_leer("XDG_RUNTIME_DIR", basis);
        const auto satz = theme::symbole(QStringLiteral("#57606e"));
        // Quotes appear only because of the blank; symbolsatz_hell() expects the bare form for a
        // path without one.
        QCOMPARE(satz[0].second, QStringLiteral("url(\"%1/kelvaro_symbole/chevron_57606e.png\")").arg(basis));
        QVERIFY(QFile::exists(basis + QStringLiteral("/kelvaro_symbole/chevron_57606e.png")));
        // The toolkit takes the quoted form.
        QComboBox feld;
        feld.setStyleSheet(QStringLiteral("QComboBox::down-arrow { image: %1; }").arg(satz[0].second));
        static QStringList meldungen;
        meldungen.clear();
        const auto alt = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { meldungen << m; });
        feld.show();
        // Capturing the widget forces it to paint, and with that to load the arrow's picture, so a
        // path cut at the blank would be reported while the handler is listening.
        feld.grab();
        qInstallMessageHandler(alt);
        // Stricter than qt_liest_das_blatt(): any message at all fails the test.
        QVERIFY2(meldungen.isEmpty(), qPrintable(meldungen.join(u'\n')));
    }

    void kein_speicherbarer_ort() {
        // The folder name is taken by a file: the glyphs are left out, nothing else breaks.
        QFile im_weg(ordner());
        // Opening for writing creates the file under the very name the glyph folder needs, so that
        // folder cannot be made.
        QVERIFY(im_weg.open(QIODevice::WriteOnly));
        im_weg.close();
        for (const auto& [schluessel, w] : theme::symbole(QStringLiteral("#57606e")))
            QCOMPARE(w, QStringLiteral("none"));
        // The sheet is still built, and the placeholders for the images are replaced by a valid
        // value and not left standing.
        QVERIFY(theme::stylesheet(false).contains(QStringLiteral("image: none")));
    }

#ifndef Q_OS_WIN
    // Without a runtime folder the private folder under the temporary folder is used; a name
    // that someone else planted there (here a symlink) is refused and nothing is written.
    void fremder_ordner_abgelehnt() {
        QTemporaryDir tmp;
        QTemporaryDir ziel;
        // Passing no value takes the variable away for the life of this object, which leads to the
        // fallback under the temporary folder.
        const testbib::Umgebung ohne("XDG_RUNTIME_DIR", std::nullopt);
        // Qt takes its temporary folder from TMPDIR on Unix, so the fallback lands in this test's
        // own folder and not in the system's.
        const testbib::Umgebung temp("TMPDIR", tmp.path());
        // The fallback carries the numeric user id, so users who share a temporary folder do not
        // meet: id 1000 gives a name ending in "-1000".
        const QString privat = tmp.path() + QStringLiteral("/kelvaro-") + QString::number(getuid());
        QVERIFY(QFile::link(ziel.path(), privat));
        for (const auto& [schluessel, w] : theme::symbole(QStringLiteral("#57606e")))
            QCOMPARE(w, QStringLiteral("none"));
        QVERIFY(QDir(ziel.path()).isEmpty());

        // A symlinked glyph folder inside a real private folder is refused as well.
        QVERIFY(QFile::remove(privat));
        QVERIFY(QDir().mkpath(privat));
        QVERIFY(QFile::link(ziel.path(), privat + QStringLiteral("/kelvaro_symbole")));
        // One entry is enough here, since the glyphs share the folder that is being refused.
        QCOMPARE(theme::symbole(QStringLiteral("#57606e"))[0].second, QStringLiteral("none"));
        QVERIFY(QDir(ziel.path()).isEmpty());

        // The counter-check: with the link gone and all else unchanged the same call succeeds, so
        // the refusals above were due to the links and not to the set-up.
        QVERIFY(QFile::remove(privat + QStringLiteral("/kelvaro_symbole")));
        QCOMPARE(theme::symbole(QStringLiteral("#57606e"))[0].second,
                 QStringLiteral("url(%1/kelvaro_symbole/chevron_57606e.png)").arg(privat));
    }
#endif

    // A field gets the width its whole placeholder needs, up to the cap; where it stays narrower
    // the placeholder stands below the owner's tool tip, and leaves it once the field is wide
    // enough. A tool tip the owner sets meanwhile is kept as the owner's.
    void platzhalter_ganz() {
        const QString eigener = QStringLiteral("Eigener Hinweis");
        const QString platzhalter = QString::fromUtf8("frei, z. B. „Aktionsware bis KW 12“");
        QWidget fenster;
        auto* zeile = new QHBoxLayout(&fenster);
        auto* feld = new QLineEdit(&fenster);
        // A maximum of 40 lies below the cap of 80, so the width of 80 found later must come from
        // platzhalter_ganz().
        feld->setMaximumWidth(40);
        feld->setToolTip(eigener);
        feld->setPlaceholderText(platzhalter);
        zeile->addWidget(feld);
        zeile->addStretch();
        theme::platzhalter_ganz(feld, 80);
        fenster.resize(600, 60);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QCOMPARE(feld->minimumWidth(), 80);
        // Layout and tool tip follow through events, so these checks wait for the value and do not
        // expect it at once.
        QTRY_COMPARE(feld->width(), 80);
        QTRY_COMPARE(feld->toolTip(), eigener + QStringLiteral("\n\n") + platzhalter);

        // The upper limit is lifted first; with the old one still in force, a minimum of 500 would
        // contradict it.
        feld->setMaximumWidth(QWIDGETSIZE_MAX);
        feld->setMinimumWidth(500);
        QTRY_COMPARE(feld->width(), 500);
        QTRY_COMPARE(feld->toolTip(), eigener);
        // Guards the example itself: the placeholder really fits into 500 pixels in this font, so
        // the tool tip lost it for the right reason.
        QVERIFY(feld->fontMetrics().horizontalAdvance(platzhalter) < feld->width());

        // Set while the field is wide and the tool tip holds only the owner's text. The last check
        // then shows that "Neu" became the new base and the earlier text does not come back.
        feld->setToolTip(QStringLiteral("Neu"));
        // The minimum goes down before the maximum, for the same reason as above: the two limits
        // must not cross.
        feld->setMinimumWidth(80);
        feld->setMaximumWidth(80);
        QTRY_COMPARE(feld->toolTip(), QStringLiteral("Neu\n\n") + platzhalter);
    }
};

// Written out in place of QTEST_MAIN because one sheet has to be built before the application
// object exists, and that macro creates the object first. The two results go into the file's
// globals, where ohne_anwendung() reads them.
int main(int argc, char** argv) {
    // Before the application object exists: no pictures, and no folder touched.
    QTemporaryDir vorher;
    {
        // An empty folder stands in for the runtime folder, so a glyph folder found there
        // afterwards can only have been made by the call below.
        const testbib::Umgebung xdg("XDG_RUNTIME_DIR", vorher.path());
        sheet_ohne_anwendung = theme::stylesheet(false);
        ordner_ohne_anwendung_angelegt = QFileInfo::exists(vorher.path() + QStringLiteral("/kelvaro_symbole"));
    }
    QApplication app(argc, argv);
    TestTheme test;
    // Returns the number of failed tests as the exit code, so zero means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_theme.moc"
