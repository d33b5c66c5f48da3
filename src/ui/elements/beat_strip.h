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
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/bpm_results.h"

#include <QtCore/QString>
#include <QtGui/QBitmap>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <vector>

namespace dj::view::rhythm {

class cbg : public QWidget {
    Q_OBJECT
public:
    cbg(QWidget* parent, const QString& descriptor);
    ~cbg() override;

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

    QColor m_background;
    QColor m_markerColour;
    bool m_row = false;
    QBitmap m_markerMask;
    QImage m_markerPicture;
    bool m_primary = true;
    std::vector<double> m_columns;
    int m_tintIndex = 0;
    int m_firstBar = -1;
    int m_beatsPerBar = -1;
    bool m_highlight = false;
};

}  // namespace dj::view::rhythm
