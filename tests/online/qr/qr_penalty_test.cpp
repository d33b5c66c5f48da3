// The mask penalty on hand-made matrices, and the mask choice.
#include "online/qr/qr_symbol.h"
#include "online/qr/qr_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A context whose matrix of side n is dark where `dark(x, y)` holds.
std::unique_ptr<dj::qr::QrContext> matrix(int n, const std::function<bool(int, int)>& dark)
{
    auto context = std::make_unique<dj::qr::QrContext>();
    context->m_nSymbolSize = n;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            context->moduleMatrix[x][y] = dark(x, y) ? dj::qr::kModuleDark : 0;
    return context;
}

bool checker(int x, int y) { return (x + y) % 2 == 0; }

TEST(QrPenalty, HandMadeMatrices)
{
    const struct {
        const char* what;
        int n;
        std::function<bool(int, int)> dark;
        int penalty;
    } cases[] = {
        // 42 runs of 21 (3 + 16 each), 400 blocks of 2 x 2, 100 % light (10 x 10).
        {"all light", 21, [](int, int) { return false; }, 42 * 19 + 400 * 3 + 100},
        {"all dark", 21, [](int, int) { return true; }, 42 * 19 + 400 * 3 + 100},
        {"a checkerboard", 21, checker, 0},
        // Column 0 dark from row 0 to row 6: one run of 7 (3 + 2); 224 dark, light 49 %.
        {"a run of 7 in a column", 21, [](int x, int y) { return checker(x, y) || (x == 0 && y < 7); }, 5},
        {"a run of 7 in a row", 21, [](int x, int y) { return checker(x, y) || (y == 0 && x < 7); }, 5},
        {"a run of 5 ending at the edge", 21, [](int x, int y) { return checker(x, y) || (x == 20 && y >= 16); }, 3},
        {"a run of 4", 21, [](int x, int y) { return x == 0 && y < 5 ? y < 4 : checker(x, y); }, 0},
        {"one block of 2 x 2", 21, [](int x, int y) { return checker(x, y) || (x + y == 1); }, 3},
        // Stripes: 11 dark columns of 11 (proportion 54 % dark, light 45.4 % gives 10),
        // 22 line runs of 11 (3 + 6 each) in the columns.
        {"light proportion rounded down", 11, [](int x, int) { return x % 2 == 0; }, 11 * 9 + 10},
    };
    for (const auto& c : cases) {
        const auto context = matrix(c.n, c.dark);
        EXPECT_EQ(dj::qr::CountPenalty(*context), c.penalty) << c.what;
    }
}

// Row (or column) 10 of an otherwise light matrix holds `core` from `from`,
// with extra dark modules at `extra`.
std::unique_ptr<dj::qr::QrContext> lineMatrix(bool column, const char* core, int from, std::vector<int> extra)
{
    return matrix(21, [=](int x, int y) {
        const int along = column ? y : x;
        if ((column ? x : y) != 10)
            return false;
        for (const int e : extra)
            if (along == e)
                return true;
        return along >= from && along < from + 7 && core[along - from] == '1';
    });
}

TEST(QrPenalty, FinderLikePatternsNeedALightBorderAndThreeMoreLightModulesOnOneSide)
{
    // 1011101 against 1101011: the same dark count, runs below five and no
    // light pairs, so only the finder-like rule tells them apart.
    const struct {
        const char* what;
        int from;
        std::vector<int> extra;
        int penalty;
    } cases[] = {
        {"light on both sides", 4, {}, 40},
        {"at the start of the line (outside counts as light)", 0, {}, 40},
        {"at the end of the line", 14, {}, 40},
        {"light on one side only", 4, {2}, 40},
        {"dark right before the core", 4, {3}, 0},
        {"dark right after the core", 4, {11}, 0},
        {"dark two away on both sides", 4, {2, 12}, 0},
    };
    for (const bool column : {false, true})
        for (const auto& c : cases) {
            const int withCore = dj::qr::CountPenalty(*lineMatrix(column, "1011101", c.from, c.extra));
            const int without = dj::qr::CountPenalty(*lineMatrix(column, "1101011", c.from, c.extra));
            EXPECT_EQ(withCore - without, c.penalty) << c.what << (column ? " (column)" : " (row)");
        }
}

}  // namespace
