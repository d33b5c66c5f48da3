// The deck panel forms as trees: each form on its host against the fixture
// written by hand, the differences between the two decks against the list of
// accepted differences, the hosts after the set-up and the texts of the
// translation step.
#include "ui/elements/types/virtual_panel.h"
#include "ui/skin/deckforms/deck_forms_fixture.h"
#include "ui/support/widget_tree_dump.h"

#include "app/core/panel_expression.h"

#include <QtCore/QHash>
#include <QtWidgets/QAbstractButton>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

using orvane::test::skin::buttonsBelow;
using orvane::test::skin::DeckFormsTest;
using orvane::test::skin::expectButtonTexts;
using orvane::test::skin::loopButtonsOf;
using orvane::test::skin::OneTextTranslator;
using orvane::test::skin::shownWidgetsOf;
using orvane::test::views::dumpWidgetTree;
using orvane::test::views::readTreeFixture;
using orvane::test::views::treeDifference;
using orvane::test::views::treeMatchesFixture;

QString fixture(const char* name) { return QStringLiteral(DECK_FORMS_FIXTURES "/") + QLatin1String(name); }

// One line of a tree dump as its object's name and its fields in order:
// "kind", "class" and every key=value; a spacer is named after its place.
struct DumpedObject {
    QString name;
    std::vector<std::pair<QString, QString>> fields;
};

// The line's tokens: separated by blanks outside double quotes, where \"
// stands for a quote (a style sheet is one token).
QStringList tokensOf(const QString& line)
{
    QStringList tokens;
    QString token;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == QLatin1Char('\\') && i + 1 < line.size()) {
            token += c;
            token += line[++i];
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            token += c;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (!token.isEmpty())
                tokens << token;
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.isEmpty())
        tokens << token;
    return tokens;
}

DumpedObject parseLine(const QString& line)
{
    const QStringList tokens = tokensOf(line);
    DumpedObject object;
    object.fields.emplace_back(QStringLiteral("kind"), tokens.value(0));
    int next = 1;
    if (tokens.value(0) != QLatin1String("spacer")) {
        object.name = tokens.value(1);
        object.fields.emplace_back(QStringLiteral("name"), tokens.value(1));
        object.fields.emplace_back(QStringLiteral("class"), tokens.value(2));
        next = 3;
    }
    for (int i = next; i < tokens.size(); ++i) {
        const qsizetype equals = tokens[i].indexOf(QLatin1Char('='));
        object.fields.emplace_back(tokens[i].left(equals), tokens[i].mid(equals + 1));
    }
    if (object.name.isEmpty()) {
        for (const auto& [key, value] : object.fields) {
            if (key == QLatin1String("in"))
                object.name = QStringLiteral("spacer@") + value;
        }
    }
    return object;
}

// The fields that name another object of the form: "parent", "in" and
// "layout", the last two with a ":<index>" place after the name.
bool isReference(const QString& key)
{
    return key == QLatin1String("parent") || key == QLatin1String("in") || key == QLatin1String("layout");
}

// The dump of a form's host with two more fields on each panel element
// (its id and group) and on each button (its text).
std::vector<DumpedObject> describe(QWidget* host)
{
    std::vector<DumpedObject> objects;
    for (const QString& line : dumpWidgetTree(host)) {
        DumpedObject object = parseLine(line);
        QWidget* widget = object.name == host->objectName() ? host : host->findChild<QWidget*>(object.name);
        if (auto* panel = dynamic_cast<dj::Virtual_panel*>(widget)) {
            object.fields.emplace_back(QStringLiteral("id"), panel->get_id());
            object.fields.emplace_back(QStringLiteral("group"), QString::number(panel->get_group_id()));
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            object.fields.emplace_back(QStringLiteral("text"), button->text());
        objects.push_back(std::move(object));
    }
    return objects;
}

// The value of the field `key`, or null when the object has no such field.
const QString* fieldOf(const DumpedObject& object, const QString& key)
{
    for (const auto& [name, value] : object.fields) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

// Compares the two forms object by object, each field of deck 1's object
// with the same field of deck 2's; a reference to another object of the form
// is compared through the pairs (deck 2's object that stands where deck 1's
// stands). Every difference as "<deck 1's object> <field> <deck 1's value>
// <deck 2's value>", "-" for the value of a field that one object lacks.
QStringList differences(QWidget* first, QWidget* second)
{
    const std::vector<DumpedObject> one = describe(first);
    const std::vector<DumpedObject> two = describe(second);
    if (one.size() != two.size())
        return {QStringLiteral("object count %1 %2").arg(one.size()).arg(two.size())};
    QHash<QString, QString> counterpart;  // deck 2's name -> deck 1's name
    for (size_t i = 0; i < one.size(); ++i)
        counterpart.insert(two[i].name, one[i].name);
    const QString missing = QStringLiteral("-");
    QStringList found;
    for (size_t i = 0; i < one.size(); ++i) {
        for (const auto& [key, value] : one[i].fields) {
            const QString* other = fieldOf(two[i], key);
            QString seen = other ? *other : missing;
            if (other && isReference(key)) {
                const qsizetype colon = seen.indexOf(QLatin1Char(':'));
                const QString referred = colon < 0 ? seen : seen.left(colon);
                if (counterpart.contains(referred))
                    seen = counterpart.value(referred) + (colon < 0 ? QString() : seen.mid(colon));
            }
            if (value != seen)
                found << QStringLiteral("%1 %2 %3 %4").arg(one[i].name, key, value, other ? *other : missing);
        }
        for (const auto& [key, value] : two[i].fields) {
            if (!fieldOf(one[i], key))
                found << QStringLiteral("%1 %2 %3 %4").arg(one[i].name, key, missing, value);
        }
    }
    return found;
}

TEST_F(DeckFormsTest, EachFormOnItsHostMatchesItsFixture)
{
    EXPECT_TRUE(treeMatchesFixture(host1, fixture("deck1_panel_widget.tree")));
    EXPECT_TRUE(treeMatchesFixture(host2, fixture("deck2_panel_widget.tree")));
}

TEST_F(DeckFormsTest, TheDecksDifferOnlyAsListed)
{
    QString error;
    const QStringList accepted = readTreeFixture(fixture("deck_differences.txt"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString report = treeDifference(accepted, differences(host1, host2), 40);
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
}

TEST_F(DeckFormsTest, HostsKeepTheirNamesAndShowOnlyTheTrackPanelAcrossTheirWidth)
{
    showAt(1920, 1080);
    struct Form {
        QWidget* host;
        const char* name;
        QWidget* panels[4];
    };
    const Form forms[] = {
        {host1, "Deck1_subwidget", {deck1.deck, deck1.sampler, deck1.arranger, deck1.input}},
        {host2, "Deck2_subwidget", {deck2.deck, deck2.sampler, deck2.arranger, deck2.input}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        QWidget* host = form.host;
        EXPECT_EQ(host->objectName(), QLatin1String(form.name));
        EXPECT_EQ(host->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(host->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(host->minimumSize(), QSize(0, 263));
        EXPECT_EQ(host->maximumSize(), QSize(2000, 380));
        EXPECT_EQ(host->height(), 263);
        EXPECT_EQ(host->layout()->minimumSize().width(), 399);  // the shown panel's minimum
        EXPECT_TRUE(form.panels[0]->isVisible());
        for (int i = 1; i < 4; ++i)
            EXPECT_TRUE(form.panels[i]->isHidden()) << form.panels[i]->objectName().toStdString();
        EXPECT_EQ(form.panels[0]->geometry(), QRect(QPoint(0, 0), host->size()));
    }
    EXPECT_TRUE(deck1.input->children().size() == 1 && deck1.input->layout()->count() == 0);  // only its empty layout
}

TEST_F(DeckFormsTest, AnUnnamedHostIsNamedAfterItsForm)
{
    QWidget plain1(&window);
    QWidget plain2(&window);
    Ui_deck1_panel_widget form1{};
    Ui_deck2_panel_widget form2{};
    form1.setupUi(&plain1);
    form2.setupUi(&plain2);
    EXPECT_EQ(plain1.objectName(), QStringLiteral("deck1_panel_widget"));
    EXPECT_EQ(plain2.objectName(), QStringLiteral("deck2_panel_widget"));
    EXPECT_EQ(plain1.size(), QSize(1979, 263));
    EXPECT_EQ(plain2.size(), QSize(1948, 263));
}

TEST_F(DeckFormsTest, EachFormHolds356MembersOfTheStatedKinds)
{
    for (QWidget* host : {host1, host2}) {
        SCOPED_TRACE(host->objectName().toStdString());
        const std::vector<DumpedObject> objects = describe(host);
        ASSERT_EQ(objects.size(), 1u + 356u);  // the host, then the members
        QHash<QString, int> kinds;
        for (size_t i = 1; i < objects.size(); ++i) {
            const QString kind = objects[i].fields[0].second;
            const QString cls = kind == QLatin1String("spacer") ? kind : objects[i].fields[2].second;
            ++kinds[cls.startsWith(QLatin1String("dj::view::")) ? QStringLiteral("element") : cls];
        }
        EXPECT_EQ(kinds.value(QStringLiteral("element")), 215);
        EXPECT_EQ(kinds.value(QStringLiteral("QWidget")), 16);
        EXPECT_EQ(kinds.value(QStringLiteral("QFrame")), 5);
        EXPECT_EQ(kinds.value(QStringLiteral("QHBoxLayout")), 56);
        EXPECT_EQ(kinds.value(QStringLiteral("QVBoxLayout")), 26);
        EXPECT_EQ(kinds.value(QStringLiteral("spacer")), 38);
    }
}

TEST_F(DeckFormsTest, TheTranslationStepTitlesTheHostAndLabelsAllButtons)
{
    const std::vector<QAbstractButton*> loops1 = loopButtonsOf(deck1);
    const std::vector<QAbstractButton*> loops2 = loopButtonsOf(deck2);
    // All 150 buttons of a form.
    const auto expectTexts = [](QWidget* host, const std::vector<QAbstractButton*>& loops, const QString& placeholder) {
        const std::vector<QAbstractButton*> buttons = buttonsBelow(host);
        EXPECT_EQ(buttons.size(), 150u);
        expectButtonTexts(buttons, loops, placeholder);
    };
    const QString placeholder = QStringLiteral("PushButton");
    for (QWidget* host : {host1, host2})
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Form"));
    expectTexts(host1, loops1, placeholder);
    expectTexts(host2, loops2, placeholder);

    // Again: nothing changes.
    deck1.retranslateUi(host1);
    deck2.retranslateUi(host2);
    expectTexts(host1, loops1, placeholder);
    expectTexts(host2, loops2, placeholder);

    // A translation for deck 1's form: 151 look-ups in its context (the
    // title and the 150 buttons), its buttons translated, deck 2's not.
    OneTextTranslator translator("deck1_panel_widget", "PushButton", QStringLiteral("Knopf"));
    QCoreApplication::installTranslator(&translator);
    deck1.retranslateUi(host1);
    deck2.retranslateUi(host2);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(translator.lookups(), 151);
    expectTexts(host1, loops1, QStringLiteral("Knopf"));
    expectTexts(host2, loops2, placeholder);
    EXPECT_EQ(host1->windowTitle(), QStringLiteral("Form"));
}

TEST_F(DeckFormsTest, PanelsSwitchWithinTheirDeckAndShareTheRowEqually)
{
    showAt(1920, 1080);
    // The registry as the main window fills it: deck 1's form first, each
    // form's deck, arranger, sampler and input by id and in their group.
    QStringList visible{QStringLiteral("A_deck"), QStringLiteral("B_deck")};
    QHash<QString, QList<QWidget*>> names;
    QHash<int, QList<QString>> groups;
    for (QWidget* panel : {static_cast<QWidget*>(deck1.deck), static_cast<QWidget*>(deck1.arranger),
                           static_cast<QWidget*>(deck1.sampler), static_cast<QWidget*>(deck1.input),
                           static_cast<QWidget*>(deck2.deck), static_cast<QWidget*>(deck2.arranger),
                           static_cast<QWidget*>(deck2.sampler), static_cast<QWidget*>(deck2.input)}) {
        auto* element = dynamic_cast<dj::Virtual_panel*>(panel);
        ASSERT_NE(element, nullptr);
        names[element->get_id()].append(panel);
        groups[element->get_group_id()].append(element->get_id());
    }
    EXPECT_EQ(groups.value(1), (QList<QString>{QStringLiteral("A_deck"), QStringLiteral("A_arranger"),
                                               QStringLiteral("A_sampler"), QStringLiteral("A_input")}));
    EXPECT_EQ(groups.value(2), (QList<QString>{QStringLiteral("B_deck"), QStringLiteral("B_arranger"),
                                               QStringLiteral("B_sampler"), QStringLiteral("B_input")}));

    visible = dj::operate_panels(visible, QStringLiteral("A_sampler"), names, groups, true);
    settle();
    EXPECT_TRUE(deck1.sampler->isVisible());
    EXPECT_EQ(deck1.sampler->geometry(), QRect(QPoint(0, 0), host1->size()));
    for (QWidget* hidden :
         {static_cast<QWidget*>(deck1.deck), static_cast<QWidget*>(deck1.arranger), static_cast<QWidget*>(deck1.input)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_TRUE(deck2.deck->isVisible());  // the other deck's row is untouched
    EXPECT_TRUE(deck2.sampler->isHidden());

    // Two panels of one row shown at once share its width 1:1.
    deck1.deck->show();
    settle();
    EXPECT_EQ(shownWidgetsOf(deck1.horizontalLayout_2), (std::vector<QWidget*>{deck1.deck, deck1.sampler}));
    EXPECT_LE(std::abs(deck1.deck->width() - deck1.sampler->width()), 1);
    EXPECT_EQ(deck1.deck->width() + deck1.sampler->width(), host1->width());
    EXPECT_GE(deck1.sampler->width(), 399);

    // Hiding the shown panels leaves the row empty.
    deck1.deck->hide();
    deck1.sampler->hide();
    settle();
    EXPECT_TRUE(shownWidgetsOf(deck1.horizontalLayout_2).empty());
}

}  // namespace
