// Every window of the panel under three fonts of different build (a narrow one, a wide one, a
// CJK one whose Latin letters are wide and short): no caption wider or taller than
// its control, no single-line field shorter than its text. The runner is started once per DPI
// (96 and 144, set by the platform); ORBANEL_FIT_SHOTS names a folder for a picture of each window.
#include "window_fit.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#ifndef ORBANEL_FONT_ROOT
#define ORBANEL_FONT_ROOT ""
#endif

namespace {

struct FontCase {
    const char* name;  // for the pictures' names
    const char* file;  // below the system's root
    int pointSize;
};

// Tahoma's metrics at the size of Windows' own dialog font (Wine's sans font, narrow), DejaVu Sans
// (wide) and IPAGothic (CJK) at the panel's size.
constexpr FontCase kFonts[] = {
    {"tahoma-8", "/usr/share/wine/fonts/tahoma.ttf", 8},
    {"dejavu-9", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 9},
    {"ipagothic-9", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 9},
};

class WindowFitTest : public ::testing::TestWithParam<FontCase> {
  protected:
    void SetUp() override {
        // The panel makes its settings folder in the documents folder: a home of the test's own.
        ASSERT_TRUE(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
        QDir(m_home.path()).mkdir(QStringLiteral("Documents"));
        m_oldFont = QApplication::font();
    }
    void TearDown() override { QApplication::setFont(m_oldFont); }

  private:
    QTemporaryDir m_home;
    QFont m_oldFont;
};

TEST_P(WindowFitTest, EveryCaptionAndFieldFitsItsControl) {
    const FontCase& font = GetParam();
    const QString file = QStringLiteral(ORBANEL_FONT_ROOT) + QString::fromLatin1(font.file);
    const int id = QFontDatabase::addApplicationFont(file);
    ASSERT_GE(id, 0) << "font file " << file.toStdString();
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    QApplication::setFont(QFont(family, font.pointSize));
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), family);

    const int dpi = qRound(QApplication::primaryScreen()->logicalDotsPerInchY());
    const QString shots = qEnvironmentVariable("ORBANEL_FIT_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
    }
    int windows = 0;
    ForEachPanelWindow([&](const QString& name, QWidget& window) {
        ++windows;
        const QStringList problems = UnfitControls(window);
        EXPECT_TRUE(problems.isEmpty())
            << name.toStdString() << " at " << dpi << " DPI in " << font.name << ":\n  "
            << problems.join(QStringLiteral("\n  ")).toStdString();
        if (!shots.isEmpty()) {
            window.grab().save(QStringLiteral("%1/%2dpi-%3-%4.png")
                                   .arg(shots)
                                   .arg(dpi)
                                   .arg(QString::fromLatin1(font.name), name));
        }
    });
    EXPECT_EQ(windows, 11) << "every window, each page of OTHER SETTING on its own";
}

INSTANTIATE_TEST_SUITE_P(Fonts, WindowFitTest, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<FontCase>& fontCase) {
                             std::string name = fontCase.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
