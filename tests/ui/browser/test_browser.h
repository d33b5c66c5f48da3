#pragma once
// A browser made for a test. Its tree's first node would load its source
// into the table 250 ms later, over the list the test shows: that load is
// called off. A typed search runs without the typing pause.
#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"

#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

inline dj::view::browser_view* makeTestBrowser(QWidget* parent, const QString& descriptor)
{
    auto* browser = new dj::view::browser_view(parent, descriptor);
    browser->tree()->updateTimer()->stop();
    browser->searchPause()->setInterval(0);
    return browser;
}
