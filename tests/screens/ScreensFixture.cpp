#include "ScreensFixture.h"

#include "vantrel/Windows.h"

#include <QApplication>
#include <QDropEvent>
#include <QMouseEvent>
#include <QUrl>

#include <cstdint>

namespace {

void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xffff));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

void putColour(std::string& out, QRgb colour) {
    out += static_cast<char>(qBlue(colour));
    out += static_cast<char>(qGreen(colour));
    out += static_cast<char>(qRed(colour));
}

}  // namespace

std::string bitmapFile(int width, int height, int bitsPerPixel, int paletteEntries, QRgb colour) {
    const auto rowBytes = static_cast<std::uint32_t>((width * bitsPerPixel + 31) / 32 * 4);
    const auto pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    const auto offset = static_cast<std::uint32_t>(14 + 40 + 4 * paletteEntries);
    std::string out = "BM";
    put32(out, offset + pixelBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(bitsPerPixel));
    put32(out, 0);  // no compression
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<std::uint32_t>(paletteEntries));
    put32(out, 0);
    for (int entry = 0; entry < paletteEntries; ++entry) {
        putColour(out, entry == 0 ? colour : qRgb(entry, entry, entry));
        out += '\0';
    }
    std::string row;
    if (bitsPerPixel == 8) {
        row.assign(rowBytes, '\0');
    } else {
        for (int x = 0; x < width; ++x) putColour(row, colour);
        row.resize(rowBytes, '\0');
    }
    for (int y = 0; y < height; ++y) out += row;
    return out;
}

std::string logoBitmap(QRgb colour) { return bitmapFile(320, 400, 8, 256, colour); }

ScreensFixture::ScreensFixture() {
    vantrel::registerWindows(platform::forms());
    writeFile(shutdownScreen(), logoBitmap(kShutdownColour));
    writeFile(turnOffScreen(), logoBitmap(kTurnOffColour));
    writeFile(programFolder() / "logow.sys", logoBitmap(kReferenceShutdownColour));
    writeFile(programFolder() / "logos.sys", logoBitmap(kReferenceTurnOffColour));
    main = platform::forms().show<vantrel::shell::Form1>();
    main->Label2->setCaption(QStringLiteral("c:\\windows\\"));
    main->Label4->setCaption(QStringLiteral("c:\\vantrel\\"));
}

std::filesystem::path ScreensFixture::writeSelection(const std::string& name,
                                                     const std::string& bytes) const {
    const std::filesystem::path file = home() / "pictures" / name;
    writeFile(file, bytes);
    return file;
}

void ScreensFixture::chooseInDialog(const QString& answer) {
    fakes.fileDialogs.answers.push_back(answer);
    main->Openf->trigger();
}

void ScreensFixture::cancelDialog() {
    fakes.fileDialogs.answers.push_back(std::nullopt);
    main->Get_File_Path->click();
}

// As a file manager's drag does it: the drop comes only after the control took the enter.
void ScreensFixture::drop(QMimeData* data) {
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main->open, &enter);
    if (enter.isAccepted()) {
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main->open, &dropped);
    }
    delete data;
}

void ScreensFixture::dropFiles(const QStringList& hostPaths) {
    QList<QUrl> urls;
    for (const QString& path : hostPaths) urls << QUrl::fromLocalFile(path);
    auto* data = new QMimeData;
    data->setUrls(urls);
    drop(data);
}

void ScreensFixture::clickPreview(Qt::MouseButton button) {
    const QPointF at(20, 20);
    const QPointF global = main->open->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(main->open, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(main->open, &release);
}

QRgb ScreensFixture::previewColour() const {
    const QPixmap& picture = main->open->picture();
    return picture.isNull() ? 0 : picture.toImage().pixel(0, 0);
}

bool ScreensFixture::changeButtonsEnabled() const {
    return main->chstart->isEnabled() && main->chshut->isEnabled() && main->choff->isEnabled() &&
           main->animate->isEnabled() && main->ebitmap->isEnabled();
}
