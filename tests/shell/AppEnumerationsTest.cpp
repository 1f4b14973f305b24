/*
 * Pins the texts and numbers that stand for the app's enumeration cases. The app targets are read
 * in both directions, text from case and case from text, the others by samples of one or both.
 * Input that matches no case must come back as false and not as some default case.
 */
#include "shell/AppEnumerations.h"

#include <gtest/gtest.h>

namespace {

using namespace shell;

TEST(AppEnumerationsTest, AppTargetRawValues)
{
    const std::pair<LM_APP_TARGET, const char*> cases[] = {
        { LM_APP_TARGET::_NONE, "none" },
        { LM_APP_TARGET::_LUMETTO, "Lumetto" },
        { LM_APP_TARGET::_Jestora, "meme" },
        { LM_APP_TARGET::_Glyphor, "icon" },
        { LM_APP_TARGET::_Talewisp, "story" },
        { LM_APP_TARGET::_Foliant, "cover" },
        { LM_APP_TARGET::_Pinwell, "social" },
        { LM_APP_TARGET::_VANTOR, "zovoz" },
        { LM_APP_TARGET::_Lettrix, "type" },
        { LM_APP_TARGET::_Decalio, "sticker" },
        { LM_APP_TARGET::_Facette, "emoji" },
    };
    for (auto& [target, raw] : cases) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(raw, rawValue(target));
        EXPECT_EQ(target, appTargetFromRawValue(raw));
    }
    // Matching respects letter case: "zovoz" finds _VANTOR in the loop above, while its capitals
    // find nothing.
    EXPECT_FALSE(appTargetFromRawValue("ZOVOZ"));
    EXPECT_FALSE(appTargetFromRawValue(""));
}

TEST(AppEnumerationsTest, ModesAndMemeStyles)
{
    EXPECT_EQ("edit", rawValue(LM_MODE::_PHOTO));
    EXPECT_EQ(LM_MODE::_TOUCHUP, modeFromRawValue("touchup"));
    // The raw text need not be the case's name: _PHOTO is written "edit", so "photo" finds
    // nothing.
    EXPECT_FALSE(modeFromRawValue("photo"));
    EXPECT_EQ("top_bottom", rawValue(MEME_STYLE::_TOP_BOTTOM));
    EXPECT_EQ(MEME_STYLE::_KEEP_CALM, memeStyleFromRawValue("keep_calm"));
    EXPECT_FALSE(memeStyleFromRawValue("Standard"));
}

TEST(AppEnumerationsTest, IntegerBackedValuesOnlyInRange)
{
    EXPECT_EQ(LM_INTERFACE_STYLE::_DARK, interfaceStyleFromRawValue(2));
    EXPECT_EQ(LM_INTERFACE_STYLE::_AUTO, interfaceStyleFromRawValue(0));
    // 0 and 2 are cases, so 3 and -1 probe just outside both ends.
    EXPECT_FALSE(interfaceStyleFromRawValue(3));
    EXPECT_FALSE(interfaceStyleFromRawValue(-1));
    EXPECT_EQ(LM_EDIT_SOURCE_TYPE::_VIDEO, editSourceTypeFromRawValue(2));
    EXPECT_FALSE(editSourceTypeFromRawValue(5));
}

TEST(AppEnumerationsTest, AiSizes)
{
    // A size has two separate texts: rawValue gives the dimensions, caseName the word used in the
    // code.
    EXPECT_EQ("1792x1024", rawValue(OpenAI_SIZE_TYPE::landscape));
    EXPECT_EQ("portrait", caseName(OpenAI_SIZE_TYPE::portrait));
    EXPECT_EQ(OpenAI_SIZE_TYPE::square, aiSizeFromRawValue("1024x1024"));
}

} // namespace
