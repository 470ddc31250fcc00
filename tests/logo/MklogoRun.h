// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Sandbox.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>

struct CommandRun {
    int exitCode;
    QString errorOutput;
    QString output;
};

// build/bin/mklogo with these arguments, or the launcher given with them; its standard output
// goes to the temporary folder, so that the working folder shows only what mklogo made.
CommandRun mklogo(const QStringList& arguments, const std::filesystem::path& standardInput = {},
                  const char* launcher = nullptr);

// The working folder holds photo.jpg, 400 x 300.
class MklogoCommand : public SandboxTest {
protected:
    void SetUp() override {
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        ASSERT_TRUE(photo.save(QStringLiteral("photo.jpg")));
    }
};
