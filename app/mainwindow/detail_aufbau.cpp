#include "mainwindow/hauptfenster.h"

void Hauptfenster::_abschnitt_detail() {}
void Hauptfenster::_abschnitt_detailkarten() {}
