#include "ProgramFixture.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Each test points TMPDIR into its own folder, which goes with the test: new folders are made
// where the process was first told to make them.
QString processTempFolder() {
    static const QString folder = QDir::tempPath();
    return folder;
}

}  // namespace

ProgramFixture::ProgramFixture() : root_(processTempFolder() + QStringLiteral("/vantrel-test-XXXXXX")) {
    const std::string root = root_.path().toStdString();
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    std::filesystem::create_directories(root + "/tmp");
    std::filesystem::create_directories(driveC());
}

ProgramFixture::~ProgramFixture() {
    platform::forms().end();
    platform::testing::processDeferredDeletes();
}

std::filesystem::path ProgramFixture::home() const { return root_.path().toStdString(); }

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
