// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for qemu-system-i386 as Boot Preview runs it, speaking QMP on its standard input and
// output, for machines that stop while QEMU goes on. The file "stops" beside the name it was run
// by says how: a run state and when, "after-frame" (a STOP event once the first screendump is
// answered) or "at-start" (stopped before QMP answers, so with no event). Frames are blue.
#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void send(const QJsonObject& message) {
    std::cout << QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString() << '\n' << std::flush;
}

void reply(const QJsonObject& result = {}) { send({{"return", result}}); }

}  // namespace

int main(int, char** argv) {
    std::string runState, when;
    std::ifstream(std::filesystem::path(argv[0]).parent_path() / "stops") >> runState >> when;
    bool stopped = when == "at-start";
    send({{"QMP", QJsonObject{{"version", QJsonObject{}}, {"capabilities", QJsonObject{}}}}});
    for (std::string line; std::getline(std::cin, line);) {
        const QJsonObject command = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        const QString name = command.value("execute").toString();
        if (name == "quit") {
            reply();
            return 0;
        }
        if (name == "query-status") {
            reply({{"status", stopped ? QString::fromStdString(runState) : "running"},
                   {"running", !stopped}});
        } else if (name == "screendump") {
            QImage frame(64, 48, QImage::Format_RGB32);
            frame.fill(QColor(Qt::blue));
            frame.save(command.value("arguments").toObject().value("filename").toString(), "PNG");
            reply();
            if (!stopped && when == "after-frame") {
                stopped = true;
                send({{"event", "STOP"}, {"timestamp", QJsonObject{{"seconds", 0}, {"microseconds", 0}}}});
            }
        } else {
            reply();
        }
    }
    return 0;
}
