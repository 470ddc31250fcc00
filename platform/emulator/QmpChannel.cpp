// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/emulator/QmpChannel.h"

#include <QIODevice>
#include <QJsonDocument>

namespace platform::emulator {

QmpChannel::QmpChannel(QIODevice* device, QObject* parent) : QObject(parent), device_(device) {
    connect(device_, &QIODevice::readyRead, this, &QmpChannel::readLines);
}

void QmpChannel::execute(const QString& command, const QJsonObject& arguments, Reply reply) {
    QJsonObject message{{QStringLiteral("execute"), command}};
    if (!arguments.isEmpty()) message.insert(QStringLiteral("arguments"), arguments);
    pending_.push_back(std::move(reply));
    device_->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void QmpChannel::readLines() {
    while (device_->canReadLine()) {
        const QJsonDocument line = QJsonDocument::fromJson(device_->readLine());
        if (line.isObject()) take(line.object());
    }
}

void QmpChannel::take(const QJsonObject& message) {
    if (message.contains(u"QMP")) {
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
    pending_.pop_front();
    const QString error = message.value(u"error").toObject().value(u"desc").toString();
    reply(message.value(u"return").toObject(), error);
}

}  // namespace platform::emulator
