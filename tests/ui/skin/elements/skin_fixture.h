#pragma once
// The fixture of the skin element tests: the bench's engine, the skin's test
// window wired to it as the start-up wires the live window, and the skin's
// font substitutes. Leaves are built from the list of the button tables.
#include "ui/skin/elements/skin_button_leaves.h"
#include "ui/skin/elements/skin_fonts.h"
#include "ui/support/skin_test_window.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace orvane::test::skin {

using views::BenchEngine;
using views::Command;
using views::SkinTestWindow;

inline const dj::view::skin_button_leaf* findLeaf(const QString& name)
{
    for (const dj::view::skin_button_leaf& leaf : dj::view::skin_button_leaves()) {
        if (name == QLatin1String(leaf.name))
            return &leaf;
    }
    return nullptr;
}

inline QStringList fieldsOf(const dj::view::skin_button_leaf& leaf)
{
    return QString::fromUtf8(leaf.descriptor).split(QLatin1Char(';'));
}

// The class name as the compiler knows it, "dj::view::play_button_deck1".
inline std::string className(const QObject& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      &std::free);
    return status == 0 ? std::string(plain.get()) : std::string(mangled);
}

class SkinElementsTest : public ::testing::Test {
protected:
    SkinElementsTest()
    {
        dj::view::install_skin_font_substitutes();
        engine.connect(&window);
        engine.commands();
        window.sent.clear();
        window.received.clear();
    }

    // Builds the leaf of this class name in the window (or in `parent`) at
    // 10, 10 and shows it, unless it hid itself.
    dj::view::skin_buttons* make(const QString& name, QWidget* parent = nullptr)
    {
        const dj::view::skin_button_leaf* leaf = findLeaf(name);
        if (!leaf) {
            ADD_FAILURE() << "no leaf " << name.toStdString();
            return nullptr;
        }
        dj::view::skin_buttons* button = leaf->make(parent ? parent : &window);
        button->move(10, 10);
        if (!(button->isHidden() && button->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            button->show();
        return button;
    }

    BenchEngine engine;
    SkinTestWindow window;
};

}  // namespace orvane::test::skin
