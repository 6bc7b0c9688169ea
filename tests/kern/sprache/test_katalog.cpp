// The shipped English catalogue against the program's sources: every text literal handed to
// `t` or `t_n` has its entry, of the right kind, with the same placeholders as the German
// text. Texts built at run time (tables, variables) are beyond this test. And no German
// literal reaches the windows' screen text without `t`, none is stored as a reason or state
// that no display function knows, and no kern error carries one without `t`.
#include "bib/testdaten.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The program's source tree, beside the tests' data folder.
QString quellwurzel() {
    return QDir(testbib::testdaten(u"/../..")).absolutePath();
}

// One C++ string literal's content without its quotes, escapes resolved.
QString literal_lesen(QStringView roh) {
    QString text;
    for (qsizetype i = 0; i < roh.size(); ++i) {
        const QChar c = roh[i];
        if (c != u'\\' || i + 1 >= roh.size()) {
            text += c;
            continue;
        }
        const QChar e = roh[++i];
        if (e == u'n') {
            text += u'\n';
        } else if (e == u't') {
            text += u'\t';
        } else if (e == u'u' || e == u'U') {
            const int stellen = e == u'u' ? 4 : 8;
            const char32_t code = roh.mid(i + 1, stellen).toUInt(nullptr, 16);
            text += QString::fromUcs4(&code, 1);
            i += stellen;
        } else {
            text += e;  // \" \\ \'
        }
    }
    return text;
}

// Adjacent literals ("a " "b") as the compiler joins them.
QString literale_verbinden(const QString& folge) {
    static const QRegularExpression einzel(QStringLiteral("u?\"((?:[^\"\\\\]|\\\\.)*)\""));
    QString text;
    for (auto it = einzel.globalMatch(folge); it.hasNext();) text += literal_lesen(it.next().capturedView(1));
    return text;
}

QSet<QString> platzhalter(const QString& text) {
    static const QRegularExpression muster(QStringLiteral("\\{[a-z_]+\\}"));
    QSet<QString> menge;
    for (auto it = muster.globalMatch(text); it.hasNext();) menge.insert(it.next().captured());
    return menge;
}

struct Fund {
    QString eins;  // for `t`: the text
    QString mehr;  // for `t_n`: the plural; empty for `t`
    QString ort;   // file:line
};

// The calls of `t` and `t_n` whose text arguments are literals, outside comment lines.
QList<Fund> funde_lesen(const QString& datei, const QString& name) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList zeilen = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString& zeile : zeilen)
        if (zeile.trimmed().startsWith(QStringLiteral("//"))) zeile.clear();
    const QString inhalt = zeilen.join(u'\n');

    const QString folge = QStringLiteral("((?:u?\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)");
    static const QRegularExpression aufruf(QStringLiteral("(?<![\\w.>:])(?:sprache::)?t\\(\\s*") + folge +
                                           QStringLiteral("[,)]"));
    static const QRegularExpression zaehlaufruf(QStringLiteral("(?<![\\w.>:])(?:sprache::)?t_n\\(\\s*") + folge +
                                                QStringLiteral(",\\s*") + folge + QStringLiteral(","));
    QList<Fund> funde;
    const auto ort = [&](qsizetype stelle) {
        return name + u':' + QString::number(inhalt.left(stelle).count(u'\n') + 1);
    };
    for (auto it = aufruf.globalMatch(inhalt); it.hasNext();) {
        const auto m = it.next();
        funde.append({literale_verbinden(m.captured(1)), QString(), ort(m.capturedStart())});
    }
    for (auto it = zaehlaufruf.globalMatch(inhalt); it.hasNext();) {
        const auto m = it.next();
        funde.append({literale_verbinden(m.captured(1)), literale_verbinden(m.captured(2)), ort(m.capturedStart())});
    }
    // A text told apart by its place: its catalogue key is "text|bezug".
    static const QRegularExpression bezugsaufruf(QStringLiteral("(?<![\\w.>:])(?:sprache::)?t_bei\\(\\s*") + folge +
                                                 QStringLiteral(",\\s*") + folge + QStringLiteral("\\)"));
    for (auto it = bezugsaufruf.globalMatch(inhalt); it.hasNext();) {
        const auto m = it.next();
        funde.append({literale_verbinden(m.captured(2)) + u'|' + literale_verbinden(m.captured(1)), QString(),
                      ort(m.capturedStart())});
    }
    return funde;
}

QList<Fund> alle_funde() {
    QList<Fund> funde;
    const QDir app(quellwurzel() + QStringLiteral("/app"));
    QDirIterator it(app.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString datei = it.next();
        funde += funde_lesen(datei, app.relativeFilePath(datei));
    }
    return funde;
}

// A word beginning with "Shop". The German interface turns it into "Händler" but cannot
// inflect it ("dieses Shops" would read "dieses Händler"), so German texts name the retailer
// themselves. Placeholders and addresses are lower case ("{shop}", "shop.test"), and a word
// that only contains it ("Webshop") is not the retailer.
bool sagt_shop(const QString& text) {
    static const QRegularExpression shop(QStringLiteral("\\bShop"), QRegularExpression::UseUnicodePropertiesOption);
    return shop.match(text).hasMatch();
}


// ---- German shown without `t` in the window tree ---------------------------------------
//
// The rule: in app/gui, the arguments of a call that puts text on screen (a widget's text
// setters, the constructors of labels, buttons, items and actions, menu and tab entries, the
// status, hint and progress lines) hold no string literal with a German word outside the
// calls of `t` and `t_n`. A German word is a word with an umlaut or "ß", or one of a few
// common German words. Texts composed elsewhere and handed over in a variable are beyond this
// scan, and so is the developers' protocol (`melden(protokoll, …)`), which is no screen.

// The source without its comments, lines kept, strings and characters as they stand.
QString ohne_kommentare(const QString& text) {
    QString aus;
    aus.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar n = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u'"' || (c == u'\'' && i + 2 < text.size() && (text[i + 2] == u'\'' || n == u'\\'))) {
            // A literal to its closing quote.
            const QChar ende = c;
            aus += c;
            for (++i; i < text.size() && text[i] != ende && text[i] != u'\n'; ++i) {
                aus += text[i];
                if (text[i] == u'\\' && i + 1 < text.size()) aus += text[++i];
            }
            if (i < text.size()) aus += text[i];
        } else if (c == u'/' && n == u'/') {
            while (i < text.size() && text[i] != u'\n') ++i;
            if (i < text.size()) aus += u'\n';
        } else if (c == u'/' && n == u'*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == u'*' && text[i + 1] == u'/'); ++i)
                if (text[i] == u'\n') aus += u'\n';
            ++i;
        } else {
            aus += c;
        }
    }
    return aus;
}

// The position of the parenthesis that closes the one at `auf`, literals skipped; the end of
// the text when none does.
qsizetype klammer_zu(const QString& text, qsizetype auf) {
    int tiefe = 0;
    for (qsizetype i = auf; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || (c == u'\'' && i + 2 < text.size() && (text[i + 2] == u'\'' || text[i + 1] == u'\\'))) {
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == u'\\') ++i;
        } else if (c == u'(') {
            ++tiefe;
        } else if (c == u')' && --tiefe == 0) {
            return i;
        }
    }
    return text.size();
}

struct Anzeigefund {
    QString ort;
    QString text;
};

// The source without its comments.
QString quelltext(const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return ohne_kommentare(QString::fromUtf8(f.readAll()));
}

// `text` with every call of `t` and `t_n` (its placeholders' values included) replaced by "T".
QString ohne_uebersetzte(QString text) {
    static const QRegularExpression uebersetzt(QStringLiteral("(?<![\\w.>:])(?:sprache::)?t(?:_n|_bei)?\\s*\\("));
    for (QRegularExpressionMatch t = uebersetzt.match(text); t.hasMatch(); t = uebersetzt.match(text)) {
        const qsizetype zu = klammer_zu(text, t.capturedEnd() - 1);
        text = text.left(t.capturedStart()) + u'T' + text.mid(zu + 1);
    }
    return text;
}

// The string literals of `text` with a German word: a word with an umlaut or "ß", or one of a
// few common German words and words of the program's reasons, or a German opening quote.
QStringList deutsche_literale(const QString& text) {
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression deutsch(
        QStringLiteral("[äöüÄÖÜß„]|\\b(und|oder|von|wird|werden|nicht|der|die|das|mit|auf|für|bei|ist|sind|kein|"
                       "keine|noch|[Bb]itte|warte|geprüft|gelesen|Einträge|Händler\\w*|Produkt\\w*|Preis\\w*|abweichend\\w*)\\b"),
        QRegularExpression::UseUnicodePropertiesOption);
    QStringList funde;
    for (auto l = literal.globalMatch(text); l.hasNext();) {
        const QString inhalt = l.next().captured(1);
        if (deutsch.match(inhalt).hasMatch()) funde << inhalt;
    }
    return funde;
}

QString zeile_von(const QString& inhalt, qsizetype stelle) {
    return QString::number(inhalt.left(stelle).count(u'\n') + 1);
}

QList<Anzeigefund> deutsch_ohne_t(const QString& datei, const QString& name) {
    const QString inhalt = quelltext(datei);
    static const QRegularExpression anzeige(QStringLiteral(
        "(?<![\\w])_?(setText|setWindowTitle|setToolTip|setPlaceholderText|setStatusTip|setWhatsThis|setTabText|"
        "addItems?|addTab|addAction|addMenu|addRow|showMessage|setLabelText|setHtml|setTitle|setSuffix|setPrefix|"
        "setSpecialValueText|setInformativeText|setHeaderLabels|setHorizontalHeaderLabels|QLabel|QPushButton|"
        "QCheckBox|QRadioButton|QGroupBox|QAction|QTableWidgetItem|QListWidgetItem|QTreeWidgetItem|melden|"
        "fortschritt|status_setzen|ampel|hinweis|meldung)\\s*\\("));
    QList<Anzeigefund> funde;
    for (auto it = anzeige.globalMatch(inhalt); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype auf = m.capturedEnd() - 1;
        const QString argumente = inhalt.mid(auf + 1, klammer_zu(inhalt, auf) - auf - 1);
        if (argumente.trimmed().startsWith(QStringLiteral("protokoll"))) continue;
        // What `t` gets is translated, its placeholders' values included.
        for (const QString& text : deutsche_literale(ohne_uebersetzte(argumente)))
            funde.append({name + u':' + zeile_von(inhalt, m.capturedStart()), text});
    }
    return funde;
}

// ---- Stored reasons and states in German words of their own ------------------------------
//
// A template run's reasons, the problem list's reasons and a source's states are stored in
// German and translated where they are shown, by finding the stored text among the patterns
// the display functions know (vorlagen::laufgrund, vokabular::laufzustand). A German literal
// written into one of them directly is a text no display function knows: English would show
// it as stored. The rule: in app, a statement that writes a reason or state member ("grund",
// "blockiert", "fehlend", "letzter_status") or adds to the list of open fields holds no German
// literal outside `t`.
QList<Anzeigefund> gespeichert_ohne_muster(const QString& datei, const QString& name) {
    const QString inhalt = quelltext(datei);
    // A member written in an initialiser ({"grund", …}: the statement starts after the brace) or
    // by assignment, or an open field added.
    static const QRegularExpression gespeichert(QStringLiteral(
        "\\A\\s*\"(grund|blockiert|fehlend|letzter_status)\",|\\[\"(grund|blockiert|fehlend|letzter_status)\"\\]\\s*=(?!=)|"
        "\\bfehlend\\s*(<<|\\.push_back|\\.append)|\\bblockiergrund\\s*=(?!=)"));
    QList<Anzeigefund> funde;
    qsizetype anfang = 0;
    // Statements end at a semicolon outside literals and parentheses.
    int tiefe = 0;
    for (qsizetype i = 0; i < inhalt.size(); ++i) {
        const QChar c = inhalt[i];
        if (c == u'"' || (c == u'\'' && i + 2 < inhalt.size() && (inhalt[i + 2] == u'\'' || inhalt[i + 1] == u'\\'))) {
            for (++i; i < inhalt.size() && inhalt[i] != c; ++i)
                if (inhalt[i] == u'\\') ++i;
            continue;
        }
        if (c == u'(') ++tiefe;
        if (c == u')' && tiefe > 0) --tiefe;
        if ((c != u';' || tiefe != 0) && c != u'{' && c != u'}') continue;
        const QString satz = inhalt.mid(anfang, i - anfang);
        if (gespeichert.match(satz).hasMatch())
            for (const QString& text : deutsche_literale(ohne_uebersetzte(satz)))
                funde.append({name + u':' + zeile_von(inhalt, anfang + satz.size() - satz.trimmed().size()), text});
        anfang = i + 1;
    }
    return funde;
}

// ---- Kern messages in German without `t` --------------------------------------------------
//
// A kern error carries the finished user message, and the window shows it as it comes: the
// failure of a document fetch reaches the notices button's box through its job as the text the
// unit made, a damaged package's detail the import's box. So every unit words its messages
// through `t` where it makes them. The rule: in app/kern, the arguments of a thrown error
// (Eingabefehler, Laufzeitfehler, Fehler, SqlFehler) or of the refusal helper (ungueltig) and
// the texts of the document fetch's messages (.unerreichbar, .zu_gross, .status_anfang,
// .nicht_gefunden) hold no German literal outside `t`. A message no user meets (a fault of the
// program itself) is marked with `basis::intern` and stays as it is.
// The value of an initialiser's member that begins at `anfang`: up to the next member or the
// end of the initialiser, literals and nested brackets skipped.
QString initialiserwert(const QString& inhalt, qsizetype anfang) {
    qsizetype ende = anfang;
    for (int tiefe = 0; ende < inhalt.size(); ++ende) {
        const QChar c = inhalt[ende];
        if (c == u'"') {
            for (++ende; ende < inhalt.size() && inhalt[ende] != u'"'; ++ende)
                if (inhalt[ende] == u'\\') ++ende;
        } else if (c == u'(' || c == u'{') {
            ++tiefe;
        } else if ((c == u')' || c == u'}') && tiefe-- == 0) {
            break;
        } else if (c == u',' && tiefe == 0) {
            break;
        }
    }
    return inhalt.mid(anfang, ende - anfang);
}

// `text` with every message marked as one no user meets (`intern(…)`) replaced by "I".
QString ohne_internes(QString text) {
    static const QRegularExpression intern(QStringLiteral("(?<![\\w.>:])(?:basis::)?intern\\s*\\("));
    for (QRegularExpressionMatch m = intern.match(text); m.hasMatch(); m = intern.match(text)) {
        const qsizetype zu = klammer_zu(text, m.capturedEnd() - 1);
        text = text.left(m.capturedStart()) + u'I' + text.mid(zu + 1);
    }
    return text;
}

QList<Anzeigefund> meldung_ohne_t(const QString& datei, const QString& name) {
    const QString inhalt = quelltext(datei);
    static const QRegularExpression meldung(QStringLiteral(
        "(?<![\\w])(Eingabefehler|Laufzeitfehler|Fehler|SqlFehler|ungueltig)\\s*\\(|"
        "\\.(unerreichbar|zu_gross|status_anfang|nicht_gefunden)\\s*=\\s*"));
    QList<Anzeigefund> funde;
    for (auto it = meldung.globalMatch(inhalt); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString argumente;
        if (m.capturedLength(1) > 0) {
            const qsizetype auf = m.capturedEnd() - 1;
            argumente = inhalt.mid(auf + 1, klammer_zu(inhalt, auf) - auf - 1);
        } else {
            argumente = initialiserwert(inhalt, m.capturedEnd());
        }
        for (const QString& text : deutsche_literale(ohne_internes(ohne_uebersetzte(argumente))))
            funde.append({name + u':' + zeile_von(inhalt, m.capturedStart()), text});
    }
    return funde;
}

// ---- Answers of refusable operations in German without `t` ---------------------------------
//
// An operation that may be refused returns its flag with the finished message, and the window
// shows that message as it comes (a status line, a box): the store's answers on creating and
// deleting a profile reach the markets window so. The rule: in app, the message of a returned
// pair ("return {true, …}", "return {false, …}") holds no German literal outside `t`.
QList<Anzeigefund> antwort_ohne_t(const QString& datei, const QString& name) {
    const QString inhalt = quelltext(datei);
    static const QRegularExpression antwort(QStringLiteral("(?<![\\w])return\\s*\\{\\s*(?:true|false)\\s*,"));
    QList<Anzeigefund> funde;
    for (auto it = antwort.globalMatch(inhalt); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (const QString& text : deutsche_literale(ohne_uebersetzte(initialiserwert(inhalt, m.capturedEnd()))))
            funde.append({name + u':' + zeile_von(inhalt, m.capturedStart()), text});
    }
    return funde;
}

using Scan = QList<Anzeigefund> (*)(const QString& datei, const QString& name);

// What `scan` finds in a source file "x.cpp" of `inhalt`, each as "place|text".
QStringList im_beispiel(Scan scan, const char* inhalt) {
    QTemporaryDir ordner;
    QFile f(ordner.filePath(QStringLiteral("x.cpp")));
    if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) < 0) return {QStringLiteral("nicht geschrieben")};
    f.close();
    QStringList gelesen;
    for (const Anzeigefund& fund : scan(f.fileName(), QStringLiteral("x.cpp"))) gelesen << fund.ort + u'|' + fund.text;
    return gelesen;
}

// Every finding of `scan` in the files of `ordner` below app, each also as a warning line (the
// failure message may be cut).
QStringList alle_anzeigefunde(const QString& ordner, Scan scan) {
    const QDir app(quellwurzel() + QStringLiteral("/app"));
    QStringList gefunden;
    QDirIterator it(app.filePath(ordner), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString datei = it.next();
        for (const Anzeigefund& fund : scan(datei, app.relativeFilePath(datei)))
            gefunden << fund.ort + QStringLiteral(": ") + fund.text;
    }
    for (const QString& fund : gefunden) qWarning().noquote() << fund;
    return gefunden;
}
}  // namespace

class TestKatalog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(QFile::exists(quellwurzel() + QStringLiteral("/app/sprachen/en.json")));
        sprache::programmordner_setzen(quellwurzel());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
    }
    void cleanupTestCase() {
        sprache::waehlen(QStringLiteral("de"));
        sprache::programmordner_setzen(QString());
    }

    // The scanner itself: the call forms the sources use.
    void funde_im_quelltext() {
        QTemporaryDir ordner;
        QFile f(ordner.filePath(QStringLiteral("x.cpp")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\n"
                "a = t(\"Eins\");  b = sprache::t(u\"Zwei {x}\", {{u\"x\", y}});\n"
                "c = t(\"Drei \"\n"
                "      \"und \\\"vier\\\"\\n\");\n"
                "   // t(\"Kommentar\")\n"
                "d = feld.t(\"Methode\"); e = mit_t(\"Anderes\");\n"
                "f = t_n(\"{n} Quelle\", \"{n} Quellen\", n);\n"
                "g = sprache::t_n(u\"Das Feld\", \"Alle {n} \"\n"
                "                 \"Felder\", n, {});\n"
                "h = t(variable);\n");
        f.close();
        QStringList gelesen;
        for (const Fund& fund : funde_lesen(f.fileName(), QStringLiteral("x.cpp")))
            gelesen << fund.eins + u'|' + fund.mehr + u'|' + fund.ort;
        QCOMPARE(gelesen, (QStringList{"Eins||x.cpp:2", "Zwei {x}||x.cpp:2", "Drei und \"vier\"\n||x.cpp:3",
                                       "{n} Quelle|{n} Quellen|x.cpp:7", "Das Feld|Alle {n} Felder|x.cpp:8"}));
    }

    void jeder_text_hat_seinen_eintrag() {
        const QList<Fund> funde = alle_funde();
        // Far more than a broken scanner would find.
        QVERIFY2(funde.size() > 500, qPrintable(QString::number(funde.size())));
        QStringList fehler;
        for (const Fund& fund : funde) {
            if (fund.mehr.isEmpty()) {
                const QString englisch = sprache::t(fund.eins);
                if (!sprache::fehlende().isEmpty()) {
                    fehler << fund.ort + QStringLiteral(": kein Eintrag für ") + fund.eins;
                    sprache::waehlen(QStringLiteral("en"));  // forgets the miss
                } else if (platzhalter(englisch) != platzhalter(fund.eins)) {
                    fehler << fund.ort + QStringLiteral(": andere Platzhalter in ") + englisch;
                }
                continue;
            }
            // A caller's "{n}" wins and stays unfilled, so both forms come back as they stand.
            const QString eins = sprache::t_n(fund.eins, fund.mehr, 1, {{u"n", QStringLiteral("{n}")}});
            const QString mehr = sprache::t_n(fund.eins, fund.mehr, 2, {{u"n", QStringLiteral("{n}")}});
            if (!sprache::fehlende().isEmpty()) {
                fehler << fund.ort + QStringLiteral(": kein Eintrag mit \"one\" und \"other\" für ") + fund.mehr;
                sprache::waehlen(QStringLiteral("en"));
            } else if (platzhalter(eins) != platzhalter(fund.eins) || platzhalter(mehr) != platzhalter(fund.mehr)) {
                fehler << fund.ort + QStringLiteral(": andere Platzhalter in ") + eins + QStringLiteral(" / ") + mehr;
            }
        }
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join(u'\n')));
    }

    void shopwort_erkennen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("genitiv") << "Artikel dieses Shops: {gesamt}" << true;
        QTest::newRow("satzanfang") << "Shop öffnen" << true;
        QTest::newRow("zusammensetzung") << "Die Shopliste" << true;
        QTest::newRow("bindestrich") << "Als Shop-Vorlage speichern" << true;
        QTest::newRow("nach anfuehrung") << "über „Shop öffnen“" << true;
        QTest::newRow("nach zeilenumbruch") << "Die Werte:\nShops" << true;
        QTest::newRow("platzhalter") << "Als Quelle bei {shop} angelegt." << false;
        QTest::newRow("adresse") << "https://www.mein-shop.example/" << false;
        QTest::newRow("im wort") << "Webshop und OnlineShop" << false;
        QTest::newRow("haendler") << "Artikel dieses Händlers" << false;
    }
    void shopwort_erkennen() {
        QFETCH(QString, text);
        QFETCH(bool, erwartet);
        QCOMPARE(sagt_shop(text), erwartet);
    }

    // Every German text, the literals handed to `t` and `t_n` and the catalogue's keys (which
    // also cover texts kept in tables), names the retailer "Händler" in its proper case.
    void kein_text_sagt_shop() {
        QStringList gefunden;
        for (const Fund& fund : alle_funde())
            for (const QString& text : {fund.eins, fund.mehr})
                if (sagt_shop(text)) gefunden << fund.ort + QStringLiteral(": ") + text;

        QFile datei(quellwurzel() + QStringLiteral("/app/sprachen/en.json"));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        const QJsonObject katalog = QJsonDocument::fromJson(datei.readAll()).object();
        QVERIFY(katalog.size() > 500);
        for (const QString& schluessel : katalog.keys())
            if (sagt_shop(schluessel)) gefunden << QStringLiteral("app/sprachen/en.json: ") + schluessel;
        QVERIFY2(gefunden.isEmpty(), qPrintable(gefunden.join(u'\n')));
    }

    // The scan itself: what it takes for German on screen and what it leaves.
    void deutsch_ohne_t_erkennen() {
        const QStringList gelesen = im_beispiel(
            deutsch_ohne_t,
            "a->setText(QStringLiteral(\"Bitte warten\"));\n"
            "_fortschritt(name + QStringLiteral(\" wird durchsucht \\u2026\"));\n"
            "wahl->addItem(domain + QStringLiteral(\"  (Suche nicht eingerichtet)\"),\n"
            "              domain);\n"
            "auto* l = new QLabel(u\"Größe\", this);\n"
            "b->setText(t(\"Bitte warten\"));\n"
            "b->setText(t(\"{a} von {b}\", {{u\"a\", QStringLiteral(\"und\")}}) + QLatin1Char('('));\n"
            "b->setObjectName(QStringLiteral(\"status und mehr\"));\n"
            "// b->setText(\"und\");\n"
            "b->setText(QStringLiteral(\"OK\")); /* setText(\"und\") */\n"
            "melden(protokoll, QStringLiteral(\"nicht geladen\"));\n"
            "b->setToolTip(QStringLiteral(\"http://a.test/\") + t(\"oder\"));\n");
        QCOMPARE(gelesen, (QStringList{"x.cpp:1|Bitte warten", "x.cpp:2| wird durchsucht \\u2026",
                                       "x.cpp:3|  (Suche nicht eingerichtet)", "x.cpp:5|Größe"}));
    }

    // Every German text the windows show goes through `t`.
    void kein_deutscher_text_ohne_t() {
        QVERIFY(QDir(quellwurzel() + QStringLiteral("/app/gui")).exists());
        const QStringList gefunden = alle_anzeigefunde(QStringLiteral("gui"), deutsch_ohne_t);
        QVERIFY2(gefunden.isEmpty(), qPrintable(gefunden.join(u'\n')));
    }

    // The scan of stored reasons: what it takes for a German word of its own and what it leaves.
    void gespeichert_ohne_muster_erkennen() {
        const QStringList gelesen = im_beispiel(
            gespeichert_ohne_muster,
            "e.push_back(Json{{\"nummer\", n},\n"
            "                 {\"grund\", leer ? std::string(\"Kein bestätigter Preis\") : status}});\n"
            "fehlend.push_back(s(name + QStringLiteral(\" (keine Zahl)\")));\n"
            "fehlend << name + QStringLiteral(\" (abweichendes Produkt)\");\n"
            "blockiergrund = QStringLiteral(\"Händler pausiert\");\n"
            "satz[\"blockiert\"] = s(blockiergrund);\n"
            "fehlend << vorlagen::offenes_feld(laufgrund::OFFEN_KEINE_ZAHL, name);\n"
            "z[\"grund\"] = grund.isEmpty() ? t(\"Prüfung erforderlich\") : grund;\n"
            "const QString x = QStringLiteral(\"keine Zahl\");\n"
            "zeilen << beschriftet(QStringLiteral(\"Warum\"), text(wert_von(e, \"grund\"), QStringLiteral(\"für\")));\n"
            "// z[\"grund\"] = \"für\";\n");
        QCOMPARE(gelesen, (QStringList{"x.cpp:2|Kein bestätigter Preis", "x.cpp:3| (keine Zahl)",
                                       "x.cpp:4| (abweichendes Produkt)", "x.cpp:5|Händler pausiert"}));
    }

    // Every stored reason and state comes from a pattern its display function knows.
    void kein_gespeicherter_text_ohne_muster() {
        const QStringList gefunden = alle_anzeigefunde(QStringLiteral("."), gespeichert_ohne_muster);
        QVERIFY2(gefunden.isEmpty(), qPrintable(gefunden.join(u'\n')));
    }

    // The scan of kern messages: what it takes for German without `t` and what it leaves.
    void meldung_ohne_t_erkennen() {
        const QStringList gelesen = im_beispiel(
            meldung_ohne_t,
            "r = signatur::abrufen(abruf, meldungen);\n"
            "ungueltig(s(\"Datei ist ungültig.\"));\n"
            "throw basis::Laufzeitfehler(QStringLiteral(\"Der Ordner für Updates fehlt: \") + pfad);\n"
            "{.status_anfang = s(\"Server antwortet mit Fehler \"),\n"
            " .unerreichbar = s(\"Server ist nicht erreichbar.\"),\n"
            " .zu_gross = t(\"Datei ist unerwartet groß.\")}\n"
            "throw basis::Eingabefehler(t(\"Der Wert {x} ist keine Zahl.\", {{u\"x\", QStringLiteral(\"für\")}}));\n"
            "ungueltig(t(\"Feld {name} ist ungültig.\", {{u\"name\", s(name)}}));\n"
            "return s(\"sperre\");\n"
            "melden(QStringLiteral(\"nicht geladen\"));\n"
            "throw basis::Laufzeitfehler(basis::intern(\"Die Verbindung ist geschlossen.\"));\n"
            "throw Eingabefehler(intern(\"Zeile ohne Spalte %1\").arg(n) + QStringLiteral(\" für den Test\"));\n"
            "throw db::Fehler(QStringLiteral(\"Die Datei ist beschädigt.\"));\n"
            "throw SqlFehler(QStringLiteral(\"Die Datenbank ist gesperrt.\"), SQLITE_BUSY);\n");
        QCOMPARE(gelesen, (QStringList{"x.cpp:2|Datei ist ungültig.", "x.cpp:3|Der Ordner für Updates fehlt: ",
                                       "x.cpp:4|Server antwortet mit Fehler ", "x.cpp:5|Server ist nicht erreichbar.",
                                       "x.cpp:12| für den Test", "x.cpp:13|Die Datei ist beschädigt.",
                                       "x.cpp:14|Die Datenbank ist gesperrt."}));
    }

    // Every message a kern error carries goes through `t`.
    void keine_kernmeldung_ohne_t() {
        const QStringList gefunden = alle_anzeigefunde(QStringLiteral("kern"), meldung_ohne_t);
        QVERIFY2(gefunden.isEmpty(), qPrintable(gefunden.join(u'\n')));
    }

    // The scan of answers: what it takes for German without `t` and what it leaves.
    void antwort_ohne_t_erkennen() {
        const QStringList gelesen = im_beispiel(
            antwort_ohne_t,
            "if (leer) return {false, QStringLiteral(\"Bitte einen Namen angeben.\")};\n"
            "return {true,\n"
            "        QStringLiteral(\"Profil „%1“ angelegt.\").arg(name)};\n"
            "return {false, t(\"Ein Profil namens „{name}“ gibt es bereits.\", {{u\"name\", name}})};\n"
            "return {true, QString()};\n"
            "return {ok, QStringLiteral(\"nicht geladen\")};\n"
            "// return {false, QStringLiteral(\"für\")};\n");
        QCOMPARE(gelesen, (QStringList{"x.cpp:1|Bitte einen Namen angeben.", "x.cpp:2|Profil „%1“ angelegt."}));
    }

    // Every answer a refusable operation gives goes through `t`.
    void keine_antwort_ohne_t() {
        const QStringList gefunden = alle_anzeigefunde(QStringLiteral("."), antwort_ohne_t);
        QVERIFY2(gefunden.isEmpty(), qPrintable(gefunden.join(u'\n')));
    }

    // The German interface says "Sie": no text literal uses the familiar form.
    void kein_text_duzt() {
        const QRegularExpression du(QStringLiteral("\\b(du|dich|dir|dein\\w*)\\b"),
                                    QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::UseUnicodePropertiesOption);
        QStringList gefunden;
        for (const Fund& fund : alle_funde())
            for (const QString& text : {fund.eins, fund.mehr})
                if (du.match(text).hasMatch()) gefunden << fund.ort + QStringLiteral(": ") + text;
        QVERIFY2(gefunden.isEmpty(), qPrintable(gefunden.join(u'\n')));
    }
};

QTEST_MAIN(TestKatalog)
#include "test_katalog.moc"
