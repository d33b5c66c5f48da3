#pragma once
// The beat-grid part of one deck of a rhythm element: the strip of beat
// markers with its place in the skin and the texture points of its
// pictures. (-1, -1) stands for no picture and for no size.
#include <QtCore/QPoint>
#include <QtCore/QSize>

namespace dj::model {

struct rhythm_cbg {
    // Where the strip lies in the skin, taken like an element's position.
    QPoint pos{-1, -1};
    // A strip not positive in both directions is no strip.
    QSize size{-1, -1};
    // Pictures of the strip's size.
    QPoint background_pos{-1, -1};
    QPoint active_graph_pos{-1, -1};
    QPoint inactive_graph_pos{-1, -1};
    QPoint deck_mask_graph_pos{-1, -1};
    // Pictures of deck_mask_size.
    QPoint deck_mask{-1, -1};
    QPoint beat{-1, -1};
    QSize deck_mask_size{-1, -1};

    // A strip that a skin file keeps: a positive size at a place with no
    // negative coordinate.
    bool is_written() const { return size.width() > 0 && size.height() > 0 && pos.x() >= 0 && pos.y() >= 0; }

    friend bool operator==(const rhythm_cbg&, const rhythm_cbg&) = default;
};

}  // namespace dj::model
