#include "app/core/panel_expression.h"

#include "ui/elements/types/virtual_panel.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FakePanel : public dj::Virtual_panel {
public:
    FakePanel(QString id, int group, QWidget* parent) : Virtual_panel(parent), m_id(std::move(id)), m_group(group) {}
    QString get_id() override { return m_id; }
    int get_group_id() override { return m_group; }

private:
    QString m_id;
    int m_group;
};

// Panels A, B, C form group 1; P, Q, R belong to no group. All sit in one
// laid-out window.
class OperatePanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        for (const auto& [name, group] : {std::pair{"A", 1}, {"B", 1}, {"C", 1}, {"P", -1}, {"Q", -1}, {"R", -1}}) {
            auto* panel = new FakePanel(name, group, m_window.get());
            layout->addWidget(panel);
            m_panels[name].append(panel);
        }
        m_groups[1] = {"A", "B", "C"};
    }

    QStringList run(QStringList visible, const QString& expression, bool apply = false)
    {
        const QStringList result = dj::operate_panels(visible, expression, m_panels, m_groups, apply);
        EXPECT_EQ(result, visible) << "the list given is updated the same way";
        return result;
    }

    QWidget* widget(const QString& name) { return m_panels.value(name).value(0); }

    std::unique_ptr<QWidget> m_window;
    QHash<QString, QList<QWidget*>> m_panels;
    QHash<int, QList<QString>> m_groups;
};

struct ExpressionCase {
    QStringList visible;
    QString expression;
    QStringList expected;
};

const ExpressionCase kExpressionCases[] = {
    {{"P"}, "P ^ Q", {"P", "Q"}},              // left side visible: the right is shown
    {{}, "P ^ Q", {"P"}},                       // left side hidden: it is shown
    {{"Q"}, " ^ Q", {"Q"}},                     // an empty name is never visible: the empty left side,
    {{}, " ^ Q", {}},                           // which shows nothing, is the target
    {{}, "^Q", {}},
    {{"P"}, "P; ^ Q", {"P"}},                   // an empty name on the left keeps it the target
    {{"P"}, "P;^Q", {"P"}},
    {{"P", "Q"}, "P;;Q ^ R", {"P", "Q"}},
    {{"P", "Q"}, " P ; Q ^ R ", {"P", "Q", "R"}},
    {{"P"}, "P;Q ^ R", {"P", "Q"}},             // only part of the left side visible
    {{}, "P ^ Q ^ R", {"P"}},                   // more than one "^": the first part only
    {{}, "P;Missing", {"P"}},                   // a name without widgets adds nothing
    {{}, "p", {}},                              // names are case-sensitive
    {{"B", "P"}, "A", {"P", "A"}},              // showing A hides its group mate B
    {{"P", "A"}, "A", {"P", "A"}},              // showing it again changes nothing
    {{"A", "B", "C"}, "A;B", {"A", "B"}},       // both shown, the third mate hidden
    {{"B"}, "B ^ C", {"C"}},
    {{"C"}, "B ^ C", {"B"}},
};

TEST_F(OperatePanels, ComputesTheNewVisibleList)
{
    for (const ExpressionCase& c : kExpressionCases)
        EXPECT_EQ(run(c.visible, c.expression), c.expected)
            << "'" << c.expression.toStdString() << "' from " << c.visible.join(',').toStdString();
}

// The name-only form against the widget form: the table above, then a
// registry as the main window builds it (ungrouped panels under group -1, a
// name with two widgets, a null entry) with visible lists that repeat names.
TEST_F(OperatePanels, TheNameOnlyFormGivesTheWidgetFormsList)
{
    const auto both = [this](const QStringList& visible, const QString& expression) {
        QStringList byWidgets = visible;
        QStringList byNames = visible;
        const QStringList widgetResult = dj::operate_panels(byWidgets, expression, m_panels, m_groups, false);
        const QStringList nameResult = dj::operate_panel_names(byNames, expression, m_panels, m_groups);
        EXPECT_EQ(nameResult, byNames) << "the list given is updated the same way";
        EXPECT_EQ(nameResult, widgetResult)
            << "'" << expression.toStdString() << "' from " << visible.join(',').toStdString();
        return nameResult;
    };
    for (const ExpressionCase& c : kExpressionCases)
        EXPECT_EQ(both(c.visible, c.expression), c.expected);

    m_groups[-1] = {"P", "Q", "R"};
    m_panels["B"].append(new FakePanel("B", 1, m_window.get()));
    m_groups[1].append("B");
    m_panels["C"].append(nullptr);
    m_groups[2] = {"Q", "S"};
    auto* s = new FakePanel("S", 2, m_window.get());
    m_panels["S"] = {s};
    auto* q = new FakePanel("Q", 2, m_window.get());
    m_panels["Q"] = {q};
    m_groups[-1].removeAll("Q");
    const std::pair<QStringList, QString> rows[] = {
        {{"B", "B", "P"}, "A"},        // both widgets of B hide both of its entries
        {{"C", "C", "A"}, "B"},        // C's null entry hides nothing more
        {{"S", "P", "S"}, "Q;R"},
        {{"Q", "S"}, "Q ^ S"},
        {{"A", "B", "Q"}, "B;S"},
        {{}, "P;P;Q"},
    };
    for (const auto& [visible, expression] : rows)
        both(visible, expression);
}

// Registered as the main window does it, the ungrouped panels are listed
// under -1: showing one beside a grouped panel leaves the others shown.
TEST_F(OperatePanels, UngroupedPanelsAreNoGroupOfTheirOwn)
{
    m_groups[-1] = {"P", "Q", "R"};
    for (const char* name : {"P", "Q", "R", "B"})
        widget(name)->show();
    const QStringList expected{"Q", "R", "A", "P"};
    EXPECT_EQ(run({"B", "Q", "R"}, "A;P", true), expected);
    EXPECT_FALSE(widget("Q")->isHidden());
    EXPECT_FALSE(widget("R")->isHidden());
    EXPECT_TRUE(widget("B")->isHidden());
    QStringList byNames{"B", "Q", "R"};
    EXPECT_EQ(dj::operate_panel_names(byNames, "A;P", m_panels, m_groups), expected);
}

TEST_F(OperatePanels, ApplyShowsAndHidesTheWidgets)
{
    for (const char* name : {"A", "B", "C", "P"})
        widget(name)->hide();
    widget("B")->show();

    const QStringList result = run({"B"}, "A;P", true);

    EXPECT_EQ(result, QStringList({"A", "P"}));
    EXPECT_FALSE(widget("A")->isHidden());
    EXPECT_FALSE(widget("P")->isHidden());
    EXPECT_TRUE(widget("B")->isHidden());
    EXPECT_TRUE(widget("C")->isHidden());
    EXPECT_TRUE(m_window->layout()->isEnabled()) << "the parent layout is enabled again";
}

TEST_F(OperatePanels, ComputingOnlyLeavesWidgetsAndDisabledLayoutsAlone)
{
    widget("A")->hide();
    widget("B")->show();
    run({"B"}, "A", false);
    EXPECT_TRUE(widget("A")->isHidden());
    EXPECT_FALSE(widget("B")->isHidden());

    m_window->layout()->setEnabled(false);
    run({}, "A", true);
    EXPECT_FALSE(m_window->layout()->isEnabled()) << "a layout disabled before stays disabled";
}

TEST_F(OperatePanels, SkipsNullWidgetsAndWidgetsThatAreNotPanels)
{
    QWidget plain(m_window.get());
    plain.hide();
    m_panels["P"].prepend(nullptr);
    m_panels["X"] = {&plain, nullptr};
    m_groups[1].append("X");

    EXPECT_EQ(run({}, "P;X", true), QStringList({"P"}));
    EXPECT_FALSE(plain.isHidden()) << "a plain widget is still shown";
    EXPECT_EQ(run({"X"}, "A", true), QStringList({"X", "A"}));
}

} // namespace
