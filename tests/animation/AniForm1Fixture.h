// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AnimationFixture.h"

#include <QApplication>
#include <QString>

#include <optional>

inline const QString kWarning =
    QStringLiteral("Warning the file you selected may not be the correct size.  See help for more info.");
inline const QString kMainPrompt = QStringLiteral("Select A Bitmap &Or Drag It To The Space Above.");

// The animation maker open beside the main window, with the ways a user types and answers in it.
class AniForm1Fixture : public AnimationFixture {
protected:
    // Types into Strt and moves the focus on with Tab, as the user does.
    void typeStartingEntry(vantrel::animation::AniForm1* maker, const QString& text) {
        QApplication::setActiveWindow(maker);
        maker->Strt->setFocus(Qt::TabFocusReason);
        maker->Strt->setText(text);
        pressKey(maker->Strt, Qt::Key_Tab);
    }

    void answerDialog(std::optional<QString> answer) {
        fakes.fileDialogs.answers.push_back(std::move(answer));
    }

    bool warned() const {
        return !fakes.messageBoxes.texts.empty() && fakes.messageBoxes.texts.back() == kWarning;
    }

    // The last message is the numbered failure `number` saying `detail` (its path, its reason).
    testing::AssertionResult failedWith(int number, const std::string& detail) const {
        if (fakes.messageBoxes.texts.empty()) return testing::AssertionFailure() << "no message";
        const QString& text = fakes.messageBoxes.texts.back();
        if (text.startsWith(QStringLiteral("Run-time error '%1':").arg(number)) &&
            text.contains(QString::fromStdString(detail)))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << text.toStdString();
    }
};
