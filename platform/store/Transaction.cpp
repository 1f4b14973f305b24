#include "platform/store/Transaction.h"

#include "platform/store/Database.h"

namespace store {

Transaction::Transaction(base::PassKey<Database>, Database& database)
    : m_database(&database)
{
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_database(std::exchange(other.m_database, nullptr))
{
}

Transaction::~Transaction()
{
    if (m_database)
        (void)rollback();
}

base::Expected<void> Transaction::commit()
{
    if (!m_database)
        return base::makeError(base::ErrorCode::Database, "the transaction has already ended");
    Database* database = std::exchange(m_database, nullptr);
    auto result = database->execute("COMMIT");
    // A failed COMMIT can leave the transaction open (SQLITE_BUSY); roll back so the connection is usable.
    if (!result.hasValue() && database->isInTransaction())
        (void)database->execute("ROLLBACK");
    return result;
}

base::Expected<void> Transaction::rollback()
{
    if (!m_database)
        return base::makeError(base::ErrorCode::Database, "the transaction has already ended");
    Database* database = std::exchange(m_database, nullptr);
    // SQLite may already have rolled back on its own after some errors (a full disk, for one).
    if (!database->isInTransaction())
        return {};
    return database->execute("ROLLBACK");
}

} // namespace store
