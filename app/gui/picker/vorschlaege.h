#pragma once
// Field names a caller puts into a new source's field list only as a suggestion (the fields of
// the article's source at another retailer). They travel as a dynamic property of the article
// dialog, a QStringList; saving leaves out a suggested field that still has no position instead
// of asking about it.

namespace picker {

inline constexpr const char* VORGESCHLAGENE_FELDER = "vorgeschlagene_felder";

}  // namespace picker
