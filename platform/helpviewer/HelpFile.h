// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The help file format: UTF-8 HTML in the subset that QTextBrowser shows well, <title>,
// <h1> to <h3>, <p>, <ul>/<ol>/<li>, <b>/<i>/<u>, <pre>, named targets (<a name="x"> or
// id="x") and links to them (<a href="#x">). The first line is exactly kHelpFileMarker, so
// that a Windows 95 WinHelp file (binary) found on a mapped drive is refused instead of being
// shown as noise. The contents come first: the viewer's Contents goes back to the top.
// Links that leave the file are shown, never followed.
namespace platform {

inline constexpr char kHelpFileMarker[] = "<!-- winhelp html 1 -->";

struct HelpFile {
    QString path;
    QString title;  // the document's <title>, else the file's name
    QString html;
};

struct HelpLoad {
    std::optional<HelpFile> file;
    QString error;  // what to tell the user when there is no file
};

HelpLoad loadHelpFile(const QString& path);

}  // namespace platform
