// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFixture.h"

#include "platform/forms/MessageBoxWindow.h"
#include "platform/forms/Style.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyleFactory>

#include <memory>

namespace {

class MessageBoxMarginTest : public ProgramFixture {};

// The first-run message places its text as a message box's, at every first start; a box built
// to be measured would have its code loaded, and its icon the icon theme read.
TEST_F(MessageBoxMarginTest, IsTheTextsOfABoxWithoutABoxBuilt) {
    struct Counting : QProxyStyle {
        using QProxyStyle::QProxyStyle;
        QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                           const QWidget* widget) const override {
            ++asked;
            return QProxyStyle::standardIcon(icon, option, widget);
        }
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* returned) const override {
            if (hint == SH_MessageBox_TextInteractionFlags) ++asked;
            return QProxyStyle::styleHint(hint, option, widget, returned);
        }
        mutable int asked = 0;
    };
    auto* counting = new Counting(QStyleFactory::create(QStringLiteral("Windows")));
    QApplication::setStyle(counting);
    platform::messageBoxMargin();
    const int asked = counting->asked;
    platform::applyClassicLook(*qApp);
    EXPECT_EQ(asked, 0);

    const std::unique_ptr<QMessageBox> box = platform::desktopMessageBox(QStringLiteral("x"));
    box->layout()->activate();
    const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(platform::messageBoxMargin(), text->mapTo(box.get(), QPoint()).y());
}

}  // namespace
