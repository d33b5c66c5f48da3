#include "app/base/settings_manager.h"

#include "app/base/folders.h"
#include "app/base/settings_ui.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <atomic>
#include <filesystem>
#include <system_error>

namespace dj {

namespace {

std::mutex g_instanceMutex;
settings_manager* g_instance = nullptr;
std::atomic<bool> g_readOnly{false};
std::mutex g_hooksMutex;  // the runner and the factory
settings_manager::MessageRunner g_messageRunner;
settings_manager::WindowFactory g_windowFactory;

// Creates the folder of `path` when missing; the cause when that failed,
// naming the folder, else an empty text.
QString makeFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    std::error_code failure;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), failure);
    if (!failure)
        return QString();
    return QStringLiteral("The folder %1 could not be created: %2")
        .arg(folder, QString::fromLocal8Bit(failure.message().c_str()));
}

} // namespace

settings_manager* settings_manager::instance()
{
    settings_manager* store = nullptr;
    QString problem;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (!g_instance) {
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
        store = g_instance;
        g_instance = nullptr;
    }
    if (!store)
        return;
    store->save();
    if (settings_ui* ui = store->m_ui.get())
        ui->delete_pages();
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
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_messageRunner = std::move(runner);
}

void settings_manager::set_window_factory(WindowFactory factory)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_windowFactory = std::move(factory);
}

QString settings_manager::settings_file_path()
{
    return get_user_directory() + QStringLiteral("/config.xml");
}

settings_manager::settings_manager() = default;

settings_manager::~settings_manager() = default;

// Reads the file. A damaged file is kept aside under a dated name and the
// store starts empty; a file that cannot be read stays where it is and the
// store starts empty without ever writing it. Returns the text for the user
// (empty when all went well).
QString settings_manager::load()
{
    const QString path = settings_file_path();
    if (!is_read_only())
        removeStaleSaveCopies(path);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QString();
    const settings_document::ReadResult result = m_document.read(path);
    if (result.status == settings_document::ReadResult::Read || is_read_only())
        return QString();
    const QString file = QStringLiteral("\nFile: ") + path;
    const QString notSaved =
        QStringLiteral("\nThe program runs with the default settings and saves no settings until it is started again.");
    if (result.status == settings_document::ReadResult::Unreadable) {
        m_keepFile = true;
        return QStringLiteral("The settings file cannot be read.") + file + QStringLiteral("\nError: ") + result.error
            + QStringLiteral("\nThe file is left as it is.") + notSaved;
    }
    QString text = QStringLiteral("The config xml contains errors. ") + QStringLiteral("\nError: ") + result.error
        + QStringLiteral("\nLine: ") + QString::number(result.line) + QStringLiteral("\nColumn: ")
        + QString::number(result.column);
    const QString kept = keepAside(path);
    if (kept.isEmpty()) {
        m_keepFile = true;
        return text + file + QStringLiteral("\nThe file could not be kept aside and is left as it is.") + notSaved;
    }
    return text + QStringLiteral("\nThe damaged file was kept aside as ") + kept;
}

// The dated name the damaged file now has, or an empty text when it could
// not be renamed.
QString settings_manager::keepAside(const QString& path)
{
    const QString base = path + QStringLiteral(".bad-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(path, target))
        return target;
    qDebug() << "The damaged settings file could not be kept aside as" << target;
    return QString();
}

// A save writes a temporary copy beside the file (its name plus a dot and
// six random letters) and renames it over the file; a process killed during
// the write leaves the copy behind. Only this process writes the file (the
// program holds the settings lock), so any such copy is stale. A name of six
// lower-case letters is left alone: it may be the user's own ("backup").
void settings_manager::removeStaleSaveCopies(const QString& path)
{
    const QFileInfo file(path);
    QDir folder = file.absoluteDir();
    static const QRegularExpression copyName(QStringLiteral("^[A-Za-z]{6}$"));
    const QString prefix = file.fileName() + QLatin1Char('.');
    const QStringList names = folder.entryList(QStringList{prefix + QStringLiteral("??????")},
                                               QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString random = name.mid(prefix.size());
        if (!copyName.match(random).hasMatch() || random == random.toLower())
            continue;
        if (folder.remove(name))
            qDebug() << "Removed the stale settings copy" << folder.filePath(name);
    }
}

void settings_manager::showMessage(const QString& text)
{
    if (is_read_only())
        return;
    MessageRunner runner;
    {
        std::lock_guard<std::mutex> lock(g_hooksMutex);
        runner = g_messageRunner;
    }
    if (runner)
        runner(text);
    else
        qWarning().noquote() << text;
}

QString settings_manager::get_property(SettingsCategory_enum category, const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_document.value(category, key);
}

void settings_manager::set_property(SettingsCategory_enum category, const QString& key, const QString& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_document.setValue(category, key, value);
}

QMap<QString, QString> settings_manager::get_advanced_property(SettingsCategory_enum category, const QString& key,
                                                               bool list_form, const QString& item_tag,
                                                               const QString& attribute_name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_document.map(category, key, list_form, item_tag, attribute_name);
}

void settings_manager::set_advanced_property(SettingsCategory_enum category, const QString& key,
                                             const QMap<QString, QString>& map, bool list_form,
                                             const QString& item_tag, const QString& attribute_name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_document.setMap(category, key, map, list_form, item_tag, attribute_name);
}

void settings_manager::set_advanced_property(SettingsCategory_enum category, const QString& key,
                                             const QString& entry, const QString& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QMap<QString, QString> map = m_document.map(category, key, false, QString(), QString());
    map.insert(entry, value);
    m_document.setMap(category, key, map, false, QString(), QString());
}

void settings_manager::delete_advanced_property(SettingsCategory_enum category, const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_document.remove(category, key);
}

bool settings_manager::save()
{
    if (is_read_only())
        return true;
    const QString path = settings_file_path();
    if (m_keepFile) {
        qDebug() << "The settings are not saved: the file" << path << "is left as it was found";
        return false;
    }
    QString error = makeFolderOf(path);
    if (error.isEmpty()) {
        std::lock_guard<std::mutex> saveLock(m_saveMutex);
        QByteArray text;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            text = m_document.text();
        }
        QSaveFile file(path);
        // The flush before the commit: a small file's refused write shows
        // only there, and the commit would replace the old file with a cut one.
        // The file holds the accounts' values (a scrambled token without a
        // secret store): readable and writable by its owner only, whatever
        // mode an older file had (the copy that replaces it gets 0600).
        if (file.open(QIODevice::WriteOnly) && file.setPermissions(kSettingsFileMode) && file.write(text) == text.size()
            && file.flush() && file.commit())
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

settings_ui* settings_manager::ui() const
{
    std::lock_guard<std::mutex> lock(m_uiMutex);
    if (!m_ui) {
        WindowFactory factory;
        {
            std::lock_guard<std::mutex> hooks(g_hooksMutex);
            factory = g_windowFactory;
        }
        if (factory)
            m_ui = factory();
    }
    return m_ui.get();
}

void settings_manager::register_settings_panel(SettingsCategory_enum category, settings_panel* page)
{
    if (settings_ui* side = ui())
        side->register_settings_panel(category, page);
    else
        qWarning() << "Settings: no settings window in this program; the page is not taken";
}

settings_panel* settings_manager::getSettingsPannel(SettingsCategory_enum category)
{
    settings_ui* side = ui();
    return side ? side->settings_page(category) : nullptr;
}

void settings_manager::show_settings_window(bool rebuild)
{
    if (settings_ui* side = ui())
        side->show_settings_window(rebuild);
    else
        qWarning() << "Settings: no settings window in this program";
}

void settings_manager::hide_settings_window(bool close_pages)
{
    if (settings_ui* side = ui())
        side->hide_settings_window(close_pages);
}

void settings_manager::set_main_window(QWidget* previous, QWidget* main_window)
{
    if (settings_ui* side = ui())
        side->set_main_window(previous, main_window);
}

QWidget* settings_manager::main_window() const
{
    settings_ui* side = ui();
    return side ? side->main_window() : nullptr;
}

QWidget* settings_manager::settings_window() const
{
    settings_ui* side = ui();
    return side ? side->settings_window() : nullptr;
}

} // namespace dj

#include "moc_settings_manager.cpp"
