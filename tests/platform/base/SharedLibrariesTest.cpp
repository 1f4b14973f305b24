/*
 * Looks up functions by name across a list of shared libraries and checks that the result is
 * either one address for each name or an error naming what was missing. The table covers both
 * outcomes, and a final call through a returned pointer shows that the addresses match the names.
 */
#include "platform/base/SharedLibraries.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using base::openFunctions;

TEST(SharedLibrariesTest, OpenFunctionsFindsEachNameOrNamesWhatIsMissing)
{
    struct Case {
        const char* name;
        std::vector<const char*> libraries;
        std::vector<const char*> functions;
        // Empty when the functions are found.
        std::string errorMentions;
    };
    const Case cases[] = {
        { "found in the first library", { "libm.so.6" }, { "cos", "sin" }, "" },
        { "found through a later library", { "libm.so.6", "libz.so.1" }, { "crc32", "cos" }, "" },
        { "a library that will not open", { "libm.so.6", "libvantor-absent.so.7" }, { "cos" },
            "libvantor-absent.so.7" },
        { "a function no library has", { "libm.so.6" }, { "cos", "vantor_absent_function" }, "vantor_absent_function" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = openFunctions(c.libraries, c.functions);
        // The expected text also selects the branch: a case that gives one must fail, and its
        // error must contain that library or function name.
        if (!c.errorMentions.empty()) {
            ASSERT_FALSE(result.hasValue());
            EXPECT_NE(result.error().toString().find(c.errorMentions), std::string::npos) << result.error().toString();
            continue;
        }
        ASSERT_TRUE(result.hasValue()) << result.error().toString();
        ASSERT_EQ(result.value().size(), c.functions.size());
        for (void* address : result.value())
            EXPECT_NE(address, nullptr);
    }
    // The addresses are the functions named, in order.
    auto found = openFunctions(std::vector<const char*> { "libm.so.6" }, std::vector<const char*> { "cos", "sqrt" });
    ASSERT_TRUE(found.hasValue());
    // Index 1 must be sqrt, the second name asked for. Were the order swapped, cos(16) would give
    // about -0.96 instead of 4.
    EXPECT_DOUBLE_EQ(reinterpret_cast<double (*)(double)>(found.value()[1])(16.0), 4.0);
}

} // namespace
