// The dialog that saves one stored web login and the dialog that manages all of them, driven
// against a recording secret store: what is shown, what is written and deleted, and which
// questions and warnings appear (never with a password in them).
#include "anmeldedaten/anmeldedaten.h"
#include "anmeldedaten_dialoge/anmeldedialog.h"
#include "anmeldedaten_dialoge/verwaltungsdialog.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "plattform/geheimnisse.h"
#include "plattform/geheimnisse_attrappe.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <set>

using anmeldedaten_dialoge::AnmeldedatenDialog;
using anmeldedaten_dialoge::VerwaltungDialog;

namespace {

// Literals are decoded as UTF-8 because the expected texts hold umlauts, arrows and German
// quotation marks; read as Latin-1, one "ü" would become two characters and the comparisons would
// fail.
QString s(const char* t) { return QString::fromUtf8(t); }

// Two bytes make one QChar, so the 12 bytes of "geheim" give 6 characters. The bytes are read in
// the machine's own byte order, and the QString constructor copies them.
QString aus_utf16le(const QByteArray& b) {
    return QString(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2);
}

// The size counts UTF-16 units, hence the doubling: "pw" becomes 4 bytes, with no terminator. The
// explicit length makes QByteArray copy the data, so the result does not depend on the lifetime of
// the text.
QByteArray utf16le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The store helper's recording stand-in, plus one thing it lacks: the deletion of chosen
// entries fails, so that a run over several entries can break part way.
class Tresor final : public plattform::Geheimnisspeicher {
public:
    // This member must stay declared before the two references below, which bind to its fields;
    // members are initialised in order of declaration.
    plattform::Geheimnisattrappe speicher;
    // Both references point into this very object, so a copied Tresor would keep referring to the
    // one it was copied from. The fixture moves only the owning pointer, never the object.
    std::vector<std::pair<QString, plattform::Geheimnisattrappe::Eintrag>>& eintraege = speicher.eintraege;
    bool& erreichbar = speicher.erreichbar;
    // Holds complete target names, as built by _ziel or read from the first half of an entry. A
    // name stays here after a failure, so a second attempt fails as well.
    std::set<QString> fehlerhafte_loeschung;  // target names

    bool verfuegbar() override { return speicher.verfuegbar(); }
    void schreiben(const plattform::Geheimnisschluessel& k, const QString& benutzer, const QByteArray& passwort,
                   const QString& kommentar) override {
        speicher.schreiben(k, benutzer, passwort, kommentar);
    }
    std::optional<plattform::Geheimnisinhalt> lesen(const plattform::Geheimnisschluessel& k) override {
        return speicher.lesen(k);
    }
    bool loeschen(const plattform::Geheimnisschluessel& k) override {
        // The check comes before forwarding, so an entry whose deletion fails stays in the store.
        if (fehlerhafte_loeschung.count(k.ziel)) {
            // The inner store is not reached on this path, so the call is logged here by hand;
            // otherwise aufrufe("loeschen") would miss failed attempts.
            speicher.protokoll.append(QStringLiteral("loeschen ") + k.ziel);
            throw plattform::Geheimnisfehler(s("Testfehler 5"), 5);
        }
        return speicher.loeschen(k);
    }
    std::vector<plattform::Geheimniseintrag> auflisten(const QString& praefix) override {
        return speicher.auflisten(praefix);
    }

    // Fails every call of `operation` ("schreiben", "lesen", "auflisten") until `an` is false.
    void scheitern(const char* operation, long code, bool an = true) {
        // Taking the flag as an argument lets a data row pass its column straight through: with
        // false there is simply nothing to remove.
        if (an)
            speicher.fehler.insert(QLatin1String(operation), code);
        else
            speicher.fehler.remove(QLatin1String(operation));
    }
    // How often `operation` was called.
    int aufrufe(const char* operation) const {
        // Log lines begin with the operation and a blank, as in "loeschen " plus the target, and
        // that blank is part of the match. The count runs from the creation of this Tresor, so
        // tests that need a difference note the value beforehand.
        int n = 0;
        for (const QString& zeile : speicher.protokoll)
            if (zeile.startsWith(QLatin1String(operation) + u' ')) ++n;
        return n;
    }

    // An entry as the program writes it.
    void ablegen(const QString& profil, const QString& host, const QString& benutzer, const QString& passwort) {
        // Appending directly to the entries bypasses schreiben, so preparing a test neither counts
        // as a write nor meets a configured write failure. An entry with the same target would be
        // added a second time, not replaced.
        eintraege.push_back({anmeldedaten::_ziel(profil, host), {benutzer, utf16le(passwort), QString()}});
    }
    // An entry under a name exactly as given (as another program might have written it).
    void roh_ablegen(const QString& profilteil, const QString& host, const QString& benutzer) {
        // The target is put together by hand instead of through _ziel, which keeps blanks and
        // umlauts in the profile part as they are.
        eintraege.push_back({anmeldedaten::PRAEFIX + profilteil + u'/' + host, {benutzer, utf16le(s("geheim")), QString()}});
    }
    // The names go through _ziel, so this looks for entries as the program names them. A null
    // result means that no such entry is stored.
    plattform::Geheimnisattrappe::Eintrag* finden(const QString& profil, const QString& host) {
        return speicher.finden(anmeldedaten::_ziel(profil, host));
    }
    QStringList hosts() const {
        QStringList aus;
        // The host is what follows the last slash; without a slash, lastIndexOf gives -1 and the
        // whole name is kept. The list keeps the order of storage, so comparisons with it check
        // the order too.
        for (const auto& [ziel, e] : eintraege) aus << ziel.mid(ziel.lastIndexOf(u'/') + 1);
        return aus;
    }
};

// Null means that the dialog has no button box or that the box lacks this button. The tests use
// the result without a check, so ask only for buttons the dialog must have.
QPushButton* knopf(QDialog& d, QDialogButtonBox::StandardButton art) {
    auto* box = d.findChild<QDialogButtonBox*>();
    return box ? box->button(art) : nullptr;
}

// A missing label yields a marker text, so the comparison fails with a readable message instead of
// ending in a null access.
QString beschriftung(QDialog& d, const char* name) {
    auto* l = d.findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<fehlt>");
}

// A cell without an item counts as an empty text, so the list is always as long as the table has
// rows.
QStringList spalte(const QTableWidget* t, int spalte) {
    QStringList aus;
    for (int i = 0; i < t->rowCount(); ++i) aus << (t->item(i, spalte) ? t->item(i, spalte)->text() : QString());
    return aus;
}

// Every text of every asked box must be free of `geheim`.
void ohne_passwort(const testbib::Antworten& a, const QString& geheim) {
    // A failing QVERIFY2 returns only from this helper: the failure is recorded, but the calling
    // test runs on. The secret must not be empty, since every string contains the empty one and
    // the check would then fail for each box.
    for (const auto& g : a.gefragt()) {
        QVERIFY2(!g.titel.contains(geheim) && !g.text.contains(geheim) && !g.informativ.contains(geheim) &&
                     !g.details.contains(geheim),
                 qPrintable(g.text));
    }
}

// Compared in full, so a change to the dialog's wording has to be made here as well. It applies to
// a store that was read successfully and held nothing, not to a failed read.
const QString LEER_TEXT = QString::fromUtf8(
    "Noch keine Login-Daten gespeichert. Eine Anmeldung auf der Händlerseite speichert nur die Sitzung. "
    "Unter Einstellungen → Erweitert die Speicherung erlauben; dann im Händlerfenster das Marktprofil und "
    "die tatsächliche Anmeldeseite öffnen und „Login-Daten speichern …“ verwenden.");

// Only 1 takes the singular: 1 gives "1 gespeicherter Web-Zugang.", 3 gives "3 gespeicherte
// Web-Zugänge.", each followed by the same second sentence. An empty list is expected to show
// LEER_TEXT rather than a count of 0.
QString zahl_text(int n) {
    return QString::number(n) + (n == 1 ? s(" gespeicherter Web-Zugang.") : s(" gespeicherte Web-Zugänge.")) +
           s(" Angezeigt werden nur ausdrücklich gespeicherte Benutzernamen und Login-Domains, nicht angemeldete "
             "Browser-Sitzungen.");
}

// Expected in the status line both when listing throws an error and when the store cannot be
// reached.
const QString LESEFEHLER_TEXT =
    s("Die gespeicherten Login-Daten konnten nicht gelesen werden. Bitte erneut aktualisieren.");

}  // namespace

// Qt Test runs init and cleanup around each test slot and, for data-driven ones, around each row,
// so no entry, log line or configured failure carries over. A slot ending in _data fills the table
// for the slot of the same name, which fetches its values with QFETCH.
class TestAnmeldedialoge : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Not owned: the object belongs to whoever holds the registered store. It is usable only
    // between init and cleanup.
    Tresor* tresor = nullptr;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        auto neu = std::make_unique<Tresor>();
        // The address has to be taken before the move, which leaves neu empty. The object itself
        // does not move, so the pointer stays valid.
        tresor = neu.get();
        plattform::geheimnisspeicher_setzen(std::move(neu));
    }
    void cleanup() {
        // Dropped before the store is exchanged, so that no pointer to the replaced object is left
        // behind.
        tresor = nullptr;
        plattform::geheimnisspeicher_setzen(std::make_unique<Tresor>());
        ordner.reset();
    }

    // ---- login dialog ----

    void neuer_zugang_ohne_passwort_scheitert_und_bleibt_offen() {
        // Created before the dialog, so boxes that already appear in its constructor are recorded
        // too, and destroyed after it.
        testbib::Antworten antworten;
        // The inputs are deliberately untidy: the blank in the profile becomes an underscore, and
        // "  Login.Shop.TEST:8443 " loses its blanks, capitals and port to become
        // "login.shop.test". The empty display name shows as "Standard".
        AnmeldedatenDialog d(s("Mein Profil"), QString(), s("  Login.Shop.TEST:8443 "));
        QCOMPARE(d.windowTitle(), s("Anmeldedaten sicher speichern"));
        QCOMPARE(d.minimumWidth(), 560);
        QCOMPARE(d.profil_id(), s("Mein_Profil"));
        QCOMPARE(d.host(), s("login.shop.test"));
        QCOMPARE(beschriftung(d, "profilname"), s("Standard"));
        QCOMPARE(beschriftung(d, "host"), s("login.shop.test"));
        // Names from stored data are never read as markup.
        QCOMPARE(d.findChild<QLabel*>(s("profilname"))->textFormat(), Qt::PlainText);
        QCOMPARE(d.findChild<QLabel*>(s("host"))->textFormat(), Qt::PlainText);
        QVERIFY(!d.hat_vorhanden());
        // With nothing stored under this target the delete button is not merely disabled, it does
        // not exist; callers must test the pointer.
        QVERIFY(!d.loeschknopf());
        QVERIFY(d.benutzer()->text().isEmpty());
        QVERIFY(d.passwort()->text().isEmpty());
        QVERIFY(d.passwort()->placeholderText().isEmpty());
        QCOMPARE(d.passwort()->echoMode(), QLineEdit::Password);
        QCOMPARE(knopf(d, QDialogButtonBox::Save)->text(), s("Sicher speichern"));
        QCOMPARE(knopf(d, QDialogButtonBox::Cancel)->text(), s("Abbrechen"));
        QVERIFY(beschriftung(d, "warnung").contains(plattform::geheimnisspeicher_name()));

        d.benutzer()->setText(s("max@example.test"));
        knopf(d, QDialogButtonBox::Save)->click();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(antworten.gefragt().at(0).titel, s("Anmeldedaten nicht gespeichert"));
        QCOMPARE(antworten.gefragt().at(0).text, s("Benutzername und Passwort dürfen nicht leer sein."));
        QVERIFY(!d.gespeichert());
        // Rejected is also the result of a dialog that was never finished, so this line rules out
        // acceptance but does not by itself prove that the dialog stayed open.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.benutzer()->text(), s("max@example.test"));
        QCOMPARE(tresor->aufrufe("schreiben"), 0);

        // A user name of blanks only fails the same way, and the typed password stays typed.
        d.benutzer()->setText(s("   "));
        d.passwort()->setText(s("Geheim-1"));
        knopf(d, QDialogButtonBox::Save)->click();
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt().at(1).text, s("Benutzername und Passwort dürfen nicht leer sein."));
        QCOMPARE(d.passwort()->text(), s("Geheim-1"));

        // Then a valid save: trimmed user name, the password as typed, field cleared, accepted.
        d.benutzer()->setText(s("  max@example.test "));
        d.passwort()->setText(s(" Geheim-1 "));
        knopf(d, QDialogButtonBox::Save)->click();
        // Still the two warnings from before: a successful save shows no box of its own.
        QCOMPARE(antworten.gefragt().size(), 2);
        QVERIFY(d.gespeichert());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.passwort()->text().isEmpty());
        // The lookup uses the cleaned names, which shows that the entry is written under them and
        // not under the raw constructor arguments.
        const auto* e = tresor->finden(s("Mein_Profil"), s("login.shop.test"));
        QVERIFY(e);
        QCOMPARE(e->benutzer, s("max@example.test"));
        QCOMPARE(aus_utf16le(e->passwort), s(" Geheim-1 "));
        // Searching without the surrounding blanks finds both typed forms, "Geheim-1" and "
        // Geheim-1 ".
        ohne_passwort(antworten, s("Geheim-1"));
    }

    void vorhandener_zugang_behaelt_oder_ersetzt_passwort_data() {
        QTest::addColumn<QString>("neues_passwort");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("leer behält das gespeicherte") << QString() << s("alt-Passwort");
        QTest::newRow("getippt ersetzt es") << s("neu-Passwort") << s("neu-Passwort");
    }
    // An empty password field has two meanings: for a new login it is refused, for a stored one it
    // keeps the old password. The user name is changed in both rows, so the row with the empty
    // field must write the new name together with the old password.
    void vorhandener_zugang_behaelt_oder_ersetzt_passwort() {
        QFETCH(QString, neues_passwort);
        QFETCH(QString, erwartet);
        testbib::Antworten antworten;
        tresor->ablegen(s("browser_nord"), s("login.shop.test"), s("alt@example.test"), s("alt-Passwort"));
        // The host is given in other capitals than it was stored with, so the entry is found only
        // if the name is cleaned before the store is read.
        AnmeldedatenDialog d(s("browser_nord"), s("Markt Nord"), s("LOGIN.shop.test"));
        QVERIFY(d.hat_vorhanden());
        QCOMPARE(beschriftung(d, "profilname"), s("Markt Nord"));
        QCOMPARE(d.benutzer()->text(), s("alt@example.test"));
        // The stored password never reaches the field.
        QVERIFY(d.passwort()->text().isEmpty());
        QCOMPARE(d.passwort()->placeholderText(), s("leer lassen = gespeichertes Passwort beibehalten"));
        QVERIFY(d.loeschknopf());
        QCOMPARE(d.loeschknopf()->text(), s("Gespeicherten Zugang löschen"));
        QCOMPARE(d.findChild<QDialogButtonBox*>()->buttonRole(d.loeschknopf()), QDialogButtonBox::DestructiveRole);

        d.benutzer()->setText(s("neu@example.test"));
        d.passwort()->setText(neues_passwort);
        knopf(d, QDialogButtonBox::Save)->click();
        QCOMPARE(antworten.gefragt().size(), 0);
        QVERIFY(d.gespeichert());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.passwort()->text().isEmpty());
        // The target consists of profile and host only, so changing the user name overwrites the
        // entry instead of adding a second one.
        QCOMPARE(tresor->eintraege.size(), std::size_t(1));
        QCOMPARE(tresor->eintraege.at(0).second.benutzer, s("neu@example.test"));
        QCOMPARE(aus_utf16le(tresor->eintraege.at(0).second.passwort), erwartet);
    }

    // The first two rows fail because of the host, the last two because of the store. All four
    // must end the same way: one warning, nothing stored, and the typed password still in the
    // field.
    void speicherfehler_zeigen_die_meldung_des_speichers_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("erreichbar");
        QTest::addColumn<bool>("schreibfehler");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("leerer Host") << QString() << true << false
                                     << s("Browserprofil oder Login-Domain ist ungültig.");
        QTest::newRow("Host ohne Punkt") << s("localhost") << true << false
                                         << s("Browserprofil oder Login-Domain ist ungültig.");
        QTest::newRow("Schreiben scheitert") << s("login.shop.test") << true << true
                                             << s("Testfehler 5");
        // An empty expected message means that the wording is left open; the test then asks only
        // for some text.
        QTest::newRow("Speicher fehlt") << s("login.shop.test") << false << false << QString();
    }
    void speicherfehler_zeigen_die_meldung_des_speichers() {
        QFETCH(QString, host);
        QFETCH(bool, erreichbar);
        QFETCH(bool, schreibfehler);
        QFETCH(QString, meldung);
        // The faults are set before the dialog is built, so opening it meets them too. The single
        // box counted further down therefore covers opening and saving together.
        tresor->erreichbar = erreichbar;
        tresor->scheitern("schreiben", 5, schreibfehler);
        testbib::Antworten antworten;
        AnmeldedatenDialog d(s("browser"), s("Standard"), host);
        // A host that cannot be used, here an empty one or "localhost" without a dot, is shown as
        // a dash instead of the text passed in.
        if (host.isEmpty() || !host.contains(u'.')) QCOMPARE(beschriftung(d, "host"), s("\u2014"));
        d.benutzer()->setText(s("max"));
        d.passwort()->setText(s("Sehr-Geheim"));
        knopf(d, QDialogButtonBox::Save)->click();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).titel, s("Anmeldedaten nicht gespeichert"));
        if (!meldung.isEmpty())
            QCOMPARE(antworten.gefragt().at(0).text, meldung);
        else
            QVERIFY(!antworten.gefragt().at(0).text.isEmpty());
        QVERIFY(!d.gespeichert());
        QVERIFY(d.result() != QDialog::Accepted);
        // Only closing the dialog clears the password; after a failed save it stays, so the user
        // can try again without retyping it.
        QCOMPARE(d.passwort()->text(), s("Sehr-Geheim"));
        QVERIFY(tresor->eintraege.empty());
        ohne_passwort(antworten, s("Sehr-Geheim"));
    }

    void lesefehler_beim_vorfuellen_oeffnet_wie_neu() {
        tresor->ablegen(s("browser"), s("login.shop.test"), s("max"), s("pw"));
        tresor->scheitern("lesen", 5);
        testbib::Antworten antworten;
        AnmeldedatenDialog d(s("browser"), s("Standard"), s("login.shop.test"));
        // The entry does exist in the store. What hat_vorhanden reports is whether it could be
        // read when the dialog opened.
        QVERIFY(!d.hat_vorhanden());
        QVERIFY(!d.loeschknopf());
        QVERIFY(d.benutzer()->text().isEmpty());
        // The failed read is passed over without a box, unlike a failed listing in the management
        // dialog, which warns.
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    // The value -1 is free for both special cases: the message box buttons used here have positive
    // values, and Rejected and Accepted are 0 and 1.
    void loeschen_fragt_mit_nein_als_vorgabe_data() {
        QTest::addColumn<int>("antwort");  // -1: the box closed without an answer
        QTest::addColumn<bool>("vorher_weg");
        QTest::addColumn<bool>("loeschfehler");
        QTest::addColumn<int>("ergebnis");  // -1: the dialog stays open
        QTest::addColumn<QStringList>("weitere_titel");
        QTest::newRow("Nein") << int(QMessageBox::No) << false << false << -1 << QStringList();
        QTest::newRow("ohne Antwort") << -1 << false << false << -1 << QStringList();
        QTest::newRow("Ja") << int(QMessageBox::Yes) << false << false << int(QDialog::Accepted) << QStringList();
        QTest::newRow("Ja, Löschen scheitert")
            << int(QMessageBox::Yes) << false << true << -1 << QStringList{s("Löschen fehlgeschlagen")};
        // If the login vanished in the meantime, the dialog closes as Rejected with a notice, so
        // the result does not claim a deletion that did not happen here.
        QTest::newRow("Ja, inzwischen schon weg")
            << int(QMessageBox::Yes) << true << false << int(QDialog::Rejected)
            << QStringList{s("Gespeicherten Zugang löschen")};
    }
    void loeschen_fragt_mit_nein_als_vorgabe() {
        QFETCH(int, antwort);
        QFETCH(bool, vorher_weg);
        QFETCH(bool, loeschfehler);
        QFETCH(int, ergebnis);
        QFETCH(QStringList, weitere_titel);
        tresor->ablegen(s("browser"), s("login.shop.test"), s("max"), s("pw-123"));
        testbib::Antworten antworten;
        // The first answer is for the question, the second for a possible follow-up box; if none
        // appears, it is left over without harm. Without any prepared answer the box takes its
        // default.
        if (antwort >= 0) {
            antworten.knopf(QMessageBox::StandardButton(antwort));
            antworten.knopf(QMessageBox::Ok);  // a following warning or notice
        }
        AnmeldedatenDialog d(s("browser"), s("Standard"), s("login.shop.test"));
        QVERIFY(d.loeschknopf());
        // The dialog must be shown, because visibility later decides whether it stayed open; a
        // dialog never shown would count as closed in every row.
        d.show();
        d.passwort()->setText(s("getippt"));
        // The store changes only after the dialog has read it, so the dialog still offers to
        // delete a login that is no longer there.
        if (vorher_weg) tresor->eintraege.clear();
        if (loeschfehler) tresor->fehlerhafte_loeschung.insert(anmeldedaten::_ziel(s("browser"), s("login.shop.test")));
        d.loeschknopf()->click();

        // One question plus the expected follow-ups: "Ja, Löschen scheitert" gives 1 + 1 = 2
        // boxes, "Nein" gives 1 + 0.
        QCOMPARE(antworten.gefragt().size(), 1 + weitere_titel.size());
        const auto& frage = antworten.gefragt().at(0);
        QCOMPARE(frage.meldungsart, rueckfrage::Art::frage);
        QCOMPARE(frage.titel, s("Gespeicherten Zugang löschen"));
        QCOMPARE(frage.text, s("Benutzername und Passwort für diese Login-Domain aus dem ") +
                                 plattform::geheimnisspeicher_name() + s(" löschen?"));
        // Unanswered, the box falls back to its default, which must be No.
        QCOMPARE(antworten.unbeantwortet(), antwort < 0 ? 1 : 0);
        for (int i = 0; i < weitere_titel.size(); ++i) QCOMPARE(antworten.gefragt().at(i + 1).titel, weitere_titel.at(i));
        if (loeschfehler) QCOMPARE(antworten.gefragt().at(1).text, s("Testfehler 5"));

        // A deletion closes with Accepted just as a save does, so only gespeichert tells the two
        // apart; it has to stay false here.
        QVERIFY(!d.gespeichert());
        if (ergebnis < 0) {
            QVERIFY(d.isVisible());
            QCOMPARE(d.passwort()->text(), s("getippt"));
        } else {
            QVERIFY(!d.isVisible());
            QCOMPARE(d.result(), ergebnis);
            // The typed password is wiped on both ways of closing, after a deletion and when the
            // login was already gone.
            QVERIFY(d.passwort()->text().isEmpty());
        }
        const bool noch_da = tresor->finden(s("browser"), s("login.shop.test")) != nullptr;
        // The entry survives unless it was gone before or the deletion succeeded. "Nein" and the
        // failed deletion give true; a plain "Ja" and "inzwischen schon weg" give false.
        QCOMPARE(noch_da, !vorher_weg && (antwort != int(QMessageBox::Yes) || loeschfehler));
        ohne_passwort(antworten, s("pw-123"));
        ohne_passwort(antworten, s("getippt"));
    }

    void abbrechen_schreibt_nichts() {
        tresor->ablegen(s("browser"), s("login.shop.test"), s("max"), s("pw"));
        testbib::Antworten antworten;
        AnmeldedatenDialog d(s("browser"), s("Standard"), s("login.shop.test"));
        d.show();
        // Both fields are changed, so that cancelling has something to discard; it does so without
        // asking.
        d.benutzer()->setText(s("anders"));
        d.passwort()->setText(s("anders-pw"));
        knopf(d, QDialogButtonBox::Cancel)->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.gespeichert());
        // Zero is the right count although an entry exists, because ablegen does not go through
        // schreiben.
        QCOMPARE(tresor->aufrufe("schreiben"), 0);
        QCOMPARE(tresor->aufrufe("loeschen"), 0);
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    // ---- management dialog ----

    void leere_liste() {
        testbib::Antworten antworten;
        // Editing is permitted here, so the disabled edit button below comes from the missing
        // selection and not from the missing permission.
        VerwaltungDialog d({}, nullptr, true);
        QCOMPARE(d.windowTitle(), s("Gespeicherte Web-Anmeldedaten"));
        QCOMPARE(d.status()->text(), LEER_TEXT);
        QCOMPARE(d.status()->textFormat(), Qt::PlainText);
        QCOMPARE(d.tabelle()->rowCount(), 0);
        QCOMPARE(d.tabelle()->columnCount(), 3);
        QCOMPARE(d.tabelle()->horizontalHeaderItem(0)->text(), s("Markt / Profil"));
        QCOMPARE(d.tabelle()->horizontalHeaderItem(1)->text(), s("Login-Domain"));
        QCOMPARE(d.tabelle()->horizontalHeaderItem(2)->text(), s("Benutzername / E-Mail"));
        QVERIFY(!d.bearbeiten()->isEnabled());
        QVERIFY(!d.entfernen()->isEnabled());
        QVERIFY(!d.alle()->isEnabled());
        QCOMPARE(antworten.gefragt().size(), 0);
        // Deleting all with nothing stored asks nothing.
        d.alle()->setEnabled(true);
        // A disabled button ignores click(), so it was switched on by hand; this reaches the
        // handler's own check for an empty store.
        d.alle()->click();
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    void liste_mit_anzeigenamen_und_datensatz() {
        tresor->ablegen(s("browser_sued"), s("shop.test"), s("b@x.test"), s("pw-b"));
        tresor->ablegen(s("browser"), s("login.shop.test"), s("a@x.test"), s("pw-a"));
        tresor->ablegen(s("browser_weg"), s("shop.test"), s("c@x.test"), s("pw-c"));
        testbib::Antworten antworten;
        const QHash<QString, QString> namen{{s("browser"), s("Standard")}, {s("browser_sued"), s("Markt Süd")}};
        VerwaltungDialog d(namen);
        QCOMPARE(d.status()->text(), zahl_text(3));
        // Rows follow the profile ids, not the shown names or the order of storage: "browser"
        // comes before "browser_sued", hence "Standard" before "Markt Süd". An id without a name
        // is shown itself.
        QCOMPARE(spalte(d.tabelle(), 0), (QStringList{s("Standard"), s("Markt Süd"), s("browser_weg")}));
        QCOMPARE(spalte(d.tabelle(), 1), (QStringList{s("login.shop.test"), s("shop.test"), s("shop.test")}));
        QCOMPARE(spalte(d.tabelle(), 2), (QStringList{s("a@x.test"), s("b@x.test"), s("c@x.test")}));
        // The first column carries the record of its row. It is needed because the shown name is
        // not the id under which the login is stored.
        const QVariantMap satz = d.tabelle()->item(1, 0)->data(Qt::UserRole).toMap();
        QCOMPARE(satz.value(s("profil_id")).toString(), s("browser_sued"));
        QCOMPARE(satz.value(s("host")).toString(), s("shop.test"));
        QCOMPARE(satz.value(s("benutzer")).toString(), s("b@x.test"));
        QVERIFY(!satz.contains(s("passwort")));
        // Each password prepared above begins with "pw-", so this finds one even if it were put
        // under another key.
        for (const QVariant& v : satz) QVERIFY(!v.toString().startsWith(s("pw-")));
        QVERIFY(!d.tabelle()->item(1, 1)->data(Qt::UserRole).isValid());
        QVERIFY(d.alle()->isEnabled());
        QCOMPARE(d.tabelle()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(d.tabelle()->selectionMode(), QAbstractItemView::SingleSelection);

        // Without names every row shows its id; one login has no singular text.
        tresor->eintraege.erase(tresor->eintraege.begin() + 1, tresor->eintraege.end());
        // The entry left over is the first one stored, browser_sued. This second dialog reads the
        // store afresh, while the first keeps its old rows.
        VerwaltungDialog ohne;
        QCOMPARE(spalte(ohne.tabelle(), 0), QStringList{s("browser_sued")});
        QCOMPARE(ohne.status()->text(), zahl_text(1));
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    void auswahl_schaltet_knoepfe_data() {
        QTest::addColumn<bool>("erlaubt");
        QTest::newRow("Bearbeiten erlaubt") << true;
        QTest::newRow("Bearbeiten nicht erlaubt") << false;
    }
    void auswahl_schaltet_knoepfe() {
        QFETCH(bool, erlaubt);
        tresor->ablegen(s("browser"), s("login.shop.test"), s("a"), s("pw"));
        testbib::Antworten antworten;
        // Deleting needs only a selected row; editing needs a selected row and this permission.
        VerwaltungDialog d({}, nullptr, erlaubt);
        QCOMPARE(d.bearbeiten()->toolTip(),
                 s("Zum Bearbeiten muss die sichere Speicherung unter Einstellungen → Erweitert erlaubt sein."));
        QVERIFY(!d.entfernen()->isEnabled());
        d.tabelle()->selectRow(0);
        QVERIFY(d.entfernen()->isEnabled());
        QCOMPARE(d.bearbeiten()->isEnabled(), erlaubt);
        d.tabelle()->clearSelection();
        QVERIFY(!d.entfernen()->isEnabled());
        QVERIFY(!d.bearbeiten()->isEnabled());
        // Deleting all depends on whether logins are listed, not on the selection.
        QVERIFY(d.alle()->isEnabled());
        if (!erlaubt) {
            // The action does nothing even when reached with a row current.
            d.tabelle()->selectRow(0);
            d.bearbeiten()->setEnabled(true);
            int geoeffnet = 0;
            // Queued before the click: if a login dialog did open modally, click() would block,
            // and this callback would close the dialog from inside its event loop instead of
            // letting the test hang.
            QTimer::singleShot(0, &d, [&] {
                for (auto* a : d.findChildren<AnmeldedatenDialog*>()) {
                    ++geoeffnet;
                    a->reject();
                }
            });
            d.bearbeiten()->click();
            // When no dialog opens, click() returns at once and the callback is still waiting;
            // without this call the count would be 0 because nothing had looked.
            QCoreApplication::processEvents();
            QCOMPARE(geoeffnet, 0);
        }
    }

    void bearbeiten_oeffnet_anmeldedialog_und_laedt_neu_data() {
        QTest::addColumn<QString>("profil_id");
        QTest::addColumn<QString>("anzeige");
        QTest::newRow("bekanntes Profil") << s("browser_nord") << s("Markt Nord");
        QTest::newRow("Profil ohne Namen") << s("browser_weg") << s("browser_weg");
    }
    void bearbeiten_oeffnet_anmeldedialog_und_laedt_neu() {
        QFETCH(QString, profil_id);
        QFETCH(QString, anzeige);
        tresor->ablegen(profil_id, s("login.shop.test"), s("max"), s("pw"));
        testbib::Antworten antworten;
        VerwaltungDialog d({{s("browser_nord"), s("Markt Nord")}}, nullptr, true);
        d.show();
        d.tabelle()->selectRow(0);
        // Taken after construction, which lists the store itself, so the difference below belongs
        // to the edit action alone.
        const int listen_vorher = tresor->aufrufe("auflisten");

        // The values are gathered here and compared after the click, because a failing QCOMPARE
        // inside the lambda would leave only the lambda and keep the dialog open.
        QString gesehen_profil, gesehen_name, gesehen_host, gesehen_benutzer;
        QPointer<QWidget> gesehen_eltern;
        // A named std::function is needed because the body schedules itself again; a lambda held
        // by auto could not refer to its own variable.
        std::function<void()> bedienen = [&] {
            auto* a = qobject_cast<AnmeldedatenDialog*>(QApplication::activeModalWidget());
            if (!a) {
                // The login dialog may not be the active modal window yet, so the attempt is
                // repeated every 10 ms until it is.
                QTimer::singleShot(10, &d, bedienen);
                return;
            }
            gesehen_profil = a->profil_id();
            gesehen_name = beschriftung(*a, "profilname");
            gesehen_host = a->host();
            gesehen_benutzer = a->benutzer()->text();
            gesehen_eltern = a->parentWidget();
            knopf(*a, QDialogButtonBox::Cancel)->click();
        };
        // Must be scheduled before the click, which does not return until the login dialog is
        // closed.
        QTimer::singleShot(0, &d, bedienen);
        d.bearbeiten()->click();

        QCOMPARE(gesehen_profil, profil_id);
        QCOMPARE(gesehen_name, anzeige);
        QCOMPARE(gesehen_host, s("login.shop.test"));
        QCOMPARE(gesehen_benutzer, s("max"));
        QCOMPARE(gesehen_eltern.data(), &d);
        // Cancel still reloads the list.
        QCOMPARE(tresor->aufrufe("auflisten"), listen_vorher + 1);
        QCOMPARE(tresor->aufrufe("schreiben"), 0);
    }

    void einzeln_loeschen_data() {
        QTest::addColumn<int>("antwort");  // -1: no answer
        QTest::addColumn<bool>("fehler");
        QTest::addColumn<bool>("schon_weg");
        QTest::newRow("Nein") << int(QMessageBox::No) << false << false;
        QTest::newRow("ohne Antwort") << -1 << false << false;
        QTest::newRow("Ja") << int(QMessageBox::Yes) << false << false;
        QTest::newRow("Ja, Fehler") << int(QMessageBox::Yes) << true << false;
        QTest::newRow("Ja, inzwischen weg") << int(QMessageBox::Yes) << false << true;
    }
    void einzeln_loeschen() {
        QFETCH(int, antwort);
        QFETCH(bool, fehler);
        QFETCH(bool, schon_weg);
        tresor->ablegen(s("browser"), s("a.shop.test"), s("a"), s("pw"));
        tresor->ablegen(s("browser"), s("b.shop.test"), s("b"), s("pw"));
        testbib::Antworten antworten;
        if (antwort >= 0) {
            antworten.knopf(QMessageBox::StandardButton(antwort));
            antworten.knopf(QMessageBox::Ok);  // a following warning or notice
        }
        VerwaltungDialog d;
        d.tabelle()->selectRow(1);
        // The current cell is placed in the user name column, while the record sits in the first
        // one, so the deletion has to go by the row and not by the current cell.
        d.tabelle()->setCurrentCell(1, 2);
        if (fehler) tresor->fehlerhafte_loeschung.insert(anmeldedaten::_ziel(s("browser"), s("b.shop.test")));
        // Removes b.shop.test, the last entry at this point. It has to happen before the next
        // login is added, or that one would be removed instead.
        if (schon_weg) tresor->eintraege.pop_back();
        // A login stored meanwhile shows only after a reload.
        tresor->ablegen(s("browser"), s("c.shop.test"), s("c"), s("pw"));
        d.entfernen()->click();

        const auto& g = antworten.gefragt();
        QVERIFY(!g.isEmpty());
        QCOMPARE(g.at(0).meldungsart, rueckfrage::Art::frage);
        QCOMPARE(g.at(0).titel, s("Gespeicherten Zugang löschen"));
        QCOMPARE(g.at(0).text, s("Diesen gespeicherten Web-Zugang wirklich löschen?"));
        QCOMPARE(antworten.unbeantwortet(), antwort < 0 ? 1 : 0);
        const bool ja = antwort == int(QMessageBox::Yes);
        if (!ja) {
            QCOMPARE(g.size(), 1);
            QCOMPARE(tresor->aufrufe("loeschen"), 0);
            // The store now holds three logins, but the table still shows two: after a declined
            // question it is not read again.
            QCOMPARE(d.tabelle()->rowCount(), 2);
            return;
        }
        // One attempt is made in each of the three "Ja" rows: the failing one is logged by Tresor
        // itself, and a vanished login is noticed only through the attempt.
        QCOMPARE(tresor->aufrufe("loeschen"), 1);
        if (fehler) {
            QCOMPARE(g.size(), 2);
            QCOMPARE(g.at(1).meldungsart, rueckfrage::Art::warnung);
            QCOMPARE(g.at(1).titel, s("Löschen fehlgeschlagen"));
            QCOMPARE(g.at(1).text, s("Testfehler 5"));
            // Not reloaded: the login stays in view.
            QCOMPARE(spalte(d.tabelle(), 1), (QStringList{s("a.shop.test"), s("b.shop.test")}));
            return;
        }
        // Reloaded; a login that had vanished is said so, not passed off as deleted here.
        QCOMPARE(g.size(), schon_weg ? 2 : 1);
        if (schon_weg) QCOMPARE(g.at(1).meldungsart, rueckfrage::Art::information);
        // From a, b and c only b is gone, whether it was deleted here or had vanished before. The
        // c row proves the reload, since it was stored after the table was filled.
        QCOMPARE(spalte(d.tabelle(), 1), (QStringList{s("a.shop.test"), s("c.shop.test")}));
        QCOMPARE(d.status()->text(), zahl_text(2));
        QCOMPARE(tresor->hosts(), (QStringList{s("a.shop.test"), s("c.shop.test")}));
    }

    void eintrag_ausserhalb_der_bereinigten_form_wird_geloescht() {
        // Written by another program: a profile part with a blank and an umlaut.
        tresor->roh_ablegen(s("Märkte Nord"), s("login.shop.test"), s("fremd"));
        tresor->ablegen(s("browser"), s("login.shop.test"), s("eigen"), s("pw"));
        testbib::Antworten antworten;
        VerwaltungDialog d;
        // The foreign entry was stored first but is listed second. This is not plain character
        // code order either, which would put the capital M before the small b.
        QCOMPARE(spalte(d.tabelle(), 0), (QStringList{s("browser"), s("Märkte Nord")}));
        antworten.knopf(QMessageBox::Yes);
        d.tabelle()->selectRow(1);
        // The deletion must use the profile part exactly as stored. Cleaning it, as the login
        // dialog turns "Mein Profil" into "Mein_Profil", would give another target and miss the
        // entry.
        d.entfernen()->click();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(spalte(d.tabelle(), 0), QStringList{s("browser")});
        QCOMPARE(tresor->eintraege.size(), std::size_t(1));

        // Deleting all reaches such entries too.
        tresor->roh_ablegen(s("Märkte Süd"), s("login.shop.test"), s("fremd"));
        antworten.knopf(QMessageBox::Yes);
        // Two logins are stored at this point, "browser" and "Märkte Süd", and the second has
        // never been in the table.
        d.alle()->click();
        QVERIFY(tresor->eintraege.empty());
        QCOMPARE(d.status()->text(), LEER_TEXT);
        QVERIFY(!d.alle()->isEnabled());
    }

    void alle_loeschen_data() {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<int>("fehlerhaft");  // index of the entry whose deletion fails, -1 none
        QTest::addColumn<QStringList>("bleiben");
        // Lists four hosts although only three are stored before the dialog opens; d.shop.test is
        // added afterwards and has to be covered by the deletion as well.
        const QStringList alle{s("a.shop.test"), s("b.shop.test"), s("c.shop.test"), s("d.shop.test")};
        QTest::newRow("Nein") << int(QMessageBox::No) << -1 << alle;
        QTest::newRow("ohne Antwort") << -1 << -1 << alle;
        QTest::newRow("Ja") << int(QMessageBox::Yes) << -1 << QStringList();
        // Index 1 is b.shop.test: a is deleted, b fails, and c and d are not tried. That leaves
        // alle without its first element: b, c, d.
        QTest::newRow("Ja, das zweite scheitert") << int(QMessageBox::Yes) << 1 << alle.mid(1);
    }
    void alle_loeschen() {
        QFETCH(int, antwort);
        QFETCH(int, fehlerhaft);
        QFETCH(QStringList, bleiben);
        tresor->ablegen(s("browser"), s("a.shop.test"), s("a"), s("pw"));
        tresor->ablegen(s("browser"), s("b.shop.test"), s("b"), s("pw"));
        tresor->ablegen(s("browser"), s("c.shop.test"), s("c"), s("pw"));
        testbib::Antworten antworten;
        if (antwort >= 0) {
            antworten.knopf(QMessageBox::StandardButton(antwort));
            antworten.knopf(QMessageBox::Ok);  // a following warning or notice
        }
        VerwaltungDialog d;
        QCOMPARE(d.tabelle()->rowCount(), 3);
        // Stored after the table was filled: deleting all reads the store anew.
        tresor->ablegen(s("browser"), s("d.shop.test"), s("d"), s("pw"));
        if (fehlerhaft >= 0)
            tresor->fehlerhafte_loeschung.insert(tresor->eintraege.at(std::size_t(fehlerhaft)).first);
        const int listen_vorher = tresor->aufrufe("auflisten");
        d.alle()->click();

        const auto& g = antworten.gefragt();
        QVERIFY(!g.isEmpty());
        QCOMPARE(g.at(0).meldungsart, rueckfrage::Art::frage);
        QCOMPARE(g.at(0).titel, s("Alle gespeicherten Zugänge löschen"));
        QCOMPARE(g.at(0).text, s("Alle von Kelvaro im ") + plattform::geheimnisspeicher_name() +
                                   s(" gespeicherten Web-Zugänge löschen?"));
        QCOMPARE(antworten.unbeantwortet(), antwort < 0 ? 1 : 0);
        QCOMPARE(tresor->hosts(), bleiben);
        if (antwort != int(QMessageBox::Yes)) {
            QCOMPARE(g.size(), 1);
            QCOMPARE(tresor->aufrufe("loeschen"), 0);
            QCOMPARE(d.tabelle()->rowCount(), 3);  // not reloaded
            // The store is listed once even when the answer is not Yes, because it is read before
            // the question. This is also how an empty store leads to no question at all.
            QCOMPARE(tresor->aufrufe("auflisten"), listen_vorher + 1);
            return;
        }
        // The first failure ends the run; one warning; the list is reloaded either way.
        QCOMPARE(tresor->aufrufe("loeschen"), fehlerhaft >= 0 ? fehlerhaft + 1 : 4);
        QCOMPARE(g.size(), fehlerhaft >= 0 ? 2 : 1);
        if (fehlerhaft >= 0) {
            QCOMPARE(g.at(1).titel, s("Löschen fehlgeschlagen"));
            QCOMPARE(g.at(1).text, s("Testfehler 5"));
        }
        QCOMPARE(spalte(d.tabelle(), 1), bleiben);
        QCOMPARE(d.status()->text(), bleiben.isEmpty() ? LEER_TEXT : zahl_text(int(bleiben.size())));
        QCOMPARE(d.alle()->isEnabled(), !bleiben.isEmpty());
    }

    void lesefehler() {
        tresor->ablegen(s("browser"), s("a.shop.test"), s("a"), s("pw"));
        // Set before the dialog is created, because its constructor already lists the store and
        // must show the warning itself.
        tresor->scheitern("auflisten", 1312);
        testbib::Antworten antworten;
        VerwaltungDialog d({}, nullptr, true);
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(antworten.gefragt().at(0).titel, s("Anmeldedaten nicht lesbar"));
        QCOMPARE(antworten.gefragt().at(0).text, s("Testfehler 1312"));
        QCOMPARE(d.status()->text(), LESEFEHLER_TEXT);
        QCOMPARE(d.tabelle()->rowCount(), 0);
        QVERIFY(!d.bearbeiten()->isEnabled() && !d.entfernen()->isEnabled() && !d.alle()->isEnabled());

        // "Aktualisieren" tries again.
        tresor->scheitern("auflisten", 1312, false);
        d.findChild<QPushButton*>(s("aktualisieren"))->click();
        QCOMPARE(d.tabelle()->rowCount(), 1);
        QCOMPARE(d.status()->text(), zahl_text(1));
        QVERIFY(d.alle()->isEnabled());

        // Reading fails when deleting all: one warning, table and status stay.
        tresor->scheitern("auflisten", 1312);
        d.alle()->click();
        // One warning from opening and one from now: since the list is read first, no confirmation
        // question appears when that fails.
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt().at(1).titel, s("Anmeldedaten nicht lesbar"));
        // Unlike a failed refresh, which empties the table, a failed deletion of all leaves the
        // rows in view, because nothing in the store has changed.
        QCOMPARE(d.tabelle()->rowCount(), 1);
        QCOMPARE(d.status()->text(), zahl_text(1));
        QCOMPARE(tresor->aufrufe("loeschen"), 0);

        // A store that does not answer at all reads as a failure too.
        tresor->scheitern("auflisten", 1312, false);
        // The listing error was taken back first, so the missing connection is the only cause of
        // what follows.
        tresor->erreichbar = false;
        d.findChild<QPushButton*>(s("aktualisieren"))->click();
        QCOMPARE(antworten.gefragt().size(), 3);
        QVERIFY(!antworten.gefragt().at(2).text.isEmpty());
        QCOMPARE(d.status()->text(), LESEFEHLER_TEXT);
        QCOMPARE(d.tabelle()->rowCount(), 0);
    }

    void profilnamen_aus_der_datenbank() {
        db::Datenbank datenbank(ordner->datei(s("roaming/test.db")));
        QVERIFY(datenbank.profil_anlegen(s("Markt Nord")).first);
        QVERIFY(datenbank.profil_anlegen(s("Schulung – Probe")).first);  // internal, no articles
        const QHash<QString, QString> namen = anmeldedaten_dialoge::profilnamen_von(datenbank);
        // This profile was not created in the test; the map must contain the default profile on
        // its own.
        QCOMPARE(namen.value(s("browser")), s("Standard"));
        // The keys are the profiles' folder names, because these serve as profile ids in the
        // stored logins; the display names are the values.
        QCOMPARE(namen.value(datenbank.profil_ordner(s("Markt Nord"))), s("Markt Nord"));
        // Iterating over a QHash yields its values, so this goes through the display names. The
        // training profile was created successfully above and still must not be offered.
        for (const QString& name : namen) QVERIFY(!name.startsWith(s("Schulung")));
    }

    void schliessen_nimmt_an() {
        testbib::Antworten antworten;
        VerwaltungDialog d;
        d.show();
        d.findChild<QPushButton*>(s("schliessen"))->click();
        // Closing counts as Accepted, whereas a standard Close button in a button box has the
        // reject role. The result therefore says nothing about whether logins were changed.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAnmeldedialoge)
#include "test_anmeldedialoge.moc"
