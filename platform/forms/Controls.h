// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/ImageControl.h"
#include "platform/forms/Label.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

// The controls of a form: the standard ones made here, each as Windows 95 works it, and with them
// the labels, the timer and the image control.
namespace platform {

QPushButton* makeButton(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);
QGroupBox* makeFrame(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);
QLineEdit* makeTextBox(QWidget* parent, const QString& text, const TwipsGeometry& geometry);
QCheckBox* makeCheckBox(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);
// Option buttons in one container exclude each other; an arrow key moves the choice among them.
QRadioButton* makeOptionButton(QWidget* parent, const QString& caption, const TwipsGeometry& geometry);
QScrollBar* makeHScrollBar(QWidget* parent, int minimum, int maximum, int value,
                           const TwipsGeometry& geometry);

// The check box's Value: 0 unchecked, 1 checked, 2 greyed.
int checkValue(const QCheckBox* box);
void setCheckValue(QCheckBox* box, int value);

}  // namespace platform
