// A dialog's units as the panel places every control by them: they follow the font drawn,
// however often they are asked for in one run.
#include "common/dialog_units.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

#include <utility>

namespace {

// The bases as Windows takes them: half of a 26th of the 52 letters' extent, and the height.
std::pair<int, int> Measured(const QFont& font, const QWidget& device) {
    const QFontMetrics metrics(font, &device);
    const int extent = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(extent / 26 + 1) / 2, metrics.height()};
}

std::pair<int, int> Bases(const DialogUnits& units) {
    return {units.BaseX(), units.BaseY()};
}

}  // namespace

TEST(DialogUnitsTest, FollowTheFontDrawnEachTimeTheyAreAsked) {
    QWidget dialog;
    QFont small = dialog.font();
    small.setPointSize(9);
    QFont large = small;
    large.setPointSize(18);
    EXPECT_EQ(Bases(DialogUnits(small, &dialog)), Measured(small, dialog));
    EXPECT_EQ(Bases(DialogUnits(large, &dialog)), Measured(large, dialog));
    EXPECT_EQ(Bases(DialogUnits(small, &dialog)), Measured(small, dialog));

    // Asked for before the program has it, the font is drawn by a stand-in; once added, the
    // units are its own.
    const QFont tahoma(QStringLiteral("Tahoma"), 8);
    const auto standIn = Bases(DialogUnits(tahoma, &dialog));
    const int added =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    ASSERT_NE(added, -1) << "fonts-wine's tahoma.ttf";
    const auto own = Measured(tahoma, dialog);
    EXPECT_NE(own, standIn) << "the stand-in measures as Tahoma does: nothing is shown here";
    EXPECT_EQ(Bases(DialogUnits(tahoma, &dialog)), own);
    QFontDatabase::removeApplicationFont(added);
}
