// SPDX-License-Identifier: GPL-3.0-or-later
// Boots a disk image as Boot Preview does and writes QEMU's process id to a file once QMP
// answers; then runs until it is killed. Arguments: IMAGE PID-FILE.
#include "platform/emulator/EmulatedMachine.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    platform::emulator::EmulatedMachine machine;
    QObject::connect(&machine, &platform::emulator::EmulatedMachine::running, [&] {
        QSaveFile pidFile(QString::fromLocal8Bit(argv[2]));
        pidFile.open(QIODevice::WriteOnly);
        pidFile.write(QByteArray::number(machine.processId()));
        pidFile.commit();
    });
    QObject::connect(&machine, &platform::emulator::EmulatedMachine::failed, [](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QCoreApplication::exit(1);
    });
    platform::emulator::MachineOptions options;
    options.accelerator = platform::emulator::Accelerator::Tcg;
    machine.start(options, {argv[1], QStringLiteral("raw")});
    return app.exec();
}
