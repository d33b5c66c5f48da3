#pragma once
// The element "slider": a fader, a slider or a knob that sets the value of
// an action. Four action triples (the main one and those of a left, right
// and double click), an orientation (a row of dj::UIOrientations: among them
// the knob "round", drawn from a grid of frames, and the "circle" slider that
// turns its picture), a direction (a row of dj::UIDirections), the texture
// points of its background, thumb and mask pictures, the frame counts of a
// knob, the angles of a circle slider, a sensitivity and a mask rectangle
// that may stand for the ellipse inscribed in it. A picture at (-1, -1) is
// absent.
//
// Besides its own attributes it reads an older description of the thumb or
// of a knob's frames and angles, the child "fader", which it never writes: a
// knob whose "fader" carries both angles becomes a circle slider.
#include "skinxml/control.h"
#include "skinxml/elements/click_triples.h"
#include "skinxml/elements/slider_pictures.h"

namespace dj::model {

class slider : public control {
public:
    static constexpr int kCircle = 2;
    static constexpr int kRound = 3;

    // Everything the element holds besides its geometry and its triples.
    struct settings {
        // A knob's grids of normal and hover frames start at the normal and
        // the selected picture.
        slider_pictures pictures;
        int orientation = 0;  // a row of dj::UIOrientations
        int direction = 0;    // a row of dj::UIDirections
        bool relative = false;
        int anglemin = 0;
        int anglemax = 0;
        int sectsize = 0;
        int nb_normal = 1;
        int nbx_normal = 0;  // below 1: all frames in one row
        int nb_hover = 1;
        int nbx_hover = 0;
        int thumb_sensibility = 0;  // percent added to 100

        bool operator==(const settings&) const = default;
    };

    // Base defaults, no pictures, one reference held by the caller.
    slider();

    // Names are compared exactly ("relative" and "elliptic" ignore case);
    // an orientation or direction that names no row keeps the field.
    void load(const QDomElement& element) override;
    // An action, orientation or direction outside its table is written as
    // the table's first row.
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    const settings& fields() const { return m_fields; }
    const click_triples& triples() const { return m_triples; }

protected:
    ~slider() override = default;

private:
    void load_action(const QDomElement& element);
    void load_numbers(const QDomElement& element);
    void load_fader(const QDomElement& fader);
    void load_knob_fader(const QDomElement& fader);
    void load_thumb(const QDomElement& parent, const char* normal, const char* hover, const char* pushed,
                    const char* size);
    void save_numbers(QDomElement& element) const;
    bool set_number(const QString& name, const QVariant& value);
    void set_other(const QString& name, const QVariant& value);

    click_triples m_triples;
    settings m_fields;
};

}  // namespace dj::model
