// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/ClassicStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>

#include <optional>

namespace platform {

namespace {

// A style's standard icon, asked of the style the first time it is needed.
class LaterIcon : public QIconEngine {
public:
    LaterIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Even this question makes the style load its icon, since the answer comes from the real icon.
    bool isNull() override { return icon().isNull(); }
    // A copy takes along the icon if it has already been fetched; otherwise it fetches its own at
    // first use.
    QIconEngine* clone() const override { return new LaterIcon(*this); }

private:
    // Fetches once and keeps the result, even a null icon: if the style is gone at the first use,
    // the icon stays empty from then on.
    const QIcon& icon() {
        if (!icon_) icon_ = style_ ? style_->standardIcon(which_) : QIcon();
        return *icon_;
    }

    // Becomes null when the style is destroyed, as an icon may outlive it.
    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    std::optional<QIcon> icon_;
};

}  // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

QIcon ClassicStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    // The base style is asked, not this one: this override would answer with another LaterIcon,
    // and drawing would recurse without end. The option and widget are not passed on.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new LaterIcon(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace platform
