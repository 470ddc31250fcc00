// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/ProgramIdentity.h"

#include <QCoreApplication>
#include <QVariant>

namespace platform {

namespace {

// Copies a program's version fields onto the application object: three into Qt's own name, version
// and organization settings, and seven into dynamic properties, where a null field is skipped and
// its property stays unset.
void describe(const char* entry, const char* value) {
    if (value) QCoreApplication::instance()->setProperty(entry, QString::fromLatin1(value));
}

}  // namespace

void describeProgram(const VersionResource& resource) {
    // programTitle() reads this name back, so it also becomes the caption of message boxes.
    QCoreApplication::setApplicationName(QString::fromLatin1(resource.title));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(resource.numericVersion));
    QCoreApplication::setOrganizationName(QString::fromLatin1(resource.companyName));
    describe("CompanyName", resource.companyName);
    describe("ProductName", resource.productName);
    describe("FileVersion", resource.fileVersion);
    describe("ProductVersion", resource.productVersion);
    describe("FileDescription", resource.fileDescription);
    describe("InternalName", resource.internalName);
    describe("OriginalFilename", resource.originalFilename);
}

}  // namespace platform
