// Operations of units that are not part of this edition yet. The window is fully built and
// wired already; a command whose unit is missing says so in the status line under its caption
// (the text of its button or menu entry, as the user knows it), every other
// operation does nothing yet. Each unit that arrives replaces its entries here (the article
// list's and the detail pane's are in their own folders).
#include "mainwindow/hauptfenster.h"

#include "mainwindow/vokabular.h"
#include "sprache/sprache.h"

using sprache::t;

void Hauptfenster::noch_nicht_gebaut(const QString& befehl) { _melden(mainwindow::noch_nicht_gebaut_text(befehl)); }

// Article editing commands.
void Hauptfenster::artikel_suchen() { noch_nicht_gebaut(t("Bei Händler suchen")); }
void Hauptfenster::marktvergleich(const QString&) { noch_nicht_gebaut(t("Marktvergleich")); }

// Retailer list and check matrix.
void Hauptfenster::shopliste_laden() {}
void Hauptfenster::shopvorlage_bearbeiten() { noch_nicht_gebaut(t("Preisstelle")); }
void Hauptfenster::shopsuchvorlage_bearbeiten() { noch_nicht_gebaut(t("Suche")); }

// Exports and reports.
void Hauptfenster::_export_schnell() { noch_nicht_gebaut(t("Exportieren")); }
void Hauptfenster::export_menue() { noch_nicht_gebaut(t("Exportieren")); }

// Main window services.
void Hauptfenster::_logo_vom_server_aktualisieren() {}
void Hauptfenster::_mitteilungen_pruefen(bool) {}
void Hauptfenster::_shopregeln_pruefen() {}
void Hauptfenster::_agb_pruefen() {}
void Hauptfenster::_konfig_pruefen() {}
void Hauptfenster::_versionspflicht_pruefen() {}
void Hauptfenster::mitteilungen_anzeigen() { noch_nicht_gebaut(t("Mitteilungen")); }

// Data care.
void Hauptfenster::_automatische_sicherung_pruefen() {}
void Hauptfenster::_automatische_speicherpflege_pruefen() {}

// Main window commands.
void Hauptfenster::aenderungen_quittieren() { noch_nicht_gebaut(t("Änderungen gesehen")); }
void Hauptfenster::artikel_importieren() { noch_nicht_gebaut(t("Aus Excel übernehmen")); }
void Hauptfenster::artikelmenue_zeigen(const QPoint&, QAbstractItemView*) { noch_nicht_gebaut(t("Artikelmenü")); }
void Hauptfenster::menue_artikel() { noch_nicht_gebaut(t("Artikel")); }
void Hauptfenster::menue_abfrage() { noch_nicht_gebaut(t("Abfragen")); }
void Hauptfenster::menue_shops() { noch_nicht_gebaut(t("Händler")); }
void Hauptfenster::shop_oeffnen() { noch_nicht_gebaut(t("Händler öffnen")); }
void Hauptfenster::vorlagen_verwalten(const QString&) { noch_nicht_gebaut(t("Händler-Vorlagen")); }
void Hauptfenster::einstellungen(const std::optional<QString>&) { noch_nicht_gebaut(t("Einstellungen")); }
void Hauptfenster::import_menue() { noch_nicht_gebaut(t("Importieren")); }

// Help menu and tours.
void Hauptfenster::_tour_beim_erststart() {}
void Hauptfenster::hilfe_menue() { noch_nicht_gebaut(t("Hilfe")); }
void Hauptfenster::handbuch_zeigen() { noch_nicht_gebaut(t("Benutzerhandbuch")); }
