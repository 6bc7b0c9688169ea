#pragma once
// What a browser profile holds on disk: its folder, the shops it has cookies for, its disk
// use, and which kinds of stored browser data are there and when they last changed. For a
// look at a profile now and then, not for frequent calls: the shop reading waits 800 ms and
// the size walks every file, the engine's disk cache included.

#include "browser/profile.h"
#include "browser/shops.h"

#include <QString>
#include <QStringList>

namespace browser {

struct Profilstand {
    // The profile's storage folder (created when missing).
    QString ordner;
    Shopliste shops;
    // Disk use as groesse_lesbar gives it.
    QString groesse;
    bool eingerichtet = false;
    // Local time of the newest change among `teile`, "dd.MM.yyyy  HH:mm"; empty when none
    // is present or no time could be read.
    QString zuletzt;
    // Labels of the kinds of browser data present, in a fixed order (see status.cpp).
    QStringList teile;
};

// The status of profile `name`. Runs the shop reading's nested event loop, so other handlers
// run before it returns. Errors of the folder or of the shop reading reach the caller.
Profilstand profil_stand(const QString& name = STANDARD);

// Disk use as text: of the storage folder of profile `name` (created when missing), or for
// an empty name of all profile folders of the folder map together, each distinct folder
// once (none of them created). Links are neither followed nor counted.
QString groesse_lesbar(const QString& name = {});

// `bytes` with base 1024 as "0 B", "1023 B", "1 KB" ... "1024 KB", "1 MB", ... whole numbers
// rounded half to even; from 1024 GB on "1.0 TB" with one decimal.
QString groesse_text(double bytes);

}  // namespace browser
