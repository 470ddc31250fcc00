// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/Windows.h"

#include "platform/forms/Forms.h"
#include "vantrel/animation/AniForm1.h"
#include "vantrel/animation/aniForm2.h"
#include "vantrel/convert/LogoForm.h"
#include "vantrel/help/Form4.h"
#include "vantrel/help/info.h"
#include "vantrel/preview/BootPreview.h"
#include "vantrel/shell/ChooseDrive.h"
#include "vantrel/shell/Form1.h"
#include "vantrel/shell/Form2.h"
#include "vantrel/shell/Form3.h"
#include "vantrel/shell/Form6.h"
#include "vantrel/shell/OpenDlg.h"

namespace vantrel {

// Registers twelve window classes, from the shell, animation, help, convert and preview parts,
// with the forms runtime that the caller passes in. Each class is named as a template argument, so
// its header has to be included above. A new window of the main program needs its own line here to
// keep the list complete.
void registerWindows(platform::Forms& forms) {
    forms.registerForm<shell::Form3>();
    forms.registerForm<shell::Form1>();
    forms.registerForm<shell::Form6>();
    forms.registerForm<shell::Form2>();
    forms.registerForm<animation::AniForm1>();
    forms.registerForm<animation::aniForm2>();
    forms.registerForm<shell::OpenDlg>();
    forms.registerForm<help::Form4>();
    forms.registerForm<help::info>();
    forms.registerForm<shell::ChooseDrive>();
    forms.registerForm<convert::LogoForm>();
    forms.registerForm<preview::BootPreview>();
}

}  // namespace vantrel
