// Operations of units that are not part of this edition yet. The window is fully built and
// wired already; a command whose unit is missing says so in the status line, every other
// operation does nothing yet. Each unit that arrives replaces its entries here (the article
// list's and the detail pane's are in their own folders).
#include "mainwindow/hauptfenster.h"

#include "mainwindow/vokabular.h"

void Hauptfenster::noch_nicht_gebaut(const QString& name) { _melden(mainwindow::noch_nicht_gebaut_text(name)); }

// Price run control.
void Hauptfenster::zeitplan_anzeigen() {}
void Hauptfenster::_zugang_startpruefung() {}
void Hauptfenster::_zeitplan_pruefen() {}
void Hauptfenster::_zugang_startpruefung_hinweis(const std::vector<basis::Json>&) {}
void Hauptfenster::_knoepfe_sperren(bool) {}
void Hauptfenster::_laufzusammenfassung_anzeigen() {}
void Hauptfenster::abfrage_abbrechen() { noch_nicht_gebaut(QStringLiteral("abfrage_abbrechen")); }

// Article editing commands.
void Hauptfenster::_start_suche() { noch_nicht_gebaut(QStringLiteral("_start_suche")); }
void Hauptfenster::artikel_anlegen(bool) { noch_nicht_gebaut(QStringLiteral("artikel_anlegen")); }
void Hauptfenster::artikel_bearbeiten() { noch_nicht_gebaut(QStringLiteral("artikel_bearbeiten")); }
void Hauptfenster::quelle_hinzufuegen() { noch_nicht_gebaut(QStringLiteral("quelle_hinzufuegen")); }
void Hauptfenster::artikel_suchen() { noch_nicht_gebaut(QStringLiteral("artikel_suchen")); }
void Hauptfenster::marktvergleich(const QString&) { noch_nicht_gebaut(QStringLiteral("marktvergleich")); }
void Hauptfenster::artikel_loeschen() { noch_nicht_gebaut(QStringLiteral("artikel_loeschen")); }

// Retailer list and check matrix.
void Hauptfenster::shopliste_laden() {}
void Hauptfenster::shopvorlage_bearbeiten() { noch_nicht_gebaut(QStringLiteral("shopvorlage_bearbeiten")); }
void Hauptfenster::shopsuchvorlage_bearbeiten() { noch_nicht_gebaut(QStringLiteral("shopsuchvorlage_bearbeiten")); }

// Exports and reports.
void Hauptfenster::_export_schnell() { noch_nicht_gebaut(QStringLiteral("_export_schnell")); }
void Hauptfenster::export_menue() { noch_nicht_gebaut(QStringLiteral("export_menue")); }

// Main window services.
void Hauptfenster::_logo_vom_server_aktualisieren() {}
void Hauptfenster::_mitteilungen_pruefen(bool) {}
void Hauptfenster::_shopregeln_pruefen() {}
void Hauptfenster::_agb_pruefen() {}
void Hauptfenster::_konfig_pruefen() {}
void Hauptfenster::_versionspflicht_pruefen() {}
void Hauptfenster::mitteilungen_anzeigen() { noch_nicht_gebaut(QStringLiteral("mitteilungen_anzeigen")); }

// Data care.
void Hauptfenster::_automatische_sicherung_pruefen() {}
void Hauptfenster::_automatische_speicherpflege_pruefen() {}

// Main window commands.
void Hauptfenster::aenderungen_quittieren() { noch_nicht_gebaut(QStringLiteral("aenderungen_quittieren")); }
void Hauptfenster::artikel_importieren() { noch_nicht_gebaut(QStringLiteral("artikel_importieren")); }
void Hauptfenster::artikelmenue_zeigen(const QPoint&, QAbstractItemView*) { noch_nicht_gebaut(QStringLiteral("artikelmenue_zeigen")); }
void Hauptfenster::schritt_zurueck() { noch_nicht_gebaut(QStringLiteral("schritt_zurueck")); }
void Hauptfenster::menue_artikel() { noch_nicht_gebaut(QStringLiteral("menue_artikel")); }
void Hauptfenster::menue_abfrage() { noch_nicht_gebaut(QStringLiteral("menue_abfrage")); }
void Hauptfenster::menue_shops() { noch_nicht_gebaut(QStringLiteral("menue_shops")); }
void Hauptfenster::shop_oeffnen() { noch_nicht_gebaut(QStringLiteral("shop_oeffnen")); }
void Hauptfenster::vorlagen_verwalten(const QString&) { noch_nicht_gebaut(QStringLiteral("vorlagen_verwalten")); }
void Hauptfenster::preisabfrage_menue(const QPoint&) { noch_nicht_gebaut(QStringLiteral("preisabfrage_menue")); }
void Hauptfenster::einstellungen(const std::optional<QString>&) { noch_nicht_gebaut(QStringLiteral("einstellungen")); }
void Hauptfenster::import_menue() { noch_nicht_gebaut(QStringLiteral("import_menue")); }

// Help menu and tours.
void Hauptfenster::schritte_anzeigen() {}
void Hauptfenster::_tour_beim_erststart() {}
void Hauptfenster::hilfe_menue() { noch_nicht_gebaut(QStringLiteral("hilfe_menue")); }
void Hauptfenster::handbuch_zeigen() { noch_nicht_gebaut(QStringLiteral("handbuch_zeigen")); }
