#pragma once

// Who the main program says it is. A Linux executable carries no version resource, so these are
// the application's metadata (see vantrel/main.cpp).
namespace vantrel::identity {

inline constexpr const char* kTitle = "Zephalon Vantrel 32";
inline constexpr const char* kNumericVersion = "3.1.0.32";
inline constexpr const char* kFileVersion = "3.01.0032";
inline constexpr const char* kProductVersion = "3.01.0032";
inline constexpr const char* kProductName = "Vantrel 32";
inline constexpr const char* kFileDescription = "Main Vantrel Executable";
inline constexpr const char* kCompanyName = "Zephalon Software";
inline constexpr const char* kInternalName = "vantrel";
inline constexpr const char* kOriginalFilename = "vantrel.exe";

// The splash window's version label, also shown by the about window.
inline constexpr const char* kVersionText = "3.1.32 build 123";

}  // namespace vantrel::identity
