#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/store/Forward.h"
#include "platform/store/Row.h"
#include "platform/store/Value.h"

namespace SQLite {
class Statement;
}

namespace store {

// A prepared statement: SQL text with parameters, values bound separately, so no outside text ever becomes
// SQL. Made by Database::prepare; must not outlive its database. Same thread as its database.
class Statement {
public:
    Statement(base::PassKey<Database>, Database&, std::unique_ptr<SQLite::Statement>);
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    const std::string& sql() const;
    int parameterCount() const;

    // Parameters are numbered from 1, as in "?1"; names include their prefix, as in ":name".
    base::Expected<void> bind(int index, const Value&);
    base::Expected<void> bind(std::string_view name, const Value&);
    // Binds values to parameters 1..n; a count other than the statement's parameter count is an error.
    base::Expected<void> bindAll(const std::vector<Value>&);

    // Moves to the next row: true when a row is ready to read through row(), false when the statement is done.
    base::Expected<bool> step();
    // The current row; only meaningful after step() answered true.
    Row row() const;
    // Runs to the end, dropping any rows; answers the number of rows the statement changed.
    base::Expected<int> execute();
    base::Expected<std::vector<Row>> fetchAll();

    // Makes the statement ready to run again. Bindings stay until bound again.
    void reset();

private:
    base::Error fail(const std::exception&) const;

    // The database that prepared the statement outlives it (documented contract of Database::prepare).
    Database* m_database;
    std::unique_ptr<SQLite::Statement> m_statement;
    std::shared_ptr<const std::vector<std::string>> m_columnNames;
};

} // namespace store
