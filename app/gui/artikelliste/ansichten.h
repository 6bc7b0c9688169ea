#pragma once
// Pure pieces of the saved filter views (a JSON list of records with "name", "suche",
// "suchgruppen", "shop", "bereich", "profil", "zustand" and "ansicht"): a view's name, finding
// a view by name, the order they are stored in, reading them from the stored text and
// removing them by name.

#include "basis/json.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace artikelliste {

// The field `name` of a view record, or nullptr when the record lacks it (or is no object).
const basis::Json* ansichtsfeld(const basis::Json& eintrag, const char* name);
// A stored value as the text a view means by it: strings as they are, null as "", numbers in
// their stored form.
QString ansichtstext(const basis::Json& wert);

// A view's name as text ("" when missing); numbers in their stored form.
QString _ansichtsname(const basis::Json& ansicht);
// The first view of `ansichten` whose name equals `name` case-folded.
std::optional<std::size_t> _gleichnamige_ansicht(const basis::Json& ansichten, const QString& name);
// The views stably sorted by case-folded name.
basis::Json _ansichten_ordnen(const basis::Json& ansichten);

// The views a stored text holds: the elements of a JSON array that are objects whose name
// counts as set, in stored order, each as stored (unknown keys and key order kept). An empty
// text, unreadable JSON or anything but an array gives an empty array.
basis::Json ansichten_lesen(const QString& text);
// The names of the views as text, in their order.
QStringList ansichtsnamen(const basis::Json& ansichten);
// The views without every record whose name, as text, is exactly `name`.
basis::Json ansichten_ohne(const basis::Json& ansichten, const QString& name);

}  // namespace artikelliste
