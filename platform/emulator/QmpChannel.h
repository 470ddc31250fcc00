// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QIODevice;

// A client of QEMU's machine protocol (QMP) over a device that carries its lines (QEMU's
// standard input and output): it reads the greeting, leaves negotiation mode, then runs one
// command after another, each answered by its reply in order. Events are passed on as they come.
namespace platform::emulator {

class QmpChannel : public QObject {
    Q_OBJECT

public:
    // The reply's "return" object, or the error's description (empty on success).
    using Reply = std::function<void(const QJsonObject& result, const QString& error)>;

    QmpChannel(QIODevice* device, QObject* parent);

    bool isReady() const { return ready_; }
    void execute(const QString& command, const QJsonObject& arguments, Reply reply);

signals:
    // The greeting was read and the commands are accepted.
    void ready();
    // QEMU's word of something that happened, such as "STOP", with its data.
    void eventReceived(const QString& name, const QJsonObject& data);

private:
    void readLines();
    void take(const QJsonObject& message);

    QIODevice* device_;
    std::deque<Reply> pending_;
    bool ready_ = false;
};

}  // namespace platform::emulator
