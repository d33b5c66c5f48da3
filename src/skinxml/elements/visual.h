#pragma once
// A display that follows one value of the system (its source) and draws it
// in one of seven ways (its type) from pictures of the skin texture: on/off
// and fading pictures, a linear bar, a rotation, a series of frames, or the
// circles and segments of a song's length. A picture at (-1, -1) is absent.
#include "skinxml/control.h"

namespace dj::model {

class visual : public control {
public:
    // Everything the element holds besides the base's geometry.
    struct settings {
        int channel = 0;
        int source = 0;  // a row of dj::UIVisualSources
        int factor = 1;
        double circle_offset = 0.0;
        int type = 0;         // a row of dj::UIVisualTypes
        int orientation = 1;  // linear: 0 horizontal, 1 vertical, 4 progress
        int direction = 0;    // linear: a row of dj::UIDirections
        QPoint up_picture{-1, -1};
        QPoint down_picture{-1, -1};
        QPoint custom_pictures{-1, -1};
        QPoint deck_mask{-1, -1};
        QPoint length_pictures{-1, -1};
        QPoint loop_pictures{-1, -1};
        int frame_count = 1;
        int frames_per_row = 1;
        int length_frame_width = 1;
        int length_frame_height = 1;
        QPoint clip_mask{-1, -1};
        int length_frame_count = 1;
        int length_frames_per_row = 0;  // below 1: all frames in one row
        int loop_frame_count = 1;
        int loop_frames_per_row = 0;

        bool operator==(const settings&) const = default;
    };

    visual();

    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    const settings& fields() const { return m_fields; }

protected:
    ~visual() override = default;

private:
    void load_custom(const QDomElement& element);
    void load_length_in_circles(const QDomElement& element);
    void load_up_down(const QDomElement& element);
    void save_length_in_circles(QDomDocument& document, QDomElement& element) const;

    settings m_fields;
};

}  // namespace dj::model
