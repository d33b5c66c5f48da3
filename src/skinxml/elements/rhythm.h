#pragma once
// The element "rhythm": the zoomed, scrolling waveform strip of the two
// decks. The texture points of its background, its play-position indicator
// and, per deck, three graph pictures and a deck mask; the graph colours;
// per deck a beat-grid part and a cue part (marker picture, label font and
// colour); a channel and a type (a row of dj::UIRhythmTypes).
//
// Every per-deck field is an array of two: index 0 for deck 1, 1 for deck 2.
// In the file the deck number follows each per-deck name of the element
// ("graph-pos1") but not the names inside "cbg" N and "cue" N; in the
// attribute records it follows every per-deck name ("cbg-beat2").
#include "skinxml/control.h"
#include "skinxml/elements/rhythm_cbg.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <array>

namespace dj::model {

class rhythm : public control {
public:
    // Base defaults, no pictures, invalid colours, type "no_color", one
    // reference held by the caller.
    rhythm();

    // A deck's beat-grid part changes only when the file has its "cbg" N
    // (or older "grid" N), its cue part only when the file has its "cue" N;
    // the type only when the file names a row.
    void load(const QDomElement& element) override;
    // A beat-grid part that is no strip (rhythm_cbg::is_written) is left
    // out; a type outside the table is written as "no_color".
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    control* copy() const override;

    int channel() const { return m_channel; }
    int type() const { return m_type; }
    QPoint normal() const { return m_normal; }
    QSize pos_indicator_size() const { return m_pos_indicator_size; }
    QPoint pos_indicator() const { return m_pos_indicator; }
    QPoint graph_pos(int deck) const { return m_graph_pos[std::size_t(deck)]; }
    QPoint graph_unselected_pos(int deck) const { return m_graph_unselected_pos[std::size_t(deck)]; }
    QPoint graph_all_pos(int deck) const { return m_graph_all_pos[std::size_t(deck)]; }
    QPoint deck_mask(int deck) const { return m_deck_mask[std::size_t(deck)]; }
    QColor graph_color(int deck) const { return m_graph_color[std::size_t(deck)]; }
    QColor graph_unselected_color(int deck) const { return m_graph_unselected_color[std::size_t(deck)]; }
    QColor graph_all_color(int deck) const { return m_graph_all_color[std::size_t(deck)]; }
    const rhythm_cbg& cbg(int deck) const { return m_cbg[std::size_t(deck)]; }
    QSize cue_size(int deck) const { return m_cue_size[std::size_t(deck)]; }
    QPoint cue_graph_pos(int deck) const { return m_cue_graph_pos[std::size_t(deck)]; }
    QFont cue_font(int deck) const { return m_cue_font[std::size_t(deck)]; }
    QColor cue_font_color(int deck) const { return m_cue_font_color[std::size_t(deck)]; }

private:
    using Points = std::array<QPoint, 2>;
    using Colours = std::array<QColor, 2>;
    struct GraphRow;
    static const std::array<GraphRow, 3>& graphRows();

    int validType() const;
    void loadDeck(const QDomElement& element, std::size_t deck);
    void loadCue(const QDomElement& cue, std::size_t deck);
    void saveDeck(QDomDocument& document, QDomElement& element, std::size_t deck) const;
    void addDeckRecords(dj::editor::atribute_tree& tree, std::size_t deck) const;
    // True when `base` names a per-deck field of deck `deck` and was set.
    bool setDeckAtribute(const QString& base, std::size_t deck, const QVariant& value);

    QPoint m_normal{-1, -1};
    Points m_graph_pos{{{-1, -1}, {-1, -1}}};
    Points m_graph_unselected_pos{{{-1, -1}, {-1, -1}}};
    Points m_graph_all_pos{{{-1, -1}, {-1, -1}}};
    Points m_deck_mask{{{-1, -1}, {-1, -1}}};
    Colours m_graph_color;
    Colours m_graph_unselected_color;
    Colours m_graph_all_color;
    std::array<rhythm_cbg, 2> m_cbg;
    std::array<QSize, 2> m_cue_size{{{-1, -1}, {-1, -1}}};
    Points m_cue_graph_pos{{{-1, -1}, {-1, -1}}};
    std::array<QFont, 2> m_cue_font;
    Colours m_cue_font_color;
    int m_channel = 0;
    int m_type = 1;
    QSize m_pos_indicator_size{-1, -1};
    QPoint m_pos_indicator{-1, -1};
};

}  // namespace dj::model
