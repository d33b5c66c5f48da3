#pragma once
// Helpers of the settings store tests: a fresh store over a settings file
// written by the test, captured messages and a canonical form of XML files.
#include "app/base/settings_manager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace orvane::test {

// One line per element: indentation, name, sorted attributes and own text.
inline void canonicalElement(const QDomElement& element, int depth, QString& out)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        attributes << a.name() + QLatin1Char('=') + a.value();
    }
    std::sort(attributes.begin(), attributes.end());
    QString text;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText())
            text += n.toText().data();
    }
    out += QString(depth * 2, QLatin1Char(' ')) + element.tagName();
    if (!attributes.isEmpty())
        out += QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    if (!text.isEmpty())
        out += QStringLiteral(" \"") + text + QLatin1Char('"');
    out += QLatin1Char('\n');
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        canonicalElement(child, depth + 1, out);
}

inline QString canonicalXml(const QByteArray& xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return QStringLiteral("<not xml>");
    QString out;
    canonicalElement(document.documentElement(), 0, out);
    return out;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(data), data.size());
}

// Each test starts without a store, without a settings file and with its
// messages captured; the store left by a test is dropped without writing.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dropStore();
        path = dj::settings_manager::settings_file_path();
        removeSettingsFiles();
        dj::settings_manager::set_message_runner([this](const QString& text) { messages << text; });
    }

    void TearDown() override
    {
        dropStore();
        dj::settings_manager::set_message_runner({});
        removeSettingsFiles();
    }

    static void dropStore()
    {
        dj::settings_manager::set_read_only(true);
        dj::settings_manager::release();
        dj::settings_manager::set_read_only(false);
    }

    QStringList keptAsideFiles() const
    {
        return QDir(QFileInfo(path).absolutePath())
            .entryList(QStringList{QStringLiteral("config.xml.bad-*")}, QDir::Files, QDir::Name);
    }

    void removeSettingsFiles() const
    {
        QDir folder(QFileInfo(path).absolutePath());
        for (const QString& name : keptAsideFiles())
            folder.remove(name);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }

    QString path;
    QStringList messages;
};

// One settings page under test in a fresh store: the fixture's build() makes
// `built`; control() finds one of its widgets by object name; ok() and
// cancel() are the window's two steps on the page alone.
template <typename Page>
class SettingsPageTest : public SettingsStoreTest {
protected:
    template <typename T>
    T* control(const char* name) const
    {
        T* found = built->template findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    void ok()
    {
        built->apply_settings();
        built->close_settings();
    }
    void cancel()
    {
        built->cancel_settings();
        built->close_settings();
    }

    std::unique_ptr<Page> built;
};

} // namespace orvane::test
