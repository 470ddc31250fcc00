// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/emulator/QmpChannel.h"

#include <QJsonDocument>

#include <cerrno>
#include <sys/socket.h>

namespace platform::emulator {

QmpChannel::QmpChannel(int talk, QObject* parent)
    : QObject(parent),
      talk_(talk),
      reading_(talk, QSocketNotifier::Read),
      writing_(talk, QSocketNotifier::Write) {
    writing_.setEnabled(false);  // until a command does not fit at once
    connect(&reading_, &QSocketNotifier::activated, this, &QmpChannel::readWaiting);
    connect(&writing_, &QSocketNotifier::activated, this, &QmpChannel::sendWaiting);
}

// Commands carry no id, so replies are matched by order alone: the reply must be queued in the
// same order as the command's bytes. Each message ends in a newline and joins whatever is still
// unsent.
void QmpChannel::execute(const QString& command, const QJsonObject& arguments, Reply reply) {
    QJsonObject message{{QStringLiteral("execute"), command}};
    if (!arguments.isEmpty()) message.insert(QStringLiteral("arguments"), arguments);
    pending_.push_back(std::move(reply));
    unsent_ += QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
    sendWaiting();
}

void QmpChannel::sendWaiting() {
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
    // program; MSG_DONTWAIT keeps a full socket from blocking the event loop.
    const ssize_t sent = ::send(talk_, unsent_.constData(), static_cast<std::size_t>(unsent_.size()),
                                MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) unsent_.remove(0, sent);
    if (sent < 0 && errno != EAGAIN && errno != EINTR) unsent_.clear();  // QEMU has gone
    // Enabled only while bytes remain, since a writable socket would otherwise wake the loop again
    // and again.
    writing_.setEnabled(!unsent_.isEmpty());
}

void QmpChannel::readWaiting() {
    char buffer[4096];
    ssize_t got;
    while ((got = ::recv(talk_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) received_.append(buffer, got);
    // At end of stream the socket stays readable, so the notifier would keep firing if left on.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) reading_.setEnabled(false);
    for (qsizetype end; (end = received_.indexOf('\n')) >= 0;) {
        const QJsonDocument line = QJsonDocument::fromJson(received_.left(end));
        // Removed before it is handled, so that a handler that calls readWaiting() again does not
        // meet the same line. A line without its newline yet stays in received_ for the next read.
        received_.remove(0, end + 1);
        if (line.isObject()) take(line.object());
    }
}

void QmpChannel::take(const QJsonObject& message) {
    if (message.contains(u"QMP")) {
        // The greeting is answered through the ordinary queue, and ready_ is set only when QEMU
        // accepts the command.
        execute(QStringLiteral("qmp_capabilities"), {}, [this](const QJsonObject&, const QString& error) {
            if (!error.isEmpty()) return;
            ready_ = true;
            emit ready();
        });
        return;
    }
    if (message.contains(u"event")) {
        emit eventReceived(message.value(u"event").toString(), message.value(u"data").toObject());
        return;
    }
    const bool isReply = message.contains(u"return") || message.contains(u"error");
    if (!isReply || pending_.empty()) return;
    const Reply reply = std::move(pending_.front());
    // Popped before the call, because a reply may itself execute another command, as a retried
    // screendump does.
    pending_.pop_front();
    // Without an "error" member this chain yields an empty string, which tells the reply that the
    // command succeeded.
    const QString error = message.value(u"error").toObject().value(u"desc").toString();
    reply(message.value(u"return").toObject(), error);
}

}  // namespace platform::emulator
