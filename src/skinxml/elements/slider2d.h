#pragma once
// The element "slider2d": an area with a thumb that drives one action along
// its width ("actionH") and one along its height ("actionV"), on one
// channel, with a value and optional click values shared by both axes,
// pictures of the area and of the thumb in the skin texture, masks, relative
// movement and a thumb sensitivity. A picture at (-1, -1) is absent.
//
// Each axis holds four triples (main, left, right and double click). Both
// axes read the same values; the file, the records and the edits take the
// values from the vertical axis, and an edit of a click value reaches both
// axes. The horizontal main value is set by load and copy only.
#include "skinxml/control.h"
#include "skinxml/elements/click_triples.h"
#include "skinxml/elements/slider_pictures.h"

namespace dj::model {

class slider2d : public control {
public:
    // Base defaults, no pictures, one reference held by the caller.
    slider2d();

    // The channel is read from "chann" only.
    void load(const QDomElement& element) override;
    // An action outside the table is written as "nothing".
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    const click_triples& horizontal() const { return m_horizontal; }
    const click_triples& vertical() const { return m_vertical; }
    const slider_pictures& pictures() const { return m_pictures; }
    int thumb_sensibility() const { return m_thumb_sensibility; }
    bool relative() const { return m_relative; }

protected:
    ~slider2d() override = default;

private:
    void load_axis(click_triples& axis, const QDomElement& element, const QString& action) const;
    void load_pictures(const QDomElement& element);

    click_triples m_horizontal;
    click_triples m_vertical;
    slider_pictures m_pictures;
    int m_thumb_sensibility = 0;
    bool m_relative = false;
};

}  // namespace dj::model
