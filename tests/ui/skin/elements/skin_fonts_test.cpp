// The skin's font substitutes: every family the skin asks for draws with an
// installed family, "Arial" with Liberation Sans's metrics and the DIN
// families narrower than the plain sans.
#include "ui/skin/elements/skin_fonts.h"

#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>

#include <gtest/gtest.h>

namespace {

// The text measured in each family, so widths can be compared.
const QString kSample = QStringLiteral("Playing Deck 1 128.00 BPM");

int advance(const QString& family)
{
    QFont font(family);
    font.setPointSize(9);
    return QFontMetrics(font).horizontalAdvance(kSample);
}

// Returns the family Qt actually picks for a 9 point request, after substitution.
QString resolved(const QString& family) { return QFontInfo(QFont(family, 9)).family(); }

TEST(SkinFonts, EveryRequestedFamilyDrawsWithItsInstalledSubstitute)
{
    // Installing twice must still leave a single substitute per family, so the second call adds no
    // duplicate.
    dj::view::install_skin_font_substitutes();
    dj::view::install_skin_font_substitutes();
    const QStringList installed = QFontDatabase::families();
    for (const auto& [family, substitute] : dj::view::skin_font_substitutes()) {
        SCOPED_TRACE(family.toStdString());
        // The requested family must not be installed, or its substitute would never be used.
        EXPECT_FALSE(installed.contains(family));
        const QStringList substitutes = QFont::substitutes(family);
        ASSERT_EQ(substitutes.size(), 1);
        EXPECT_EQ(substitutes[0].compare(substitute, Qt::CaseInsensitive), 0);
        EXPECT_EQ(resolved(family), resolved(substitute));
        // The request must resolve to the same family as its substitute and give the sample the
        // same width.
        EXPECT_EQ(advance(family), advance(substitute));
    }
    EXPECT_EQ(resolved(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(advance(QStringLiteral("MacroFx")), advance(QStringLiteral("DejaVu Sans")));
    // The DIN families draw the sample narrower than DejaVu Sans, while MacroFx matches DejaVu
    // Sans's width.
    EXPECT_LT(advance(QStringLiteral("DIN")), advance(QStringLiteral("DejaVu Sans")));
    EXPECT_LT(advance(QStringLiteral("OSP-DIN")), advance(QStringLiteral("DejaVu Sans")));
}

}  // namespace
