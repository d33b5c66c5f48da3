/*
 * Keeps the settings as one in-memory XML document under a single root element, with one child per
 * category and one element per key, and writes it back through an atomic save. instance() creates
 * the store and runs load() on first use; release() detaches it, saves, then deletes the pages,
 * the window and the store. Reads and writes go through category_element, new_key_element,
 * text_node, read_map and write_map, with m_mutex held by their callers; names are checked before
 * anything is written, and text is copied in and out with owned(). Messages for the user go
 * through showMessage, called only after the locks are released.
 */
#include "app/core/settings_manager.h"

#include "app/core/dark_theme.h"
#include "app/core/folders.h"
#include "app/core/settings_panel.h"
#include "app/core/settings_window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <atomic>
#include <vector>

namespace dj {

namespace {

std::mutex g_instanceMutex;
settings_manager* g_instance = nullptr;
std::atomic<bool> g_readOnly{false};
std::mutex g_runnerMutex;
settings_manager::MessageRunner g_messageRunner;

constexpr QLatin1String kRootName("config");

const char* const kDialogStyle =
    "QDialog{ font-weight=bold;border-width: 4px; background:#000000;}"
    "QMessageBox{background:#000000;}"
    "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
    "QLabel{font-weight: bold;color:#E6E6E6}";

// Maps a category to its element name; a value outside 0..SettingsCategoryCount-1 yields an empty
// name, which category_element treats as a category the file does not hold.
QString categoryName(SettingsCategory_enum category)
{
    const int c = int(category);
    if (c < 0 || c >= SettingsCategoryCount)
        return QString();
    return QString::fromLatin1(SettingsCategories[c].name);
}

// Keys and map entry names become element and attribute names; a name the
// XML reader refuses would make the whole file unreadable at the next start.
bool isXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Example: "rate_2" passes; "2rate" fails at its first character; "my key" fails at the
        // blank; "xmlRate" passes the loop but fails the final prefix test. Characters above 0x7f
        // are accepted without further checks.
        const bool start = c.isLetter() || c == u'_' || c == u':' || c.unicode() > 0x7f;
        const bool inner = start || c.isDigit() || c == u'-' || c == u'.';
        if (!(i == 0 ? start : inner))
            return false;
    }
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

bool checkName(const QString& name)
{
    if (isXmlName(name))
        return true;
    qDebug() << "Settings: refused the name" << name;
    return false;
}

// A copy with its own data. Text crossing between the document and the
// callers never shares data with the document, whose copies live on in any
// thread: the XML library's reference counting is then never mixed with the
// callers' (and the thread checker sees every release).
QString owned(const QString& text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

// Removes the element of `key` from the category element `group`, if any.
void removeKey(QDomElement& group, const QString& key)
{
    // A null group (a category not in the file) is a no-op; only the first child named key is
    // removed.
    if (group.isNull())
        return;
    const QDomElement element = group.firstChildElement(key);
    if (!element.isNull())
        group.removeChild(element);
}

void showDarkBox(const QString& text)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("ORVANE"));
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setStyleSheet(QString::fromLatin1(kDialogStyle) + dialog_button_style());
    box.exec();
}

} // namespace

settings_manager* settings_manager::instance()
{
    settings_manager* store = nullptr;
    QString problem;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (!g_instance) {
            // Created and loaded under the lock, so two first callers cannot both build a store; a
            // load problem is reported only after the lock is released.
            g_instance = new settings_manager();
            problem = g_instance->load();
        }
        store = g_instance;
    }
    // Outside the lock: the box runs an event loop, in which other code may
    // ask for the store.
    if (!problem.isEmpty())
        showMessage(problem);
    return store;
}

void settings_manager::release()
{
    settings_manager* store = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        // Detached under the lock, so an instance() call after this point creates and loads a
        // fresh store instead of returning the one being destroyed.
        store = g_instance;
        g_instance = nullptr;
    }
    if (!store)
        return;
    // Saved before the pages and the window go, while the document is still complete; the pages
    // are deleted before the store, whose destructor then deletes the window.
    store->save();
    store->delete_pages();
    delete store;
}

void settings_manager::set_read_only(bool readOnly)
{
    g_readOnly = readOnly;
}

bool settings_manager::is_read_only()
{
    return g_readOnly;
}

void settings_manager::set_message_runner(MessageRunner runner)
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    g_messageRunner = std::move(runner);
}

QString settings_manager::settings_file_path()
{
    return get_user_directory() + QStringLiteral("/config.xml");
}

settings_manager::settings_manager() = default;

settings_manager::~settings_manager()
{
    delete m_window.data();
}

// Reads the file. An unreadable or invalid file is kept aside under a dated
// name and the store starts empty; the text for the user is returned (empty
// when all went well).
QString settings_manager::load()
{
    QString problem;
    const QString path = settings_file_path();
    QFile file(path);
    if (file.exists()) {
        QString error;
        int line = 0;
        int column = 0;
        // setContent fills line and column only on a parse error; a file that cannot be opened
        // leaves them at 0 and the error text empty.
        bool ok = file.open(QIODevice::ReadOnly) && m_document.setContent(&file, &error, &line, &column);
        file.close();
        // A well-formed file whose root element has another name is refused the same way as a
        // parse error.
        if (ok && !m_document.documentElement().isNull() && m_document.documentElement().tagName() != kRootName) {
            ok = false;
            error = QStringLiteral("the root element is not \"%1\"").arg(kRootName);
        }
        if (!ok) {
            m_document = QDomDocument();
            // In read-only mode the damaged file is left in place and no problem is reported; the
            // store simply starts empty.
            if (!is_read_only()) {
                keepAside(path);
                problem = QStringLiteral("The config xml contains errors. ") + QStringLiteral("\nError: ") + error
                    + QStringLiteral("\nLine: ") + QString::number(line) + QStringLiteral("\nColumn: ")
                    + QString::number(column);
            }
        }
    }
    m_root = m_document.firstChildElement(kRootName);
    if (m_root.isNull()) {
        m_root = m_document.createElement(kRootName);
        m_document.appendChild(m_root);
    }
    return problem;
}

void settings_manager::keepAside(const QString& path)
{
    // If the dated name is taken, -2, -3 and so on are appended until a free name is found; a
    // failed rename only logs, leaving the file where it was.
    const QString base = path + QStringLiteral(".bad-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        qDebug() << "The damaged settings file could not be kept aside as" << target;
}

void settings_manager::showMessage(const QString& text)
{
    if (is_read_only())
        return;
    MessageRunner runner;
    {
        std::lock_guard<std::mutex> lock(g_runnerMutex);
        runner = g_messageRunner;
    }
    if (runner) {
        runner(text);
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app)) {
        qWarning().noquote() << text;
        return;
    }
    // From another thread the box is queued to the application's thread; the text is captured by
    // value because this call may return first.
    if (QThread::currentThread() == app->thread())
        showDarkBox(text);
    else
        QMetaObject::invokeMethod(app, [text] { showDarkBox(text); }, Qt::QueuedConnection);
}

QDomElement settings_manager::category_element(SettingsCategory_enum category, bool create)
{
    const QString name = categoryName(category);
    if (name.isEmpty())
        return QDomElement();
    QDomElement element = m_root.firstChildElement(name);
    // Reads pass create as false, so looking up a missing category never adds an empty element to
    // the file.
    if (element.isNull() && create) {
        element = m_document.createElement(name);
        m_root.appendChild(element);
    }
    return element;
}

// A new, empty element of `key` at the end of its category, in place of the
// old one; null for a category the file does not hold.
QDomElement settings_manager::new_key_element(SettingsCategory_enum category, const QString& key)
{
    QDomElement group = category_element(category, true);
    if (group.isNull())
        return QDomElement();
    // Removing first replaces the key's first element and moves the rewritten key to the end of
    // its category.
    removeKey(group, key);
    QDomElement element = m_document.createElement(owned(key));
    group.appendChild(element);
    return element;
}

// A value of blanks only goes into a CDATA section: the XML reader drops
// whitespace-only text, which would lose the value at the next start.
QDomNode settings_manager::text_node(const QString& value)
{
    // Example: "   " becomes a CDATA section; "" and " a " become plain text nodes.
    if (!value.isEmpty() && value.trimmed().isEmpty())
        return m_document.createCDATASection(owned(value));
    return m_document.createTextNode(owned(value));
}

QString settings_manager::get_property(SettingsCategory_enum category, const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QDomElement group = category_element(category, false);
    if (group.isNull())
        return QString();
    // An attribute named after the key is read first and a child element of that name overrides
    // it: with both key="a" and <key>b</key>, the result is "b".
    QString value = group.attribute(key);
    const QDomElement element = group.firstChildElement(key);
    if (!element.isNull())
        value = element.text();
    return owned(value);
}

void settings_manager::set_property(SettingsCategory_enum category, const QString& key, const QString& value)
{
    // A refused key is dropped before the lock is taken, and nothing is written.
    if (!checkName(key))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    QDomElement element = new_key_element(category, key);
    if (!element.isNull())
        element.appendChild(text_node(value));
}

QMap<QString, QString> settings_manager::read_map(SettingsCategory_enum category, const QString& key,
                                                  bool list_form, const QString& item_tag,
                                                  const QString& attribute_name)
{
    QMap<QString, QString> map;
    // A missing category or key gives an empty map.
    const QDomElement group = category_element(category, false);
    const QDomElement element = group.isNull() ? QDomElement() : group.firstChildElement(key);
    if (element.isNull())
        return map;
    if (!list_form) {
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            map.insert(owned(attribute.name()), owned(attribute.value()));
        }
        return map;
    }
    for (QDomElement item = element.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        // List form: each child whose tag equals item_tag, ignoring case, maps its text to its
        // attribute_name value; a repeated text keeps the later item's value, and other children
        // are skipped.
        if (item.tagName().compare(item_tag, Qt::CaseInsensitive) == 0)
            map.insert(owned(item.text()), owned(item.attribute(attribute_name)));
    }
    return map;
}

void settings_manager::write_map(SettingsCategory_enum category, const QString& key,
                                 const QMap<QString, QString>& map, bool list_form, const QString& item_tag,
                                 const QString& attribute_name)
{
    // The key and, in list form, the item tag and attribute name must be valid names, or nothing
    // is written and the old value stays.
    if (!checkName(key) || (list_form && !checkName(item_tag)) || (list_form && !checkName(attribute_name)))
        return;
    QDomElement element = new_key_element(category, key);
    if (element.isNull())
        return;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!list_form) {
            // In attribute form each entry name becomes an attribute name, so a refused entry is
            // skipped while the others are still written.
            if (checkName(it.key()))
                element.setAttribute(owned(it.key()), owned(it.value()));
            continue;
        }
        QDomElement item = m_document.createElement(owned(item_tag));
        // In list form the map key is the item's text, so any text works there; the map value goes
        // into the attribute.
        item.setAttribute(owned(attribute_name), owned(it.value()));
        item.appendChild(text_node(it.key()));
        element.appendChild(item);
    }
}

QMap<QString, QString> settings_manager::get_advanced_property(SettingsCategory_enum category, const QString& key,
                                                               bool list_form, const QString& item_tag,
                                                               const QString& attribute_name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return read_map(category, key, list_form, item_tag, attribute_name);
}

void settings_manager::set_advanced_property(SettingsCategory_enum category, const QString& key,
                                             const QMap<QString, QString>& map, bool list_form,
                                             const QString& item_tag, const QString& attribute_name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    write_map(category, key, map, list_form, item_tag, attribute_name);
}

void settings_manager::set_advanced_property(SettingsCategory_enum category, const QString& key,
                                             const QString& entry, const QString& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read, change and write happen under one lock, so two callers setting different entries of
    // the same key do not lose each other's change.
    QMap<QString, QString> map = read_map(category, key, false, QString(), QString());
    map.insert(entry, value);
    write_map(category, key, map, false, QString(), QString());
}

void settings_manager::delete_advanced_property(SettingsCategory_enum category, const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QDomElement group = category_element(category, false);
    removeKey(group, key);
}

bool settings_manager::save()
{
    if (is_read_only())
        return true;
    const QString path = settings_file_path();
    QString error;
    {
        // m_saveMutex keeps two saves from writing the file at once; the document is serialized
        // under m_mutex and written after that lock is released, so other threads can keep reading
        // and setting values during the disk write.
        std::lock_guard<std::mutex> saveLock(m_saveMutex);
        QByteArray text;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            text = m_document.toByteArray(2);
        }
        QSaveFile file(path);
        // QSaveFile writes to a temporary file, and commit() replaces the settings file only if
        // every step succeeded; otherwise the old file stays as it was.
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
            return true;
        error = file.errorString();
        file.cancelWriting();
    }
    qDebug() << "The settings could not be written to" << path << ":" << error;
    // Outside the lock: the box runs an event loop, in which the settings
    // window may save again.
    showMessage(QStringLiteral("The settings could not be saved.") + QStringLiteral("\nFile: ") + path
                + QStringLiteral("\nError: ") + error);
    return false;
}

void settings_manager::register_settings_panel(SettingsCategory_enum category, settings_panel* page)
{
    const int slot = int(category);
    // A category outside the slot range is ignored, and the page is not taken over.
    if (slot < 0 || slot >= SettingsCategorySlotCount)
        return;
    settings_panel* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Registering the same page again is a no-op, so it is not deleted.
        if (m_pages[slot] == page)
            return;
        previous = m_pages[slot];
        m_pages[slot] = page;
    }
    // The replaced page is deleted after the new one is in place and outside m_mutex, so nothing
    // the deletion runs can block on the store's lock.
    delete previous;
}

settings_panel* settings_manager::getSettingsPannel(SettingsCategory_enum category)
{
    const int slot = int(category);
    if (slot < 0 || slot >= SettingsCategorySlotCount)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pages[slot];
}

void settings_manager::delete_pages()
{
    // Guarded pointers: a page registered twice, or a child of another page,
    // is deleted once.
    std::vector<QPointer<settings_panel>> pages;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (QPointer<settings_panel>& page : m_pages) {
            pages.push_back(page);
            page = nullptr;
        }
    }
    for (const QPointer<settings_panel>& page : pages)
        delete page.data();
}

// The settings window, created on first use under the main window (GUI
// thread only).
QWidget* settings_manager::window_frame()
{
    QWidget* main = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_window)
            return m_window;
        main = m_mainWindow;
    }
    // The main window is read under the lock and the window is built after it is released, so no
    // widget code runs while m_mutex is held.
    auto* window = new dj::settings_window(main);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_window = window;
    return window;
}

void settings_manager::show_settings_window(bool rebuild)
{
    auto* window = static_cast<dj::settings_window*>(window_frame());
    window->applyStyles();
    if (rebuild) {
        // A rebuild empties the window and adds one panel per registered page in slot order, named
        // after its category; the pages are copied under the lock so the panels are added without
        // it.
        window->remove_all_panels();
        std::array<QPointer<settings_panel>, SettingsCategorySlotCount> pages;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pages = m_pages;
        }
        for (int slot = 0; slot < SettingsCategorySlotCount; ++slot) {
            if (pages[slot])
                window->add_panel(categoryName(SettingsCategory_enum(slot)), pages[slot]);
        }
    }
    if (QWidget* main = main_window())
        window->setGeometry(0, 0, main->width(), main->height());
    // Without a rebuild the window only becomes visible; a rebuild also opens the settings and
    // brings the window to the front.
    if (!rebuild) {
        window->setVisible(true);
        return;
    }
    window->show_settings(true);
    window->activateWindow();
    window->raise();
}

void settings_manager::hide_settings_window(bool close_pages)
{
    QPointer<QWidget> window;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        window = m_window;
    }
    if (window)
        static_cast<dj::settings_window*>(window.data())->hide_settings(close_pages);
}

void settings_manager::set_main_window(QWidget* previous, QWidget* main_window)
{
    QPointer<QWidget> window;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A compare-and-set: with A as the main window, set_main_window(B, C) is ignored and
        // set_main_window(A, nullptr) clears it; with no main window yet, previous is not checked.
        if (m_mainWindow && previous != m_mainWindow)
            return;
        m_mainWindow = main_window;
        window = m_window;
    }
    // The settings window sits on the main window; when the main window goes
    // away it becomes a window of its own again, so it and the pages on it
    // are not destroyed with the main window.
    if (window)
        window->setParent(main_window);
}

QWidget* settings_manager::main_window() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mainWindow;
}

QWidget* settings_manager::settings_window() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_window;
}

} // namespace dj
