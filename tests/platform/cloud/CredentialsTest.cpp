/*
 * Checks a token store that keeps named tokens in one JSON file under the home folder. The fixture
 * supplies a temporary home and gathers log lines, so a test can look for leaked secrets. Tests
 * fill the file through the store or by hand, then read it back through the same store, a second
 * one, or as raw text.
 */
#include "platform/cloud/Credentials.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "tests/support/TempHome.h"

namespace {

using cloud::Credentials;

class CredentialsTest : public testing::Test {
protected:
    testing_support::TempHome m_home;
    std::string m_log;
    // The capture appends to m_log, so it is declared after it: members are destroyed in reverse
    // order, and the capture ends while the string still exists.
    base::ScopedLogCapture m_capture { [this](std::string_view line) { m_log += std::string(line) + "\n"; } };
};

TEST_F(CredentialsTest, TokensLiveInAPrivateFileUnderTheHome)
{
    Credentials credentials;
    EXPECT_FALSE(credentials.token("userNewAccessToken").has_value());
    ASSERT_TRUE(credentials.setToken("userNewAccessToken", "secret-bearer-1").hasValue());
    ASSERT_TRUE(credentials.setToken("userAccessToken", "legacy-2").hasValue());

    auto file = m_home.path() / "credentials.json";
    EXPECT_EQ(credentials.file(), file);
    struct stat status { };
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // The mask 0777 drops the file type bits; 0600 means the owner may read and write and nobody
    // else may do either.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Only the file itself: no temporary copies are left next to it.
    EXPECT_EQ(base::listDirectory(m_home.path()).value(), (std::vector<std::string> { "credentials.json", "photos" }));

    // Another program of the app reading the same file sees the tokens.
    Credentials other(file);
    EXPECT_EQ(other.token("userNewAccessToken"), "secret-bearer-1");
    ASSERT_TRUE(other.removeToken("userNewAccessToken").hasValue());
    // This store was created before the other one removed the token, so an answer from a copy kept
    // in memory would still find it. The unrelated token must survive the removal.
    EXPECT_FALSE(credentials.token("userNewAccessToken").has_value());
    EXPECT_EQ(credentials.token("userAccessToken"), "legacy-2");
    EXPECT_EQ(m_log.find("secret"), std::string::npos) << m_log;
}

TEST_F(CredentialsTest, DamagedFileIsNeitherReadNorOverwritten)
{
    auto file = m_home.path() / "credentials.json";
    // The temporary stream is closed at the end of this statement, so the cut-off JSON is on disk
    // before the store looks at it.
    std::ofstream(file) << R"({"userNewAccessToken": "secret-kept", )";
    Credentials credentials(file);
    EXPECT_FALSE(credentials.token("userNewAccessToken").has_value());
    auto written = credentials.setToken("other", "secret-new");
    // Saving a new token over a file that cannot be parsed would lose what it still holds, so the
    // write has to fail. Its error text must quote neither the old nor the new secret.
    ASSERT_FALSE(written.hasValue());
    EXPECT_EQ(written.error().toString().find("secret"), std::string::npos) << written.error().toString();
    EXPECT_EQ(base::readFile(file).value(), R"({"userNewAccessToken": "secret-kept", )");
}

TEST_F(CredentialsTest, NonTextValuesReadAsMissing)
{
    auto file = m_home.path() / "credentials.json";
    std::ofstream(file) << R"({"number": 5, "text": "t"})";
    Credentials credentials(file);
    // The number 5 is not turned into the text "5".
    EXPECT_FALSE(credentials.token("number").has_value());
    EXPECT_EQ(credentials.token("text"), "t");
}

} // namespace
