// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/Style.h"

#include <QApplication>
#include <gtest/gtest.h>

// The windows are tested in the programs' own look: their fonts decide what fits a control.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::applyClassicLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
