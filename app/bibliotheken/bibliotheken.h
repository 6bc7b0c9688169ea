#pragma once
// Optional components that a feature needs before it runs. The spreadsheet library (writing
// with libxlsxwriter, reading with QuaZip) is linked into the program, so it is always there:
// no question is asked and nothing is fetched. Components are never downloaded or installed
// at run time; for a component the program does not contain, `sicherstellen` still explains
// what is missing and reports that it cannot be fetched.
//
//   if (!bibliotheken::sicherstellen(bibliotheken::XLSX, this, sprache::t("Excel-Dateien schreiben")))
//       return;
//   if (bibliotheken::vorhanden(bibliotheken::XLSX)) excel_anhaengen();   // unattended paths

#include <QString>

#include <map>
#include <utility>

class QWidget;

namespace bibliotheken {

// The name of the spreadsheet library, as callers pass it and the boxes show it.
inline const QString XLSX = QStringLiteral("xlsxwriter");

struct Baustein {
    QString anforderung;  // what an installer would be asked for
    QString zweck;        // default purpose shown to the user
};

// The known optional components by name.
const std::map<QString, Baustein>& BEKANNT();

// (success, message); the message is empty on success.
using Ergebnis = std::pair<bool, QString>;

// Whether the component can be used now; silent.
bool vorhanden(const QString& modul);

// Makes sure the component can be used: true at once when it is there. Otherwise asks the
// user (parent `eltern`, top-level without one), and on consent tries to obtain it; a failure
// is reported in a second box. False when the user declined or the component stays missing.
bool sicherstellen(const QString& modul, QWidget* eltern = nullptr, const QString& zweck = QString());

namespace detail {
// The step that would install `paket`. This edition fetches no code at run time: it starts
// nothing and answers (false, "Das Nachladen von Bausteinen ist in dieser Ausgabe nicht
// vorgesehen.").
Ergebnis installer_aufrufen(const QString& paket);
}  // namespace detail

}  // namespace bibliotheken
