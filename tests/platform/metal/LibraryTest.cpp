/*
 * Looks functions up by name in a library of test kernels and checks the error for unknown names,
 * the signature a function carries and the effect of registering a name twice. Each test builds
 * its own library, so replacing a function here touches no other test.
 */
#include <gtest/gtest.h>

#include "MetalTestSupport.h"
#include "platform/metal/Function.h"
#include "platform/metal/Library.h"

TEST(LibraryTest, UnknownNamesAreNotFoundAndNamed)
{
    auto library = metal_test::testLibrary();
    auto function = library->makeFunction("noSuchKernel");
    ASSERT_FALSE(function.hasValue());
    EXPECT_EQ(function.error().code, base::ErrorCode::NotFound);
    EXPECT_NE(function.error().message.find("noSuchKernel"), std::string::npos);
    EXPECT_FALSE(library->makeFunction("").hasValue());
}

TEST(LibraryTest, FunctionsCarryTheirSignature)
{
    auto library = metal_test::testLibrary();
    auto function = library->makeFunction("coordinatesKernel");
    ASSERT_TRUE(function.hasValue());
    EXPECT_EQ(function.value()->name(), "coordinatesKernel");
    EXPECT_EQ(function.value()->info().bufferSizes, std::vector<size_t> { 4 });
    // The names come back in alphabetical order, although testLibrary() registers countKernel
    // before copyKernel.
    EXPECT_EQ(
        library->functionNames(), (std::vector<std::string> { "coordinatesKernel", "copyKernel", "countKernel" }));

    // Registering a name again replaces the function.
    library->registerFunction({ "copyKernel", metal::FunctionType::Kernel, { 1 }, { 8 }, &metal_test::copyKernel });
    // The first registration had no buffer sizes, so seeing 8 proves that the new entry won.
    EXPECT_EQ(library->makeFunction("copyKernel").value()->info().bufferSizes, std::vector<size_t> { 8 });
    EXPECT_EQ(library->functionNames().size(), 3u);
}
