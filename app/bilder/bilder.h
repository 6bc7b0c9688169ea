#pragma once
// The local cache of product pictures. Pictures are fetched in the background: the caller
// never waits for the network.

#include <QString>

namespace bilder {

// Fetches the picture at `adresse` into the cache unless it is there already, with a time
// limit of `zeitgrenze_s` seconds and a size cap; returns at once. Only http and https
// addresses are fetched, and none whose host is a literal loopback, private or link-local
// IP address (the address comes from a page). Only picture content is kept, shrunk to a
// bounded size. Failures are dropped silently: a missing picture is no error.
void holen(const QString& adresse, int zeitgrenze_s = 8);

// The cache file of `adresse`, or the empty text when it is not cached.
QString pfad(const QString& adresse);

}  // namespace bilder
