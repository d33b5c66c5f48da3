// The fixture comparison of a form built on the skin's test window (declared
// in widget_tree_dump.h; part of the views bench, which has the window).
#include "ui/support/skin_test_window.h"
#include "ui/support/widget_tree_dump.h"

namespace orvane::test::views {

::testing::AssertionResult formMatchesFixture(const std::function<QWidget*(SkinTestWindow&)>& build,
                                              const QString& fixturePath)
{
    SkinTestWindow window;
    QWidget* root = build(window);
    if (!root)
        return ::testing::AssertionFailure() << "the form gave no widget to dump";
    return treeMatchesFixture(root, fixturePath);
}

}  // namespace orvane::test::views
