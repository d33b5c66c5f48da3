// The mapping editor's layout in a browser area as low as a 1280 x 800
// screen leaves it and in the area of a 1920 x 1080 screen: the table keeps
// a few rows in view, the options' lines never overlap or squeeze, each
// option can be scrolled into view, and with room to spare the options fill
// their tab without scrolling.
#include "controllers/editor/page_scroller.h"
#include "mapping_mode_editor_support.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <vector>

namespace {

using namespace mapping_mode_test;

struct Area {
    const char* screen;
    QSize size;   // the browser's area that the editor fills
    bool roomy;   // every option fits without scrolling
};

const Area kAreas[] = {
    {"1280 x 800", QSize(1216, 297), false},
    {"1920 x 1080", QSize(1856, 577), true},
};

// One line of an options page: the widgets side by side on it.
using Line = std::vector<QWidget*>;

class MappingEditorLayout : public MappingEditorTest {
protected:
    // The editor at `size` in advanced mode, laid out, scroll bars settled.
    void showAt(QSize size)
    {
        start();
        ui()->_toggleSimpleAdvancedPushButton->click();
        editor->resize(size);
        settle();
    }
    // Posted layout requests handled, each page sized for its scroller and
    // each scroll bar shown exactly when it has a range.
    void settle() const
    {
        QCoreApplication::sendPostedEvents();
        editor->layout()->activate();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QCoreApplication::sendPostedEvents();
                for (dj::PageScroller* scroller : scrollers()) {
                    const QWidget* page = scroller->page();
                    if (page->height() != std::max(scroller->viewport()->height(), page->minimumSizeHint().height()))
                        return false;
                    for (QScrollBar* bar : {scroller->horizontalScrollBar(), scroller->verticalScrollBar()}) {
                        if (bar->isVisibleTo(scroller) != (bar->maximum() > 0))
                            return false;
                    }
                }
                return true;
            },
            120000));
    }
    QList<dj::PageScroller*> scrollers() const { return editor->findChildren<dj::PageScroller*>(); }
    // The scroller of tab `index`, which holds that tab's page.
    dj::PageScroller* scrollerOf(int index) const
    {
        return qobject_cast<dj::PageScroller*>(ui()->tabWidget->widget(index));
    }
    std::vector<Line> linesOf(int index) const
    {
        Ui_MidiMappingUI* f = ui();
        if (index == 0)
            return {{f->_advencedTypeLabel, f->_advancedTypeWidget},
                    {f->_advancedSizeLabel, f->_advancedSizeLineEdit},
                    {f->_advancedConditionsLabel, f->_advancedConditionsLineEdit},
                    {f->widget, f->widget_2},
                    {f->_advancedMessageLabel, f->_advancedMessageLineEdit}};
        return {{f->label_2, f->_deckComboBox}, {f->widget_6}, {f->_actionListWidget, f->_extraParamGroupBox}};
    }
    QRect inEditor(const QWidget* widget) const
    {
        return QRect(widget->mapTo(editor.get(), QPoint(0, 0)), widget->size());
    }
    // The options of page `page` that the user works with: those shown,
    // outside the inner scroll area of the LED rows.
    static QList<QWidget*> optionsOf(dj::PageScroller* scroller)
    {
        QList<QWidget*> options;
        for (QWidget* child : scroller->page()->findChildren<QWidget*>()) {
            const bool kind = qobject_cast<QLabel*>(child) || qobject_cast<QComboBox*>(child) ||
                              qobject_cast<QAbstractButton*>(child) || qobject_cast<QSlider*>(child) ||
                              qobject_cast<QAbstractScrollArea*>(child);
            if (kind && child->isVisibleTo(scroller->page()) && nearestScroller(child) == scroller)
                options.append(child);
        }
        return options;
    }
    static QAbstractScrollArea* nearestScroller(const QWidget* child)
    {
        for (QWidget* up = child->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
                return area;
        }
        return nullptr;
    }
};

// Lines shown for a button (takeover), an encoder (its encoding) and an
// LED-only control (two LED rows, no input lines).
TEST_F(MappingEditorLayout, OptionLinesNeverOverlapAndEveryOptionScrollsIntoView)
{
    for (const Area& area : kAreas) {
        for (const int row : {kPlay, kJog, kLed}) {
            SCOPED_TRACE(testing::Message() << area.screen << " screen, binding " << row);
            showAt(area.size);
            selectRow(row);
            for (int tab = 0; tab < ui()->tabWidget->count(); ++tab) {
                SCOPED_TRACE(testing::Message() << "tab " << tab);
                ui()->tabWidget->setCurrentIndex(tab);
                settle();
                dj::PageScroller* scroller = scrollerOf(tab);
                ASSERT_NE(scroller, nullptr);
                ASSERT_TRUE(scroller->isVisible());
                const std::vector<Line> lines = linesOf(tab);
                for (std::size_t one = 0; one < lines.size(); ++one) {
                    for (QWidget* widget : lines[one]) {
                        if (!widget->isVisible())
                            continue;
                        EXPECT_GE(widget->height(), widget->minimumSizeHint().height())
                            << widget->objectName().toStdString() << " is squeezed";
                        for (std::size_t other = one + 1; other < lines.size(); ++other) {
                            for (QWidget* below : lines[other]) {
                                if (below->isVisible()) {
                                    EXPECT_FALSE(inEditor(widget).intersects(inEditor(below)))
                                        << widget->objectName().toStdString() << " overlaps "
                                        << below->objectName().toStdString();
                                }
                            }
                        }
                    }
                }
                const QRect view = inEditor(scroller->viewport());
                EXPECT_TRUE(editor->rect().contains(view));
                const QList<QWidget*> options = optionsOf(scroller);
                EXPECT_GE(options.size(), 3);
                for (QWidget* option : options) {
                    scroller->ensureWidgetVisible(option);
                    const QRect shown = inEditor(option);
                    EXPECT_TRUE(view.contains(shown.topLeft()) &&
                                (view.contains(shown) || shown.height() > view.height()))
                        << option->metaObject()->className() << " " << option->objectName().toStdString()
                        << " at " << shown.y() << ".." << shown.bottom() << " outside " << view.y() << ".."
                        << view.bottom();
                }
                if (area.roomy) {
                    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0) << "nothing scrolls with room to spare";
                    EXPECT_EQ(scroller->page()->size(), scroller->viewport()->size());
                }
            }
            EXPECT_GE(table()->viewport()->height(), 3 * table()->rowHeight(0)) << "the table keeps three rows";
            editor.reset();
        }
    }
}

// Moving from a binding without an input (no Type, Speed or Conditions
// lines) to an encoder on a low editor makes the page longer: it scrolls
// further, its lines stay apart, and back on the LED-only binding it shrinks
// again.
TEST_F(MappingEditorLayout, ThePageFollowsTheLinesOfTheShownBinding)
{
    showAt(kAreas[0].size);
    ui()->tabWidget->setCurrentIndex(0);
    dj::PageScroller* scroller = scrollerOf(0);
    ASSERT_NE(scroller, nullptr);
    selectRow(kLed);
    settle();
    const int without = scroller->page()->height();
    const int range = scroller->verticalScrollBar()->maximum();

    selectRow(kJog);
    settle();
    ASSERT_TRUE(ui()->_inputWidget->isVisible());
    EXPECT_GT(scroller->page()->height(), without);
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), range);
    EXPECT_GE(ui()->_inputWidget->height(), ui()->_inputWidget->minimumSizeHint().height());
    EXPECT_FALSE(inEditor(ui()->_inputWidget).intersects(inEditor(ui()->widget)));
    scroller->ensureWidgetVisible(ui()->_advancedMessageLabel);
    EXPECT_TRUE(inEditor(scroller->viewport()).contains(inEditor(ui()->_advancedMessageLabel)));
    EXPECT_GT(scroller->verticalScrollBar()->value(), 0);

    selectRow(kLed);
    settle();
    EXPECT_EQ(scroller->page()->height(), without);
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), range);
}

}  // namespace
