// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Form.h"

// The windows of the main program by their design names, each declared once. A window that
// another can show without seeing its class (the makers, from the main window, and the main
// window, from the others) is routed by this name.
namespace vantrel::names {

inline constexpr platform::FormName Form3{"Form3"};
inline constexpr platform::FormName Form1{"Form1"};
inline constexpr platform::FormName Form6{"Form6"};
inline constexpr platform::FormName Form2{"Form2"};
inline constexpr platform::FormName OpenDlg{"OpenDlg"};
inline constexpr platform::FormName AniForm1{"AniForm1"};
inline constexpr platform::FormName aniForm2{"aniForm2"};
inline constexpr platform::FormName Form4{"Form4"};
inline constexpr platform::FormName info{"info"};
inline constexpr platform::FormName ChooseDrive{"ChooseDrive"};
inline constexpr platform::FormName LogoForm{"LogoForm"};
inline constexpr platform::FormName BootPreview{"BootPreview"};

}  // namespace vantrel::names
