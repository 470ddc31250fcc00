// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The entry point of the common-dialog module comdlg32.ocx, the dialogs' own code, which the
// control loads from beside the program. Plain C with a versioned name, so that a file that is
// not this module, or an older one, is refused by its missing entry instead of being called
// with the wrong arguments. Texts are UTF-8 and NUL-terminated.
extern "C" {

enum VantrelComdlgKind { VANTREL_COMDLG_OPEN = 0, VANTREL_COMDLG_SAVE = 1 };

struct VantrelComdlgRequest {
    int kind;              // VantrelComdlgKind
    const char* title;     // empty: the platform's "Open" or "Save As"
    const char* filter;    // "desc|pattern;pattern|desc|pattern"
    int filterIndex;       // 1-based
    const char* fileName;  // preset: a host path, a name, or wildcard patterns
    const char* driveC;    // the host folder of drive C:, offered beside the folders; empty
                           // when drive C: is a disk image, which has no folder
    void* context;         // handed back to choose and hostPathOf
    void (*choose)(void* context, const char* chosenPath);
    // The host path of a DOS path typed into the name field ("C:\\pics\\a.bmp"), readable until
    // the next call; NULL when it names no place on a folder drive.
    const char* (*hostPathOf)(void* context, const char* dosPath);
    // Why the program refuses the host path the user took, readable until the next call; NULL
    // when it takes it. Asked before the question whether to replace a file.
    const char* (*refusalOf)(void* context, const char* chosenPath);
};

enum VantrelComdlgResult {
    VANTREL_COMDLG_NO_APPLICATION = -1,  // no widget application to show a dialog in
    VANTREL_COMDLG_CANCELLED = 0,
    VANTREL_COMDLG_CHOSEN = 1,  // choose was called once with the full path
};

// Shows the dialog modal and returns a VantrelComdlgResult.
using VantrelComdlgShow = int (*)(const VantrelComdlgRequest* request);

// The colour dialog, an entry of its own beside the file dialogs.
struct VantrelComdlgColourRequest {
    unsigned int rgb;  // 0xRRGGBB, the colour the dialog starts from
    void* context;     // handed back to choose
    void (*choose)(void* context, unsigned int chosenRgb);
};

// Shows the colour dialog modal and returns a VantrelComdlgResult.
using VantrelComdlgShowColour = int (*)(const VantrelComdlgColourRequest* request);
}

#define VANTREL_COMDLG_ENTRY "vantrel_comdlg_show_v4"
#define VANTREL_COMDLG_COLOUR_ENTRY "vantrel_comdlg_colour_v1"
