#pragma once

#include <string>

namespace expand {

// Expands the MS-DOS COMPRESS ("SZDD") file `source` into `destination`, both host paths taken
// as they stand. The destination is replaced whole or not at all, and is made executable when
// the expanded data is a program Linux can run (SZDD keeps no permissions, and the installer
// starts the program that it expands). Throws platform::Failure for a file that cannot be read
// or written, and std::runtime_error for data that is not SZDD or is cut short.
void expandFile(const std::string& source, const std::string& destination);

}  // namespace expand
