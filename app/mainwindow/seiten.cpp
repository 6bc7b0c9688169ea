/*
 * Defines one section method of the main window with an empty body.
 */
#include "mainwindow/hauptfenster.h"

void Hauptfenster::_abschnitt_seiten() {}
