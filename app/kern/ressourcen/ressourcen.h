#pragma once
// Where the program's shipped files lie, which icon it shows, and the cache of the brand logo
// that the main window downloads. Nothing is kept in memory: every call looks at the file
// system afresh, so a logo saved a moment ago is used by the next `programm_icon`.

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QObject;

namespace ressourcen {

// Extensions of the brand-logo cache "marke_logo.<ext>" in the data folder: search order,
// and the set of files that saving a new logo removes.
inline constexpr std::array<const char*, 5> RASTER_ENDUNGEN{"png", "ico", "jpg", "jpeg", "webp"};

// The resource base: the folder that holds "app" and "assets", i.e. the folder of the
// executable (the build and an installation both place the data next to it).
QString basis();

// `teile` joined onto the base; an absolute part restarts the path. Without parts the base.
QString pfad(const QStringList& teile = {});

// The cached brand logo: the first "marke_logo.<ext>" in RASTER_ENDUNGEN order that exists
// and is not empty; the empty text when there is none or the data folder is unavailable.
QString logo_cache_suchen();

// Saves a downloaded logo under the extension its content type names ("image/png; charset=x"
// counts as image/png) after removing the cache files of the other extensions; returns the
// written path. Unknown content type, empty bytes, or a failing file system: the empty text
// (for the first two nothing is touched).
QString logo_speichern(const QByteArray& daten, const QString& content_type = QString());

// The extension a content type maps to, or the empty text.
QString endung_fuer(const QString& content_type);

// The icon of every window and of the tray entry: the cached logo when it loads as an image,
// else assets/kelvaro.ico, else assets/kelvaro.png (when present), else an empty icon. The
// logo is decoded in the picture helper on a pool thread; a call returns within LOGO_WARTEN_MS
// (with the shipped icon while the decode runs on), and the icon, or the refusal, is kept
// while the file's bytes stay the same. GUI thread.
// Below the 100 ms the GUI thread may wait, with room for the shipped icon's loading.
inline constexpr int LOGO_WARTEN_MS = 90;
QIcon programm_icon();
// Whether no decode of the cached logo is under way (for tests).
bool logo_geprueft();
// `anwenden` runs on `kontext`'s thread with the logo's icon whenever its decode ends after
// programm_icon gave the shipped icon in its place, so the windows can take it over.
void bei_spaetem_logo(QObject* kontext, std::function<void(const QIcon&)> anwenden);

// A small undo arrow painted at run time: an open ring with a filled arrow head.
QIcon rueckgaengig_symbol(const QString& farbe = QStringLiteral("#161a21"), int groesse = 18);

}  // namespace ressourcen
