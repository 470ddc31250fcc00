#pragma once

// Who the installer says it is. A Linux executable carries no version resource, so these are the
// application's metadata (see install/main.cpp).
namespace install::identity {

inline constexpr const char* kTitle = "Zephalon Setup";  // the caption of its message boxes
inline constexpr const char* kCompanyName = "Zephalon Software";
inline constexpr const char* kProductName = "Zephalon Installer";
inline constexpr const char* kFileVersion = "1.00";
inline constexpr const char* kProductVersion = "1.00";
inline constexpr const char* kInternalName = "Install";
inline constexpr const char* kOriginalFilename = "Install.exe";

}  // namespace install::identity
