// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <memory>

namespace artwork {

class SvgPaintEngine;

// A device that keeps what is painted on it as an SVG document, one path for each shape, in the
// device's units. It takes what the icons are made of: shapes filled with a colour or a linear
// gradient, without outlines; anything else painted on it is an error when the document is made.
class SvgPainting : public QPaintDevice {
public:
    SvgPainting(QSize size, QString title);
    ~SvgPainting() override;
    SvgPainting(const SvgPainting&) = delete;
    SvgPainting& operator=(const SvgPainting&) = delete;

    QPaintEngine* paintEngine() const override;
    // The document, once the painter has ended; a std::runtime_error when it cannot be written.
    QByteArray document() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize size_;
    QString title_;
    std::unique_ptr<SvgPaintEngine> engine_;
};

}  // namespace artwork
