#pragma once
// The fixture of the deck form tests: the skin's test window wired to the
// bench engine, its main form, and both deck panel forms set up on the main
// form's hosts Deck1_subwidget and Deck2_subwidget, deck 1 first, as the main
// window sets them up (form objects with all members null, then setupUi).
#include "ui/skin/elements/skin_fixture.h"
#include "ui/support/small_forms.h"
#include "ui_deck1_panel_widget.h"
#include "ui_deck2_panel_widget.h"
#include "ui_resizable_skin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtCore/QUrl>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace orvane::test::skin {

// The widgets that hold a place in `layout`: those that are not hidden.
inline std::vector<QWidget*> shownWidgetsOf(const QLayout* layout)
{
    std::vector<QWidget*> shown;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        if (widget && !widget->isHidden())
            shown.push_back(widget);
    }
    return shown;
}

// Clicks the window at `point` of `widget` as a person does: the event goes
// to the window, which hands it to the widget under the point.
inline void clickThroughWindow(QWidget* widget, QPoint point)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, point));
}

// Writes a small file "track.wav" into `dir` for drops; its path, or an
// empty text when it cannot be written.
inline QString writeTrackFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("track.wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray(64, '\0'));
    return path;
}

// The buttons below `root`.
inline std::vector<QAbstractButton*> buttonsBelow(const QWidget* root)
{
    const QList<QAbstractButton*> found = root->findChildren<QAbstractButton*>();
    return {found.begin(), found.end()};
}

// The twelve fixed-length loop buttons of a deck form, 1/32 to 64.
template <class Form>
std::vector<QAbstractButton*> loopButtonsOf(const Form& f)
{
    return {f.loop1_button_6, f.loop1_button_2, f.loop1_button_3, f.loop1_button_4, f.loop1_button_5, f.loop1_button,
            f.loop2_button,   f.loop4_button,   f.loop8_button,   f.loop16_button,  f.loop32_button,  f.loop64_button};
}

// The texts of the translation step: each of `loops` carries its length
// ("1/32" to "64"), every other button of `buttons` `placeholder`.
inline void expectButtonTexts(const std::vector<QAbstractButton*>& buttons, const std::vector<QAbstractButton*>& loops,
                              const QString& placeholder)
{
    static const QStringList lengths{"1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32", "64"};
    for (QAbstractButton* button : buttons) {
        const auto loop = std::find(loops.begin(), loops.end(), button);
        const QString expected = loop == loops.end() ? placeholder : lengths[int(loop - loops.begin())];
        EXPECT_EQ(button->text(), expected) << button->objectName().toStdString();
    }
}

// A translation of one text in one context; counts the look-ups made in
// that context.
class OneTextTranslator : public QTranslator {
public:
    OneTextTranslator(const char* context, const char* source, QString translation)
        : m_context(context), m_source(source), m_translation(std::move(translation))
    {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, m_context) != 0)
            return {};
        ++m_lookups;
        return qstrcmp(source, m_source) == 0 ? m_translation : QString();
    }
    int lookups() const { return m_lookups; }

private:
    const char* m_context;
    const char* m_source;
    QString m_translation;
    mutable int m_lookups = 0;
};

class DeckFormsTest : public SkinElementsTest {
protected:
    DeckFormsTest();

    // Resizes and shows the window, announces the size as the live window
    // does and lets the layouts settle.
    void showAt(int width, int height)
    {
        window.resize(width, height);
        window.show();
        window.announceResize(width, height);
        settle();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        engine.settle();
    }
    // Applies a panel expression to the deck forms' panels as the main
    // window applies the engine's panel report ("A_sampler;B_arranger").
    void showPanels(const QString& expression)
    {
        panels.apply(expression);
        settle();
    }
    // Drops the file at `path` on `target` at `point` and expects exactly one
    // `action` (a track load unless told) of that file on `channel` at the
    // engine's entry.
    void expectDropLoads(QWidget* target, QPoint point, const QString& path, int channel,
                         dj::UIActionEnum action = dj::ACTION_load)
    {
        SCOPED_TRACE(target->objectName().toStdString());
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(path)});
        EXPECT_TRUE(views::dragAndDrop(target, data.get(), point));
        settle();
        const std::vector<Command> sent = engine.commands(action);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].channel, channel);
        EXPECT_EQ(sent[0].value.text, path);
    }

    Ui_resizable_skin main{};
    QWidget* host1 = nullptr;
    QWidget* host2 = nullptr;
    Ui_deck1_panel_widget deck1{};
    Ui_deck2_panel_widget deck2{};
    views::PanelRegistry panels;
};

inline DeckFormsTest::DeckFormsTest()
{
    main.setupUi(&window);
    host1 = main.Deck1_subwidget;
    host2 = main.Deck2_subwidget;
    deck1.setupUi(host1);
    deck2.setupUi(host2);
    panels.addDeckForm(deck1);  // as the main window enters them, deck 1's form first
    panels.addDeckForm(deck2);
    engine.commands();
    window.received.clear();
}

}  // namespace orvane::test::skin
