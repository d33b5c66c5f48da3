#pragma once
// A beat strip: a thin bar beside a rhythm view that marks where one deck's
// beats fall around its play position. The rhythm view hands it the beat
// grid, the play position and the zoom with draw_beats; the strip turns the
// beat times into pixel columns (at zoom 1 a second is 100 columns, the play
// position at the middle) and draws a small triangle in its marker colour per
// visible beat, pointing down (row 0) or up (row 1).
//
// Built from a descriptor of four ";"-separated fields: picture name (the
// marker picture ":/ResSkin/res/res_skin/" + name + ".png" and its mask
// name + "_mask.png", loaded but not drawn by this form); tint index
// (decimal); row (decimal, not 0: markers point up); marker colour
// ("#E6E6E6"). Missing fields read as empty.
//
// Built from a rhythm element of the skin model (one deck's beat-grid part),
// the strip cuts six regions of the skin's texture: its background, two
// overlays (the primary deck's and the other's), a background mask tinted
// with the deck colour, and the marker mask and picture; it marks each beat
// with a picture clipped by the marker mask (or an outline without overlay),
// and can be rescaled by its rhythm view.
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/bpm_results.h"

#include <QtCore/QString>
#include <QtGui/QBitmap>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <vector>

namespace dj::model {
class rhythm;
}

namespace dj::view::rhythm {

class cbg : public QWidget {
    Q_OBJECT
public:
    cbg(QWidget* parent, const QString& descriptor);
    // From the beat-grid part of deck index `index` (0 or 1) of `model`,
    // cutting its pictures from `skin_image`; `index` is the tint index.
    cbg(QWidget* parent, const dj::model::rhythm* model, QImage* skin_image, int index);
    ~cbg() override;

    // Scaling by the owner: the base geometry times the zoom of each axis;
    // ignored while the strip has no size.
    void resize_received(float zoom_x, float zoom_y);
    bool modelBuilt() const { return m_modelBuilt; }
    QSize markerSize() const { return m_markerSize; }
    QRect baseGeometry() const { return m_base; }
    const QPixmap& backgroundPicture() const { return m_backgroundPicture; }
    const QPixmap& backgroundCopy() const { return m_backgroundCopy; }
    const QImage& overlayA() const { return m_overlayA; }
    const QImage& overlayB() const { return m_overlayB; }
    const QImage& overlayACopy() const { return m_overlayACopy; }
    const QImage& overlayBCopy() const { return m_overlayBCopy; }
    const QBitmap& backgroundMask() const { return m_backgroundMask; }
    const QBitmap& markerMask() const { return m_markerMask; }
    const QImage& tintedBackground() const { return m_tintedBackground; }

    // Replaces the beat columns for `results` around `position` (seconds of
    // the track) at `zoom` columns per 10 ms entry and requests a repaint;
    // `primary` tells whether that deck is drawn last, `highlight` fills the
    // strip with the highlight colour under the markers.
    void draw_beats(dj::AUDIOBPMResults& results, double position, double zoom, bool primary, bool highlight);

    const std::vector<double>& beatColumns() const { return m_columns; }
    int firstBarIndex() const { return m_firstBar; }
    int beatsPerBar() const { return m_beatsPerBar; }
    bool primary() const { return m_primary; }
    bool highlight() const { return m_highlight; }
    bool pointsUp() const { return m_row; }
    int tintIndex() const { return m_tintIndex; }
    QColor markerColour() const { return m_markerColour; }
    const QImage& markerPicture() const { return m_markerPicture; }

    // The fill of a highlighted strip.
    static QColor highlightColour() { return QColor(90, 190, 210, 255); }

public slots:
    // Skin settings (3): the strip's pictures follow the deck colours; a
    // descriptor-built strip has none.
    void app_settings_changed(dj::SettingsCategory_enum cat);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawTriangles(QPainter& painter) const;
    void drawOutlines(QPainter& painter) const;
    void drawPictures(QPainter& painter, const QImage& overlay) const;

    QColor m_background;
    QColor m_markerColour;
    bool m_row = false;
    QBitmap m_markerMask;
    QImage m_markerPicture;
    bool m_modelBuilt = false;
    QSize m_markerSize{-1, -1};
    QRect m_base{0, 0, -1, -1};
    QPixmap m_backgroundPicture;
    QPixmap m_backgroundCopy;
    QImage m_overlayA;
    QImage m_overlayB;
    QImage m_overlayACopy;
    QImage m_overlayBCopy;
    QBitmap m_backgroundMask;
    QImage m_tintedBackground;
    bool m_primary = true;
    std::vector<double> m_columns;
    int m_tintIndex = 0;
    int m_firstBar = -1;
    int m_beatsPerBar = -1;
    bool m_highlight = false;
};

}  // namespace dj::view::rhythm
