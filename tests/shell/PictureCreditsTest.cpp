/*
 * Turns small picture lists into credits text and compares the whole result, line breaks and order
 * included.
 */
#include <gtest/gtest.h>

#include "shell/PictureCredits.h"

namespace {

TEST(PictureCreditsTest, GroupsThePicturesOfEachAuthorAndLicence)
{
    struct Case {
        const char* name;
        const char* list;
        const char* credits;
    };
    // The title comes from the file name without its folder, extension and "_by_" ending, with "_"
    // and "-" as spaces: n/Lady_Bird.jpg gives "Lady Bird".
    const Case cases[] = {
        { "nothing listed", "# only a comment\n\n", "" },
        { "one picture", "pkg | usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg | stock | Jakub Mede | CC BY 4.0\n",
            "Wine by Jakub Mede (CC BY 4.0)" },
        { "grouped in list order",
            "a | n/Garden.jpg | meme | Charles Barbin | GPL-2+\n"
            "b | x/Infinite-Sea_by_Aury88.jpg | meme | \"Aury88\" | CC BY-SA 3.0\n"
            "a | n/Lady_Bird.jpg | stock | Charles Barbin | GPL-2+\n",
            "Garden, Lady Bird by Charles Barbin (GPL-2+)\nInfinite Sea by \"Aury88\" (CC BY-SA 3.0)" },
        { "same author, other licence",
            "a | p/one.jpg | meme | Ann | CC0 1.0\na | p/two.jpg | meme | Ann | CC BY 4.0\n",
            "one by Ann (CC0 1.0)\ntwo by Ann (CC BY 4.0)" },
        { "lines without author or licence are skipped", "a | p/one.jpg | meme\na | p/two.jpg | meme |  | GPL-2+\n",
            "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The type is spelled out because a const char* converts to a string_view and to a path
        // alike: the list itself, or the file holding it.
        EXPECT_EQ(c.credits, shell::pictureCreditsText(std::string_view(c.list)));
    }
    // A list file that doesn't exist gives empty credits.
    EXPECT_EQ("", shell::pictureCreditsText(std::filesystem::path("/nonexistent/picture-sources.txt")));
}

} // namespace
