#pragma once
// Optional components that a feature needs before it runs. The spreadsheet library (writing
// with libxlsxwriter, reading with QuaZip) is linked into the program, so it is always there:
// no question is asked and nothing is fetched. Components are never downloaded or installed
// at run time; for a component the program does not contain, `sicherstellen` explains what is
// missing and that a complete installation of the program brings it.
//
//   if (!bibliotheken::sicherstellen(bibliotheken::XLSX, this, sprache::t("Excel-Dateien schreiben")))
//       return;
//   if (bibliotheken::vorhanden(bibliotheken::XLSX)) excel_anhaengen();   // unattended paths

#include <QString>

#include <map>

class QWidget;

namespace bibliotheken {

// The name of the spreadsheet library, as callers pass it and the boxes show it.
inline const QString XLSX = QStringLiteral("xlsxwriter");

struct Baustein {
    QString anforderung;  // the component and the least version the program was built against
    QString zweck;        // default purpose shown to the user
};

// The known optional components by name.
const std::map<QString, Baustein>& BEKANNT();

// Whether the component can be used now; silent.
bool vorhanden(const QString& modul);

// True at once when the component is there. Otherwise one warning box (parent `eltern`,
// top-level without one) names the component and the purpose (`zweck`, else the table's) and
// says that it comes with the program, not from the internet; then false.
bool sicherstellen(const QString& modul, QWidget* eltern = nullptr, const QString& zweck = QString());

}  // namespace bibliotheken
