// How fast a running program's window answers, probed from outside on its X display.
//
// Every tick (100 ms) the probe sends _NET_WM_PING to one top-level window of the process and
// waits for the answer on the root window. Qt answers the ping while its window thread handles
// its events, so the answer time is the time a click would wait at that moment. Sent to the
// client directly, the ping reaches the program with or without a window manager; a window
// manager only sees the answer go by and knows no ping of that number.
//
//   kelvaro-fensterprobe --pid PID [--klasse KLASSE] [--csv DATEI] [--takt MS] [--grenze MS] [--dauer S]
//       probes until the process ends, SIGINT/SIGTERM or the duration; one CSV row per probe
//       (zeit_ms = wall-clock milliseconds of the send, antwort_ms or "keine" past the bound),
//       then the figures on standard output.
//   kelvaro-fensterprobe --auswerten DATEI [PHASEN]
//       the figures of a CSV written before; PHASEN has lines "<zeit_ms> <name>", each phase
//       from its mark to the next.
//   kelvaro-fensterprobe --schliessen --pid PID
//       asks that window to close (WM_DELETE_WINDOW), as its title bar's button does, also
//       without a window manager.
//
// The window is the largest mapped top-level window of the process that takes pings (its
// main window); a dialog of it answers on the same thread anyway.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t beenden = 0;
void bei_signal(int) { beenden = 1; }

int64_t monoton_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
int64_t wand_ms() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::string uhrzeit(int64_t ms) {
    const time_t s = time_t(ms / 1000);
    tm zerlegt{};
    gmtime_r(&s, &zerlegt);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", zerlegt.tm_hour, zerlegt.tm_min, zerlegt.tm_sec, int(ms % 1000));
    return text;
}

// One probe as the CSV holds it: its send time and its answer time, or none past the bound.
struct Probe {
    int64_t zeit_ms = 0;
    std::optional<int64_t> antwort_ms;
};

constexpr int64_t LANGSAM_MS = 250;

// Nearest rank: the smallest value with at least `anteil` of all at or below it.
int64_t rang(const std::vector<int64_t>& sortiert, double anteil) {
    if (sortiert.empty()) return 0;
    size_t stelle = size_t(std::ceil(anteil * double(sortiert.size())));
    stelle = std::clamp<size_t>(stelle, 1, sortiert.size());
    return sortiert[stelle - 1];
}

void zahlen_drucken(const char* name, const std::vector<Probe>& proben) {
    std::vector<int64_t> zeiten;
    int keine = 0;
    for (const Probe& p : proben) {
        if (p.antwort_ms) zeiten.push_back(*p.antwort_ms);
        else ++keine;
    }
    std::sort(zeiten.begin(), zeiten.end());
    const long langsam = long(std::count_if(zeiten.begin(), zeiten.end(), [](int64_t z) { return z > LANGSAM_MS; })) + keine;
    std::printf("%-18s %7zu Proben  Median %5lld ms  99. Perzentil %6lld ms  Maximum %6lld ms  über 250 ms %5ld  ohne Antwort %d\n",
                name, proben.size(), (long long)rang(zeiten, 0.5), (long long)rang(zeiten, 0.99),
                (long long)(zeiten.empty() ? 0 : zeiten.back()), langsam, keine);
}

std::vector<Probe> csv_lesen(const char* pfad) {
    std::ifstream ein(pfad);
    if (!ein) {
        std::fprintf(stderr, "%s lässt sich nicht lesen.\n", pfad);
        std::exit(2);
    }
    std::vector<Probe> proben;
    std::string zeile;
    while (std::getline(ein, zeile)) {
        // zeit_ms,uhrzeit,antwort_ms
        std::stringstream teile(zeile);
        std::string zeit, uhr, antwort;
        if (!std::getline(teile, zeit, ',') || !std::getline(teile, uhr, ',') || !std::getline(teile, antwort, ',')) continue;
        char* ende = nullptr;
        const long long z = std::strtoll(zeit.c_str(), &ende, 10);
        if (ende == zeit.c_str() || *ende) continue;  // the header
        Probe p;
        p.zeit_ms = z;
        if (antwort != "keine") p.antwort_ms = std::strtoll(antwort.c_str(), nullptr, 10);
        proben.push_back(p);
    }
    std::sort(proben.begin(), proben.end(), [](const Probe& a, const Probe& b) { return a.zeit_ms < b.zeit_ms; });
    return proben;
}

int auswerten(const char* csv, const char* phasen_pfad) {
    const std::vector<Probe> proben = csv_lesen(csv);
    std::vector<std::pair<int64_t, std::string>> marken;
    if (phasen_pfad) {
        std::ifstream ein(phasen_pfad);
        if (!ein) {
            std::fprintf(stderr, "%s lässt sich nicht lesen.\n", phasen_pfad);
            return 2;
        }
        std::string zeile;
        while (std::getline(ein, zeile)) {
            std::stringstream teile(zeile);
            long long zeit = 0;
            std::string name;
            if (teile >> zeit >> name) marken.emplace_back(zeit, name);
        }
        std::stable_sort(marken.begin(), marken.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    zahlen_drucken("gesamt", proben);
    if (marken.empty()) return 0;
    std::vector<Probe> vorher;
    for (const Probe& p : proben)
        if (p.zeit_ms < marken.front().first) vorher.push_back(p);
    if (!vorher.empty()) zahlen_drucken("(vor den Phasen)", vorher);
    for (size_t i = 0; i < marken.size(); ++i) {
        const int64_t von = marken[i].first;
        const int64_t bis = i + 1 < marken.size() ? marken[i + 1].first : INT64_MAX;
        std::vector<Probe> hier;
        for (const Probe& p : proben)
            if (p.zeit_ms >= von && p.zeit_ms < bis) hier.push_back(p);
        zahlen_drucken(marken[i].second.c_str(), hier);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// The X side

xcb_atom_t atom(xcb_connection_t* x, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

struct Atome {
    xcb_atom_t protokolle, ping, pid, schliessen;
};

struct Kandidat {
    xcb_window_t fenster;
    int64_t flaeche;
};

bool ist_prozess_da(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    // A child that ended but was not collected yet is no program any more.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string inhalt;
    std::getline(stat, inhalt);
    const size_t klammer = inhalt.rfind(')');
    return !(klammer != std::string::npos && klammer + 2 < inhalt.size() && inhalt[klammer + 2] == 'Z');
}

// Every window below `wurzel` (frames of a window manager included), depth first.
void baum(xcb_connection_t* x, xcb_window_t wurzel, std::vector<xcb_window_t>& alle) {
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(x, xcb_query_tree(x, wurzel), nullptr);
    if (!r) return;
    const xcb_window_t* kinder = xcb_query_tree_children(r);
    const int n = xcb_query_tree_children_length(r);
    std::vector<xcb_window_t> liste(kinder, kinder + n);
    std::free(r);
    for (xcb_window_t k : liste) {
        alle.push_back(k);
        baum(x, k, alle);
    }
}

std::string klasse_von(xcb_connection_t* x, xcb_window_t w) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(x, xcb_get_property(x, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    std::string text;
    if (r) text.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return text;  // "instance\0Class\0"
}

// The process's largest mapped top-level window that takes pings, or 0.
xcb_window_t fenster_finden(xcb_connection_t* x, xcb_window_t wurzel, const Atome& a, pid_t pid, const std::string& klasse) {
    std::vector<xcb_window_t> alle;
    baum(x, wurzel, alle);
    std::vector<xcb_get_property_cookie_t> pids, protos;
    std::vector<xcb_get_window_attributes_cookie_t> attribute;
    for (xcb_window_t w : alle) {
        pids.push_back(xcb_get_property(x, 0, w, a.pid, XCB_ATOM_CARDINAL, 0, 1));
        protos.push_back(xcb_get_property(x, 0, w, a.protokolle, XCB_ATOM_ATOM, 0, 32));
        attribute.push_back(xcb_get_window_attributes(x, w));
    }
    std::vector<Kandidat> kandidaten;
    for (size_t i = 0; i < alle.size(); ++i) {
        xcb_get_property_reply_t* p = xcb_get_property_reply(x, pids[i], nullptr);
        xcb_get_property_reply_t* pr = xcb_get_property_reply(x, protos[i], nullptr);
        xcb_get_window_attributes_reply_t* at = xcb_get_window_attributes_reply(x, attribute[i], nullptr);
        bool passt = p && pr && at && at->map_state == XCB_MAP_STATE_VIEWABLE;
        if (passt && pid > 0)
            passt = xcb_get_property_value_length(p) == 4 && *static_cast<uint32_t*>(xcb_get_property_value(p)) == uint32_t(pid);
        if (passt) {
            const auto* liste = static_cast<const xcb_atom_t*>(xcb_get_property_value(pr));
            const int n = xcb_get_property_value_length(pr) / 4;
            passt = std::find(liste, liste + n, a.ping) != liste + n;
        }
        if (passt && !klasse.empty()) {
            const std::string k = klasse_von(x, alle[i]);
            passt = k.find(klasse) != std::string::npos;
        }
        std::free(p);
        std::free(pr);
        std::free(at);
        if (!passt) continue;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, alle[i]), nullptr);
        if (g) kandidaten.push_back({alle[i], int64_t(g->width) * g->height});
        std::free(g);
    }
    if (kandidaten.empty()) return 0;
    return std::max_element(kandidaten.begin(), kandidaten.end(),
                            [](const Kandidat& l, const Kandidat& r) { return l.flaeche < r.flaeche; })
        ->fenster;
}

// A WM_PROTOCOLS message of `protokoll` for `fenster`, as a window manager sends it; the
// ping's answer carries `zeit` and the window back.
xcb_client_message_event_t protokollnachricht(xcb_window_t fenster, const Atome& a, xcb_atom_t protokoll, uint32_t zeit) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = fenster;
    e.type = a.protokolle;
    e.data.data32[0] = protokoll;
    e.data.data32[1] = zeit;
    e.data.data32[2] = fenster;
    return e;
}

struct Optionen {
    bool schliessen = false;
    pid_t pid = 0;
    std::string klasse;
    std::string csv;
    int takt_ms = 100;
    int grenze_ms = 10000;
    int dauer_s = 0;
};

const char* const HILFE =
    "Aufruf:\n"
    "  kelvaro-fensterprobe --pid PID [--klasse KLASSE] [--csv DATEI] [--takt MS] [--grenze MS] [--dauer S]\n"
    "      sendet alle MS Millisekunden (Standard 100) _NET_WM_PING an das Hauptfenster des Prozesses,\n"
    "      schreibt je Probe die Antwortzeit (\"keine\" nach der Grenze, Standard 10000 ms) in DATEI\n"
    "      und gibt am Ende Anzahl, Median, 99. Perzentil, Maximum und die Proben über 250 ms aus.\n"
    "      Endet mit dem Prozess, mit SIGINT/SIGTERM oder nach S Sekunden.\n"
    "  kelvaro-fensterprobe --auswerten DATEI [PHASEN]\n"
    "      dieselben Zahlen aus einer geschriebenen DATEI, gesamt und je Phase (Zeilen \"<zeit_ms> <name>\").\n"
    "  kelvaro-fensterprobe --schliessen --pid PID\n"
    "      bittet das Hauptfenster des Prozesses, sich zu schließen (WM_DELETE_WINDOW).\n";

int ausfuehren(const Optionen& o) {
    int bildschirm = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &bildschirm);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "Keine Verbindung zum X-Server (DISPLAY=%s).\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < bildschirm; ++i) xcb_screen_next(&it);
    const xcb_window_t wurzel = it.data->root;
    const Atome a{atom(x, "WM_PROTOCOLS"), atom(x, "_NET_WM_PING"), atom(x, "_NET_WM_PID"), atom(x, "WM_DELETE_WINDOW")};
    if (o.schliessen) {
        const xcb_window_t fenster = fenster_finden(x, wurzel, a, o.pid, o.klasse);
        if (!fenster) {
            std::fprintf(stderr, "Kein Fenster des Prozesses %d gefunden.\n", int(o.pid));
            return 1;
        }
        const xcb_client_message_event_t e = protokollnachricht(fenster, a, a.schliessen, XCB_CURRENT_TIME);
        // Checked: the server has taken the request before the connection closes (a close with
        // unread data on the socket may reset it and lose the request).
        xcb_generic_error_t* fehler =
            xcb_request_check(x, xcb_send_event_checked(x, 0, fenster, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e)));
        std::free(fehler);
        xcb_disconnect(x);
        return fehler ? 1 : 0;
    }
    // Qt sends the answer to the root window for clients that select its structure (or, in other
    // versions, substructure) notices there; any number of clients may select these, beside a
    // window manager's redirect.
    const uint32_t maske = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, wurzel, XCB_CW_EVENT_MASK, &maske);
    xcb_flush(x);

    std::FILE* csv = nullptr;
    if (!o.csv.empty()) {
        csv = std::fopen(o.csv.c_str(), "w");
        if (!csv) {
            std::fprintf(stderr, "%s lässt sich nicht schreiben.\n", o.csv.c_str());
            return 2;
        }
        std::fputs("zeit_ms,uhrzeit,antwort_ms\n", csv);
    }

    std::vector<Probe> ergebnisse;
    // Open probes by their number, which travels as the ping's time stamp: send time (monotonic,
    // wall clock).
    std::map<uint32_t, std::pair<int64_t, int64_t>> offen;
    const auto vermerken = [&](int64_t wand, std::optional<int64_t> antwort) {
        ergebnisse.push_back({wand, antwort});
        if (csv) {
            if (antwort) std::fprintf(csv, "%lld,%s,%lld\n", (long long)wand, uhrzeit(wand).c_str(), (long long)*antwort);
            else std::fprintf(csv, "%lld,%s,keine\n", (long long)wand, uhrzeit(wand).c_str());
            std::fflush(csv);
        }
    };

    xcb_window_t fenster = 0;
    const int64_t beginn = monoton_ms();
    int64_t naechste_probe = beginn;
    int64_t naechste_suche = beginn;
    // Numbers far from a window manager's own small ping counters.
    uint32_t nummer = uint32_t(wand_ms() & 0x7fffffff) | 0x40000000u;
    bool gefunden_gemeldet = false;
    while (!beenden) {
        const int64_t jetzt = monoton_ms();
        if (o.dauer_s > 0 && jetzt - beginn >= int64_t(o.dauer_s) * 1000) break;
        if (o.pid > 0 && !ist_prozess_da(o.pid)) break;
        if (jetzt >= naechste_suche) {
            const xcb_window_t neu = fenster_finden(x, wurzel, a, o.pid, o.klasse);
            // Probes to a window that went away have no answer to wait for.
            if (neu != fenster) offen.clear();
            if (neu && !gefunden_gemeldet) {
                std::fprintf(stderr, "Fenster 0x%x gefunden.\n", neu);
                gefunden_gemeldet = true;
            }
            fenster = neu;
            naechste_suche = jetzt + 1000;
        }
        if (jetzt >= naechste_probe) {
            if (fenster) {
                const xcb_client_message_event_t e = protokollnachricht(fenster, a, a.ping, ++nummer);
                xcb_send_event(x, 0, fenster, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
                xcb_flush(x);
                offen[nummer] = {jetzt, wand_ms()};
            }
            naechste_probe += o.takt_ms;
            // After a stall of the probe itself the ticks do not catch up in a burst.
            if (naechste_probe < jetzt) naechste_probe = jetzt + o.takt_ms;
        }
        for (auto i = offen.begin(); i != offen.end();) {
            if (jetzt - i->second.first > o.grenze_ms) {
                vermerken(i->second.second, std::nullopt);
                i = offen.erase(i);
            } else {
                ++i;
            }
        }
        pollfd p{xcb_get_file_descriptor(x), POLLIN, 0};
        const int64_t warten = std::max<int64_t>(0, std::min(naechste_probe, naechste_suche) - monoton_ms());
        poll(&p, 1, int(std::min<int64_t>(warten, 50)));
        while (xcb_generic_event_t* ev = xcb_poll_for_event(x)) {
            if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(ev);
                if (m->type == a.protokolle && m->data.data32[0] == a.ping) {
                    const auto gefunden = offen.find(m->data.data32[1]);
                    if (gefunden != offen.end()) {
                        vermerken(gefunden->second.second, monoton_ms() - gefunden->second.first);
                        offen.erase(gefunden);
                    }
                }
            }
            std::free(ev);
        }
        if (xcb_connection_has_error(x)) {
            std::fprintf(stderr, "Die Verbindung zum X-Server ist abgebrochen.\n");
            break;
        }
    }
    // Probes still inside the bound at the end tell nothing.
    if (csv) std::fclose(csv);
    xcb_disconnect(x);
    std::sort(ergebnisse.begin(), ergebnisse.end(), [](const Probe& l, const Probe& r) { return l.zeit_ms < r.zeit_ms; });
    zahlen_drucken("gesamt", ergebnisse);
    return ergebnisse.empty() ? 1 : 0;
}

int zahl(const char* text, const char* option, int kleinste, int groesste) {
    char* ende = nullptr;
    const long wert = std::strtol(text, &ende, 10);
    if (ende == text || *ende || wert < kleinste || wert > groesste) {
        std::fprintf(stderr, "%s erwartet eine ganze Zahl von %d bis %d, nicht „%s“.\n", option, kleinste, groesste, text);
        std::exit(2);
    }
    return int(wert);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && argc <= 4 && std::strcmp(argv[1], "--auswerten") == 0) return auswerten(argv[2], argc == 4 ? argv[3] : nullptr);
    Optionen o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(HILFE, stdout);
            return 0;
        }
        if (arg == "--schliessen") {
            o.schliessen = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fputs(HILFE, stderr);
            return 2;
        }
        const char* wert = argv[++i];
        if (arg == "--pid") o.pid = zahl(wert, "--pid", 1, 1 << 30);
        else if (arg == "--klasse") o.klasse = wert;
        else if (arg == "--csv") o.csv = wert;
        else if (arg == "--takt") o.takt_ms = zahl(wert, "--takt", 10, 60000);
        else if (arg == "--grenze") o.grenze_ms = zahl(wert, "--grenze", 100, 600000);
        else if (arg == "--dauer") o.dauer_s = zahl(wert, "--dauer", 1, 86400 * 7);
        else {
            std::fputs(HILFE, stderr);
            return 2;
        }
    }
    if (o.pid <= 0 && o.klasse.empty()) {
        std::fputs(HILFE, stderr);
        return 2;
    }
    struct sigaction s {};
    s.sa_handler = bei_signal;
    sigaction(SIGINT, &s, nullptr);
    sigaction(SIGTERM, &s, nullptr);
    return ausfuehren(o);
}
