// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <deque>
#include <functional>

// A client of QEMU's machine protocol (QMP) over the socket that is QEMU's standard input and
// output: it reads the greeting, leaves negotiation mode, then runs one command after another,
// each answered by its reply in order. Events are passed on as they come. It reads and writes in
// the event loop of its thread, never waiting for QEMU.
namespace platform::emulator {

class QmpChannel : public QObject {
    Q_OBJECT

public:
    // The reply's "return" object, or the error's description (empty on success).
    using Reply = std::function<void(const QJsonObject& result, const QString& error)>;

    // `talk` stays its owner's, and open while the channel lives.
    QmpChannel(int talk, QObject* parent);

    bool isReady() const { return ready_; }
    void execute(const QString& command, const QJsonObject& arguments, Reply reply);
    // Takes what QEMU wrote and was not read yet, such as its last words before it ended.
    void readWaiting();

signals:
    // The greeting was read and the commands are accepted.
    void ready();
    // QEMU's word of something that happened, such as "STOP", with its data.
    void eventReceived(const QString& name, const QJsonObject& data);

private:
    void sendWaiting();
    void take(const QJsonObject& message);

    int talk_;
    QSocketNotifier reading_, writing_;
    QByteArray received_, unsent_;
    std::deque<Reply> pending_;
    bool ready_ = false;
};

}  // namespace platform::emulator
