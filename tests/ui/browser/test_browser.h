#pragma once
// A browser made for a test. Its tree's first node would load its source
// into the table 250 ms later, over the list the test shows: that load is
// called off. A typed search runs without the typing pause.
#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/support/skin_test_window.h"

#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <vector>

inline dj::view::browser_view* makeTestBrowser(QWidget* parent, const QString& descriptor)
{
    auto* browser = new dj::view::browser_view(parent, descriptor);
    browser->tree()->updateTimer()->stop();
    browser->searchPause()->setInterval(0);
    return browser;
}

// The descriptor of a browser on this channel ("default" or a number) in the
// tests' look: Arial 8 on black.
inline QString testBrowserDescriptor(const QString& channel)
{
    return channel + QStringLiteral(";Arial,8,-1,5,50,0,0,0,0,0;#000000");
}

// The window shown (at least 800 x 450) with the browser laid out at this
// size; false when the window is never exposed (the browser is then left as
// it was).
[[nodiscard]] inline bool showTestBrowserAt(QWidget* window, dj::view::browser_view* browser, int width, int height)
{
    window->resize(std::max(width, 800), std::max(height, 450));
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    browser->setGeometry(0, 0, width, height);
    browser->show();
    return true;
}

// The actions of this kind that reached the window since it was last
// cleared.
inline std::vector<orvane::test::views::SkinTestWindow::Received> receivedBy(
    const orvane::test::views::SkinTestWindow& window, dj::UIActionEnum action)
{
    std::vector<orvane::test::views::SkinTestWindow::Received> found;
    for (const auto& r : window.received)
        if (r.action == action)
            found.push_back(r);
    return found;
}
