#pragma once
// Another process of the program on the same data folder. Each one holds its own copy of the
// browser profiles' logins in memory: a login made in the other process is written to the
// profile's cookie file there, and this one reads it at its next start. So each process says
// that another one works with the same data, and what that means for logins. GUI thread only.

#include <QString>

namespace browser {

// Marks this process as one working with the current data folder (once; again after the data
// folder changed) and tells whether another process holds such a mark now.
bool andere_instanz_am_datenordner();

// The note for the user while another process works with the same data; empty otherwise.
QString instanzhinweis();

}  // namespace browser
