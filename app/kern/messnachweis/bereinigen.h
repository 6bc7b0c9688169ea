#pragma once
// Scrubbing of the texts and addresses an evidence record takes from retailer pages, and the
// record's short excerpt. Pages read in a logged-in profile can show the account's e-mail
// address, customer number or a greeting with the user's name; addresses can carry login
// tokens and tracking parameters. Pure functions over read-only compiled patterns.

#include "basis/json.h"

#include <QString>

namespace messnachweis {

inline constexpr int _MAX_AUSZUG = 320;

// E-mail addresses, labelled account data and greeted names replaced by markers, then cut
// to `maximum` code points (no ellipsis). Empty for nothing or a maximum of 0 or less.
QString text_bereinigen(const basis::Json& wert, int maximum = 500);
QString text_bereinigen(const QString& wert, int maximum = 500);

// The address without secret and tracking query parameters, fragment and user information;
// kept parameters are form-encoded anew. Empty for a blank address.
QString url_bereinigen(const QString& adresse);

// "title | 2.50 EUR | EAN/GTIN: ... | Marke: ... | Inhalt: ...", scrubbed, at most
// _MAX_AUSZUG code points. Reads titel, preis, waehrung, ean, marke, inhalt of an object.
QString _auszug(const basis::Json& treffer);

}  // namespace messnachweis
