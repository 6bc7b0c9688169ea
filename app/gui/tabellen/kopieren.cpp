/*
 * Turns table cells into clipboard content in two independent steps: one picks the text a single
 * cell contributes, the other wraps rows of finished texts in HTML. The HTML step sees only
 * strings, so number and flag formatting has to be settled when the cell is read.
 */
#include "tabellen/kopieren.h"

#include "basis/zahlen.h"

#include <QTableWidgetItem>
#include <QVariant>

namespace tabellen {

namespace {

// The text form of a stored copy value; floats and flags as the rest of the program writes
// them ("5.0", "True") rather than Qt's "5" and "true".
QString text_von(const QVariant& wert) {
    switch (wert.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return basis::float_text(wert.toDouble());
    case QMetaType::Bool:
        return wert.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        // A type that Qt cannot convert to text ends up as an empty string here.
        return wert.toString();
    }
}

// Works in a single pass over the source, so the ampersand of an inserted entity is not escaped
// again: "a<b" becomes "a&lt;b".
QString zelle_html(const QString& text) {
    QString aus;
    aus.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': aus += QStringLiteral("&amp;"); break;
        case u'<': aus += QStringLiteral("&lt;"); break;
        case u'>': aus += QStringLiteral("&gt;"); break;
        case u'"': aus += QStringLiteral("&quot;"); break;
        case u'\'': aus += QStringLiteral("&#x27;"); break;
        case u'\n': aus += QStringLiteral("<br>"); break;
        default: aus += c;
        }
    }
    return aus;
}

}  // namespace

QString _kopierwert(const QTableWidgetItem* zelle) {
    if (!zelle) return QString();
    const QVariant wert = zelle->data(KOPIERTEXT_ROLLE);
    // Tests validity, not emptiness, so a stored empty string suppresses the shown text.
    if (wert.isValid()) return text_von(wert);
    return zelle->text();
}

QString _kopiertabelle_html(const QList<QStringList>& zeilen) {
    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"></head><body><table border=\"1\" cellspacing=\"0\" "
        "cellpadding=\"0\" style=\"border-collapse:collapse;font-family:Segoe UI,Arial,sans-serif;"
        "font-size:10pt\"><tbody>");
    // No rows leave an empty table body, and an empty row still yields its own tr pair.
    for (const QStringList& zeile : zeilen) {
        html += QStringLiteral("<tr>");
        for (const QString& zelle : zeile) {
            html += QStringLiteral(
                "<td style=\"border:1px solid #b8bec7;padding:4px 7px;vertical-align:top;white-space:nowrap\">");
            html += zelle_html(zelle);
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</tbody></table></body></html>");
    return html;
}

}  // namespace tabellen
