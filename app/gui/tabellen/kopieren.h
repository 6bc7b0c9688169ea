#pragma once
// Copying table cells to the clipboard: a cell may carry a copy text that differs from the
// text it shows, and the copied grid also goes out as an HTML table so it pastes as a table
// into spreadsheet, mail and chat programs.

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class QTableWidgetItem;

namespace tabellen {

// Item data role of a cell's copy text (Qt::UserRole + 20 = 276).
inline constexpr int KOPIERTEXT_ROLLE = Qt::UserRole + 20;

// The copy text of one cell: empty for no item; the value under KOPIERTEXT_ROLLE when the
// item holds one (even an empty one); else the shown text.
QString _kopierwert(const QTableWidgetItem* zelle);

// The copied rows as one complete HTML document: a bordered table without header row, each
// cell HTML-escaped with line feeds as <br>. Rows may differ in length.
QString _kopiertabelle_html(const QList<QStringList>& zeilen);

}  // namespace tabellen
