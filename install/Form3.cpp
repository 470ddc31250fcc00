// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/Form3.h"

#include "install/Form1.h"
#include "install/Form4.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Handlers.h"
#include "platform/forms/Style.h"
#include "platform/forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace install {

namespace {

const QColor kDarkBlue(0, 0, 64);  // &H00400000&
const QString kTitle = QStringLiteral("Vantrel 3.1.32 Setup");

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("&H80000005&"),
        .border = platform::Border::None,
        .clientTwips = {10635, 3195},
        .controlBox = false,
        .minButton = false,
        .maxButton = false,
    };
}

QFont titleFont() {
    QFont font = platform::timesFont(27.75);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    return font;
}

platform::Label* titleLabel(QWidget* parent, const QColor& colour,
                            const platform::TwipsGeometry& geometry) {
    auto* label = new platform::Label(parent, kTitle, geometry);
    label->setFont(titleFont());
    QPalette text = label->palette();
    text.setColor(QPalette::WindowText, colour);
    label->setPalette(text);
    return label;
}

QSize screenPixels() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(640, 480);
}

// The classic conversion of a Single to an Integer rounds halves to even.
int blueLevel(float level) { return std::clamp(static_cast<int>(std::nearbyint(level)), 0, 255); }

}  // namespace

Form3::Form3() : Form(design()) {
    // The backdrop stays behind every other window of the installer. It never takes the focus:
    // a window manager raises a focused window that covers the screen without a frame into its
    // full-screen layer, above the installer's windows.
    setWindowFlag(Qt::WindowStaysOnBottomHint);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    Timer1 = new platform::Timer(this, 100);
    Label1 = titleLabel(client(), Qt::white, {345, 195, 9495, 975});
    Label2 = titleLabel(client(), QColor(0x80, 0x80, 0x80), {360, 240, 9615, 1695});
    Label1->raise();  // the grey copy is its shadow
    platform::connectHandler(Timer1, &platform::Timer::tick, this, &Form3::Timer1_Timer);
}

void Form3::Form_Load() {
    platform::forms().show<Form4>();
    move(0, 0);
    const QSize screen = screenPixels();
    setFixedSize(screen);
    client()->resize(screen);
    image_ = QImage(screen, QImage::Format_RGB32);
    image_.fill(kDarkBlue);
    showImage();
}

void Form3::closeBoxPressed() { platform::forms().end(); }

void Form3::Timer1_Timer() {
    Timer1->setEnabled(false);
    drawGradient();
    platform::forms().unload<Form4>();
    show();
    repaint();
    platform::forms().show<Form1>();
}

// Bands three twips high every two twips, from pure blue at the top to black at the bottom; each
// pixel row shows the last band drawn over its middle. The height is a whole number of twips in a
// 32-bit integer, so that screens of any height get the whole gradient.
void Form3::drawGradient() {
    const int height = platform::toTwips(client()->height());
    std::vector<int> bandLevels;
    float blue = 255.0f;
    const float step = -510.0f / static_cast<float>(height);
    for (int y = 0; y <= height; y += 2) {
        bandLevels.push_back(blueLevel(blue));
        blue += step;
    }
    const double twips = platform::twipsPerPixel();
    for (int row = 0; row < image_.height(); ++row) {
        const double middle = (row + 0.5) * twips;  // the band at y covers y - 1 to y + 2
        const auto band = std::min(static_cast<std::size_t>((middle + 1.0) / 2.0), bandLevels.size() - 1);
        const QRgb colour = qRgb(0, 0, bandLevels[band]);
        auto* pixels = reinterpret_cast<QRgb*>(image_.scanLine(row));
        std::fill(pixels, pixels + image_.width(), colour);
    }
    showImage();
}

void Form3::showImage() {
    QPalette background = client()->palette();
    background.setBrush(QPalette::Window, QBrush(image_));
    client()->setPalette(background);
    client()->setAutoFillBackground(true);
}

}  // namespace install
