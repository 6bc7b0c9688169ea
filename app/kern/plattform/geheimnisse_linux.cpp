// The Secret Service (libsecret) as the store of web logins. One item per login under the schema
// "Kelvaro.WebLogin" with the attributes "profil", "host" and "benutzer"; the item's label is the
// target name. Listing and the availability test search without unlocking and without loading
// secrets, so they never prompt.

#include <QtGlobal>

#ifndef Q_OS_WIN

#include "plattform/geheimnisse_linux.h"

#include "plattform/geheimnisse.h"

#include "sprache/sprache.h"

#include <QStringDecoder>

#include <algorithm>

namespace plattform {
namespace {

const SecretSchema* schema() { return schluesselbund_schema(); }

// Owns a GHashTable of attribute strings (copies of UTF-8 texts).
class Attribute {
public:
    // The table frees keys and values with g_free, so whatever goes in must be allocated by GLib,
    // hence the g_strdup copies in setzen.
    Attribute() : tabelle_(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)) {}
    ~Attribute() { g_hash_table_unref(tabelle_); }
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;
    // Setting a name twice replaces the value and frees the old one. Returning the object allows
    // chained calls.
    Attribute& setzen(const char* name, const QString& wert) {
        g_hash_table_insert(tabelle_, g_strdup(name), g_strdup(wert.toUtf8().constData()));
        return *this;
    }
    GHashTable* tabelle() const { return tabelle_; }

private:
    GHashTable* tabelle_;
};

// Takes ownership of the error. Code and message are copied out before it is freed, because the
// exception is built afterwards. A null error gives code 0 and an empty message.
[[noreturn]] void werfen(GError* fehler) {
    const long code = fehler ? fehler->code : 0;
    const QString meldung = fehler ? QString::fromUtf8(fehler->message) : QString();
    if (fehler) g_error_free(fehler);
    throw Geheimnisfehler(sprache::t("Fehler des Schlüsselbunds ({zahl}): {meldung}",
                                     {{u"zahl", QString::number(code)}, {u"meldung", meldung}}),
                          code);
}

// A missing attribute and an empty one both compare equal to an empty text; a caller that must
// tell them apart has to ask the table itself.
QString attribut(GHashTable* tabelle, const char* name) {
    auto* wert = static_cast<const char*>(g_hash_table_lookup(tabelle, name));
    return wert ? QString::fromUtf8(wert) : QString();
}

// Owns the result list and one reference to each item in it, so the items stay valid until the end
// of the scope, also when an exception leaves it. An empty list is a null pointer, which is fine
// to free.
struct Treffer {
    GList* liste = nullptr;
    ~Treffer() { g_list_free_full(liste, g_object_unref); }
};

// Items of `attribute` (without unlocking or loading unless `flags` say so).
void suchen(const Attribute& attribute, SecretSearchFlags flags, Treffer& treffer) {
    GError* fehler = nullptr;
    // The list is assigned without freeing an earlier one, so pass a fresh Treffer.
    treffer.liste = secret_password_searchv_sync(schema(), attribute.tabelle(), flags, nullptr, &fehler);
    if (fehler) werfen(fehler);
}

// An entry is identified by profil and host alone. The target name only becomes the label, and the
// comment text is not stored.
class Schluesselbund final : public Geheimnisspeicher {
public:
    bool verfuegbar() override {
        GError* fehler = nullptr;
        // A real round trip: a search that matches nothing, without unlocking.
        Attribute attribute;
        attribute.setzen("profil", QStringLiteral("\x01"));
        GList* liste =
            secret_password_searchv_sync(schema(), attribute.tabelle(), SECRET_SEARCH_NONE, nullptr, &fehler);
        g_list_free_full(liste, g_object_unref);
        // Here a failure is the answer, not an exception: the error is freed and reported as
        // false.
        if (fehler) {
            g_error_free(fehler);
            return false;
        }
        return true;
    }

    void schreiben(const Geheimnisschluessel& schluessel, const QString& benutzer,
                   const QByteArray& passwort_utf16le, const QString&) override {
        // Items of this key with another user name go once the new one is written (an item of
        // the same three attributes is replaced in place), so a failed write never loses the old
        // login and a changed user name leaves no second item.
        Attribute paar;
        paar.setzen("profil", schluessel.profil).setzen("host", schluessel.host);
        Treffer alte;
        // Leaving out the user name finds the items of every user of this key. If the search
        // fails, it throws before anything has been written.
        suchen(paar, SECRET_SEARCH_ALL, alte);

        // The length counts UTF-16 units, not bytes: 8 bytes make 4 units.
        const QString passwort = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(passwort_utf16le.constData()), passwort_utf16le.size() / 2);
        QByteArray utf8 = passwort.toUtf8();
        SecretValue* wert = secret_value_new(utf8.constData(), utf8.size(), "text/plain");
        // The secret value holds its own copy, so this buffer can be overwritten already.
        utf8.fill('\0');
        Attribute attribute;
        attribute.setzen("profil", schluessel.profil)
            .setzen("host", schluessel.host)
            .setzen("benutzer", benutzer);
        GError* fehler = nullptr;
        const QByteArray etikett = schluessel.ziel.toUtf8();
        secret_password_storev_binary_sync(schema(), attribute.tabelle(), SECRET_COLLECTION_DEFAULT,
                                           etikett.constData(), wert, nullptr, &fehler);
        // Released before the error check, since werfen() does not return and the value would
        // leak.
        secret_value_unref(wert);
        if (fehler) werfen(fehler);

        for (GList* l = alte.liste; l; l = l->next) {
            // Deleting needs a real SecretItem; other kinds of search result are passed over.
            if (!SECRET_IS_ITEM(l->data)) continue;
            GHashTable* a = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(l->data));
            // If the old item belongs to "anna" and "ben" was just written, it is removed; if
            // "anna" was written again, it is the item just replaced and must stay. The separate
            // test for the attribute matters with an empty user name: an item without "benutzer"
            // would otherwise look the same and survive.
            const bool andere = !g_hash_table_contains(a, "benutzer") || attribut(a, "benutzer") != benutzer;
            g_hash_table_unref(a);
            if (!andere) continue;
            // The error pointer is still null at each pass, as GLib requires, because any earlier
            // error has thrown. If a deletion fails, the new login is already stored, and lesen()
            // prefers it by its modification time.
            secret_item_delete_sync(SECRET_ITEM(l->data), nullptr, &fehler);
            if (fehler) werfen(fehler);
        }
    }

    std::optional<Geheimnisinhalt> lesen(const Geheimnisschluessel& schluessel) override {
        Attribute paar;
        paar.setzen("profil", schluessel.profil).setzen("host", schluessel.host);
        Treffer treffer;
        // Unlike the other searches this one may unlock, and so may prompt the user, because the
        // secret itself is needed.
        suchen(paar, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), treffer);
        if (!treffer.liste) return std::nullopt;
        // Several items of one key (left by an older write): the newest counts.
        SecretRetrievable* neuestes = nullptr;
        // With modification times 100, 250 and 250 the second item wins: only a strictly newer one
        // replaces the choice. The pointer is borrowed from treffer, which keeps the item alive.
        for (GList* l = treffer.liste; l; l = l->next) {
            auto* r = SECRET_RETRIEVABLE(l->data);
            if (!neuestes || secret_retrievable_get_modified(r) > secret_retrievable_get_modified(neuestes))
                neuestes = r;
        }
        GError* fehler = nullptr;
        // The search did not load secrets, so the chosen item's secret is fetched here. No value
        // and no error is treated as a locked item and reported with code 0.
        SecretValue* wert = secret_retrievable_retrieve_secret_sync(neuestes, nullptr, &fehler);
        if (fehler) werfen(fehler);
        if (!wert)
            throw Geheimnisfehler(sprache::t("Der Schlüsselbund ist gesperrt."), 0);
        GHashTable* a = secret_retrievable_get_attributes(neuestes);
        Geheimnisinhalt inhalt;
        inhalt.benutzer = attribut(a, "benutzer");
        // attribut() has copied the text, so the table can go.
        g_hash_table_unref(a);
        gsize laenge = 0;
        const gchar* bytes = secret_value_get(wert, &laenge);
        // Stateless makes a sequence cut off at the end count as an error instead of being kept
        // for a following call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The type must be QString, not auto: decode() returns a lazy object that would read the
        // bytes only later, after the value owning them is released, and hasError() would be asked
        // before any decoding.
        QString passwort = utf8.decode(QByteArrayView(bytes, static_cast<qsizetype>(laenge)));
        secret_value_unref(wert);
        if (utf8.hasError()) {
            // The user name is still returned; only the password stays empty.
            inhalt.beschaedigt = true;
        } else {
            // A deep copy of two bytes per unit, so 3 units give 6 bytes, and wiping passwort
            // below does not touch it.
            inhalt.passwort = QByteArray(reinterpret_cast<const char*>(passwort.utf16()), passwort.size() * 2);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
            // utf16() is in host order; swapping each pair turns 00 41 into 41 00, the
            // little-endian form that callers expect.
            for (qsizetype i = 0; i + 1 < inhalt.passwort.size(); i += 2)
                std::swap(inhalt.passwort[i], inhalt.passwort[i + 1]);
#endif
        }
        passwort.fill(u'\0');
        return inhalt;
    }

    bool loeschen(const Geheimnisschluessel& schluessel) override {
        Attribute paar;
        paar.setzen("profil", schluessel.profil).setzen("host", schluessel.host);
        GError* fehler = nullptr;
        // Without "benutzer" among the attributes, the items of this key match whatever their user
        // name.
        const gboolean entfernt = secret_password_clearv_sync(schema(), paar.tabelle(), nullptr, &fehler);
        if (fehler) werfen(fehler);
        return entfernt;
    }

    std::vector<Geheimniseintrag> auflisten(const QString& praefix) override {
        // No attributes at all: the schema name alone selects the items.
        Attribute keine;
        Treffer treffer;
        suchen(keine, SECRET_SEARCH_ALL, treffer);
        std::vector<Geheimniseintrag> liste;
        for (GList* l = treffer.liste; l; l = l->next) {
            GHashTable* a = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(l->data));
            Geheimniseintrag e;
            e.schluessel.profil = attribut(a, "profil");
            e.schluessel.host = attribut(a, "host");
            // The name is rebuilt from the attributes, not read from the label, and praefix is put
            // in front rather than used as a filter: "p/" with profil "a" and host "b" gives
            // "p/a/b".
            e.schluessel.ziel = praefix + e.schluessel.profil + u'/' + e.schluessel.host;
            e.benutzer = attribut(a, "benutzer");
            g_hash_table_unref(a);
            liste.push_back(std::move(e));
        }
        return liste;
    }
};

}  // namespace

const SecretSchema* schluesselbund_schema() {
    // SECRET_SCHEMA_NONE makes the schema name part of every match, so renaming it or an attribute
    // would leave existing items unfound. The null name ends the attribute list. Being static, the
    // schema outlives all its users.
    static const SecretSchema s = {"Kelvaro.WebLogin",
                                   SECRET_SCHEMA_NONE,
                                   {{"profil", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"benutzer", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

std::unique_ptr<Geheimnisspeicher> system_geheimnisspeicher() { return std::make_unique<Schluesselbund>(); }

}  // namespace plattform

#endif
