#pragma once
// Scoped guards of the article list's flags.

namespace artikelliste {

// Holds a flag (the reload lock, the refill mark, the column lock) for its lifetime and gives
// back the state before on every way out, so a command that fails half-way never leaves the
// list unable to reload or to store the user's columns, and a nested holder does not end the
// outer one's hold early.
class Sperre {
public:
    explicit Sperre(bool& sperre) : sperre_(sperre), vorher_(sperre) { sperre_ = true; }
    ~Sperre() { sperre_ = vorher_; }
    Sperre(const Sperre&) = delete;
    Sperre& operator=(const Sperre&) = delete;

private:
    bool& sperre_;
    bool vorher_;
};

}  // namespace artikelliste
