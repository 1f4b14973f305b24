#include "platform/host/SingleInstance.h"

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"

namespace {

class Received {
public:
    void add(std::string url)
    {
        std::lock_guard lock(m_mutex);
        m_urls.push_back(std::move(url));
        m_changed.notify_all();
    }
    std::vector<std::string> urls()
    {
        std::lock_guard lock(m_mutex);
        return m_urls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_urls;
};

TEST(SingleInstanceTest, ASecondStartHandsItsUrlToTheFirst)
{
    testing_support::TempHome home;
    auto path = host::SingleInstance::defaultSocketPath();
    EXPECT_EQ(home.path(), path.parent_path());
    EXPECT_FALSE(host::SingleInstance::forward(path, "vantorphotoeditor://search?q=cat")) << "nobody listens yet";

    Received received;
    auto listener = host::SingleInstance::listen(path, [&](std::string url) { received.add(std::move(url)); });
    ASSERT_TRUE(listener.hasValue()) << listener.error().toString();
    struct stat info { };
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);

    // The answer comes after the listener handed the URL on, so it is there once forward returns.
    EXPECT_TRUE(host::SingleInstance::forward(path, "vantorphotoeditor://search?q=birthday%20cake"));
    EXPECT_FALSE(host::SingleInstance::forward(path, ""));
    EXPECT_FALSE(host::SingleInstance::forward(path, std::string(host::SingleInstance::kMaximumUrlBytes + 1, 'a')));
    EXPECT_EQ(std::vector<std::string> { "vantorphotoeditor://search?q=birthday%20cake" }, received.urls());

    // A second listener on a live socket is refused; once the first is gone the place is free again.
    EXPECT_FALSE(host::SingleInstance::listen(path, {}).hasValue());
    listener.value().reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(host::SingleInstance::listen(path, {}).hasValue());
}

} // namespace
