// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgramFixture.h"
#include "SamplePictures.h"

#include "vantrel/animation/AniForm1.h"
#include "vantrel/animation/aniForm2.h"
#include "vantrel/shell/Form1.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The main window open, the first-run message out of the way, and the animation windows known.
class AnimationFixture : public ProgramFixture {
protected:
    AnimationFixture();

    vantrel::shell::Form1* mainWindow() const;
    // Opens the maker as the main window's "&Animate it.." does.
    vantrel::animation::AniForm1* openMaker() const;
    // A sample logo on the sandbox drive, as a DOS path.
    std::string placeLogo(const std::string& name, const Bytes& bytes = sampleLogo()) const;

    std::string stored(const char* key) const;
    void store(const char* key, const std::string& value) const;

    // The viewer's temporary files in $TMPDIR.
    std::vector<std::filesystem::path> temporaryFiles() const;
    std::filesystem::path onlyTemporaryFile() const;

    static void pressKey(QWidget* target, int key);
    static void click(QWidget* target);
};
