#pragma once
// The XML document of the settings store: one element per category below the
// root "config", one element per key, a map as attributes of its key element
// (attribute form) or as child items (list form). Reading the file, building
// and querying the tree and writing the text live here; the store adds the
// lock, the file's place, keeping a damaged file aside and the messages.
//
// Not thread-safe: the store serialises every call.
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtXml/QDomDocument>

namespace dj {

class settings_document {
public:
    // The store's own file never nests deeper than a few levels; a file
    // deeper than this is damaged.
    static constexpr int kMaximumDepth = 64;

    // What reading a file gave.
    struct ReadResult {
        enum Status {
            Read,        // the document holds the file
            Damaged,     // not a settings file: not XML, too deep, a document
                         // type or entity declaration, not a regular file
            Unreadable,  // the file could not be read (permission, a folder)
        };
        Status status = Read;
        QString error;  // the cause, for the user
        int line = 0;   // where the XML reader stopped (0 when not read)
        int column = 0;
    };

    settings_document();

    // Replaces the document with the content of `path`. A damaged or
    // unreadable file leaves an empty document (its root only). Never
    // blocks on a named pipe or device; the depth and the declarations are
    // checked while reading, before the tree is built.
    ReadResult read(const QString& path);

    // The document as indented text.
    QByteArray text() const;

    // Keys and map entry names become element and attribute names; a name
    // the XML reader refuses would make the whole file unreadable at the
    // next start. Refused names give a debug line.
    static bool checkName(const QString& name);

    // The value text of `key`, or an empty text.
    QString value(SettingsCategory_enum category, const QString& key) const;
    void setValue(SettingsCategory_enum category, const QString& key, const QString& value);
    QMap<QString, QString> map(SettingsCategory_enum category, const QString& key, bool list_form,
                               const QString& item_tag, const QString& attribute_name) const;
    void setMap(SettingsCategory_enum category, const QString& key, const QMap<QString, QString>& map,
                bool list_form, const QString& item_tag, const QString& attribute_name);
    void remove(SettingsCategory_enum category, const QString& key);

private:
    void reset();
    QDomNode text_node(const QString& value);
    QDomElement category_element(SettingsCategory_enum category, bool create);
    QDomElement category_element(SettingsCategory_enum category) const;
    QDomElement new_key_element(SettingsCategory_enum category, const QString& key);

    QDomDocument m_document;
    QDomElement m_root;
};

// The name of a category's element, empty outside 0..13.
QString settings_category_name(SettingsCategory_enum category);

} // namespace dj
