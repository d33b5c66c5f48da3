/*
 * Reads, writes, lists and edits the song position element: a channel, a type keyword, an array of
 * pictures indexed by the rows of kSongposPictures, a cue size and an indicator size. load reads
 * each picture under its name and, when that gives (-1, -1), under an older name. If no cue size
 * is given, it takes the cue pictures and size from an older "cues" child. save and the editor
 * records walk the same rows and put the cue size before the CueNormal row and the indicator size
 * before the PosIndicator row, so both follow the table's order.
 */
#include "skinxml/elements/songpos.h"

#include "skinxml/elements/element_values.h"

namespace dj::model {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

namespace {

struct SongposPictureRow {
    const char* name;
    // The row's index in this table is also the picture's index in m_pictures.
    const char* older;       // read when the name gives (-1, -1); may be null
    const char* cues_child;  // its name inside the older "cues" child; may be null
};

constexpr std::array<SongposPictureRow, songpos::PictureCount> kSongposPictures = {{
    {"song-not-played-min", "down", nullptr},
    {"song-not-played-max", "volume", nullptr},
    {"song-played-min", "selected", nullptr},
    {"song-played-max", "volumeselected", nullptr},
    {"deck-mask", nullptr, nullptr},
    {"cue-normal", nullptr, "up"},
    {"cue-hover", nullptr, "over"},
    {"cue-pushed", nullptr, "down"},
    {"cue-mask", nullptr, "clipmask"},
    {"pos-indicator", nullptr, nullptr},
}};

const QString kSongposCueSize = QStringLiteral("cue-size");
const QString kSongposIndicatorSize = QStringLiteral("pos-indicator-size");
const QPoint kNoSongposPicture(-1, -1);

QString songposPictureName(std::size_t picture) { return QLatin1String(kSongposPictures[picture].name); }

}  // namespace

songpos::songpos()
{
    // Every picture starts absent, so rows that load does not find stay at (-1, -1).
    m_pictures.fill(kNoSongposPicture);
    add_ref();
}

void songpos::load(const QDomElement& element)
{
    m_channel = read_channel(element);
    // A type naming no row keeps the current one.
    if (const std::optional<int> type = element_values::keywordId(UISongposTypes.data(), UISongposTypes.size(),
                                                                  element.attribute(QStringLiteral("type"))))
        m_type = *type;
    get_control_geometry(element);
    for (std::size_t i = 0; i < kSongposPictures.size(); ++i) {
        m_pictures[i] = get_point(element, songposPictureName(i));
        // For example, when "song-not-played-min" gives (-1, -1), the older "down" is read
        // instead.
        if (m_pictures[i] == kNoSongposPicture && kSongposPictures[i].older)
            m_pictures[i] = get_point(element, QLatin1String(kSongposPictures[i].older));
    }
    m_cue_size = get_size(element, kSongposCueSize);
    m_pos_indicator_size = get_size(element, kSongposIndicatorSize);
    const QDomElement cues = element.firstChildElement(QStringLiteral("cues"));
    // The older "cues" child is used only when "cue-size" gave (-1, -1) and the child exists. Its
    // rows then overwrite the cue pictures read above, even ones found under the current names.
    if (m_cue_size != QSize(-1, -1) || cues.isNull())
        return;
    for (std::size_t i = 0; i < kSongposPictures.size(); ++i) {
        if (kSongposPictures[i].cues_child)
            m_pictures[i] = get_point(cues, QLatin1String(kSongposPictures[i].cues_child));
    }
    m_cue_size = get_size(cues, QStringLiteral("size"));
}

// An out-of-range m_type is kept in the field but saved and listed as row 0.
int songpos::validType() const { return m_type >= 0 && m_type < int(UISongposTypes.size()) ? m_type : 0; }

QDomElement songpos::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("songpos"));
    write_channel(element, m_channel);
    element.setAttribute(QStringLiteral("type"), QLatin1String(UISongposTypes[std::size_t(validType())].keyword));
    put_control_geometry(document, element);
    for (std::size_t i = 0; i < kSongposPictures.size(); ++i) {
        // Each size is written just before its row's picture, giving a fixed child order.
        if (i == CueNormal)
            put_size(document, element, kSongposCueSize, m_cue_size);
        if (i == PosIndicator)
            put_size(document, element, kSongposIndicatorSize, m_pos_indicator_size);
        put_point(document, element, songposPictureName(i), m_pictures[i], true);
    }
    return element;
}

QList<ed_control_atribute> songpos::get_all_atributes()
{
    atribute_tree tree;
    tree.add(channel_atribute(m_channel));
    tree.add(ed_control_atribute::enumeration(QStringLiteral("type"), validType(),
                                              element_values::keywords(UISongposTypes.data(), UISongposTypes.size())));
    tree.add({QStringLiteral("size"), size()}).add_sub({QStringLiteral("pos"), position()});
    for (std::size_t i = 0; i < kSongposPictures.size(); ++i) {
        // The sizes are top-level records, so the first pictures sit below "size", the cue
        // pictures below "cue-size" and the indicator below its own size.
        if (i == CueNormal)
            tree.add({kSongposCueSize, m_cue_size});
        if (i == PosIndicator)
            tree.add({kSongposIndicatorSize, m_pos_indicator_size});
        tree.add_sub({songposPictureName(i), m_pictures[i]});
    }
    return tree.records();
}

void songpos::set_atribute(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("chann"))
        m_channel = value.toInt();
    else if (name == QLatin1String("type"))
        m_type = value.toInt();
    else if (name == QLatin1String("pos"))
        set_position(value.toPoint());
    else if (name == QLatin1String("size"))
        set_size(value.toSize());
    else if (name == kSongposCueSize)
        m_cue_size = value.toSize();
    else if (name == kSongposIndicatorSize)
        m_pos_indicator_size = value.toSize();
    // This loop runs whatever the chain above matched. No picture name equals any of those names,
    // so at most one assignment happens per call.
    for (std::size_t i = 0; i < kSongposPictures.size(); ++i) {
        if (name == songposPictureName(i))
            m_pictures[i] = value.toPoint();
    }
}

control* songpos::copy() const
{
    // The constructor fills the pictures with (-1, -1) and takes a reference; the copied members
    // then replace that.
    auto* made = new songpos();
    made->set_size(size());
    made->set_position(position());
    made->m_channel = m_channel;
    made->m_pictures = m_pictures;
    made->m_cue_size = m_cue_size;
    made->m_pos_indicator_size = m_pos_indicator_size;
    made->m_type = m_type;
    return made;
}

}  // namespace dj::model
