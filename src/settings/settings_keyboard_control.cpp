/*
 * Loads, saves and extends the shortcut list held in global_settings.keyboard_shortcuts. A load
 * reads the file under a size limit, runs a shape check before parsing, and confirms the root and
 * document type. It then turns each child of the root into a shortcut, skipping those whose action
 * text does not parse. The read shortcuts are appended to the global list only when the whole read
 * succeeds. Saving writes one map element per shortcut through a QSaveFile, and
 * addDefaultShortcuts prepends each built-in shortcut that no existing entry matches.
 */
#include "settings/settings_keyboard_control.h"

#include "app/base/app_settings.h"
#include "app/base/outside_input.h"
#include "settings/keyboard_map.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtGui/QKeySequence>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>
#include <array>
#include <optional>

namespace dj {

namespace {

const QString kDocumentType = QStringLiteral("KeyboardML");
const QString kRootName = QStringLiteral("keyboard");
const QString kMapName = QStringLiteral("map");
const QString kNameAttribute = QStringLiteral("name");
const QString kActionAttribute = QStringLiteral("action");
// Nesting depth limit handed to checkXmlShape.
constexpr int kMaximumDepth = 16;

// The bytes of the shortcut file, or nothing (with the debug line) when it
// cannot be read or is larger than the limit.
std::optional<QByteArray> readShortcutFile(const QString& path)
{
    QFile file;
    QString error;
    // Any result other than Opened refuses the file; the error text is only logged.
    if (openRegularFile(path, file, error) != OutsideOpen::Opened) {
        qDebug() << "could not read the keyboard shortcut file" << path << error;
        return std::nullopt;
    }
    // Reading one byte past the limit detects an oversize file without reading all of it. For
    // example, with a limit of N, a file of N + 5 bytes yields N + 1 bytes and is refused.
    const QByteArray data = file.read(settings_keyboard_control::kMaximumFileBytes + 1);
    if (data.size() > settings_keyboard_control::kMaximumFileBytes) {
        qDebug() << "the keyboard shortcut file" << path << "is larger than"
                 << settings_keyboard_control::kMaximumFileBytes << "bytes";
        return std::nullopt;
    }
    // A read error also refuses the file, so partial data is never parsed.
    if (file.error() != QFileDevice::NoError) {
        qDebug() << "could not read the keyboard shortcut file" << path << file.errorString();
        return std::nullopt;
    }
    return data;
}

bool parseShortcutFile(const QString& path, const QByteArray& data, QDomDocument& document)
{
    // Only data that passes checkXmlShape, with the depth limit and a doctype without entities,
    // reaches setContent.
    const XmlShapeFault fault = checkXmlShape(data, kMaximumDepth, XmlDoctype::WithoutEntities);
    if (fault.found()) {
        qDebug() << "could not load the keyboard shortcut file" << path << fault.error << "line" << fault.line
                 << "column" << fault.column;
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(data, &message, &line, &column)) {
        qDebug() << "could not load the keyboard shortcut file" << path << message << "line" << line << "column"
                 << column;
        return false;
    }
    return true;
}

// A document of another kind (a controller mapping, a picture): its root
// element, or its document type when it declares one, is not the shortcut
// file's.
bool isShortcutDocument(const QDomDocument& document)
{
    const QString type = document.doctype().name();
    return document.documentElement().tagName() == kRootName && (type.isEmpty() || type == kDocumentType);
}

// A key sequence from its portable text; text that names no key gives an
// empty sequence.
QKeySequence keyFromText(const QString& text)
{
    const QKeySequence key = QKeySequence::fromString(text, QKeySequence::PortableText);
    for (int i = 0; i < key.count(); ++i) {
        if (key[i].key() == Qt::Key_unknown)
            return QKeySequence();
    }
    return key;
}

// The map's shortcut, or nothing (with the debug line) when its action text
// does not parse.
std::optional<KeyboardShorcut> readMap(const QDomElement& map)
{
    const QString actionText = map.attribute(kActionAttribute);
    KeyboardShorcut shortcut;
    // channel starts as CHANNEL_default and is copied into the shortcut only after the parse
    // succeeds.
    UIChannelIdEnum channel = CHANNEL_default;
    // A failed action parse drops the map, while a name that yields no key keeps the map with an
    // empty key sequence.
    if (!get_keyboard_action_from_string(actionText, shortcut.action, channel, shortcut.value)) {
        qDebug() << "could not parse action string" << actionText;
        return std::nullopt;
    }
    shortcut.channel = channel;
    shortcut.key = keyFromText(map.attribute(kNameAttribute));
    return shortcut;
}

KeyboardShorcut builtIn(QKeySequence key, UIActionEnum action, int channel, const char* value)
{
    KeyboardShorcut shortcut;
    shortcut.key = key;
    shortcut.action = action;
    shortcut.channel = channel;
    shortcut.value = get_value_by_string_value(QString::fromLatin1(value));
    return shortcut;
}

// The built-in shortcuts in the order they are merged.
QList<KeyboardShorcut> builtInShortcuts()
{
    QList<KeyboardShorcut> shortcuts = {
        builtIn(QKeySequence(Qt::Key_Space), ACTION_BPM_tap, CHANNEL_default, "1"),
        builtIn(QKeySequence(QKeySequence::MoveToPreviousLine), ACTION_arrow_pressed, CHANNEL_default, "-1"),
        builtIn(QKeySequence(QKeySequence::MoveToNextLine), ACTION_arrow_pressed, CHANNEL_default, "+1"),
        builtIn(QKeySequence(QKeySequence::MoveToPreviousChar), ACTION_arrow_pressed, CHANNEL_default, "-1"),
        builtIn(QKeySequence(QKeySequence::MoveToNextChar), ACTION_arrow_pressed, CHANNEL_default, "+1"),
    };
    // Keys 1 to 4 go to deck 1 and keys 5 to 8 to deck 2, each with its own digit as value. For
    // example, i = 5 is key 6 with value "6" on CHANNEL_deck2.
    static constexpr std::array<Qt::Key, 8> digits = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,
                                                      Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8};
    for (size_t i = 0; i < digits.size(); ++i) {
        const QByteArray digit = QByteArray::number(qulonglong(i + 1));
        const int deck = i < 4 ? CHANNEL_deck1 : CHANNEL_deck2;
        shortcuts.append(builtIn(QKeySequence(digits[i]), ACTION_toggle_crt_arranger_beat, deck, digit.constData()));
    }
    shortcuts.append(builtIn(QKeySequence(Qt::Key_S), ACTION_scratch_mode, CHANNEL_default, "0"));
    return shortcuts;
}

}  // namespace

bool settings_keyboard_control::load_keyboard_map(QString path, LoadRefusal* refusal)
{
    QList<KeyboardShorcut> read;
    // On failure the global list is untouched. On success the read shortcuts are appended after
    // the existing ones, with no removal or duplicate check.
    if (!read_keyboard_map(path, read, refusal))
        return false;
    global_settings.keyboard_shortcuts.update([&read](QList<KeyboardShorcut>& list) { list.append(read); });
    return true;
}

bool settings_keyboard_control::read_keyboard_map(QString path, QList<KeyboardShorcut>& read, LoadRefusal* refusal)
{
    // An empty path means the path from get_keyboard_map_path(false); save passes true instead.
    if (path.isEmpty())
        path = get_keyboard_map_path(false);
    // refusal may be null, and every failing branch returns false through this lambda.
    const auto refuse = [refusal](LoadRefusal why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    const std::optional<QByteArray> data = readShortcutFile(path);
    if (!data)
        return refuse(LoadRefusal::Unreadable);
    QDomDocument document;
    if (!parseShortcutFile(path, *data, document))
        return refuse(LoadRefusal::Unreadable);
    // A well-formed file of another kind is refused as OtherKind, while unreadable, malformed or
    // overfull files are refused as Unreadable.
    if (!isShortcutDocument(document)) {
        qDebug() << "the file" << path << "is not a keyboard shortcut file: its root is"
                 << document.documentElement().tagName() << "with the document type" << document.doctype().name();
        return refuse(LoadRefusal::OtherKind);
    }

    const QDomNodeList maps = document.documentElement().childNodes();
    // The limit counts every child node of the root, comments included, before any of them is
    // read.
    if (maps.size() > kMaximumMaps) {
        qDebug() << "the keyboard shortcut file" << path << "holds more than" << kMaximumMaps << "maps";
        return refuse(LoadRefusal::Unreadable);
    }
    // `read` is cleared only after every check has passed, so a refused file leaves the caller's
    // list as it was. A file whose maps all fail still returns true with an empty list.
    read.clear();
    for (int i = 0; i < maps.size(); ++i) {
        if (const std::optional<KeyboardShorcut> shortcut = readMap(maps.at(i).toElement()))
            read.append(*shortcut);
    }
    return true;
}

bool settings_keyboard_control::save_keyboard_map(QString path, QString* error)
{
    const QList<KeyboardShorcut> shortcuts = global_settings.keyboard_shortcuts.get();
    // An empty list writes nothing and reports success, so any existing file stays as it was.
    if (shortcuts.isEmpty())
        return true;
    QDomDocument document(kDocumentType);
    QDomElement root = document.createElement(kRootName);
    document.appendChild(root);
    for (const KeyboardShorcut& shortcut : shortcuts) {
        QDomElement map = document.createElement(kMapName);
        // The key is written as portable text, the form that keyFromText reads back.
        map.setAttribute(kNameAttribute, shortcut.key.toString(QKeySequence::PortableText));
        map.setAttribute(kActionAttribute, keyboard_action_string(shortcut));
        root.appendChild(map);
    }

    if (path.isEmpty())
        path = get_keyboard_map_path(true);
    // Unbuffered, so that a write stopped part of the way (a full disk, a
    // file size limit) shows as a short count: the buffered flush of a small
    // text loses that error and would commit a cut file.
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        qDebug() << "could not write the keyboard shortcut file" << path << reason;
        if (error)
            *error = reason;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    const QByteArray text = document.toString(1).toUtf8();
    // On a short count, cancelWriting discards the new data so any previous file stays. The reason
    // reports file.pos() against the full size.
    if (file.write(text) != text.size()) {
        const QString reason =
            QStringLiteral("the write stopped after %1 of %2 bytes").arg(file.pos()).arg(text.size());
        file.cancelWriting();
        return fail(reason);
    }
    // The target is replaced only at commit, and a failed commit is reported as well.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

void settings_keyboard_control::addDefaultShortcuts()
{
    const QList<KeyboardShorcut> defaults = builtInShortcuts();
    // Built-ins are checked and prepended one at a time in the builtInShortcuts order. On an empty
    // list they therefore end up reversed, with the S shortcut first and Space last among them.
    // The presence check also sees built-ins already prepended during this loop.
    global_settings.keyboard_shortcuts.update([&defaults](QList<KeyboardShorcut>& list) {
        for (const KeyboardShorcut& shortcut : defaults) {
            const bool present = std::any_of(list.cbegin(), list.cend(),
                                             [&shortcut](const KeyboardShorcut& e) { return equalsKey(e, shortcut); });
            if (!present)
                list.prepend(shortcut);
        }
    });
}

}  // namespace dj

#include "moc_settings_keyboard_control.cpp"
