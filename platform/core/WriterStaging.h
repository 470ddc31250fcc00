#pragma once

// Whether AtomicFile may stage new content in an unnamed file (O_TMPFILE). On by default; tests
// turn it off to take the path of file systems that have no unnamed files.
namespace platform::files {

void allowUnnamedStaging(bool allowed);

}  // namespace platform::files
