#pragma once
// Views built from the skin model in the bench's window: the window passes
// what they send to the engine once they are connected, and a stage inside
// the window makes every view's parent chain nested.
#include "ui/support/model_skin.h"
#include "ui/support/views_bench.h"

#include "ui/elements/model_view_wiring.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvane::test::views {

class ModelViewsFixture : public ::testing::Test {
protected:
    // The stage's place in the window: views subtract it from their window
    // coordinates.
    static constexpr QPoint kStage{5, 7};

    ModelViewsFixture()
    {
        stage = new QWidget(&window);
        stage->setGeometry(QRect(kStage, QSize(780, 430)));
        engine.connect(&window);
        engine.commands();
        window.sent.clear();
    }

    // Reads `file` and builds its views on the stage.
    std::vector<QWidget*> build(const QByteArray& file, bool withTexture = true)
    {
        skin = std::make_unique<ModelSkin>(file, withTexture);
        EXPECT_TRUE(skin->loaded());
        skin->publishDeckColours();
        std::vector<QWidget*> views = skin->build(stage);
        for (QWidget* view : views)
            view->show();
        return views;
    }

    // The view of type T among `views` (the n-th).
    template <class T>
    static T* find(const std::vector<QWidget*>& views, int n = 0)
    {
        for (QWidget* view : views) {
            if (auto* found = qobject_cast<T*>(view); found && n-- == 0)
                return found;
        }
        return nullptr;
    }

    BenchEngine engine;
    TestWindow window;
    QWidget* stage = nullptr;
    std::unique_ptr<ModelSkin> skin;
};

}  // namespace orvane::test::views
