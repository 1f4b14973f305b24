/*
 * Checks how a lazily made shared instance is created, replaced for a test and dropped. Each store
 * takes the next number from a counter, so its number tells which creation answered, while a
 * second counter shows how many stores still live. A fresh install answers until its registration
 * ends, and then the one before it takes over. The last test checks the same behaviour through a
 * class's own static accessors.
 */
#include "platform/base/SharedInstance.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Counts the stores made and those still alive.
struct Store {
    explicit Store(int number, int& alive)
        : number(number)
        , alive(alive)
    {
        ++alive;
    }
    ~Store() { --alive; }
    int number;
    // Refers to the fixture's counter, which must therefore outlive every store, as the destructor
    // writes to it.
    int& alive;
};

class SharedInstanceTest : public testing::Test {
protected:
    int made { 0 };
    int alive { 0 };
    // Declared after both counters, so it is destroyed before them and a store it still holds can
    // count itself out.
    base::SharedInstance<Store> shared { [this] { return std::make_shared<Store>(++made, alive); } };
};

TEST_F(SharedInstanceTest, MadeAtFirstUseAndKept)
{
    EXPECT_EQ(made, 0);
    EXPECT_EQ(shared.get().number, 1);
    EXPECT_EQ(shared.get().number, 1);
    EXPECT_EQ(made, 1);
}

TEST_F(SharedInstanceTest, AFreshInstallHasAnInstanceOfItsOwnAndDropsTheOneBefore)
{
    EXPECT_EQ(shared.get().number, 1);
    {
        auto fresh = shared.installFreshForTesting();
        EXPECT_EQ(alive, 0) << "the instance made before the install is dropped";
        EXPECT_EQ(made, 1) << "the fresh one is made at first use";
        EXPECT_EQ(shared.get().number, 2);
        EXPECT_EQ(shared.get().number, 2);
    }
    EXPECT_EQ(alive, 0) << "the fresh instance goes with its registration";
    EXPECT_EQ(shared.get().number, 3) << "the next use without an install makes another";
}

TEST_F(SharedInstanceTest, InstallsNestAndAReplacedRegistrationDropsItsInstance)
{
    auto outer = shared.installFreshForTesting();
    EXPECT_EQ(shared.get().number, 1);
    // Held in an optional so the inner registration can be ended before the scope closes.
    std::optional<base::SharedInstance<Store>::Registration> inner = shared.installFreshForTesting();
    EXPECT_EQ(shared.get().number, 2);
    inner.reset();
    EXPECT_EQ(shared.get().number, 1) << "the outer install's instance answers again";
    // The right side installs first, and only then does the assignment release the old
    // registration. That release must drop store 1 without disturbing the newer install, so the
    // next use makes store 3.
    outer = shared.installFreshForTesting();
    EXPECT_EQ(alive, 0) << "reassigning the registration drops the instance it held";
    EXPECT_EQ(shared.get().number, 3);
}

TEST_F(SharedInstanceTest, ThreadsAskingAtOnceGetOneInstance)
{
    auto fresh = shared.installFreshForTesting();
    // Sized up front and never grown, so each thread can write its own slot without a lock.
    std::vector<Store*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &shared.get(); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(made, 1);
    for (auto* store : seen)
        EXPECT_EQ(store, seen.front());
}

// A store with the process-wide accessors, made only through its private maker.
class CountedStore : public base::SharedStore<CountedStore> {
public:
    static inline int made = 0;
    int number;

private:
    friend class base::SharedStore<CountedStore>;
    explicit CountedStore(int number)
        : number(number)
    {
    }
    static std::shared_ptr<CountedStore> makeShared()
    {
        // std::make_shared could not reach the private constructor, so the object is created with
        // new inside the class.
        return std::shared_ptr<CountedStore>(new CountedStore(++made));
    }
};

TEST(SharedStoreTest, SharedIsMadeByTheStoreAndAFreshInstallAnswersForItsLifetime)
{
    // Keeps the store made below tied to this test, so it does not stay behind as the process-wide
    // one.
    auto outer = CountedStore::installFreshForTesting();
    EXPECT_EQ(CountedStore::made, 0) << "made at first use";
    auto& first = CountedStore::shared();
    EXPECT_EQ(&CountedStore::shared(), &first);
    {
        auto fresh = CountedStore::installFreshForTesting();
        EXPECT_NE(CountedStore::shared().number, first.number);
        EXPECT_EQ(CountedStore::made, 2);
    }
    EXPECT_EQ(&CountedStore::shared(), &first) << "the outer install's instance answers again";
}

} // namespace
