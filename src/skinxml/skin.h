#pragma once
// The in-memory document of one skin described in XML (document type
// "SkinML"): the skin's own attributes (it is itself the element of the
// file's top <skin> element), its texture image, and a tree of element
// nodes. It reads a skin file into the tree, writes the tree back, makes
// elements by kind, and offers the tree edits a skin editor builds on.
// Everything runs on the GUI thread.
//
// Skin files are written in UTF-8 without an XML declaration, so they begin
// with <!DOCTYPE SkinML>; a file that declares another encoding is read as
// it declares. Unknown tags are skipped with their content.
#include "app/vocabulary/vocabulary.h"
#include "skinxml/control.h"
#include "skinxml/element_node.h"
#include "skinxml/element_node_panel_info.h"
#include "skinxml/screen_resolution.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtXml/QDomDocument>

#include <array>
#include <memory>
#include <vector>

namespace dj::model {

// The folder that skin files are looked for in: the application folder's
// parent + "/skin", or that parent where it has no such folder. Recomputed
// by each construction of a skin document.
extern QString _skin_folder_path;

// The folders a skin is looked for in by load_skin(), in this order, each
// relative to the folder that is current when the choice begins.
extern const std::array<const char*, 4> g_skin_search_path;

class skin : public QObject, public control {
    Q_OBJECT
public:
    using panel_records = std::vector<std::unique_ptr<element_node_panel_info>>;

    skin();
    ~skin() override;

    // Reads the skin file at `path`. False when the file is refused or is not
    // well-formed XML, with the reason, line and column in the out-parameters
    // (each may be null); the document is then left as it was. A full load
    // replaces the root attributes and the tree, records the panel names of
    // the file's elements, regroups a flat skin or else updates the skin
    // settings "last-skin-xml" and "visible-panels", and emits changed(). A
    // header-only load reads the root attributes, empties the tree and tells
    // whether the texture the file names exists. A texture is looked for only
    // inside the skin file's folder and its subfolders (links and ".."
    // resolved).
    bool load_xml(const QString& path, bool flat_skin, QString* error_text, int* error_line, int* error_column,
                  bool header_only);
    // Builds nodes under `parent` from the child elements of `element`.
    void parse_skin_xml(element_node* parent, const QDomElement& element);

    // The element factory: an element of `kind` with its defaults, or null.
    static control* add_control(dj::UIElementsEnum kind);
    // Appends a node for an element read from `element` under `parent`.
    element_node* add_control(dj::UIElementsEnum kind, element_node* parent, const QDomElement& element);
    // Inserts a node with a new element at the front of `parent`'s children
    // and emits changed() unless a load runs.
    element_node* add_control(dj::UIElementsEnum kind, element_node* parent);

    // Puts a copy of `node` and its subtree at the end (`at_end`) or front of
    // `new_parent`'s children and removes `node`; returns the copy. The root,
    // and a move into the node's own subtree, are refused: `node` is returned
    // in place.
    element_node& move_node(element_node& node, element_node& new_parent, bool at_end);
    // Puts a copy of `source_node` and its subtree first among
    // `target_parent`'s children.
    void copy_node(const element_node& source_node, element_node& target_parent);
    // Removes `node` with its subtree; the root is never removed.
    void delete_node(element_node& node);

    QDomElement generate_xml_for_element(QDomDocument& document, const element_node& node);
    // Writes the document to `path` through a temporary file; false when the
    // file could not be written (the previous file then stays as it was).
    bool save_xml(const QString& path);

    // Takes `path` as the texture file when it names a regular file and,
    // unless in header-only mode, reads the texture image from it (emitting
    // image_changed()); true when the image read is not null (header-only:
    // when the file exists). Otherwise the texture file path becomes empty,
    // the image stays, and the result is false.
    bool load_image(const QString& path);
    // The part of the texture inside the preview rectangle, read afresh; a
    // null image when the rectangle is not valid or the texture not readable.
    QImage getPreviewImage();
    // Accepts an image and changes nothing: the texture comes from load_image.
    void load(QImage* image);

    // The regrouping of flat skins: every element that names a "group" and a
    // "pannel" is moved into that group and panel, creating the groups (and,
    // for an element its named panel does not hold, a panel in that panel's
    // group). What cannot be placed is reported as "Import error at: ..." and
    // stays where it is.
    void VDJ_import();

    // The choice of a skin file: the last skin used when it loads with its
    // texture, else the screen-size skin nearest to the primary screen, else
    // the first usable skin of the first skin folder that has one, whose deck
    // colours are then published to the settings and the change hub. The
    // process's current folder is never changed.
    void load_skin();
    // Loads the screen-size skin file of the skin folders that suits the
    // primary screen best; true when one was chosen, loaded or not.
    bool load_skin_preferred();
    // The path of the candidate that suits the primary screen best: the
    // nearest that fits on it, else the smallest; empty when there is none
    // (or no screen). Candidates are visited in the order of their paths.
    QString get_preferred_resolution(QHash<QString, screen_resolution>& candidates);
    // The Euclidean distance between the two sizes.
    static double get_distance(screen_resolution resolution, int width, int height);

    // The root element (the file's <skin>).
    void load(const QDomElement& element) override;
    QDomElement save(QDomDocument& document) override;
    QList<dj::editor::ed_control_atribute> get_all_atributes() override;
    void set_atribute(const QString& name, const QVariant& value) override;
    // Always the null rectangle.
    QRect get_geometry() const override;
    // No element: a copy of the root node carries none.
    control* copy() const override;
    // The document's lifetime is its owner's: these do nothing.
    void add_ref() override;
    void release() override;

    element_node& root_node() { return m_root; }
    const element_node& root_node() const { return m_root; }
    // The texture image, null when none was read.
    const QImage* texture_image() const { return m_texture.get(); }
    const QDomDocument& dom_document() const { return m_dom; }
    QString title() const { return m_title; }
    QString texture() const { return m_texture_name; }
    QString author() const { return m_author; }
    QString skin_file_path() const { return m_skin_file_path; }
    QString texture_file_path() const { return m_texture_file_path; }
    int version() const { return m_version; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool resizable() const { return m_resizable; }
    bool is_loading() const { return m_loading; }
    bool header_only() const { return m_header_only; }
    QRect preview_rect() const { return m_preview_rect; }
    // The default colour of deck 1 or 2 (`deck` 0 or 1).
    QColor deck_color(int deck) const { return m_deck_colors[std::size_t(deck)]; }
    const panel_records& group_list() const { return m_group_list; }
    const panel_records& panel_list() const { return m_panel_list; }

signals:
    void changed();
    void image_changed();

private:
    bool read_file(const QString& path, bool flat_skin, QString* error_text, int* error_line, int* error_column);
    void store_skin_settings(const QString& path);
    void find_texture();
    // A full load of `path` that brings its own texture image (not null).
    bool load_usable(const QString& path);
    // Loads the first usable skin file of `folder`, in the order of their
    // names; true when one was found.
    bool load_first_usable(const QString& folder);
    // The skin's deck colours become the change hub's and the settings'.
    void publish_deck_colors();
    void note_panel_names(const QDomElement& element, element_node* node);
    // Records that name a node of `old_top`'s subtree name the node at the
    // same place below `new_top` (none when `new_top` is null).
    void retarget_records(const element_node& old_top, element_node* new_top);

    element_node m_root;
    std::unique_ptr<QImage> m_texture;
    QDomDocument m_dom;
    QString m_title;
    QString m_texture_name;
    QString m_author;
    QString m_skin_file_path;
    QString m_texture_file_path;
    int m_version = 0;
    int m_width = 500;
    int m_height = 300;
    bool m_resizable = true;
    bool m_loading = false;
    bool m_header_only = false;
    QRect m_preview_rect;
    std::array<QColor, 2> m_deck_colors;
    panel_records m_group_list;
    panel_records m_panel_list;
};

}  // namespace dj::model
