/*
 * Records each text that a QPainter draws on it, with where the text lands and the rectangular
 * clip in force at the time, and draws nothing else. TextPage is the QPaintDevice a test paints
 * on, and it owns the single Engine that QPainter is given. The Engine follows the painter's
 * transform and clip through updateState. On each drawTextItem it appends a Text to the page's
 * public texts list. After painting, a test reads texts and asks each entry whether cut() holds.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

// A page that keeps the texts painted on it with the clip they were painted
// under, so a test can tell a text cut off by its clip from one shown in
// full (a PDF's text layer keeps a clipped text whole). Its resolution is a
// printer's: what fits at the screen's 96 dpi may not fit here.
class TextPage : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF extent;
        std::optional<QRectF> clip;

        // Cut at its left or right by the clip it was painted under.
        bool cut() const {
            // Only the left and right sides count, and an overhang of half a unit or less is not a
            // cut: with a clip starting at 10, an extent starting at 9.6 is whole and one starting
            // at 9.4 is cut.
            return clip &&
                   (extent.left() < clip->left() - 0.5 || extent.right() > clip->right() + 0.5);
        }
    };

    TextPage(QSize size, int dpi)
        : size_(size), dpi_(dpi), engine_(std::make_unique<Engine>(this)) {}

    // Filled by the engine in paint order and never cleared here, so texts from several painters
    // on one page accumulate.
    std::vector<Text> texts;

    QPaintEngine* paintEngine() const override { return engine_.get(); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                // Millimetres are derived from pixels at the set resolution and truncated: 2480
                // pixels at 300 dpi give 2480*254/3000 = 209.
                return size_.width() * 254 / (dpi_ * 10);
            case PdmHeightMM:
                return size_.height() * 254 / (dpi_ * 10);
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return dpi_;
            case PdmNumColors:
                return 0x7fffffff;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Declaring every feature keeps QPainter from emulating operations on the engine's behalf.
        explicit Engine(TextPage* page) : QPaintEngine(AllFeatures), page_(page) {}

        // Each painter starts unclipped and untransformed, while the texts already recorded stay.
        bool begin(QPaintDevice*) override {
            clip_.reset();
            clip_enabled_ = false;
            transform_ = QTransform();
            return true;
        }
        bool end() override { return true; }
        Type type() const override { return User; }

        void updateState(const QPaintEngineState& state) override {
            const DirtyFlags dirty = state.state();
            // The transform is taken before the clip, so a clip changed in the same update is
            // mapped with the new transform.
            if (dirty & DirtyTransform) {
                transform_ = state.transform();
            }
            if (dirty & DirtyClipEnabled) {
                clip_enabled_ = state.isClipEnabled();
            }
            if (dirty & DirtyClipRegion) {
                // A region or path clip is reduced to its bounding rectangle, so a clip that is
                // not a rectangle counts as the box around it.
                clip_to(state.clipOperation(), QRectF(state.clipRegion().boundingRect()));
            }
            if (dirty & DirtyClipPath) {
                clip_to(state.clipOperation(), state.clipPath().boundingRect());
            }
        }

        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const QPointF from = transform_.map(at);
            // The rectangle runs up from the baseline point by the ascent and down by the descent:
            // a baseline at (10, 50) with ascent 12, descent 3 and width 40 gives x 10, y 38,
            // width 40, height 15.
            const QRectF extent(from.x(), from.y() - item.ascent(), item.width(),
                                item.ascent() + item.descent());
            page_->texts.push_back(
                {item.text(), extent, clip_enabled_ ? clip_ : std::optional<QRectF>()});
        }

        // Only text is recorded; every other drawing call is accepted and dropped.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}

    private:
        void clip_to(Qt::ClipOperation operation, const QRectF& logical) {
            const QRectF rect = transform_.mapRect(logical);
            if (operation == Qt::NoClip) {
                clip_.reset();
                clip_enabled_ = false;
                return;
            }
            clip_enabled_ = true;
            // Intersect narrows the current clip; replace, or intersect while no clip exists yet,
            // takes the new rectangle as it stands.
            clip_ = (operation == Qt::IntersectClip && clip_) ? clip_->intersected(rect) : rect;
        }

        TextPage* page_;
        std::optional<QRectF> clip_;
        bool clip_enabled_ = false;
        QTransform transform_;
    };

    QSize size_;
    int dpi_;
    std::unique_ptr<Engine> engine_;
};
