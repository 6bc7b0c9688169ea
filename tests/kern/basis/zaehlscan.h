// The search for counts written by hand: a number turned into text with QString::number,
// .arg() or QString::asprintf (directly or through a local helper that returns such a text)
// inside a text that is shown. It reads C++ well enough for this program's sources: comments
// are dropped, literals masked, and a statement is what lies between two semicolons or block
// braces, across lines.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace zaehlscan {

// Half-open range of one string or character literal, so ende - anfang covers both quotes. For a
// raw string, anfang is the quote behind the R, and inhalt leaves out the delimiter and the round
// brackets.
struct Literal {
    qsizetype anfang;  // the opening quote
    qsizetype ende;    // behind the closing quote
    QString inhalt;    // as written in the source, escapes kept
};

// roh and code keep the length and the line breaks of the text they were made from, so one offset
// means the same place in both, in literale and in zeilenanfaenge. Replacing a character by more
// or fewer than one would break every lookup that follows.
struct Quelle {
    QString roh;   // the text without comments
    QString code;  // the same, literal contents masked with '_'
    std::vector<Literal> literale;
    std::vector<qsizetype> zeilenanfaenge;

    int zeile(qsizetype stelle) const {
        return int(std::upper_bound(zeilenanfaenge.begin(), zeilenanfaenge.end(), stelle) - zeilenanfaenge.begin());
    }
    // Takes the number from 1 that zeile() returns. The end is one before the next line's start,
    // which leaves the line break out; the last line has no successor and runs to the end of roh.
    QString zeilentext(int zeile) const {
        const qsizetype a = zeilenanfaenge[std::size_t(zeile - 1)];
        const qsizetype e = std::size_t(zeile) < zeilenanfaenge.size() ? zeilenanfaenge[std::size_t(zeile)] - 1 : roh.size();
        return roh.mid(a, e - a).trimmed();
    }
};

// Takes letters and digits of any script, umlauts too, while \w in the patterns below matches
// ASCII only.
inline bool wortzeichen(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

inline Quelle zerlegen(const QString& text) {
    // The first line starts at 0 even in an empty text; the loop below adds one start behind each
    // line break.
    Quelle q{text, text, {}, {0}};
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
        if (text[i] == u'\n') q.zeilenanfaenge.push_back(i + 1);
    // Overwrites with blanks instead of removing, and spares line breaks, so that offsets and line
    // numbers stay those of the source.
    const auto leeren = [&](qsizetype a, qsizetype e) {
        for (qsizetype k = a; k < e; ++k)
            if (text[k] != u'\n') q.roh[k] = q.code[k] = u' ';
    };
    // One pass from left to right in which each branch jumps behind what it has recognised. So a
    // // inside a literal opens no comment, and a quote inside a comment opens no literal.
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar weiter = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'/' && weiter == u'/') {
            // The line break itself stays outside the comment; without one the comment runs to the
            // end of the text.
            qsizetype e = text.indexOf(u'\n', i);
            if (e < 0) e = n;
            leeren(i, e);
            i = e;
            continue;
        }
        if (c == u'/' && weiter == u'*') {
            qsizetype e = text.indexOf(QStringLiteral("*/"), i + 2);
            e = e < 0 ? n : e + 2;
            leeren(i, e);
            i = e;
            continue;
        }
        // A digit separator (1'000) is no quote.
        if (c == u'\'' && i > 0 && text[i - 1].isDigit()) {
            // Only the quote is stepped over, so 1'000 stays readable in code and zahlhaft() can
            // still recognise it as a number.
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            qsizetype e = -1;
            qsizetype inhalt_anfang = i + 1;
            qsizetype inhalt_ende = -1;
            if (c == u'"' && i > 0 && text[i - 1] == u'R') {
                // A raw string ends at its own delimiter, not at the next quote: for R"x(a"b)x"
                // the closing text is )x" and the content a"b. Backslashes have no meaning here,
                // hence the separate branch.
                const qsizetype klammer = text.indexOf(u'(', i + 1);
                const QString ende = u')' + text.mid(i + 1, klammer - i - 1) + u'"';
                const qsizetype z = text.indexOf(ende, klammer);
                inhalt_anfang = klammer + 1;
                inhalt_ende = z < 0 ? n : z;
                e = z < 0 ? n : z + ende.size();
            } else {
                // A backslash takes the next character with it, so \" does not end the literal; a
                // line break does. The double step can carry k beyond the text, which is why both
                // ends are capped at n.
                qsizetype k = i + 1;
                while (k < n && text[k] != c && text[k] != u'\n') k += text[k] == u'\\' ? 2 : 1;
                inhalt_ende = std::min(k, n);
                e = std::min(k + 1, n);
            }
            q.literale.push_back({i, e, text.mid(inhalt_anfang, inhalt_ende - inhalt_anfang)});
            // Masks what lies between the outer quotes, in a raw string also delimiter and
            // brackets. Later steps count brackets, commas and semicolons in code and rely on none
            // of them coming from a literal. The quotes stay as a sign that a literal stands here.
            for (qsizetype k = i + 1; k < e - 1; ++k)
                if (text[k] != u'\n') q.code[k] = u'_';
            i = e;
            continue;
        }
        ++i;
    }
    return q;
}

// The index of the bracket that closes the one at `auf`, or -1.
inline qsizetype schliessend(QStringView code, qsizetype auf) {
    // One depth serves all three kinds of bracket, without checking that the kinds match. Expects
    // masked code and an opening bracket at `auf`; in "f(a[1])" the call for index 1 returns 6.
    int tiefe = 0;
    for (qsizetype i = auf; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'(' || c == u'[' || c == u'{') ++tiefe;
        else if (c == u')' || c == u']' || c == u'}') {
            if (--tiefe == 0) return i;
        }
    }
    return -1;
}

// The arguments between the brackets at `auf` and `zu`, as ranges.
inline std::vector<std::pair<qsizetype, qsizetype>> argumente(QStringView code, qsizetype auf, qsizetype zu) {
    // Only commas at depth zero split: "(a, g(b, c))" gives two ranges, not three. The ranges keep
    // their surrounding blanks, so callers trim them.
    std::vector<std::pair<qsizetype, qsizetype>> teile;
    int tiefe = 0;
    qsizetype anfang = auf + 1;
    for (qsizetype i = auf + 1; i < zu; ++i) {
        const QChar c = code[i];
        if (c == u'(' || c == u'[' || c == u'{') ++tiefe;
        else if (c == u')' || c == u']' || c == u'}') --tiefe;
        else if (c == u',' && tiefe == 0) {
            teile.emplace_back(anfang, i);
            anfang = i + 1;
        }
    }
    // Empty brackets give no argument at all, while a piece behind a comma counts even when it is
    // blank.
    if (!QStringView(code).mid(anfang, zu - anfang).trimmed().isEmpty() || !teile.empty()) teile.emplace_back(anfang, zu);
    return teile;
}

// What the declarations of a file, its folder's headers and all headers say about names.
struct Typen {
    // Bare names without scope or class. The same name may be in a number set and a text set at
    // once; Bekannt settles which one wins.
    QSet<QString> zahlen, texte, zahlfunktionen, textfunktionen;
};

// A piece of pattern to be put into larger ones. It has no capturing group of its own, so the
// group numbers of the patterns around it stay as they are counted there; a new group in here must
// be (?:...) too.
inline const QString& ZAHLTYP() {
    static const QString typ = QStringLiteral(
        R"((?:(?:unsigned|signed)\s+)?(?:long\s+long|long|int|short|qint64|quint64|qint32|quint32|qint16|quint16|qsizetype|)"
        R"(std::size_t|size_t|std::ptrdiff_t|std::u?int(?:8|16|32|64)_t|u?int(?:8|16|32|64)_t|uint|double|float|qreal|unsigned))");
    return typ;
}

// Only adds to `t`, so it can be called for one text after another with the same Typen. Expects
// masked code, otherwise words inside literals would pass for declarations. From "int
// zeile(qsizetype stelle)" it takes zeile as a number function and stelle as a number.
inline void typen_sammeln(const QString& code, Typen& t) {
    static const QString zahltyp = ZAHLTYP();
    // .arg() replaces each of the three %1, so an optional or atomic number counts like the plain
    // type.
    static const QString huelle = QStringLiteral(R"((?:std::optional<\s*%1\s*>|std::atomic<\s*%1\s*>|%1))").arg(zahltyp);
    static const QString texttyp =
        QStringLiteral(R"((?:QString|QStringView|QLatin1String|QByteArray|std::string|QStringList|std::optional<\s*QString\s*>|const\s+char\s*\*))");
    // The character behind the name tells a variable or parameter from a function: an opening
    // round bracket is not in the list. The colon is there for the variable of a range-based for.
    static const QRegularExpression zahlname(
        QStringLiteral(R"(\b%1\s*(?:const\s*)?[&*]?\s*\b([A-Za-z_]\w*)\s*(?=[=;,)\[{:]))").arg(huelle));
    // Qualifiers before the name are skipped, so a definition "int A::b(" is stored as b, the form
    // in which a call through an object is looked up.
    static const QRegularExpression zahlfunktion(QStringLiteral(R"(\b%1\s+(?:\w+::)*([A-Za-z_]\w*)\s*\()").arg(huelle));
    static const QRegularExpression textname(
        QStringLiteral(R"(\b%1\s*(?:const\s*)?[&*]?\s*\b([A-Za-z_]\w*)\s*(?=[=;,)\[{]))").arg(texttyp));
    static const QRegularExpression textfunktion(QStringLiteral(R"(\b%1\s+(?:\w+::)*([A-Za-z_]\w*)\s*\()").arg(texttyp));
    for (auto it = zahlname.globalMatch(code); it.hasNext();) t.zahlen.insert(it.next().captured(1));
    for (auto it = zahlfunktion.globalMatch(code); it.hasNext();) t.zahlfunktionen.insert(it.next().captured(1));
    for (auto it = textname.globalMatch(code); it.hasNext();) t.texte.insert(it.next().captured(1));
    for (auto it = textfunktion.globalMatch(code); it.hasNext();) t.textfunktionen.insert(it.next().captured(1));
}

struct Bekannt {
    Typen datei;   // this file and the headers of its folder
    Typen global;  // every header
    // The nearer declaration wins: first the file's numbers, then its texts, then the headers. A
    // name that some header declares as text is not taken for a number from the headers, since
    // nothing here tells which of the two is meant.
    bool zahl(const QString& name) const {
        if (datei.zahlen.contains(name)) return true;
        if (datei.texte.contains(name)) return false;
        return global.zahlen.contains(name) && !global.texte.contains(name);
    }
    bool zahlfunktion(const QString& name) const {
        // Names from Qt and the standard containers that are judged without knowing the object
        // they are called on. They take precedence over a text function of the same name in the
        // file.
        static const QSet<QString> eingebaut{
            QStringLiteral("size"),       QStringLiteral("count"),      QStringLiteral("length"),   QStringLiteral("rowCount"),
            QStringLiteral("columnCount"), QStringLiteral("toInt"),     QStringLiteral("toLongLong"), QStringLiteral("toDouble"),
            QStringLiteral("toUInt"),     QStringLiteral("indexOf"),    QStringLiteral("elapsed"),  QStringLiteral("secsTo"),
            QStringLiteral("msecsTo"),    QStringLiteral("daysTo"),     QStringLiteral("runden_ganz")};
        if (name == u"value") return false;  // a map's value: the type is not told here
        if (eingebaut.contains(name) || datei.zahlfunktionen.contains(name)) return true;
        if (datei.textfunktionen.contains(name)) return false;
        return global.zahlfunktionen.contains(name) && !global.textfunktionen.contains(name);
    }
};

inline QStringView ohne_klammern(QStringView a) {
    // Strips a pair only when the first bracket closes at the very end: "((a))" becomes "a", but
    // "(a) + (b)" stays, because its first bracket closes before the plus.
    a = a.trimmed();
    while (a.startsWith(u'(') && schliessend(a, 0) == a.size() - 1) a = a.mid(1, a.size() - 2).trimmed();
    return a;
}

// Whether an expression (literals masked) is a number, as far as the names tell.
inline bool zahlhaft(QStringView a, const Bekannt& b, int tiefe = 0) {
    // The checks below run from the loosest binding to the tightest: the conditional, arithmetic,
    // plus, a prefix, then literals, casts and names. Each one may assume that the earlier ones
    // did not apply. The depth limit ends the recursion with "no number".
    a = ohne_klammern(a);
    if (a.isEmpty() || tiefe > 12) return false;
    // Top-level operators.
    int t = 0;
    std::vector<qsizetype> plus;
    qsizetype frage = -1;
    bool rechnen = false;
    // The angle brackets of a cast count as brackets too. Otherwise the star in static_cast<const
    // char *>(p) would follow the word char and look like a multiplication. Any other < or > is
    // left alone, as it may be a comparison.
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar c = a[i];
        if (c == u'(' || c == u'[' || c == u'{') ++t;
        else if (c == u')' || c == u']' || c == u'}') --t;
        else if (c == u'<' && a.left(i).endsWith(QLatin1String("_cast"))) ++t;
        else if (c == u'>' && t > 0 && a.mid(i + 1).startsWith(u'(')) --t;
        if (t != 0) continue;
        if (c == u'?' && frage < 0) frage = i;
        // A binary operator follows an operand.
        qsizetype v = i - 1;
        while (v >= 0 && a[v].isSpace()) --v;
        // Tells "a - b" from "-b" and "a * b" from "*b": without an operand in front, the sign is
        // a prefix and is handled further down.
        const bool nach_operand = v >= 0 && (wortzeichen(a[v]) || a[v] == u')' || a[v] == u']');
        if (!nach_operand) continue;
        const QChar n = i + 1 < a.size() ? a[i + 1] : QChar();
        // Plus is only noted, because it also joins texts; its operands have to decide. Increment
        // and += are left out by looking at the next character.
        if (c == u'+' && n != u'+' && n != u'=') plus.push_back(i);
        if ((c == u'-' && n != u'>' && n != u'-' && n != u'=') || ((c == u'*' || c == u'/' || c == u'%') && n != u'='))
            rechnen = true;
    }
    // Comes before arithmetic because operators in the condition say nothing about the result: in
    // "n - 1 > 0 ? a : b" only a and b matter. One numeric branch is enough. The colon sought must
    // not be half of a "::".
    if (frage >= 0) {
        const QStringView rest = a.mid(frage + 1);
        int tt = 0;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QChar c = rest[i];
            if (c == u'(' || c == u'[' || c == u'{') ++tt;
            else if (c == u')' || c == u']' || c == u'}') --tt;
            else if (c == u':' && tt == 0 && !(i + 1 < rest.size() && rest[i + 1] == u':') && !(i > 0 && rest[i - 1] == u':'))
                return zahlhaft(rest.left(i), b, tiefe + 1) || zahlhaft(rest.mid(i + 1), b, tiefe + 1);
        }
        return false;
    }
    // Minus, star, slash and percent between operands do not join texts, so one of them settles
    // the matter.
    if (rechnen) return true;
    if (!plus.empty()) {
        qsizetype anfang = 0;
        // The end of the expression serves as a last plus, so that the operand behind the final
        // real one is examined by the same loop. In "rest + 1" an unknown rest gives no answer,
        // but the 1 makes the sum a number.
        plus.push_back(a.size());
        for (const qsizetype p : plus) {
            if (zahlhaft(a.mid(anfang, p - anfang), b, tiefe + 1)) return true;
            anfang = p + 1;
        }
        return false;
    }
    // A sign or a dereference leaves the question to what follows it: "*anzahl" is judged as
    // "anzahl".
    if (a.startsWith(u'*') || a.startsWith(u'-') || a.startsWith(u'+')) return zahlhaft(a.mid(1), b, tiefe + 1);
    static const QRegularExpression text(QStringLiteral(R"(^(?:(?:u8?|U|L|R)?["']|(?:QStringLiteral|QLatin1String|QLatin1Char|QChar|QString|QStringView)\b))"));
    if (a.startsWith(u'!') || text.match(a).hasMatch()) return false;
    static const QRegularExpression ziffern(QStringLiteral(R"(^\d[\d']*(?:\.\d*)?[uUlLfF]*$)"));
    if (ziffern.match(a).hasMatch()) return true;
    static const QRegularExpression guss(QStringLiteral(R"(^(?:static_cast<\s*(.+?)\s*>|(%1)\s*)\()").arg(ZAHLTYP()));
    // Group 2 is the form int(x), which is a number by its pattern. Group 1 is the type in
    // static_cast<...>, which must be a number type as a whole; the operand is not looked at in
    // either case.
    if (const auto m = guss.match(a); m.hasMatch()) {
        if (!m.captured(2).isEmpty()) return true;
        return QRegularExpression(QStringLiteral("^%1$").arg(ZAHLTYP())).match(m.captured(1)).hasMatch();
    }
    // The last link of a chain of members and calls decides.
    QStringView glied = a;
    // For "liste.size()" the loop walks back to the bracket that opens the last call, leaving
    // "liste.size"; the trailing word "size" is then asked of zahlfunktion(). Without a call,
    // "a.breite" asks zahl() for "breite".
    bool aufruf = false;
    if (glied.endsWith(u')')) {
        int tt = 0;
        qsizetype k = glied.size() - 1;
        for (; k >= 0; --k) {
            if (glied[k] == u')') ++tt;
            else if (glied[k] == u'(' && --tt == 0) break;
        }
        // Either no opening bracket was found or nothing stands in front of it, so there is no
        // function name to ask for.
        if (k <= 0) return false;
        glied = glied.left(k).trimmed();
        aufruf = true;
    } else if (glied.endsWith(u']')) {
        return false;  // an element: its type is not told here
    }
    qsizetype k = glied.size();
    while (k > 0 && wortzeichen(glied[k - 1])) --k;
    const QString name = glied.mid(k).toString();
    if (name.isEmpty() || name[0].isDigit()) return false;
    return aufruf ? b.zahlfunktion(name) : b.zahl(name);
}

// art names the way the number became text: QString::number, .arg, QString::asprintf, or "über "
// with the helper's name. zeile counts from 1.
struct Fund {
    int zeile;
    QString text;  // the line, trimmed
    QString art;
};

// A call of one of these marks a statement as showing its text. The bracket and the word boundary
// keep short names such as t from matching inside longer ones like at(.
inline const QRegularExpression& SENKE() {
    static const QRegularExpression senke(QStringLiteral(
        R"(\b(?:t|t_n|tr|setText|setToolTip|setWindowTitle|setPlaceholderText|showMessage|addAction|setStatusTip|QLabel|QMessageBox)\s*\()"));
    return senke;
}

// The statement around `stelle`: back to a semicolon or a block brace at a line's end, on to
// a semicolon, a block brace that ends a line or one that starts it.
inline std::pair<qsizetype, qsizetype> satz(const QString& code, qsizetype stelle) {
    // A brace with more code behind it on its line is taken for an initialiser, as in t(u"x",
    // {u"n", s}), and stays inside the statement.
    const auto zeilenende = [&](qsizetype i) {
        for (qsizetype k = i + 1; k < code.size() && code[k] != u'\n'; ++k)
            if (!code[k].isSpace()) return false;
        return true;
    };
    const auto zeilenanfang = [&](qsizetype i) {
        for (qsizetype k = i - 1; k >= 0 && code[k] != u'\n'; --k)
            if (!code[k].isSpace()) return false;
        return true;
    };
    // `a` stops behind the boundary and `e` on it, so neither a semicolon nor a brace at the edge
    // belongs to the range. A # that starts a line also ends the way back, which keeps a directive
    // apart from the code above it.
    qsizetype a = stelle;
    while (a > 0) {
        const QChar c = code[a - 1];
        if (c == u';' || ((c == u'{' || c == u'}') && zeilenende(a - 1)) || (c == u'#' && zeilenanfang(a - 1))) break;
        --a;
    }
    qsizetype e = stelle;
    while (e < code.size()) {
        const QChar c = code[e];
        if (c == u';' || (c == u'{' && zeilenende(e)) || (c == u'}' && zeilenanfang(e))) break;
        ++e;
    }
    return {a, e};
}

// Whether the statement writes a machine form: SQL, markup attributes, a style sheet, an
// object name, a stored setting, a std::string for a record, a file name, a log line, or a
// key of letters and separators without a blank.
inline bool technisch(const Quelle& q, qsizetype a, qsizetype e, bool gezeigt) {
    // `gezeigt` lifts only two rules, the one for toStdString and the one for keys at the end.
    // SQL, file names, attributes and the calls in `aufruf` mark the statement as technical even
    // when it shows something. Calls are sought in masked code, the other forms in the literals'
    // contents.
    const QStringView code = QStringView(q.code).mid(a, e - a);
    static const QRegularExpression sql(QStringLiteral(R"(\b(?:SELECT|INSERT|UPDATE|DELETE|PRAGMA|ALTER|DROP|CREATE|SAVEPOINT|RELEASE)\b)"));
    static const QRegularExpression stil(QStringLiteral(R"(\d?(?:px|pt)\b|color\s*:|font-)"));
    static const QRegularExpression datei(QStringLiteral(R"(\.(?:jpg|png|xml|json|rels|service|timer|csv|xlsx|zip|log|txt)\b)"));
    static const QRegularExpression aufruf(QStringLiteral(
        R"(\b(?:setStyleSheet|setObjectName|einstellung|einstellung_setzen|einstellungen_setzen|qDebug|qWarning|qInfo|qCritical)\s*\()"));
    if (aufruf.match(code).hasMatch()) return true;
    // Turned into a std::string: a record's value, unless the statement shows a text.
    if (!gezeigt && code.contains(QLatin1String("toStdString"))) return true;
    // Rich text for a label may carry attributes and styles; markup of a file may not.
    static const QRegularExpression html(QStringLiteral(R"(<(?:b|i|p|br|span|a|div|font|td|tr|table|small|big)\b|&nbsp;)"));
    // Needs a pass of its own before the main loop: one literal with a tag spares all literals of
    // the statement from the attribute and style rule, including those that stand before it.
    bool anzeige_html = false;
    for (const Literal& l : q.literale)
        if (l.anfang >= a && l.ende <= e && html.match(l.inhalt).hasMatch()) anzeige_html = true;
    bool schluessel = false;
    bool satztext = false;
    static const QRegularExpression platzhalter(QStringLiteral(R"(%\d)"));
    static const QRegularExpression schluesselzeichen(QStringLiteral(R"(^(?:[A-Za-z0-9_:./#?=&@-]*[A-Za-z0-9_][A-Za-z0-9_:./#?=&@-]*|[:_/-])$)"));
    for (const Literal& l : q.literale) {
        if (l.anfang < a || l.ende > e) continue;
        if (l.inhalt.contains(u'#') && l.inhalt.startsWith(QLatin1String("include"))) continue;
        if (sql.match(l.inhalt).hasMatch() || datei.match(l.inhalt).hasMatch()) return true;
        if (!anzeige_html && (l.inhalt.contains(QLatin1String("=\\\"")) || l.inhalt.contains(QLatin1String("xmlns")) ||
                              stil.match(l.inhalt).hasMatch()))
            return true;
        // A format letter or a fill character says nothing about where the text goes.
        if (q.code[l.anfang] == u'\'' && l.inhalt.size() == 1 && QStringLiteral("fgeE0").contains(l.inhalt)) continue;
        // A placeholder's name in {u"name", wert}.
        qsizetype v = l.anfang - 1;
        while (v >= 0 && (wortzeichen(q.code[v]) || q.code[v].isSpace())) --v;
        if (v >= 0 && q.code[v] == u'{') continue;
        // Placeholders are removed before the rest is judged. "zeile_%1" leaves "zeile_", a key;
        // "%1:%2" leaves ":", also a key; "%1 Treffer" leaves " Treffer", whose blank makes it a
        // sentence; a bare "%1" says nothing and is skipped.
        const QString rest = QString(l.inhalt).remove(platzhalter);
        if (rest.isEmpty()) continue;
        if (schluesselzeichen.match(rest).hasMatch()) schluessel = true;
        else satztext = true;
    }
    // One literal that reads as a sentence outweighs any number of keys. A statement without a
    // telling literal is not technical, so a bare QString::number(n) gets through to the result.
    return schluessel && !satztext && !gezeigt;
}

// The counts written by hand in one file's text. `global` holds the names of every header;
// `ordner` the declarations of the file's folder.
inline std::vector<Fund> finden(const QString& text, const Typen& global, const Typen& ordner = {}) {
    const Quelle q = zerlegen(text);
    // The folder's declarations are copied in as the starting stock of `datei`, and the file's own
    // are added to them; `ordner` itself stays unchanged.
    Bekannt b{ordner, global};
    typen_sammeln(q.code, b.datei);
    // Names declared with `auto` from a numeric expression.
    static const QRegularExpression autoname(QStringLiteral(R"(\bauto\s*&?\s*([A-Za-z_]\w*)\s*=\s*([^;{]+);)"));
    // A name found is known at once to the declarations after it. The second round is for an
    // expression that uses an auto name declared further down in the text. Lambdas with a body do
    // not match, as the pattern allows no opening brace before the semicolon.
    for (int runde = 0; runde < 2; ++runde)
        for (auto it = autoname.globalMatch(q.code); it.hasNext();) {
            const auto m = it.next();
            if (zahlhaft(m.capturedView(2), b)) b.datei.zahlen.insert(m.captured(1));
        }

    struct Roh {
        qsizetype stelle;
        QString art;
    };
    static const QRegularExpression nummer(QStringLiteral(R"(\bQString::number\s*\()"));
    static const QRegularExpression arg(QStringLiteral(R"(\.arg\s*\()"));
    static const QRegularExpression asprintf(QStringLiteral(R"(\bQString::asprintf\s*\()"));
    static const QRegularExpression konvertierung(QStringLiteral(R"(%[-+ #0]*\d*(?:\.\d+)?(?:ll|l|h)?[diufgeEx])"));

    // Every place where a number becomes text, with or without a helper.
    const auto roh_finden = [&](const QSet<QString>& helfer) {
        std::vector<Roh> funde;
        for (auto it = nummer.globalMatch(q.code); it.hasNext();) {
            const auto m = it.next();
            // The pattern ends with the opening bracket, so the last matched character is the one
            // schliessend() needs. The same holds for .arg below.
            const qsizetype auf = m.capturedEnd() - 1;
            const qsizetype zu = schliessend(q.code, auf);
            if (zu < 0) continue;
            // number(n, 16) is dropped and number(n, 10) kept; number(x, 'f', 2) has three
            // arguments and is not touched by the test for the base.
            const auto args = argumente(q.code, auf, zu);
            // A base other than ten writes a code.
            if (args.size() == 2 && QStringView(q.code).mid(args[1].first, args[1].second - args[1].first).trimmed() != u"10")
                continue;
            funde.push_back({m.capturedStart(), QStringLiteral("QString::number")});
        }
        for (auto it = arg.globalMatch(q.code); it.hasNext();) {
            const auto m = it.next();
            const qsizetype auf = m.capturedEnd() - 1;
            const qsizetype zu = schliessend(q.code, auf);
            if (zu < 0) continue;
            const auto args = argumente(q.code, auf, zu);
            if (args.empty()) continue;
            const auto teil = [&](std::size_t i) {
                return QStringView(q.code).mid(args[i].first, args[i].second - args[i].first).trimmed();
            };
            // The second argument must be a plain whole number to count as a width, so .arg(name,
            // ort) is passed over. With a third, .arg(n, 2, 10, QLatin1Char('0')) and .arg(x, 0,
            // 'f', 2) stay, while .arg(n, 4, 16) goes.
            if (args.size() >= 2) {
                // arg(zahl, breite[, basis[, füllung]]) or arg(zahl, breite, 'f', stellen); else several texts.
                static const QRegularExpression breite(QStringLiteral(R"(^-?\d+$)"));
                if (!breite.match(teil(1)).hasMatch()) continue;
                if (args.size() >= 3 && teil(2) != u"10" && !teil(2).startsWith(u'\'')) continue;
            }
            // Unlike QString::number, .arg() also takes texts, so here the first argument has to
            // look like a number.
            if (zahlhaft(teil(0), b)) funde.push_back({m.capturedStart() + 1, QStringLiteral(".arg")});
        }
        for (auto it = asprintf.globalMatch(q.code); it.hasNext();) {
            const auto m = it.next();
            // literale is in source order, so the first one behind the bracket is taken as the
            // format. "%02d" counts as a conversion of a number, "%s" does not.
            const auto l = std::find_if(q.literale.begin(), q.literale.end(),
                                        [&](const Literal& x) { return x.anfang >= m.capturedEnd(); });
            if (l != q.literale.end() && konvertierung.match(l->inhalt).hasMatch())
                funde.push_back({m.capturedStart(), QStringLiteral("QString::asprintf")});
        }
        for (const QString& name : helfer) {
            // The look-behind refuses a name reached through a dot, an arrow or "::", since that
            // is another object's or scope's function. The helper's own definition does match here
            // and is sorted out later through koerper.
            const QRegularExpression ruf(QStringLiteral(R"((?<![\w.>:])%1\s*\()").arg(name));
            for (auto it = ruf.globalMatch(q.code); it.hasNext();) {
                const auto m = it.next();
                funde.push_back({m.capturedStart(), QStringLiteral("über ") + name});
            }
        }
        return funde;
    };

    // Local helpers: a function or lambda whose body only returns such a text in a shown form.
    static const QRegularExpression funktion(QStringLiteral(
        R"((?:\b([A-Za-z_]\w*)\s*=\s*\[[^\]]*\]|\b([A-Za-z_]\w*))\s*\([^()]*\)\s*(?:const\s*)?(?:mutable\s*)?(?:->\s*[\w:]+\s*)?\{\s*return\b)"));
    // "if (x) { return" has the same shape as a function with its body, so the keywords must be
    // kept out by name.
    static const QSet<QString> schluesselwoerter{QStringLiteral("if"), QStringLiteral("while"), QStringLiteral("for"),
                                                 QStringLiteral("switch"), QStringLiteral("catch")};
    QSet<QString> helfer;
    std::vector<std::pair<qsizetype, qsizetype>> koerper;
    // A function that returns zahl(n) can be recognised only once zahl is in helfer, and the call
    // inside it is listed only by the next roh_finden(). Hence several rounds, ended early when
    // one brings nothing new.
    for (int runde = 0; runde < 3; ++runde) {
        const std::vector<Roh> funde = roh_finden(helfer);
        bool neu = false;
        for (auto it = funktion.globalMatch(q.code); it.hasNext();) {
            const auto m = it.next();
            const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            if (schluesselwoerter.contains(name) || helfer.contains(name)) continue;
            const qsizetype auf = q.code.lastIndexOf(u'{', m.capturedEnd() - 1);
            const qsizetype zu = schliessend(q.code, auf);
            // Exactly one semicolon means that the return is the only statement in the body.
            if (zu < 0 || q.code.mid(auf, zu - auf).count(u';') != 1) continue;
            // Only a body that returns the number's text itself, maybe padded.
            QStringList formen{QStringLiteral("QString::number")};
            for (const QString& h : helfer) formen << h;
            // Allows one call around the number, such as a padding function, but no text in front:
            // a body returning u"Nr. " + QString::number(n) is no helper, and the place inside it
            // is judged like any other.
            const QRegularExpression form(QStringLiteral(R"(^(?:[\w:]+\s*\(\s*)?(?:%1)\s*\()").arg(formen.join(u'|')));
            if (!form.match(QStringView(q.code).mid(m.capturedEnd(), zu - m.capturedEnd()).trimmed()).hasMatch()) continue;
            for (const Roh& r : funde) {
                if (r.stelle < auf || r.stelle > zu) continue;
                // In a body written on one line the braces do not bound the statement for satz(),
                // so the range is cut to the body. Literals outside it would otherwise influence
                // whether the helper counts as technical.
                const auto [sa, se] = satz(q.code, r.stelle);
                if (technisch(q, std::max(sa, auf + 1), std::min(se, zu), false)) continue;
                helfer.insert(name);
                // The range starts at the name, not at the brace, because "zahl(" in the
                // definition itself looks like a call of the helper and must be covered as well.
                koerper.emplace_back(m.capturedStart(), zu);
                neu = true;
                break;
            }
        }
        if (!neu) break;
    }

    std::vector<Fund> ergebnis;
    QSet<int> gemeldet;
    // The final pass, with the full set of helpers. What lies inside a helper is skipped, so the
    // places that call it are reported instead of its body.
    for (const Roh& r : roh_finden(helfer)) {
        if (std::any_of(koerper.begin(), koerper.end(), [&](auto k) { return r.stelle >= k.first && r.stelle < k.second; }))
            continue;
        const auto [a, e] = satz(q.code, r.stelle);
        // A statement without such a call is not dropped for that; the result only tells
        // technisch() how strict to be.
        const bool gezeigt = SENKE().match(QStringView(q.code).mid(a, e - a)).hasMatch();
        if (technisch(q, a, e, gezeigt)) continue;
        const int zeile = q.zeile(r.stelle);
        // One entry per line, and the first kind found gives its name: with QString::number and
        // .arg on the same line, it is QString::number. A statement across several lines can still
        // give several entries.
        if (gemeldet.contains(zeile)) continue;
        gemeldet.insert(zeile);
        ergebnis.push_back({zeile, q.zeilentext(zeile), r.art});
    }
    // Needed because the places arrive by kind. Line numbers are unique at this point, so the
    // order is fully determined.
    std::sort(ergebnis.begin(), ergebnis.end(), [](const Fund& x, const Fund& y) { return x.zeile < y.zeile; });
    return ergebnis;
}

}  // namespace zaehlscan
