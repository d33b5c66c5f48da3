#pragma once
// The pictures of a slider and of a two-dimensional slider in the skin
// texture: the background of the normal and the selected state, the thumb
// with its size, the masks, and a mask rectangle that may stand for the
// ellipse inscribed in it. A picture at (-1, -1) is absent. Both kinds write
// them alike, list them alike and take the same names to set them.
#include "skinxml/control.h"

namespace dj::model {

struct slider_pictures {
    QPoint normal{-1, -1};
    QPoint selected{-1, -1};
    QSize thumb_size{-1, -1};
    QPoint thumb_normal{-1, -1};
    QPoint thumb_hover{-1, -1};
    QPoint thumb_pushed{-1, -1};
    QPoint mask{-1, -1};
    QPoint deck_mask{-1, -1};
    QRect mask_rect{0, 0, 0, 0};
    bool elliptic = false;

    bool operator==(const slider_pictures&) const = default;

    // The first "mask-rect" child of `element` turns elliptic on when its
    // "elliptic" is "yes" in any case.
    void read_elliptic(const QDomElement& element);
    // The children "normal", "selected", "thumb-normal", "thumb-hover",
    // "thumb-pushed", "deck-mask", "thumb-size", "mask" and "mask-rect" with
    // its "elliptic", each one only when it stands for a picture or an area.
    void save(QDomDocument& document, QDomElement& element) const;

    // A record "thumb-size" below the last top-level record, applying to
    // `dependency`, with the three thumb pictures below it.
    void add_thumb_records(dj::editor::atribute_tree& tree, int dependency) const;
    // The record "size" with the position and the pictures below it, then
    // "mask-rect" with "elliptic".
    void add_area_records(dj::editor::atribute_tree& tree, const control& element) const;
    // Sets a picture, the thumb size, the mask rectangle or elliptic by its
    // record name; false for any other name.
    bool set(const QString& name, const QVariant& value);
};

}  // namespace dj::model
