#pragma once
// What the process may do as the user it runs as.

namespace plattform {

// Whether the process runs as the superuser (Linux: real and effective user id both 0). A
// process that only borrowed root's rights (set-user-id) does not count: what depends on
// this, such as switching the embedded browser's sandbox off, must never happen for a user
// who is not root. On Windows there is no such user: false.
bool als_root();

}  // namespace plattform
