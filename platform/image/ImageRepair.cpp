// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ImageRepair.h"

#include "platform/process/ChildProgram.h"
#include "platform/base/Failure.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

// qemu-img check's exit statuses.
constexpr int kCheckHasErrors = 2;
constexpr int kCheckHasLeaks = 3;

// A key that is absent or holds no number counts as 0, so the exit status, not the counts, decides
// what is done.
std::uint64_t countAt(const QJsonObject& report, const char* key) {
    return static_cast<std::uint64_t>(report.value(QLatin1String(key)).toInteger());
}

// Throws only when the time limit is passed. Any other outcome is handed back as the exit status
// with its counts, and the caller judges it.
CheckFinding check(const fs::path& image, ImageKind kind, bool repairLeaks, const std::string& userPath) {
    ChildRequest request;
    request.arguments = {"qemu-img", "check", "--output=json", "-f", qemuDriver(kind)};
    if (repairLeaks) request.arguments.insert(request.arguments.end(), {"-r", "leaks"});
    // An absolute path starts with a slash, so qemu-img can take it neither for an option nor for
    // a protocol prefix such as "nbd:".
    request.arguments.push_back(fs::absolute(image).string());
    request.environment = {"LC_ALL=C.UTF-8"};
    const ChildResult result = runChild(request);
    if (result.timedOut) throw Failure(FailureCode::DeviceIo, userPath, timeLimitText(request));
    // fromRawData copies nothing: answer points into result.output, so result must outlive it.
    const QByteArray answer = QByteArray::fromRawData(reinterpret_cast<const char*>(result.output.data()),
                                                      qsizetype(result.output.size()));
    // Output that is not a JSON object gives an empty report here, and so two counts of 0.
    const QJsonObject report = QJsonDocument::fromJson(answer).object();
    CheckFinding checked;
    checked.status = result.exitStatus;
    checked.errors = countAt(report, "corruptions");
    checked.leaks = countAt(report, "leaks");
    return checked;
}

// Only 1 is singular: 1 gives "1 error", 0 gives "0 errors".
std::string counted(std::uint64_t count, const std::string& what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

Failure needsRepair(const fs::path& image, const std::string& what, const std::string& userPath) {
    return Failure(FailureCode::DeviceIo, userPath,
                   "the disk image " + image.string() + " needs repair: qemu-img check finds " + what +
                       " in it; qemu-img check -r all repairs it (keep a copy of the image first)");
}

}  // namespace

std::optional<CheckFinding> checkBeforeWriting(const fs::path& image, ImageKind kind,
                                               const std::string& userPath) {
    if (kind != ImageKind::Qcow2 && kind != ImageKind::Qed) return std::nullopt;
    return check(image, kind, false, userPath);
}

void repairLeaksBeforeWriting(const fs::path& image, ImageKind kind, const std::string& userPath,
                              const std::optional<CheckFinding>& found) {
    if (!found) return;
    if (found->status == kCheckHasErrors)
        throw needsRepair(image, counted(found->errors, "error"), userPath);
    // Besides a clean image, this passes over a check that could not be carried out, whose status
    // is neither of the two constants.
    if (found->status != kCheckHasLeaks) return;
    // The repair run's own status is judged anew, errors before leaks, since the first finding no
    // longer describes the image.
    const CheckFinding repaired = check(image, kind, true, userPath);
    if (repaired.status == kCheckHasErrors)
        throw needsRepair(image, counted(repaired.errors, "error"), userPath);
    // With 2 clusters left over, the message reads "finds 2 leaked clusters that -r leaks leaves
    // in it".
    if (repaired.status == kCheckHasLeaks)
        throw needsRepair(image, counted(repaired.leaks, "leaked cluster") + " that -r leaks leaves",
                          userPath);
}

}  // namespace platform::disk
