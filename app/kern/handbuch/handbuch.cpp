#include "handbuch/handbuch.h"

#include "basis/text.h"
#include "ressourcen/ressourcen.h"

#include <QChar>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace handbuch {

QString dateiname(QStringView sprachcode) {
    return QStringLiteral("handbuch_") + sprachcode.toString() + QStringLiteral(".md");
}

QString datei(QStringView sprachcode) {
    return ressourcen::pfad({QStringLiteral("app"), QStringLiteral("handbuch"), dateiname(sprachcode)});
}

QString anker(QStringView titel) {
    QString text = basis::falten(titel.toString().normalized(QString::NormalizationForm_C));
    text.replace(QChar(0x00E4), QStringLiteral("ae"));
    text.replace(QChar(0x00F6), QStringLiteral("oe"));
    text.replace(QChar(0x00FC), QStringLiteral("ue"));
    // "é" -> "e" + combining mark; the mark then falls with the other non-letters.
    text = text.normalized(QString::NormalizationForm_KD);
    QString ergebnis;
    ergebnis.reserve(text.size());
    bool trenner = false;
    for (const QChar c : text) {
        const bool erlaubt = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (erlaubt) {
            if (trenner && !ergebnis.isEmpty()) ergebnis += QLatin1Char('-');
            trenner = false;
            ergebnis += c;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            trenner = true;
        }
    }
    return ergebnis.isEmpty() ? QStringLiteral("kapitel") : ergebnis;
}

QList<Ueberschrift> ueberschriften(QStringView roh) {
    QString text = roh.toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QList<Ueberschrift> liste;
    QSet<QString> vergeben;
    QHash<QString, int> wiederholt;
    for (const QStringView zeile : QStringView(text).split(QLatin1Char('\n'))) {
        if (!zeile.startsWith(QLatin1Char('#'))) continue;
        int ebene = 0;
        while (ebene < zeile.size() && zeile.at(ebene) == QLatin1Char('#')) ++ebene;
        const QString titel = basis::trimmen(zeile.mid(ebene));
        if (titel.isEmpty()) continue;
        const QString grund = anker(titel);
        QString name = grund;
        if (vergeben.contains(name)) {
            int& n = wiederholt[grund];
            do {
                name = grund + QLatin1Char('-') + QString::number(++n);
            } while (vergeben.contains(name));
        }
        vergeben.insert(name);
        liste.append(Ueberschrift{ebene, titel, name});
    }
    return liste;
}

int anker_setzen(QTextDocument& dokument, const QList<Ueberschrift>& liste) {
    int gesetzt = 0;
    QTextBlock ab = dokument.begin();
    for (const Ueberschrift& u : liste) {
        for (QTextBlock block = ab; block.isValid(); block = block.next()) {
            if (block.blockFormat().headingLevel() != u.ebene) continue;
            if (basis::trimmen(block.text()) != u.titel) continue;
            ab = block.next();
            if (block.length() <= 1) break;  // nothing to carry the name
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setAnchor(true);
            format.setAnchorNames({u.anker});
            cursor.mergeCharFormat(format);
            ++gesetzt;
            break;
        }
    }
    return gesetzt;
}

}  // namespace handbuch
