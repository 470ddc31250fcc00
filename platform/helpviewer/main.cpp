// SPDX-License-Identifier: GPL-3.0-or-later
// winhelp FILE: shows a help file (see HelpFile.h for its format). FILE is a host path; the
// "start" command resolves DOS paths before it calls this program.
#include "platform/helpviewer/HelpFile.h"
#include "platform/helpviewer/HelpViewer.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

namespace {

constexpr int kUsageError = 2;
constexpr int kNoHelpFile = 1;

void tell(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Help"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // the file's name may look like markup
    box.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        tell(QStringLiteral("Usage: winhelp FILE\n\nShows the help file FILE."));
        return kUsageError;
    }
    const platform::HelpLoad load = platform::loadHelpFile(arguments.at(1));
    if (!load.file) {
        tell(load.error);
        return kNoHelpFile;
    }
    platform::HelpViewer viewer(*load.file);
    viewer.show();
    return app.exec();
}
