/*
 * Loads, saves, lists and edits a rhythm element and its two decks. Three kinds of table drive the
 * per-deck work: graphRows pairs each graph point with its colour, while kCbgPoints, kStripSize
 * and kMarkerSize describe the beat-grid part. Every loop over these tables reads, writes, lists
 * or sets fields through member pointers. load reads the element-wide fields and then calls
 * loadDeck for decks 0 and 1, and loadDeck calls loadCue. save, get_all_atributes and set_atribute
 * follow the same split by deck, and deckName appends the deck number (index plus one) to each
 * per-deck name.
 */
#include "skinxml/elements/rhythm.h"

#include "skinxml/elements/element_values.h"

namespace dj::model {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

// A graph picture of a deck and its colour. The older name is a pattern of
// the deck number (%1) and the other deck's number (%2).
struct rhythm::GraphRow {
    const char* point;
    const char* older;
    // Member pointer to the two-deck array of points that this row fills; colours does the same
    // for the colour arrays.
    Points rhythm::*points;
    const char* colour;
    Colours rhythm::*colours;
};

namespace {

// Each primary read is compared with these; a match means the older name is tried.
const QPoint kNoRhythmPoint(-1, -1);
const QSize kNoRhythmSize(-1, -1);

// One beat-grid point: its name inside the "cbg" N child, its older name, and the rhythm_cbg field
// it fills.
struct CbgPointRow {
    const char* name;
    const char* older;  // may be null
    QPoint rhythm_cbg::*field;
};

struct CbgSizeRow {
    const char* name;
    const char* older;  // may be null
    QSize rhythm_cbg::*field;
};

// The first kStripPoints rows lie below "cbg-size" N in the records, the
// others below "cbg-deck-mask-size" N.
constexpr std::array<CbgPointRow, 7> kCbgPoints = {{
    {"cbg-pos", "pos", &rhythm_cbg::pos},
    {"cbg-background-pos", nullptr, &rhythm_cbg::background_pos},
    {"cbg-active-graph-pos", "active1", &rhythm_cbg::active_graph_pos},
    {"cbg-inactive-graph-pos", "active2", &rhythm_cbg::inactive_graph_pos},
    {"cbg-deck-mask-graph-pos", nullptr, &rhythm_cbg::deck_mask_graph_pos},
    {"cbg-deck-mask", nullptr, &rhythm_cbg::deck_mask},
    {"cbg-beat", nullptr, &rhythm_cbg::beat},
}};
// Rows 0 to 4 are the strip's points and rows 5 and 6 the marker's; saveDeck and addDeckRecords
// split the table at this index.
constexpr std::size_t kStripPoints = 5;
constexpr CbgSizeRow kStripSize = {"cbg-size", "size", &rhythm_cbg::size};
constexpr CbgSizeRow kMarkerSize = {"cbg-deck-mask-size", nullptr, &rhythm_cbg::deck_mask_size};

const QString kRhythmCueGraphPos = QStringLiteral("cue-graph-pos");
const QString kRhythmCueSize = QStringLiteral("cue-size");
const QString kRhythmCueFont = QStringLiteral("cue-font");
const QString kRhythmCueFontColor = QStringLiteral("cue-font-color");
const QString kRhythmDeckMask = QStringLiteral("deck-mask");

// deckName("graph-pos", 0) gives "graph-pos1", and deck 1 gives the suffix 2.
QString deckName(const char* name, std::size_t deck) { return QLatin1String(name) + QString::number(deck + 1); }

QString deckName(const QString& name, std::size_t deck) { return name + QString::number(deck + 1); }

// The point `name` of `parent`, else its `older` name when that gives none.
template <typename Read>
auto orOlder(Read read, const char* name, const char* older)
{
    auto value = read(QLatin1String(name));
    // decltype lets one check serve both QPoint and QSize, since both construct from (-1, -1).
    // With older null, only the first name is read.
    if (older && value == decltype(value)(-1, -1))
        value = read(QLatin1String(older));
    return value;
}

}  // namespace

const std::array<rhythm::GraphRow, 3>& rhythm::graphRows()
{
    // A function-local static inside a member function, so it may name private members; it is
    // built once, on first use.
    static const std::array<GraphRow, 3> rows = {{
        {"graph-pos", "chan%1_active%1", &rhythm::m_graph_pos, "graph-color", &rhythm::m_graph_color},
        {"graph-unselected-pos", "chan%1_active%2", &rhythm::m_graph_unselected_pos, "graph-unselected-color",
         &rhythm::m_graph_unselected_color},
        {"graph-all-pos", "both_active%1", &rhythm::m_graph_all_pos, "graph-all-color", &rhythm::m_graph_all_color},
    }};
    return rows;
}

rhythm::rhythm() { add_ref(); }

// Any m_type outside the UIRhythmTypes rows, such as one set from the editor, is treated as row 1
// when saved or listed; m_type itself is not changed.
int rhythm::validType() const { return m_type >= 0 && m_type < int(UIRhythmTypes.size()) ? m_type : 1; }

void rhythm::load(const QDomElement& element)
{
    get_control_geometry(element);
    m_normal = get_point(element, QStringLiteral("normal"));
    // "normal" falls back to the older "up".
    if (m_normal == kNoRhythmPoint)
        m_normal = get_point(element, QStringLiteral("up"));
    m_channel = read_channel(element);
    // keywordId gives no value for an unknown or missing keyword, which leaves m_type as it was.
    if (const std::optional<int> type = element_values::keywordId(UIRhythmTypes.data(), UIRhythmTypes.size(),
                                                                  element.attribute(QStringLiteral("type"))))
        m_type = *type;
    m_pos_indicator = get_point(element, QStringLiteral("pos-indicator"));
    m_pos_indicator_size = get_size(element, QStringLiteral("pos-indicator-size"));
    for (std::size_t deck = 0; deck < 2; ++deck)
        loadDeck(element, deck);
}

void rhythm::loadDeck(const QDomElement& element, std::size_t deck)
{
    // For deck 0, number is "1" and other is "2"; for deck 1 they swap.
    const QString number = QString::number(deck + 1);
    const QString other = QString::number(2 - deck);
    for (const GraphRow& row : graphRows()) {
        QPoint& point = (this->*row.points)[deck];
        point = get_point(element, deckName(row.point, deck));
        // The older pattern fills %1 with this deck and %2 with the other. For example,
        // "chan%1_active%2" reads "chan1_active2" for deck 0 and "chan2_active1" for deck 1.
        if (point == kNoRhythmPoint)
            point = get_point(element, QString::fromLatin1(row.older)
                                           .replace(QLatin1String("%1"), number)
                                           .replace(QLatin1String("%2"), other));
        (this->*row.colours)[deck] = element_values::readColor(element.attribute(deckName(row.colour, deck)));
    }
    m_deck_mask[deck] = get_point(element, deckName(kRhythmDeckMask, deck));

    // The current child name "cbg" N is preferred; the older "grid" N is tried only when "cbg" N
    // is absent.
    QDomElement grid = element.firstChildElement(deckName("cbg", deck));
    if (grid.isNull())
        grid = element.firstChildElement(deckName("grid", deck));
    // Without either child, the deck's beat-grid part keeps what it held before: the defaults or
    // the result of an earlier load.
    if (!grid.isNull()) {
        rhythm_cbg& part = m_cbg[deck];
        const auto point = [&](const QString& name) { return get_point(grid, name); };
        const auto size = [&](const QString& name) { return get_size(grid, name); };
        for (const CbgPointRow& row : kCbgPoints)
            part.*row.field = orOlder(point, row.name, row.older);
        for (const CbgSizeRow& row : {kStripSize, kMarkerSize})
            part.*row.field = orOlder(size, row.name, row.older);
    }

    const QDomElement cue = element.firstChildElement(deckName("cue", deck));
    if (!cue.isNull())
        loadCue(cue, deck);
}

void rhythm::loadCue(const QDomElement& cue, std::size_t deck)
{
    QPoint& point = m_cue_graph_pos[deck];
    point = get_point(cue, kRhythmCueGraphPos);
    // Tries "up" and then "down"; the second read happens only when "up" also gave (-1, -1).
    for (const char* older : {"up", "down"}) {
        if (point == kNoRhythmPoint)
            point = get_point(cue, QLatin1String(older));
    }
    QSize& size = m_cue_size[deck];
    size = get_size(cue, kRhythmCueSize);
    if (size == kNoRhythmSize)
        size = get_size(cue, QStringLiteral("size"));
    const QDomElement mask = cue.firstChildElement(QStringLiteral("mask"));
    const int maskWidth = read_int(mask.attribute(QStringLiteral("width")));
    const int maskHeight = read_int(mask.attribute(QStringLiteral("height")));
    // A "mask" child with both dimensions at least 1 replaces the size found above; for example,
    // width 12 and height 8 give 12 x 8. A zero or negative value in either dimension keeps the
    // earlier size.
    if (maskWidth >= 1 && maskHeight >= 1)
        size = QSize(maskWidth, maskHeight);
    // The attribute font is read first; a "text" child, when present, is read on top of it.
    element_values::readFont(m_cue_font[deck], cue.attribute(kRhythmCueFont));
    m_cue_font_color[deck] = element_values::readColor(cue.attribute(kRhythmCueFontColor));
    const QDomElement text = cue.firstChildElement(QStringLiteral("text"));
    if (text.isNull())
        return;
    element_values::readFont(m_cue_font[deck], text.attribute(QStringLiteral("font")));
    const int pixels = read_int(text.attribute(QStringLiteral("size")));
    // Only a positive "size" sets the pixel size, so 0 or a negative value keeps the font's own.
    if (pixels > 0)
        m_cue_font[deck].setPixelSize(pixels);
    // With a "text" child, its "color" always replaces the colour read from "cue-font-color".
    m_cue_font_color[deck] = element_values::readColor(text.attribute(QStringLiteral("color")));
}

QDomElement rhythm::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("rhythm"));
    write_channel(element, m_channel);
    // validType keeps the index inside the table, so this lookup stays within UIRhythmTypes.
    element.setAttribute(QStringLiteral("type"), QLatin1String(UIRhythmTypes[std::size_t(validType())].keyword));
    put_control_geometry(document, element);
    put_size(document, element, QStringLiteral("pos-indicator-size"), m_pos_indicator_size);
    put_point(document, element, QStringLiteral("pos-indicator"), m_pos_indicator, true);
    // Only the current names are written ("normal", not "up"), so older names are not carried into
    // a saved file.
    put_point(document, element, QStringLiteral("normal"), m_normal, true);
    for (std::size_t deck = 0; deck < 2; ++deck)
        saveDeck(document, element, deck);
    return element;
}

void rhythm::saveDeck(QDomDocument& document, QDomElement& element, std::size_t deck) const
{
    for (const GraphRow& row : graphRows()) {
        put_point(document, element, deckName(row.point, deck), (this->*row.points)[deck], true);
        element.setAttribute(deckName(row.colour, deck), element_values::colorName((this->*row.colours)[deck]));
    }
    put_point(document, element, deckName(kRhythmDeckMask, deck), m_deck_mask[deck], true);

    const rhythm_cbg& part = m_cbg[deck];
    if (part.is_written()) {
        // The child is always written as "cbg" N, never under the older "grid" N.
        QDomElement grid = document.createElement(deckName("cbg", deck));
        const auto putPoint = [&](const CbgPointRow& row) {
            put_point(document, grid, QLatin1String(row.name), part.*row.field, true);
        };
        const auto putSize = [&](const CbgSizeRow& row) {
            put_size(document, grid, QLatin1String(row.name), part.*row.field);
        };
        // Order in the child: position, strip size, the four other strip pictures, marker size,
        // then the two marker pictures. This matches the record layout of addDeckRecords.
        putPoint(kCbgPoints[0]);
        putSize(kStripSize);
        for (std::size_t i = 1; i < kStripPoints; ++i)
            putPoint(kCbgPoints[i]);
        putSize(kMarkerSize);
        for (std::size_t i = kStripPoints; i < kCbgPoints.size(); ++i)
            putPoint(kCbgPoints[i]);
        element.appendChild(grid);
    }

    // The cue child is written for both decks even when the loaded file had none, so a saved
    // rhythm always carries "cue1" and "cue2".
    QDomElement cue = document.createElement(deckName("cue", deck));
    put_point(document, cue, kRhythmCueGraphPos, m_cue_graph_pos[deck], true);
    put_size(document, cue, kRhythmCueSize, m_cue_size[deck]);
    cue.setAttribute(kRhythmCueFont, m_cue_font[deck].toString());
    cue.setAttribute(kRhythmCueFontColor, element_values::colorName(m_cue_font_color[deck]));
    element.appendChild(cue);
}

QList<ed_control_atribute> rhythm::get_all_atributes()
{
    atribute_tree tree;
    tree.add(channel_atribute(m_channel));
    // The type is listed as an enumeration over the table's keywords, using the clamped index.
    tree.add(ed_control_atribute::enumeration(QStringLiteral("type"), validType(),
                                              element_values::keywords(UIRhythmTypes.data(), UIRhythmTypes.size())));
    tree.add({QStringLiteral("size"), size()}).add_sub({QStringLiteral("pos"), position()});
    // The graph points, colours and deck masks of both decks all go below "pos-indicator-size",
    // after "pos-indicator" and "normal".
    tree.add({QStringLiteral("pos-indicator-size"), m_pos_indicator_size})
        .add_sub({QStringLiteral("pos-indicator"), m_pos_indicator})
        .add_sub({QStringLiteral("normal"), m_normal});
    for (std::size_t deck = 0; deck < 2; ++deck) {
        for (const GraphRow& row : graphRows()) {
            tree.add_sub({deckName(row.point, deck), (this->*row.points)[deck]});
            tree.add_sub({deckName(row.colour, deck), element_values::colorValue((this->*row.colours)[deck])});
        }
        tree.add_sub({deckName(kRhythmDeckMask, deck), m_deck_mask[deck]});
    }
    // Each deck's beat-grid and cue records then follow as their own top-level groups, deck 1
    // before deck 2.
    for (std::size_t deck = 0; deck < 2; ++deck)
        addDeckRecords(tree, deck);
    return tree.records();
}

void rhythm::addDeckRecords(atribute_tree& tree, std::size_t deck) const
{
    const rhythm_cbg& part = m_cbg[deck];
    for (std::size_t i = 0; i < kCbgPoints.size(); ++i) {
        // At i == 0 the strip size opens a group holding rows 0 to 4; at i == kStripPoints the
        // marker size opens the group holding rows 5 and 6.
        if (i == 0)
            tree.add({deckName(kStripSize.name, deck), part.size});
        if (i == kStripPoints)
            tree.add({deckName(kMarkerSize.name, deck), part.deck_mask_size});
        tree.add_sub({deckName(kCbgPoints[i].name, deck), part.*kCbgPoints[i].field});
    }
    // "cue-size" N heads the cue group, with the cue point, font and font colour below it.
    tree.add({deckName(kRhythmCueSize, deck), m_cue_size[deck]})
        .add_sub({deckName(kRhythmCueGraphPos, deck), m_cue_graph_pos[deck]})
        .add_sub({deckName(kRhythmCueFont, deck), element_values::fontValue(m_cue_font[deck])})
        .add_sub({deckName(kRhythmCueFontColor, deck), element_values::colorValue(m_cue_font_color[deck])});
}

void rhythm::set_atribute(const QString& name, const QVariant& value)
{
    // Element-wide names are matched first. Any other name ending in 1 or 2 is split into a base
    // and a deck; for example, "cbg-beat2" gives "cbg-beat" and deck 1. A name that matches
    // nothing, or ends in another character, is ignored.
    if (name == QLatin1String("pos"))
        set_position(value.toPoint());
    else if (name == QLatin1String("size"))
        set_size(value.toSize());
    else if (name == QLatin1String("chann"))
        m_channel = value.toInt();
    else if (name == QLatin1String("type"))
        m_type = value.toInt();
    else if (name == QLatin1String("normal"))
        m_normal = value.toPoint();
    else if (name == QLatin1String("pos-indicator"))
        m_pos_indicator = value.toPoint();
    else if (name == QLatin1String("pos-indicator-size"))
        m_pos_indicator_size = value.toSize();
    else if (name.endsWith(QLatin1Char('1')) || name.endsWith(QLatin1Char('2')))
        setDeckAtribute(name.chopped(1), std::size_t(name.back().unicode() - '1'), value);
}

bool rhythm::setDeckAtribute(const QString& base, std::size_t deck, const QVariant& value)
{
    // Graph rows are checked first, then the beat-grid points and sizes, then the deck mask and
    // cue fields; the first match sets its field.
    for (const GraphRow& row : graphRows()) {
        if (base == QLatin1String(row.point)) {
            (this->*row.points)[deck] = value.toPoint();
            return true;
        }
        if (base == QLatin1String(row.colour)) {
            // A value that gives no colour leaves the graph colour as it was but still counts as
            // set.
            if (const std::optional<QColor> colour = element_values::colorOf(value))
                (this->*row.colours)[deck] = *colour;
            return true;
        }
    }
    rhythm_cbg& part = m_cbg[deck];
    for (const CbgPointRow& row : kCbgPoints) {
        if (base == QLatin1String(row.name)) {
            part.*row.field = value.toPoint();
            return true;
        }
    }
    for (const CbgSizeRow& row : {kStripSize, kMarkerSize}) {
        if (base == QLatin1String(row.name)) {
            part.*row.field = value.toSize();
            return true;
        }
    }
    // Unlike a graph colour, a cue font colour or font that cannot be taken from the value is
    // replaced by an invalid QColor or a default QFont.
    if (base == kRhythmDeckMask)
        m_deck_mask[deck] = value.toPoint();
    else if (base == kRhythmCueGraphPos)
        m_cue_graph_pos[deck] = value.toPoint();
    else if (base == kRhythmCueSize)
        m_cue_size[deck] = value.toSize();
    else if (base == kRhythmCueFontColor)
        m_cue_font_color[deck] = element_values::colorOf(value).value_or(QColor());
    else if (base == kRhythmCueFont)
        m_cue_font[deck] = element_values::fontOf(value).value_or(QFont());
    else
        return false;
    return true;
}

control* rhythm::copy() const
{
    // Every stored field is copied, the beat-grid parts as whole structs.
    auto* made = new rhythm();
    made->set_size(size());
    made->set_position(position());
    made->m_normal = m_normal;
    made->m_graph_pos = m_graph_pos;
    made->m_graph_unselected_pos = m_graph_unselected_pos;
    made->m_graph_all_pos = m_graph_all_pos;
    made->m_deck_mask = m_deck_mask;
    made->m_graph_color = m_graph_color;
    made->m_graph_unselected_color = m_graph_unselected_color;
    made->m_graph_all_color = m_graph_all_color;
    made->m_cbg = m_cbg;
    made->m_cue_size = m_cue_size;
    made->m_cue_graph_pos = m_cue_graph_pos;
    made->m_cue_font = m_cue_font;
    made->m_cue_font_color = m_cue_font_color;
    made->m_channel = m_channel;
    made->m_type = m_type;
    made->m_pos_indicator_size = m_pos_indicator_size;
    made->m_pos_indicator = m_pos_indicator;
    return made;
}

}  // namespace dj::model
