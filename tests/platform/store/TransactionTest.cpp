/*
 * Checks that writes inside a transaction are kept or dropped as a whole, using a table whose
 * UNIQUE column makes a duplicate fail on demand. beginTransaction returns an object that ends the
 * transaction through commit or rollback, or by rolling back when it is destroyed uncommitted;
 * isInTransaction and the row count show the outcome.
 */
#include "platform/store/Transaction.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/store/Database.h"
#include "tests/support/TempHome.h"

namespace {

using store::Database;
using store::Value;

class StoreTransactionTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_database = Database::open((m_home.path() / "t.sqlite").string()).value();
        ASSERT_TRUE(m_database->execute("CREATE TABLE t(x INTEGER NOT NULL UNIQUE)").hasValue());
    }

    Value count() { return m_database->scalar("SELECT count(*) FROM t").value(); }

    // Inserts the values in one transaction and stops at the first failure, the way a store would.
    base::Expected<void> insertAll(const std::vector<int>& values)
    {
        // transaction is a local object, so when RETURN_IF_ERROR leaves the function early its
        // destruction rolls back the rows inserted so far.
        ASSIGN_OR_RETURN(auto transaction, m_database->beginTransaction());
        for (int value : values)
            RETURN_IF_ERROR(m_database->run("INSERT INTO t VALUES(?)", { value }));
        return transaction.commit();
    }

    testing_support::TempHome m_home;
    std::unique_ptr<Database> m_database;
};

TEST_F(StoreTransactionTest, CommitKeepsEveryRow)
{
    ASSERT_TRUE(insertAll({ 1, 2, 3 }).hasValue());
    EXPECT_FALSE(m_database->isInTransaction());
    EXPECT_EQ(count(), Value(3));
}

TEST_F(StoreTransactionTest, EarlyReturnOnErrorRollsEverythingBack)
{
    base::ScopedLogCapture quiet([](std::string_view) {});
    // 1 and 2 go in, the second 2 breaks UNIQUE and 3 is never tried; the rollback then takes 1
    // and 2 out again.
    auto result = insertAll({ 1, 2, 2, 3 });
    ASSERT_FALSE(result.hasValue());
    EXPECT_FALSE(m_database->isInTransaction());
    EXPECT_EQ(count(), Value(0));
}

TEST_F(StoreTransactionTest, ExplicitRollbackAndEndedTransactions)
{
    auto transaction = m_database->beginTransaction();
    ASSERT_TRUE(transaction.hasValue());
    ASSERT_TRUE(m_database->run("INSERT INTO t VALUES(1)").hasValue());
    EXPECT_TRUE(transaction.value().rollback().hasValue());
    EXPECT_EQ(count(), Value(0));
    EXPECT_FALSE(transaction.value().isActive());
    EXPECT_FALSE(transaction.value().commit().hasValue());
}

TEST_F(StoreTransactionTest, TransactionsDoNotNest)
{
    auto outer = m_database->beginTransaction();
    ASSERT_TRUE(outer.hasValue());
    base::ScopedLogCapture quiet([](std::string_view) {});
    auto inner = m_database->beginTransaction();
    EXPECT_FALSE(inner.hasValue());
    // The refused inner begin must leave the outer transaction open and able to commit.
    EXPECT_TRUE(m_database->isInTransaction());
    EXPECT_TRUE(outer.value().commit().hasValue());
}

} // namespace
