/*
 * The skin document's own element and its setup: construction marks the root node as the tree's
 * root and recomputes the skin folder path, load() and save() carry the top <skin> element's
 * attributes in both directions, and the editor's attribute list and setter expose the same keys.
 * Loading ends in find_texture(), which accepts a texture only if it resolves inside the skin
 * file's folder and then hands it to load_image().
 */
#include "skinxml/skin.h"

#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace dj::model {

QString _skin_folder_path;

namespace {

QString skinFolderPath()
{
    QDir parent(get_application_directory());
    parent.cdUp();
    const QString skins = parent.absoluteFilePath(QStringLiteral("skin"));
    return QFileInfo(skins).isDir() ? skins : parent.absolutePath();
}

QString deckColorName(int deck)
{
    // Decks are counted from 0 here but named from 1: deck 0 gives "deck1-default-color" and deck
    // 1 gives "deck2-default-color".
    return QStringLiteral("deck%1-default-color").arg(deck + 1);
}

// Whether `candidate`, with every link and ".." resolved, is a file inside
// `folder` or one of its subfolders. A missing file is not inside.
bool textureInsideSkinFolder(const QString& folder, const QString& candidate)
{
    // canonicalFilePath() is empty for a path that does not exist, so a missing folder or texture
    // ends here as not inside.
    QString inside = QFileInfo(folder).canonicalFilePath();
    const QString target = QFileInfo(candidate).canonicalFilePath();
    if (inside.isEmpty() || target.isEmpty())
        return false;
    // The trailing slash keeps a sibling folder from matching by prefix: for folder "/a/skin",
    // "/a/skinny/t.png" does not start with "/a/skin/".
    if (!inside.endsWith(QLatin1Char('/')))
        inside += QLatin1Char('/');
    return target.startsWith(inside);
}

// A colour, or a text that names one; invalid otherwise.
QColor colorOf(const QVariant& value)
{
    // Any other variant type, and a text that names no colour, give an invalid colour, which
    // set_atribute then ignores.
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    if (value.typeId() == QMetaType::QString)
        return QColor::fromString(value.toString());
    return QColor();
}

}  // namespace

skin::skin() : m_root(ELEMENT_skin, this)
{
    m_root.set_root(true);
    _skin_folder_path = skinFolderPath();
}

skin::~skin() = default;

void skin::load(const QDomElement& element)
{
    m_title = element.attribute(QStringLiteral("title"));
    m_texture_name = element.attribute(QStringLiteral("texture"));
    m_author = element.attribute(QStringLiteral("author"));
    m_version = read_int(element.attribute(QStringLiteral("version")));
    m_width = read_int(element.attribute(QStringLiteral("width")));
    m_height = read_int(element.attribute(QStringLiteral("height")));
    m_preview_rect = get_rect(element, QStringLiteral("preview-rect"));
    // A missing or unreadable colour attribute leaves that deck's colour invalid.
    for (int deck = 0; deck < 2; ++deck)
        m_deck_colors[std::size_t(deck)] = QColor::fromString(element.attribute(deckColorName(deck)));
    // This needs m_texture_name, which was read just above, and the skin file path as it stands
    // when load() is called.
    find_texture();
    // Any value but "no" counts as resizable, including an absent attribute, so save()'s "yes" and
    // "no" both read back as they were written.
    m_resizable = element.attribute(QStringLiteral("resizable")) != QLatin1String("no");
}

// The texture lies beside the skin file, joined with two slashes, and is
// taken only when it resolves to a file inside the skin file's folder: a name
// with "..", or a link, that leads out of it names no texture.
void skin::find_texture()
{
    const QFileInfo skinFile(m_skin_file_path);
    // With no skin file on disk, both the texture path and the image keep their previous values.
    if (!skinFile.exists())
        return;
    const QString candidate = skinFile.absolutePath() + QStringLiteral("//") + m_texture_name;
    // An empty name, or one that leads out of the folder, clears only the path. The image already
    // held is left untouched.
    if (!m_texture_name.isEmpty() && textureInsideSkinFolder(skinFile.absolutePath(), candidate))
        load_image(candidate);
    else
        m_texture_file_path.clear();
}

QDomElement skin::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("skin"));
    element.setAttribute(QStringLiteral("title"), m_title);
    element.setAttribute(QStringLiteral("texture"), m_texture_name);
    element.setAttribute(QStringLiteral("author"), m_author);
    element.setAttribute(QStringLiteral("version"), m_version);
    element.setAttribute(QStringLiteral("width"), m_width);
    element.setAttribute(QStringLiteral("height"), m_height);
    element.setAttribute(QStringLiteral("resizable"), m_resizable ? QStringLiteral("yes") : QStringLiteral("no"));
    put_rect(document, element, QStringLiteral("preview-rect"), m_preview_rect);
    for (int deck = 0; deck < 2; ++deck)
        element.setAttribute(deckColorName(deck), m_deck_colors[std::size_t(deck)].name(QColor::HexRgb));
    return element;
}

QList<dj::editor::ed_control_atribute> skin::get_all_atributes()
{
    using dj::editor::ed_control_atribute;
    QList<ed_control_atribute> records;
    records.append(ed_control_atribute(QStringLiteral("title"), m_title));
    records.append(ed_control_atribute(QStringLiteral("texture"), m_texture_name));
    records.append(ed_control_atribute(QStringLiteral("author"), m_author));
    records.append(ed_control_atribute(QStringLiteral("version"), m_version));
    records.append(ed_control_atribute(QStringLiteral("width"), m_width));
    records.append(ed_control_atribute(QStringLiteral("height"), m_height));
    records.append(ed_control_atribute(QStringLiteral("resizable"), m_resizable));
    records.append(ed_control_atribute(QStringLiteral("preview-rect"), m_preview_rect));
    for (int deck = 0; deck < 2; ++deck)
        records.append(ed_control_atribute(deckColorName(deck), m_deck_colors[std::size_t(deck)]));
    return records;
}

void skin::set_atribute(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("title"))
        m_title = value.toString();
    else if (name == QLatin1String("texture"))
        m_texture_name = value.toString();
    else if (name == QLatin1String("author"))
        m_author = value.toString();
    else if (name == QLatin1String("version"))
        m_version = value.toInt();
    else if (name == QLatin1String("width"))
        m_width = value.toInt();
    else if (name == QLatin1String("height"))
        m_height = value.toInt();
    else if (name == QLatin1String("resizable"))
        m_resizable = value.toBool();
    else if (name == QLatin1String("preview-rect"))
        m_preview_rect = value.toRect();
    // This runs after the chain for every name, but only the two deck colour keys with a valid
    // colour change anything. For example, ("deck2-default-color", "#ff0000") sets deck index 1,
    // while a text that names no colour keeps the old one.
    for (int deck = 0; deck < 2; ++deck) {
        const QColor color = colorOf(value);
        if (name == deckColorName(deck) && color.isValid())
            m_deck_colors[std::size_t(deck)] = color;
    }
}

QRect skin::get_geometry() const
{
    return QRect(0, 0, 0, 0);
}

control* skin::copy() const
{
    return nullptr;
}

void skin::add_ref() {}

void skin::release() {}

}  // namespace dj::model

#include "moc_skin.cpp"
