#pragma once
// What the process may do as the user it runs as.

namespace plattform {

// Whether the process runs with the superuser's rights (Linux: effective user id 0). On
// Windows there is no such user: false.
bool als_root();

}  // namespace plattform
