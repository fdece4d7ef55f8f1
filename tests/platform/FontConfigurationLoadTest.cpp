#include "platform/FontConfigurationLoad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fontconfig/fontconfig.h>

namespace {

// The number of fonts the current configuration lists; makes the configuration when there is
// none yet, as Qt's first text measurement does.
int fontCount()
{
    FcPattern* everything = FcPatternCreate();
    FcObjectSet* family = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, everything, family);
    const int count = fonts != nullptr ? fonts->nfont : -1;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(family);
    FcPatternDestroy(everything);
    return count;
}

// Each test starts and ends without a configuration, as a fresh process does.
class FontConfigurationLoadTest : public testing::Test
{
protected:
    void SetUp() override { FcFini(); }
    void TearDown() override { FcFini(); }
};

// The window does not wait for the load before it measures its first text: whichever of the
// two makes the configuration, both see the same fonts.
TEST_F(FontConfigurationLoadTest, AReaderThatDoesNotWaitSeesTheSameFonts)
{
    const int fonts = fontCount();
    ASSERT_GT(fonts, 0);
    FcFini();

    FontConfigurationLoad load;
    EXPECT_EQ(fontCount(), fonts);
    load.wait();
    EXPECT_EQ(fontCount(), fonts);
    load.wait();
}

// A configuration that cannot be read ends the load like any other, and the program goes on
// with what fontconfig makes of it; ending the load object without a wait waits for it.
TEST_F(FontConfigurationLoadTest, AnUnreadableConfigurationEndsTheLoad)
{
    ASSERT_EQ(setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1), 0);
    {
        FontConfigurationLoad load;
    }
    EXPECT_GE(fontCount(), 0);
    unsetenv("FONTCONFIG_FILE");
}

} // namespace
