#include "ProgramFixture.h"

#include <QCoreApplication>

#include <fstream>
#include <iterator>

ProgramFixture::ProgramFixture() { std::filesystem::create_directories(driveC()); }

ProgramFixture::~ProgramFixture() {
    platform::forms().end();
    platform::testing::processDeferredDeletes();
}

std::filesystem::path ProgramFixture::home() const { return sandbox_.root(); }

std::filesystem::path ProgramFixture::driveC() const { return home() / "data/vantrel/drive_c"; }

void ProgramFixture::writeFile(const std::filesystem::path& path, const std::string& bytes) const {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ProgramFixture::readFile(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ProgramFixture::advance(int ms) {
    fakes.clock.advance(ms);
    QCoreApplication::processEvents();
    platform::testing::processDeferredDeletes();
}
