#pragma once

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/store/Forward.h"

namespace store {

// An open transaction. Leaving the scope without commit() rolls it back, so an early return on an error
// leaves the file as it was. Made by Database::beginTransaction; must not outlive the database.
class Transaction {
public:
    Transaction(base::PassKey<Database>, Database&);
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    ~Transaction();

    base::Expected<void> commit();
    base::Expected<void> rollback();
    bool isActive() const { return m_database != nullptr; }

private:
    // Null once committed or rolled back; the database outlives the transaction.
    Database* m_database;
};

} // namespace store
