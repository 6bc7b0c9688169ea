#pragma once
// The one decoder of HTML character references for text taken from web pages.

#include <QString>
#include <QStringView>

namespace basis {

// Replaces named ("&amp;", also the legacy names without ";" such as "&amp" or "&notin"
// read as "&not" + "in", as HTML5 text content reads them), decimal ("&#38;") and
// hexadecimal ("&#x26;") references by their characters. Numeric fixes as HTML5 defines
// them: 0, surrogates and values above U+10FFFF become U+FFFD, 0x80-0x9F map through
// windows-1252 where that code page has a character there. Anything that is no reference
// stays as it is ("&", "&;", "&#;", "&unknown;").
QString html_zeichen_dekodieren(QStringView text);

}  // namespace basis
