/*
 * Checks which locale names count as right to left and which environment variable supplies the
 * user's locale for messages. The first test is a plain table of names; the second changes LC_ALL,
 * LC_MESSAGES and LANG through a scope guard, because the environment belongs to the whole process
 * and must be as before when the test ends.
 */
#include "platform/base/LanguageDirection.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

TEST(LanguageDirectionTest, ScriptOfTheLanguageDecides)
{
    struct Case {
        const char* locale;
        bool rightToLeft;
    } cases[] = {
        { "ar_EG.UTF-8", true },
        { "he_IL", true },
        { "fa", true },
        { "ur_PK.UTF-8@modifier", true },
        // Written in Latin letters here, though Arabic is the likely script of the language alone.
        { "uz_Latn", false },
        { "en_US.UTF-8", false },
        { "de_DE@euro", false },
        { "ja_JP.eucJP", false },
        { "C", false },
        { "C.UTF-8", false },
        { "POSIX", false },
        { "", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(base::isRightToLeftLocale(c.locale), c.rightToLeft);
    }
}

// Sets or unsets an environment variable for one scope and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied before the change, since the pointer from getenv may no longer
        // hold once setenv or unsetenv has run.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // A variable that was unset is removed again rather than left empty.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(LanguageDirectionTest, MessagesLocaleIsTheFirstOfItsVariablesSet)
{
    ScopedEnvironment all("LC_ALL", nullptr);
    ScopedEnvironment messages("LC_MESSAGES", "");
    ScopedEnvironment lang("LANG", "he_IL.UTF-8");
    EXPECT_EQ(base::userMessagesLocaleName(), "he_IL.UTF-8") << "an empty variable counts as unset";
    {
        ScopedEnvironment set("LC_MESSAGES", "en_GB.UTF-8");
        EXPECT_EQ(base::userMessagesLocaleName(), "en_GB.UTF-8");
        // LC_ALL wins over LC_MESSAGES, which wins over LANG. At the closing brace the guards end
        // in reverse order, which leaves LC_ALL unset and LC_MESSAGES empty again.
        ScopedEnvironment over("LC_ALL", "ar_EG.UTF-8");
        EXPECT_EQ(base::userMessagesLocaleName(), "ar_EG.UTF-8");
    }
    ScopedEnvironment none("LANG", nullptr);
    EXPECT_EQ(base::userMessagesLocaleName(), "");
}

} // namespace
