// The dialog's controls, one per setting, each loaded from the stored value or its default,
// and the six tabs in the order of construction: mail fields first, then the buttons, then the
// coupling handlers; the web-login box is connected last.
#include "einstellungen/einstellungen.h"

#include "anmeldedaten/anmeldedaten.h"
#include "basis/anzeige.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "benachrichtigungen/mail_passwort.h"
#include "db/datenbank.h"
#include "db/einstellungsgrenzen.h"
#include "haendler/markt.h"
#include "markt_onboarding/markt_onboarding.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/platzhalter.h"
#include "vokabular/vokabular.h"
#include "zeitplan/zeitplan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace einstellungen {

using sprache::t;

namespace {

// Turns a UTF-8 literal into text without translating it. It serves stored values, units and
// proper names, while t() is for words the user reads: t("täglich") is the label, s("taeglich")
// the value behind it.
QString s(const char* text) { return QString::fromUtf8(text); }

// A stored whole number inside [min, max]; the default when it is no whole number.
int ganz_geladen(const QString& text, int standard, int min, int max) {
    const auto wert = basis::ganzzahl_lesen(basis::trimmen(text));
    // The default passes through the same clamp as a stored number. With a range of 1 to 100 and a
    // default of 30, "250" gives 100, "0" gives 1 and "abc" gives 30. The clamp works on long
    // long, so a huge stored number is cut to the range before the narrowing to int and cannot
    // wrap around.
    const long long v = wert ? *wert : standard;
    return static_cast<int>(std::clamp<long long>(v, min, max));
}

double dezimal_geladen(const QString& text, double standard, double min, double max) {
    const auto wert = basis::dezimal_lesen(basis::trimmen(text));
    // The finite check has to come before the clamp: comparisons with NaN are false, so std::clamp
    // would hand NaN through, and an infinity would end at a limit instead of at the default.
    const double v = wert && std::isfinite(*wert) ? *wert : standard;
    return std::clamp(v, min, max);
}

// One entry of a choice list: the caption may change with the language, while daten is the fixed
// value compared with the stored setting.
struct Wahl {
    QString beschriftung;
    QString daten;
};

// Selects the entry whose data equals `gespeichert`, else the first.
void waehle(QComboBox* liste, const QString& gespeichert) {
    // findData gives -1 for an unknown value, which selects entry 0. In the lists written out in
    // this code the first entry is also the setting's default, so a stored "xyz" for
    // preisbeleg_modus shows "Aus". Putting another entry first would change what unknown values
    // turn into.
    const int i = liste->findData(gespeichert);
    liste->setCurrentIndex(i >= 0 ? i : 0);
}

// Creates a button without connecting it; the caller does that, in some cases from another tab's
// method. Without a role the property stays unset.
QPushButton* knopf(QWidget* eltern, const char* name, const QString& text, const char* rolle = nullptr) {
    auto* b = new QPushButton(text, eltern);
    b->setObjectName(QLatin1String(name));
    if (rolle) b->setProperty("rolle", QLatin1String(rolle));
    return b;
}

// Creates an empty line that a later call fills. Plain text is forced because QLabel otherwise
// guesses the format, and a text that looks like markup would be rendered instead of shown as it
// is.
QLabel* statuszeile(QWidget* eltern, const char* name) {
    auto* l = new QLabel(eltern);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("rolle", QStringLiteral("hinweis"));
    return l;
}

// Two or more widgets side by side in one grid cell.
QWidget* zeile(QWidget* eltern, std::initializer_list<QWidget*> teile, bool dehnen = true) {
    auto* w = new QWidget(eltern);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // The layout already belongs to w, so adding a widget makes w its parent, whatever parent it
    // was created with. The parts are therefore deleted together with the row.
    for (QWidget* teil : teile) h->addWidget(teil);
    // With dehnen false the stretch takes up the spare width and the parts, mostly buttons, stay
    // at the left in their natural size. With true the parts share the width, as the port and
    // security fields do.
    if (!dehnen) h->addStretch();
    return w;
}

// The captions that name this system's task and autostart components.
struct Systemtexte {
    QString aufgabe_einrichten;
    QString aufgabe_entfernen;
    QString autostart;
};
// The choice falls at compile time, so a build contains the captions of one system. The
// translation happens at each call, after the language is set.
Systemtexte systemtexte() {
#ifdef Q_OS_WIN
    return {t("Windows-Aufgabe einrichten"), t("Aufgabe entfernen"), t("Mit Windows starten")};
#else
    return {t("systemd-Timer einrichten"), t("Timer entfernen"), t("Beim Anmelden automatisch starten (Autostart-Eintrag)")};
#endif
}

}  // namespace

// --- The setting controls

namespace {

// Creates controls that already show their stored value, so a tab method need not read settings
// itself. Each control gets the dialog as parent, and Qt deletes it with the dialog; the Bau
// object itself is a short-lived local of the tab method and owns nothing.
class Bau {
public:
    Bau(EinstellungenDialog* d, db::Datenbank* datenbank) : d_(d), db_(datenbank) {}

    // The single place where the builder reads a setting. Without a database the default is
    // returned, so the controls can still be created.
    QString wert(const char* schluessel, const char* standard) const {
        return db_ ? db_->einstellung(QLatin1String(schluessel), s(standard)) : s(standard);
    }
    QCheckBox* haken(const char* name, const QString& text, const char* schluessel, const char* standard) {
        auto* h = new QCheckBox(text, d_);
        h->setObjectName(QLatin1String(name));
        // Exactly "1" ticks the box; any other stored text, "true" included, leaves it empty.
        h->setChecked(wert(schluessel, standard) == QLatin1String("1"));
        return h;
    }
    // The range is the one a package and a restore hold the setting to.
    QSpinBox* zahl(const char* name, const char* schluessel, int standard, const QString& einheit = QString()) {
        // value() presumes that the key has a range in einstellungsbereich. A new number setting
        // needs its range there before it can get a control here.
        const db::Einstellungsbereich bereich = db::einstellungsbereich(QString::fromLatin1(schluessel)).value();
        const int min = int(bereich.min), max = int(bereich.max);
        auto* z = new QSpinBox(d_);
        z->setObjectName(QLatin1String(name));
        // The range must be set before the value: a new QSpinBox allows 0 to 99, so the default of
        // 2500 ms for warte_ms would be cut to 99.
        z->setRange(min, max);
        if (!einheit.isEmpty()) z->setSuffix(einheit);
        // The default is not given to wert() but to ganz_geladen, which uses it for unreadable
        // text as well and holds it to the range.
        z->setValue(ganz_geladen(wert(schluessel, ""), standard, min, max));
        return z;
    }
    QDoubleSpinBox* dezimal(const char* name, const char* schluessel, double standard, const QString& einheit) {
        const db::Einstellungsbereich bereich = db::einstellungsbereich(QString::fromLatin1(schluessel)).value();
        const double min = bereich.min, max = bereich.max;
        auto* z = new QDoubleSpinBox(d_);
        z->setObjectName(QLatin1String(name));
        // The decimals come first because QDoubleSpinBox rounds both its range and its value to
        // the number of decimals in force. Setting them last could leave limits or a value that
        // were already rounded to the wrong precision.
        z->setDecimals(bereich.stellen);
        z->setRange(min, max);
        z->setSuffix(einheit);
        z->setValue(dezimal_geladen(wert(schluessel, ""), standard, min, max));
        return z;
    }
    QComboBox* wahl(const char* name, const QList<Wahl>& eintraege, const char* schluessel, const char* standard) {
        auto* w = new QComboBox(d_);
        w->setObjectName(QLatin1String(name));
        // The entries must be in the list before waehle looks for the stored value, or the search
        // finds nothing.
        for (const Wahl& e : eintraege) w->addItem(e.beschriftung, e.daten);
        waehle(w, wert(schluessel, standard));
        return w;
    }
    QLineEdit* text(const char* name, const char* schluessel, const QString& platzhalter = QString()) {
        auto* f = new QLineEdit(d_);
        f->setObjectName(QLatin1String(name));
        // A limit of 0 means none is set for the key, and the field keeps Qt's own maximum. The
        // limit is applied before the text, so a longer stored text is shortened while loading.
        if (const int grenze = db::einstellungstextgrenze(QString::fromLatin1(schluessel))) f->setMaxLength(grenze);
        f->setText(wert(schluessel, ""));
        if (!platzhalter.isEmpty()) f->setPlaceholderText(platzhalter);
        theme::platzhalter_ganz(f);
        return f;
    }

private:
    // Parent of the created controls; not owned.
    EinstellungenDialog* d_;
    // May be null; wert() then answers with the defaults.
    db::Datenbank* db_;
};

// Shared by the mail report and the automatic backup, so both offer the same rhythms under the
// same stored values. Both use "taeglich" as default, which is why it stands first.
QList<Wahl> intervallwahl() { return {{t("täglich"), s("taeglich")}, {t("wöchentlich"), s("woechentlich")}}; }

// A folder field with its chooser button; the choice goes into the field, saved with the rest.
QWidget* ordnerzeile(QWidget* eltern, QLineEdit* feld, const char* name) {
    auto* b = knopf(eltern, name, t("Wählen …"));
    // The field is the context object of the connection, so the handler goes away with it and
    // cannot write into a deleted field.
    QObject::connect(b, &QPushButton::clicked, feld, basis::geschuetzt_ohne_argumente("Ordner wählen", [eltern, feld] {
        rueckfrage::Dateiwahl w;
        w.titel = t("Ordner wählen");
        w.ordner = feld->text().trimmed();
        const QString ordner = rueckfrage::dienst().ordner_waehlen(eltern, w);
        // An empty result means that no folder was chosen; the field then keeps its text instead
        // of being cleared.
        if (!ordner.isEmpty()) feld->setText(ordner);
    }));
    return zeile(eltern, {feld, b});
}

}  // namespace

// Follows the pattern of the other tab methods: controls are created as members, arranged in
// blocks through feld (with a caption) and voll (full width), and the blocks are handed to
// _reiter. The blocks are locals that end with this method, so the finished page must not refer to
// them afterwards.
QScrollArea* EinstellungenDialog::_reiter_abfrage() {
    Bau b(this, db);
    Einstellungsblock abruf(t("Seitenaufruf"));
    // The first text is the control's object name, the second the key of the setting. They often
    // differ, as here "warte" and "warte_ms", and swapping them would read another key.
    warte = b.zahl("warte", "warte_ms", 2500, s(" ms"));
    timeout = b.zahl("timeout", "timeout_s", 45, s(" s"));
    pause = b.zahl("pause", "pause_ms", 800, s(" ms"));
    nachfassen = b.zahl("nachfassen", "nachfassen_ms", 9000, s(" ms"));
    bilder = b.haken("bilder", t("Bilder auf Händlerseiten laden"), "bilder_laden", "0");
    abruf.feld(t("Wartezeit nach dem Laden"), warte);
    abruf.feld(t("Zeitlimit je Seite"), timeout);
    abruf.feld(t("Pause zwischen zwei Seiten"), pause);
    abruf.feld(t("Nachfassen bei spät geladenen Preisen"), nachfassen);
    abruf.voll(bilder, t("Ohne Bilder laden die Seiten schneller."));

    Einstellungsblock pruef(t("Plausibilität"));
    pruefung = b.haken("pruefung", t("Auffällige Preissprünge zur Prüfung markieren"), "pruefung_aktiv", "1");
    schwelle = b.zahl("schwelle", "pruefschwelle", 30, s(" %"));
    verlauf_max = b.zahl("verlauf_max", "verlauf_max", 200);
    // Qt shows the special text in place of the number when the box stands at its minimum.
    // "unbegrenzt" is therefore tied to the lower end of the range of verlauf_max, and moving that
    // limit would move the meaning with it.
    verlauf_max->setSpecialValueText(t("unbegrenzt"));
    pruef.voll(pruefung);
    pruef.feld(t("Sprung ab"), schwelle);
    pruef.feld(t("Verlaufseinträge je Quelle"), verlauf_max);

    Einstellungsblock belege(t("Preisnachweise"));
    preisbeleg_modus = b.wahl("preisbeleg_modus",
                              {{t("Aus"), s("aus")},
                               {t("Nur Text"), s("text")},
                               {t("Nur Bild"), s("bild")},
                               {t("Text und Bild"), s("beides")}},
                              "preisbeleg_modus", "aus");
    preisbeleg_schwelle = b.dezimal("preisbeleg_schwelle", "preisbeleg_schwelle", 5.0, s(" %"));
    preisbeleg_max = b.zahl("preisbeleg_max", "preisbeleg_max", 10);
    preisbeleg_speicher = b.zahl("preisbeleg_speicher", "preisbeleg_speicher_mb", 250, s(" MB"));
    // Stays empty until speicher_aktualisieren fills it at the end of the constructor.
    preisbeleg_stand = statuszeile(this, "preisbeleg_stand");
    // Connected in _reiter_erweitert together with the storage buttons, so this tab has to be
    // built before that one.
    btn_preisbelege_loeschen = knopf(this, "btn_preisbelege_loeschen", t("Alle Preisnachweise löschen …"), "gefahr");
    belege.feld(t("Nachweis speichern"), preisbeleg_modus);
    belege.feld(t("Bei Preisänderung ab"), preisbeleg_schwelle);
    belege.feld(t("Nachweise je Quelle"), preisbeleg_max);
    belege.feld(t("Speichergrenze"), preisbeleg_speicher);
    belege.voll(preisbeleg_stand);
    belege.voll(zeile(this, {btn_preisbelege_loeschen}, false));

    Einstellungsblock kennung(t("Browserkennung"));
    kennungswahl = new QComboBox(this);
    kennungswahl->setObjectName(QStringLiteral("kennungswahl"));
    for (const auto& k : vokabular::BROWSERKENNUNGEN()) kennungswahl->addItem(k.beschriftung, k.kennung);
    // The entry for one's own identity must stay the last: the code below recognises it by the
    // index count() - 1, and it carries no data.
    kennungswahl->addItem(t("Eigene Kennung eintragen …"));
    user_agent = b.text("user_agent", "user_agent");
    {
        // A listed identity is chosen by its exact string; any other stored text is one's own.
        const QString gespeichert = user_agent->text();
        // Starts with the entry for one's own identity and replaces it when a listed string
        // matches. The loop ends one before the last entry, so that entry without data takes no
        // part. With four listed identities the own entry is index 4 and the loop checks 0 to 3.
        int i = kennungswahl->count() - 1;
        for (int j = 0; j + 1 < kennungswahl->count(); ++j)
            if (kennungswahl->itemData(j).toString() == gespeichert) i = j;
        // The selection is made before the handler below is connected, so loading does not write
        // into user_agent.
        kennungswahl->setCurrentIndex(i);
        user_agent->setVisible(i == kennungswahl->count() - 1);
    }
    connect(kennungswahl, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_als("Browserkennung wählen", [this](int i) {
                // user_agent holds the identity in both cases. Choosing a listed one copies its
                // string into the hidden field; changing to one's own leaves the text untouched,
                // so the user can start from the identity chosen last.
                const bool eigene = i == kennungswahl->count() - 1;
                if (!eigene) user_agent->setText(kennungswahl->itemData(i).toString());
                user_agent->setVisible(eigene);
            }));
    kennung.feld(t("Kennung"), kennungswahl);
    kennung.voll(user_agent, t("Leer = die Standardkennung des eingebauten Browsers."));

    Einstellungsblock markt(t("Markt"));
    markt_land = b.wahl("markt_land",
                        {{t("Deutschland"), s("DE")},
                         {t("Österreich"), s("AT")},
                         {t("Schweiz"), s("CH")},
                         {t("USA"), s("US")}},
                        "markt_land", "DE");
    QList<Wahl> bereiche;
    // The names are translated each time the dialog is built, while the codes go into the list
    // unchanged.
    for (const auto& [name, code] : markt_onboarding::BEREICHE()) bereiche.append({t(name), code});
    markt_bereich = b.wahl("markt_bereich", bereiche, "markt_bereich", "food");
    if (db) {
        // What haendler reports as active replaces the selection made from the raw setting, so the
        // dialog shows the market the program works with. Without a database the first selection
        // stands.
        waehle(markt_land, haendler::land_aktiv(*db));
        waehle(markt_bereich, haendler::bereich_aktiv(*db));
    }
    markt.feld(t("Land"), markt_land);
    markt.feld(t("Bereich"), markt_bereich);

    return _reiter({&abruf, &pruef, &belege, &kennung, &markt});
}

QScrollArea* EinstellungenDialog::_reiter_automatik() {
    Bau b(this, db);
    // 1. The mail fields, loaded before any handler is connected.
    Einstellungsblock mail(t("E-Mail-Bericht"));
    mail_aktiv = b.haken("mail_aktiv", t("Preisänderungen regelmäßig per E-Mail senden"), "mail_aktiv", "0");
    mail_intervall = b.wahl("mail_intervall", intervallwahl(), "mail_intervall", "taeglich");
    mail_schwelle = b.dezimal("mail_schwelle", "mail_schwelle", 5.0, s(" %"));
    // One click on the arrows moves the threshold by half a percentage point, for example from 5.0
    // to 5.5; Qt's own step would be 1.
    mail_schwelle->setSingleStep(0.5);
    mail_nur_wichtige = b.haken("mail_nur_wichtige", t("Nur priorisierte Artikel in den Preisänderungen"),
                                "mail_nur_wichtige", "0");
    mail_empfaenger = b.text("mail_empfaenger", "mail_empfaenger");
    mail_server = b.text("mail_server", "mail_server");
    mail_port = b.zahl("mail_port", "mail_port", 587);
    mail_sicherheit = b.wahl("mail_sicherheit",
                             {{s("STARTTLS"), s("starttls")},
                              {s("SSL/TLS"), s("ssl")},
                              {t("Keine Verschlüsselung"), s("keine")}},
                             "mail_sicherheit", "starttls");
    mail_benutzer = b.text("mail_benutzer", "mail_benutzer", t("meist die vollständige E-Mail-Adresse"));
    mail_absender = b.text("mail_absender", "mail_absender", t("leer = Benutzername als Absender"));
    // Built by hand because the password is no ordinary setting: it comes from its own store, and
    // the builder's text() would look for it among the settings.
    mail_passwort = new QLineEdit(this);
    mail_passwort->setObjectName(QStringLiteral("mail_passwort"));
    mail_passwort->setEchoMode(QLineEdit::Password);
    _mail_passwort_vorhanden = false;
    try {
        // The stored password is loaded just to learn whether there is one. Its text is not put
        // into the field, so an empty field can mean two things, and the placeholder tells the
        // user which one applies.
        _mail_passwort_vorhanden = !benachrichtigungen::passwort_laden(db::data_dir()).isEmpty();
    } catch (const std::exception&) {
        // An unreadable store counts as none; the error shows when the password is needed.
    }
    mail_passwort->setPlaceholderText(_mail_passwort_vorhanden ? t("gespeichert – leer lassen zum Beibehalten")
                                                               : t("SMTP- oder App-Kennwort"));
    theme::platzhalter_ganz(mail_passwort);
    mail_kennwort_hilfe = statuszeile(this, "mail_kennwort_hilfe");

    // 2. The buttons, wired to their actions.
    btn_mail_erkennen = knopf(this, "btn_mail_erkennen", t("SMTP-Einstellungen automatisch erkennen"));
    btn_mail_hilfe = knopf(this, "btn_mail_hilfe", t("Kennwort-Anleitung öffnen"));
    btn_mail_test = knopf(this, "btn_mail_test", t("Testmail mit Excel-Anhang senden"));
    btn_mail_vorschau = knopf(this, "btn_mail_vorschau", t("Bericht vor dem Versand ansehen …"));
    connect(btn_mail_test, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Testmail", [this] { testmail_senden(); }));
    connect(btn_mail_vorschau, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Berichtsvorschau", [this] { mail_vorschau(); }));

    mail.voll(mail_aktiv);
    mail.feld(t("Versand"), mail_intervall);
    mail.feld(t("Preisänderung ab"), mail_schwelle);
    mail.voll(mail_nur_wichtige);
    mail.feld(t("Empfänger"), mail_empfaenger, t("Mehrere Adressen mit Semikolon trennen."));
    mail.feld(t("SMTP-Server"), mail_server);
    // Both controls share the width of the row under one caption, since zeile stretches its parts
    // by default.
    mail.feld(t("Port und Sicherheit"), zeile(this, {mail_port, mail_sicherheit}));
    mail.feld(t("Benutzername"), mail_benutzer);
    mail.feld(t("Absender"), mail_absender);
    mail.voll(btn_mail_erkennen);
    mail.feld(t("Kennwort"), mail_passwort);
    mail.voll(mail_kennwort_hilfe);
    mail.voll(btn_mail_hilfe);
    mail.voll(btn_mail_test);
    mail.voll(btn_mail_vorschau);

    // 3. After all mail fields: the coupling.
    _mail_verbinden();

    // 4. The schedule.
    Einstellungsblock selbst(t("Von selbst abfragen"));
    zeitplan_an = b.haken("zeitplan_an", t("Automatisch abfragen, solange das Programm läuft"), "zeitplan_aktiv", "0");
    zeitplan_modus = b.wahl("zeitplan_modus",
                            {{t("in festen Abständen"), s("intervall")}, {t("einmal täglich"), s("taeglich")}},
                            "zeitplan_modus", "intervall");
    // The rhythm shown is the one the schedule runs by: any stored text but "taeglich" is the
    // interval.
    waehle(zeitplan_modus, zeitplan::taeglich_lesen(b.wert("zeitplan_modus", "intervall")) ? s("taeglich")
                                                                                            : s("intervall"));
    zeitplan_stunden = b.zahl("zeitplan_stunden", "zeitplan_stunden", 24, t(" Std."));
    zeitplan_stunden->setToolTip(t("Wird bei „in festen Abständen“ verwendet."));
    zeitplan_uhrzeit = new QTimeEdit(this);
    zeitplan_uhrzeit->setObjectName(QStringLiteral("zeitplan_uhrzeit"));
    zeitplan_uhrzeit->setDisplayFormat(QStringLiteral("HH:mm"));
    // There are two fallbacks to 06:00 for two cases: the text default applies when no time is
    // stored, the QTime when the stored text cannot be read as a time.
    zeitplan_uhrzeit->setTime(zeitplan::uhrzeit_lesen(b.wert("zeitplan_uhrzeit", "06:00")).value_or(QTime(6, 0)));
    zeitplan_uhrzeit->setToolTip(t("Wird bei „einmal täglich“ als feste Startzeit verwendet."));
    zeitplan_rhythmus_hinweis = statuszeile(this, "zeitplan_rhythmus_hinweis");
    selbst.voll(zeitplan_an);
    selbst.feld(t("Rhythmus"), zeitplan_modus);
    // feld returns the caption's label. It is kept in a member because the caption is passed on
    // with its field in Zeitfelder, and so the two can be treated together when the rhythm
    // changes.
    beschriftung_abstand = selbst.feld(sprache::t_bei("Zeitplan", "Abstand"), zeitplan_stunden);
    beschriftung_abstand->setObjectName(QStringLiteral("beschriftung_abstand"));
    beschriftung_uhrzeit = selbst.feld(t("Uhrzeit"), zeitplan_uhrzeit);
    beschriftung_uhrzeit->setObjectName(QStringLiteral("beschriftung_uhrzeit"));
    selbst.voll(zeitplan_rhythmus_hinweis);

    Einstellungsblock ohne(t("Ohne laufendes Programm"));
    // The object names are the same on every system; just the captions depend on the platform.
    btn_aufgabe = knopf(this, "btn_aufgabe", systemtexte().aufgabe_einrichten);
    btn_aufgabe_weg = knopf(this, "btn_aufgabe_weg", systemtexte().aufgabe_entfernen);
    windows_aufgabe_status = statuszeile(this, "windows_aufgabe_status");
    ohne.hinweis(t("Startet die Abfrage zur gewählten Zeit auch, wenn das Programm geschlossen ist."));
    ohne.voll(zeile(this, {btn_aufgabe, btn_aufgabe_weg}, false));
    ohne.voll(windows_aufgabe_status);
    // This call bundles the ten schedule controls into a Zeitfelder, reading the pointers at that
    // moment. All of them, from zeitplan_an to windows_aufgabe_status, must exist before it, which
    // is why the status is not queried earlier.
    _windows_aufgabe_status_aktualisieren();
    _zeitplan_verbinden();
    // Called once by hand: the stored values were set before the signals were connected, so no
    // signal has brought the fields and the hint line into step yet.
    _zeitfelder_zeigen();

    // 5. The autostart box shows the entry, not the setting.
    Einstellungsblock start(t("Programmstart"));
    ablage_haken = b.haken("ablage_haken", t("Beim Schließen in den Infobereich minimieren"), "in_ablage_minimieren", "1");
    autostart_haken = new QCheckBox(systemtexte().autostart, this);
    autostart_haken->setObjectName(QStringLiteral("autostart_haken"));
    // Asks the system rather than the database, so an entry that was removed outside the program
    // shows up as an empty box.
    autostart_haken->setChecked(zeitplan::autostart_gesetzt());
    start.voll(ablage_haken);
    start.voll(autostart_haken);

    // The mail block is built first but handed over last; the order in this list is separate from
    // the order of construction.
    return _reiter({&selbst, &ohne, &start, &mail});
}

// Needs the schedule controls and both task buttons, so it is called after they are created and
// loaded. Connecting earlier would run the handler while loading, when some of the fields do not
// exist yet.
void EinstellungenDialog::_zeitplan_verbinden() {
    connect(btn_aufgabe, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Aufgabe einrichten", [this] { aufgabe_einrichten(); }));
    connect(btn_aufgabe_weg, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Aufgabe entfernen", [this] { aufgabe_entfernen(); }));
    // One handler serves four signals with different arguments (bool, int, int and QTime). It
    // needs none of them, because _zeitfelder_zeigen reads the current state from the controls.
    auto zeigen = basis::geschuetzt_ohne_argumente("Zeitfelder", [this] { _zeitfelder_zeigen(); });
    connect(zeitplan_an, &QCheckBox::toggled, this, zeigen);
    connect(zeitplan_modus, &QComboBox::currentIndexChanged, this, zeigen);
    connect(zeitplan_stunden, &QSpinBox::valueChanged, this, zeigen);
    connect(zeitplan_uhrzeit, &QTimeEdit::timeChanged, this, zeigen);
}

QScrollArea* EinstellungenDialog::_reiter_export() {
    Bau b(this, db);
    Einstellungsblock datei(t("Exportdateien"));
    // The data is the separator character itself, a real tab in the third entry, so the setting
    // holds the character and not a name for it.
    trenner = b.wahl("trenner",
                     {{t("Semikolon (;)"), s(";")}, {t("Komma (,)"), s(",")}, {t("Tabulator"), s("\t")}},
                     "csv_trenner", ";");
    datei.feld(t("Trennzeichen in CSV-Dateien"), trenner);

    Einstellungsblock auto_block(t("Automatischer Export"));
    auto_export = b.haken("auto_export", t("Nach jeder Abfrage automatisch exportieren"), "auto_export", "0");
    // Here too the object name is shorter than the key: "auto_ordner" shows the setting
    // "auto_export_ordner". The folder button below writes into this field and not into the
    // database.
    auto_ordner = b.text("auto_ordner", "auto_export_ordner");
    auto_format = b.wahl("auto_format",
                         {{t("Excel und CSV"), s("beides")},
                          {t("Nur Excel"), s("xlsx")},
                          {t("Nur CSV"), s("csv")},
                          {t("Maschinenlesbares CSV"), s("maschine")}},
                         "auto_export_format", "beides");
    auto_block.voll(auto_export);
    auto_block.feld(t("Ordner"), ordnerzeile(this, auto_ordner, "btn_auto_ordner"));
    auto_block.feld(t("Format"), auto_format);
    return _reiter({&datei, &auto_block});
}

QScrollArea* EinstellungenDialog::_reiter_sicherung() {
    Bau b(this, db);
    Einstellungsblock block(t("Automatische Sicherung"));
    sicherung_aktiv = b.haken("sicherung_aktiv", t("Artikel und Verlauf regelmäßig sichern"), "sicherung_aktiv", "0");
    sicherung_intervall = b.wahl("sicherung_intervall", intervallwahl(), "sicherung_intervall", "taeglich");
    // The placeholder is the explanation of an empty field; it is display text and is not returned
    // by text().
    sicherung_ordner = b.text("sicherung_ordner", "sicherung_ordner", t("leer = Ordner „sicherungen“ im Datenordner"));
    sicherung_max = b.zahl("sicherung_max", "sicherung_max", 14);
    block.voll(sicherung_aktiv);
    block.feld(t("Rhythmus"), sicherung_intervall);
    block.feld(t("Ordner"), ordnerzeile(this, sicherung_ordner, "btn_sicherung_ordner"));
    block.feld(t("Aufbewahrte Sicherungen"), sicherung_max);

    Einstellungsblock hand(t("Von Hand"));
    sicherung_stand = statuszeile(this, "sicherung_stand");
    btn_sicherung_jetzt = knopf(this, "btn_sicherung_jetzt", t("Jetzt sichern …"));
    btn_sicherung_laden = knopf(this, "btn_sicherung_laden", t("Sicherung wiederherstellen …"));
    connect(btn_sicherung_jetzt, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Sichern", [this] { sicherung_erstellen(); }));
    btn_sicherungsordner = knopf(this, "btn_sicherungsordner", t("Sicherungsordner öffnen"));
    connect(btn_sicherung_laden, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Wiederherstellen", [this] { sicherung_wiederherstellen(); }));
    connect(btn_sicherungsordner, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Sicherungsordner", [this] { sicherungsordner_oeffnen(); }));
    hand.voll(sicherung_stand);
    hand.voll(zeile(this, {btn_sicherung_jetzt, btn_sicherung_laden, btn_sicherungsordner}, false));
    // Fills the line on the last backup. The same function also serves the update line, which is
    // built later in _reiter_aktualisierung, and skips it while its pointer is null. This first
    // call therefore relies on the label pointers starting out as null.
    _sicherung_stand_aktualisieren();
    return _reiter({&block, &hand});
}

// Needs no Bau, since this tab shows states and starts actions but holds no setting.
QScrollArea* EinstellungenDialog::_reiter_aktualisierung() {
    Einstellungsblock block(t("Programmversion"));
    version_stand = statuszeile(this, "version_stand");
    version_stand->setText(t("Installierte Version: {version}", {{u"version", basis::VERSION}}));
    btn_update = knopf(this, "btn_update", t("Nach Updates suchen"));
    connect(btn_update, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Update", [this] { update_pruefen(); }));
    block.voll(version_stand);
    block.voll(zeile(this, {btn_update}, false));

    Einstellungsblock vorher(t("Datenstand vor dem letzten Update"));
    update_sicherung_stand = statuszeile(this, "update_sicherung_stand");
    btn_update_wiederherstellen =
        knopf(this, "btn_update_wiederherstellen", t("Datenstand vor dem letzten Update wiederherstellen …"));
    connect(btn_update_wiederherstellen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Update-Stand", [this] { update_stand_wiederherstellen(); }));
    vorher.voll(update_sicherung_stand);
    vorher.voll(zeile(this, {btn_update_wiederherstellen}, false));
    // The second call, now that the update line and its button exist. It writes the date of the
    // copy, or that there is none, and enables the restore button according to whether the file is
    // there. The backup line is simply written again.
    _sicherung_stand_aktualisieren();
    return _reiter({&block, &vorher});
}

QScrollArea* EinstellungenDialog::_reiter_erweitert() {
    Bau b(this, db);
    Einstellungsblock oberflaeche(t("Oberfläche"));
    // Ticked by default, unlike the mail and export boxes: the third text is the key and the
    // fourth the value used when nothing is stored.
    schrittleiste_an = b.haken("schrittleiste_an", t("Hinweis zum nächsten Schritt anzeigen"), "schrittleiste", "1");
    // The language names stay untranslated: each in its own language.
    sprachwahl = b.wahl("sprachwahl",
                        {{t("Automatisch (Systemsprache)"), s("auto")}, {s("Deutsch"), s("de")}, {s("English"), s("en")}},
                        "sprache", "auto");
    hilfe_knoepfe_an = b.haken("hilfe_knoepfe_an", t("Hilfe-Knöpfe neben den Bedienelementen anzeigen"),
                               "hilfe_knoepfe", "1");
    oberflaeche.voll(schrittleiste_an);
    oberflaeche.feld(t("Sprache"), sprachwahl, t("Die Sprache wird beim nächsten Start umgestellt."));
    oberflaeche.voll(hilfe_knoepfe_an);

    Einstellungsblock woerter(t("Abkürzungen und Synonyme"));
    woerterbuch_stand = statuszeile(this, "woerterbuch_stand");
    btn_woerterbuch = knopf(this, "btn_woerterbuch", t("Abkürzungen pflegen …"));
    connect(btn_woerterbuch, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Abkürzungen", [this] { woerterbuch_pflegen(); }));
    woerter.voll(woerterbuch_stand);
    woerter.voll(zeile(this, {btn_woerterbuch}, false));
    // Must follow the creation of woerterbuch_stand, which the function writes without checking.
    _woerterbuch_stand_aktualisieren();

    Einstellungsblock speicher(t("Speicherverbrauch"));
    // Left empty here as well; the constructor fills it together with preisbeleg_stand through one
    // call of speicher_aktualisieren.
    speicher_stand = statuszeile(this, "speicher_stand");
    btn_speicher_neu = knopf(this, "btn_speicher_neu", t("Neu berechnen"));
    btn_speicher_opt = knopf(this, "btn_speicher_opt", t("Speicher sicher optimieren …"));
    speicher_auto = b.haken("speicher_auto", t("Monatlich automatisch sicher optimieren"), "speicher_auto", "1");
    speicher.voll(speicher_stand);
    speicher.hinweis(t("Gezählt werden Ihre gespeicherten Daten. Die installierten Programmdateien sind nicht enthalten."));
    speicher.voll(zeile(this, {btn_speicher_neu, btn_speicher_opt}, false));
    speicher.voll(speicher_auto);

    Einstellungsblock daten(t("Daten auf diesem Rechner"));
    btn_ordner_oeffnen = knopf(this, "btn_ordner_oeffnen", t("Datenordner öffnen"));
    btn_alles_loeschen = knopf(this, "btn_alles_loeschen", t("Alle Daten löschen …"), "gefahr");
    daten.voll(zeile(this, {btn_ordner_oeffnen, btn_alles_loeschen}, false));

    connect(btn_speicher_neu, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Speicher", [this] { speicher_aktualisieren(); }));
    connect(btn_speicher_opt, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Speicher optimieren", [this] { speicher_optimieren(); }));
    // This button sits on the Abfrage tab and was created by _reiter_abfrage. Building the tabs in
    // another order would pass connect a button that does not exist yet.
    connect(btn_preisbelege_loeschen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Preisnachweise", [this] { preisbelege_loeschen(); }));
    connect(btn_ordner_oeffnen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Datenordner", [this] { ordner_oeffnen(); }));
    connect(btn_alles_loeschen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Alles löschen", [this] { alles_loeschen(); }));

    Einstellungsblock web(t("Sichere Web-Anmeldedaten"));
    // Created without caption or tick; the constructor calls _web_anmeldedaten_laden after all
    // tabs are built.
    web_anmeldedaten = new QCheckBox(this);
    web_anmeldedaten->setObjectName(QStringLiteral("web_anmeldedaten"));
    btn_anmeldedaten_verwalten = knopf(this, "btn_anmeldedaten_verwalten", t("Gespeicherte Anmeldedaten verwalten …"));
    web.voll(web_anmeldedaten);
    web.hinweis(t("Formulare werden nie automatisch abgesendet. Die Daten kommen nicht in Sicherungen oder Exporte."));
    web.voll(zeile(this, {btn_anmeldedaten_verwalten}, false));

    return _reiter({&oberflaeche, &woerter, &speicher, &daten, &web});
}

void EinstellungenDialog::_woerterbuch_stand_aktualisieren() {
    // Without a database there is nothing to count, and the line stays empty.
    if (!db) return;
    // The first number is the total, the second the part the user added. With 120 entries, 4 of
    // them own, the line reads "Derzeit 120 Einträge, davon 4 eigene."
    const auto [gesamt, eigene] = db->abkuerzungen_anzahl();
    // The dictionary's own wording, so both windows say the same.
    woerterbuch_stand->setText(sprache::t_n("Derzeit {n} Eintrag, davon {eigen} eigene.",
                                            "Derzeit {n} Einträge, davon {eigen} eigene.", gesamt,
                                            {{u"eigen", basis::ganz_anzeige(eigene)}}));
}

// Builds the whole dialog in a fixed order: tabs with loaded controls, status lines that need
// controls from several tabs, tab titles, buttons, start tab and last a copy of the stored values.
// The storage overview, for example, writes to labels on both the Abfrage and the Erweitert tab
// and so has to wait for both.
EinstellungenDialog::EinstellungenDialog(db::Datenbank* datenbank, QWidget* parent,
                                         const std::optional<QString>& start_reiter)
    : QDialog(parent), db(datenbank) {
    // alles_loeschen takes its database from this struct and not from the dialog, so both must
    // point to the same one. The other members of loeschumfeld are not set here.
    loeschumfeld.db = datenbank;
    setWindowTitle(t("Einstellungen"));
    setObjectName(QStringLiteral("einstellungen_dialog"));
    auto* aufbau = new QVBoxLayout(this);
    reiter = new QTabWidget(this);
    aufbau->addWidget(reiter);

    // The Automatik tab is built first: its mail fields load before anything is connected.
    QScrollArea* automatik = _reiter_automatik();
    // The order of these calls is not free: _reiter_erweitert connects a button made by
    // _reiter_abfrage, and _reiter_aktualisierung repeats the status update that _reiter_sicherung
    // started.
    QScrollArea* abfrage = _reiter_abfrage();
    QScrollArea* export_seite = _reiter_export();
    QScrollArea* sicherung = _reiter_sicherung();
    QScrollArea* aktualisierung = _reiter_aktualisierung();
    QScrollArea* erweitert = _reiter_erweitert();
    _web_anmeldedaten_laden();
    // 7. The storage overview once, when everything stands.
    speicher_aktualisieren();

    // The titles are translated here, after the language was chosen.
    QScrollArea* seiten[] = {abfrage, automatik, export_seite, sicherung, aktualisierung, erweitert};
    // seiten, titel and EINSTELLUNGS_REITER are read side by side with the same index. All three
    // need the same six tabs in the same order; a new tab has to be added to each of them, or a
    // page gets the wrong title or the index runs past the arrays.
    const QString titel[] = {t("Abfrage"),   t("Automatik"),      t("Export"),
                             t("Sicherung"), t("Aktualisierung"), t("Erweitert")};
    int i = 0;
    for (const char* schluessel : EINSTELLUNGS_REITER) {
        // The object name comes from the fixed key and not from the translated title, so it is the
        // same in every language.
        seiten[i]->setObjectName(QStringLiteral("reiter_") + QLatin1String(schluessel));
        reiter->addTab(seiten[i], titel[i]);
        ++i;
    }

    auto* knoepfe = new QDialogButtonBox(this);
    btn_speichern = knoepfe->addButton(t("Speichern"), QDialogButtonBox::AcceptRole);
    btn_speichern->setObjectName(QStringLiteral("btn_speichern"));
    btn_speichern->setProperty("rolle", QStringLiteral("haupt"));
    btn_abbrechen = knoepfe->addButton(t("Abbrechen"), QDialogButtonBox::RejectRole);
    btn_abbrechen->setObjectName(QStringLiteral("btn_abbrechen"));
    // The accept role leads to speichern() and not directly to accept(), so pressing the button
    // does not by itself close the dialog; that is up to speichern().
    connect(knoepfe, &QDialogButtonBox::accepted, this,
            basis::geschuetzt_ohne_argumente("Einstellungen speichern", [this] { speichern(); }));
    // Cancelling goes to reject() without passing through speichern(), so edits in the controls
    // are dropped. Actions that were already carried out by a button are not undone.
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    aufbau->addWidget(knoepfe);

    // 8. The start tab.
    if (start_reiter) {
        // The wanted tab is compared by its key, not by its title, after folding. A name that
        // matches no key leaves the selection alone, and the first tab, Abfrage, stays in front.
        const QString gesucht = basis::falten(*start_reiter);
        for (int j = 0; j < reiter->count(); ++j)
            if (gesucht == QLatin1String(EINSTELLUNGS_REITER[j])) reiter->setCurrentIndex(j);
    }
    resize(760, 640);

    // Remembers for each field what the table held when the dialog opened. The value is read
    // straight from the table and without the default that Bau::wert fills in: if warte_ms has no
    // row, the control shows 2500, but that number does not get into _gelesen. Clamped or replaced
    // values in the controls can therefore differ from this copy without any edit by the user.
    for (const Einstellungsfeld& f : _felder())
        _gelesen[f.schluessel] = db->con.wert(u"SELECT wert FROM einstellungen WHERE schluessel = ?", {f.schluessel});
}

}  // namespace einstellungen
