#pragma once
// The element "browser": the look of a track browser placed in the skin.
// A main and an options font, each with a text colour, a colour under the
// mouse pointer and a colour of the selected entry; background, stripes and
// highlight colours; the thumb size of its scroll sliders; whether it is a
// deck's own browser; its channel.
#include "skinxml/control.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <array>

namespace dj::model {

class browser : public control {
public:
    // Base defaults, invalid colours, thumbs 14 wide and 6 high, one
    // reference held by the caller.
    browser();

    // Sets every field but deck-browser, which it only ever turns on;
    // colours missing from the file take their fallbacks.
    void load(const QDomElement& element) override;
    // Writes every attribute, an invalid colour as "#000000".
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    // The colours in the order of the file's attributes.
    enum Colour {
        MainFontColor,
        MainFontColorOver,
        MainFontColorSelected,
        OptionsFontColor,
        OptionsFontColorOver,
        OptionsFontColorSelected,
        BackgroundColor,
        StripesColor,
        HighlightColor,
        ColourCount
    };

    QFont main_font() const { return m_main_font; }
    QFont options_font() const { return m_options_font; }
    QColor color(Colour which) const { return m_colors[std::size_t(which)]; }
    int thumb_width() const { return m_thumb_width; }
    int thumb_height() const { return m_thumb_height; }
    bool deck_browser() const { return m_deck_browser; }
    int channel() const { return m_channel; }

private:
    QFont& fontNamed(const QString& name);

    QFont m_main_font;
    QFont m_options_font;
    std::array<QColor, ColourCount> m_colors;
    int m_thumb_width = 14;
    int m_thumb_height = 6;
    bool m_deck_browser = false;
    int m_channel = 0;
};

}  // namespace dj::model
