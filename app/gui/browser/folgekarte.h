#pragma once
// A map that keeps its entries in the order their keys first came in: writing a present key
// replaces its value in place, a key removed and added again goes to the end. The browser
// registry and the cookie mirror walk their profiles and cookies in this order.

#include <list>
#include <map>
#include <utility>

namespace browser {

template <typename K, typename V>
class Folgekarte {
public:
    using Eintrag = std::pair<K, V>;

    V* finden(const K& schluessel) {
        const auto it = index_.find(schluessel);
        return it == index_.end() ? nullptr : &it->second->second;
    }
    const V* finden(const K& schluessel) const {
        const auto it = index_.find(schluessel);
        return it == index_.end() ? nullptr : &it->second->second;
    }
    bool enthaelt(const K& schluessel) const { return index_.count(schluessel) > 0; }

    V& setzen(const K& schluessel, V wert) {
        if (V* da = finden(schluessel)) {
            *da = std::move(wert);
            return *da;
        }
        eintraege_.emplace_back(schluessel, std::move(wert));
        index_.emplace(schluessel, std::prev(eintraege_.end()));
        return eintraege_.back().second;
    }

    // The value under `schluessel`, a new default one (at the end) when there is none.
    V& holen(const K& schluessel) {
        if (V* da = finden(schluessel)) return *da;
        return setzen(schluessel, V{});
    }

    bool entfernen(const K& schluessel) {
        const auto it = index_.find(schluessel);
        if (it == index_.end()) return false;
        eintraege_.erase(it->second);
        index_.erase(it);
        return true;
    }

    // Moves the value of `alt` to `neu`, replacing what was there; it goes to the end.
    void umbenennen(const K& alt, const K& neu) {
        V* da = finden(alt);
        if (!da) return;
        V wert = std::move(*da);
        entfernen(alt);
        entfernen(neu);
        setzen(neu, std::move(wert));
    }

    std::size_t size() const { return eintraege_.size(); }
    bool empty() const { return eintraege_.empty(); }
    void clear() {
        eintraege_.clear();
        index_.clear();
    }
    auto begin() const { return eintraege_.begin(); }
    auto end() const { return eintraege_.end(); }

private:
    std::list<Eintrag> eintraege_;
    std::map<K, typename std::list<Eintrag>::iterator> index_;
};

}  // namespace browser
