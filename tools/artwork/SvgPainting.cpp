// SPDX-License-Identifier: GPL-3.0-or-later
#include "SvgPainting.h"

#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamWriter>

#include <climits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace artwork {

namespace {

// Turns what a QPainter draws on an SvgPainting into an SVG document made of filled paths.
// QPainter gets the engine from paintEngine and calls its draw methods, which store each shape in
// device coordinates, in painting order. Something the format here cannot express does not stop
// the painting: it leaves a reason in refusal_, and document then throws instead of returning a
// wrong picture. So painting comes first and document last.
constexpr int dotsPerInch = 96;
constexpr double millimetresPerInch = 25.4;

// Eight significant digits, with a point as decimal sign whatever the locale, as SVG needs: a
// third becomes 0.33333333.
QString number(double value) { return QString::number(value, 'g', 8); }

// A curve's element is followed by its last two points, which SVG's C takes in the same order.
QString pathData(const QPainterPath& path) {
    QStringList parts;
    // Moving to 0,0 and then curving through 1,2 and 3,4 to 5,6 gives "M0 0 C1 2 3 4 5 6": the two
    // points after the C carry no letter of their own.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        const char* command = element.isMoveTo()    ? "M"
                              : element.isLineTo()  ? "L"
                              : element.isCurveTo() ? "C"
                                                    : "";
        parts << QString::fromLatin1(command) + number(element.x) + QLatin1Char(' ') + number(element.y);
    }
    return parts.join(QLatin1Char(' '));
}

struct Stop {
    double offset;
    QColor colour;
};

struct Gradient {
    QPointF start, end;
    std::vector<Stop> stops;
};

// At most one of colour and gradient is set; with neither, the shape is written with no fill.
struct Shape {
    QString data;
    bool evenOdd;
    std::optional<QColor> colour;
    std::optional<Gradient> gradient;
};

}  // namespace

class SvgPaintEngine : public QPaintEngine {
public:
    // With every feature, QPainter hands each shape over as painted instead of emulating some in
    // pixels.
    SvgPaintEngine() : QPaintEngine(AllFeatures) {}

    // Clears neither the shapes nor a refusal, so a second painter on the same device adds to what
    // the first one drew.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is copied here, because drawPath reads pen, brush and transform from the painter at
    // each call.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }

    // Takes fills only. QPainter starts with a solid pen, so the drawing code must set Qt::NoPen
    // or the document is refused.
    void drawPath(const QPainterPath& path) override {
        const QPainter& painter = *this->painter();
        if (painter.pen().style() != Qt::NoPen) refusal_ = "an outline";
        if (painter.hasClipping() || painter.opacity() < 1) refusal_ = "a clip or an opacity";
        // The transform is applied to the points now, so the SVG needs no transform attributes and
        // shapes drawn under different transforms share one coordinate system.
        Shape shape{pathData(painter.transform().map(path)), path.fillRule() == Qt::OddEvenFill, {}, {}};
        const QBrush& brush = painter.brush();
        if (brush.style() == Qt::SolidPattern) {
            shape.colour = brush.color();
        } else if (brush.style() == Qt::LinearGradientPattern &&
                   brush.gradient()->coordinateMode() == QGradient::LogicalMode) {
            const auto* linear = static_cast<const QLinearGradient*>(brush.gradient());
            // The brush's own transform applies first, then the painter's; that order brings the
            // gradient into the same device coordinates as the path.
            const QTransform toDevice = brush.transform() * painter.transform();
            Gradient gradient{toDevice.map(linear->start()), toDevice.map(linear->finalStop()), {}};
            for (const QGradientStop& stop : linear->stops())
                gradient.stops.push_back({stop.first, stop.second});
            shape.gradient = std::move(gradient);
        } else if (brush.style() != Qt::NoBrush) {
            refusal_ = "a fill that is neither a colour nor a linear gradient";
        }
        shapes_.push_back(std::move(shape));
    }

    // Goes through drawPath, so polygons meet the same checks and get the same transform as paths.
    // A polyline is open and has no fill, hence the refusal.
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override {
        if (mode == PolylineMode) {
            refusal_ = "an outline";
            return;
        }
        QPainterPath path;
        path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + pointCount)));
        path.closeSubpath();
        drawPath(path);
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { refusal_ = "a picture"; }

    // Shapes are written in the order they were drawn, since later SVG elements cover earlier
    // ones. It changes nothing in the engine, so it can be called again.
    QByteArray document(QSize size, const QString& title) const {
        if (!refusal_.empty()) throw std::runtime_error("an SVG icon cannot hold " + refusal_);
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("svg"));
        xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
        xml.writeAttribute(QStringLiteral("width"), QString::number(size.width()));
        xml.writeAttribute(QStringLiteral("height"), QString::number(size.height()));
        xml.writeAttribute(QStringLiteral("viewBox"),
                           QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
        xml.writeTextElement(QStringLiteral("title"), title);
        for (std::size_t i = 0; i < shapes_.size(); ++i) writeShape(xml, shapes_[i], i);
        // Also closes the svg element, which is still open here.
        xml.writeEndDocument();
        return bytes;
    }

private:
    static QString colourName(const QColor& colour) { return colour.name(QColor::HexRgb); }

    static void writeShape(QXmlStreamWriter& xml, const Shape& shape, std::size_t index) {
        // The index keeps ids unique within the document: the fourth shape's gradient is
        // gradient3, even if the shapes before it have plain colours.
        const QString gradientId = QStringLiteral("gradient%1").arg(index);
        if (shape.gradient) writeGradient(xml, *shape.gradient, gradientId);
        xml.writeEmptyElement(QStringLiteral("path"));
        xml.writeAttribute(QStringLiteral("d"), shape.data);
        // SVG fills by the nonzero rule unless told otherwise, which matches Qt::WindingFill, so
        // only the other rule is written.
        if (shape.evenOdd) xml.writeAttribute(QStringLiteral("fill-rule"), QStringLiteral("evenodd"));
        if (shape.colour) {
            xml.writeAttribute(QStringLiteral("fill"), colourName(*shape.colour));
            // The colour name is #rrggbb without alpha, so a translucent colour needs this
            // attribute to stay translucent.
            if (shape.colour->alpha() != 255)
                xml.writeAttribute(QStringLiteral("fill-opacity"), number(shape.colour->alphaF()));
        } else {
            // "none" must be spelled out, because a path without a fill attribute is painted
            // black.
            xml.writeAttribute(QStringLiteral("fill"), shape.gradient
                                                           ? QStringLiteral("url(#%1)").arg(gradientId)
                                                           : QStringLiteral("none"));
        }
    }

    static void writeGradient(QXmlStreamWriter& xml, const Gradient& gradient, const QString& id) {
        xml.writeStartElement(QStringLiteral("linearGradient"));
        xml.writeAttribute(QStringLiteral("id"), id);
        // The end points are already in the document's coordinates; by default SVG would read them
        // as fractions of the shape's bounding box.
        xml.writeAttribute(QStringLiteral("gradientUnits"), QStringLiteral("userSpaceOnUse"));
        xml.writeAttribute(QStringLiteral("x1"), number(gradient.start.x()));
        xml.writeAttribute(QStringLiteral("y1"), number(gradient.start.y()));
        xml.writeAttribute(QStringLiteral("x2"), number(gradient.end.x()));
        xml.writeAttribute(QStringLiteral("y2"), number(gradient.end.y()));
        for (const Stop& stop : gradient.stops) {
            xml.writeEmptyElement(QStringLiteral("stop"));
            xml.writeAttribute(QStringLiteral("offset"), number(stop.offset));
            xml.writeAttribute(QStringLiteral("stop-color"), colourName(stop.colour));
            if (stop.colour.alpha() != 255)
                xml.writeAttribute(QStringLiteral("stop-opacity"), number(stop.colour.alphaF()));
        }
        xml.writeEndElement();
    }

    std::vector<Shape> shapes_;
    // Empty while everything drawn could be kept; otherwise the latest reason, worded to end the
    // sentence that document throws.
    std::string refusal_;
};

SvgPainting::SvgPainting(QSize size, QString title)
    : size_(size), title_(std::move(title)), engine_(std::make_unique<SvgPaintEngine>()) {}

// Defined here because deleting the engine needs the full SvgPaintEngine class, which only this
// source file has.
SvgPainting::~SvgPainting() = default;

QPaintEngine* SvgPainting::paintEngine() const { return engine_.get(); }

QByteArray SvgPainting::document() const { return engine_->document(size_, title_); }

// Sizes in pixels, millimetres and dots per inch must agree, as Qt scales fonts by them. At 96
// dots per inch, 32 pixels are 8.47 mm, cut to 8.
int SvgPainting::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth: return size_.width();
    case PdmHeight: return size_.height();
    case PdmWidthMM: return int(size_.width() * millimetresPerInch / dotsPerInch);
    case PdmHeightMM: return int(size_.height() * millimetresPerInch / dotsPerInch);
    // The colours of a 32-bit depth do not fit in an int, so the largest int stands for them.
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return dotsPerInch;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
}

}  // namespace artwork
