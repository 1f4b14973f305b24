/*
 * Wraps an SQLite statement so that values go in through bind(), rows come out as copies, and
 * SQLite exceptions become errors. The usual order is bind, then step() until it answers false,
 * with row() read after each true; execute() and fetchAll() run that loop themselves. A caught
 * exception goes through fail(), which also records the fault on the owning database. To run
 * again, call reset() first.
 */
#include "platform/store/Statement.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "platform/store/Database.h"
#include "platform/store/DatabaseError.h"

namespace store {

namespace {

    Value valueOf(const SQLite::Column& column)
    {
        // The type is that of the value in this row, not the column's declared type, so one column
        // can yield different types from row to row.
        switch (column.getType()) {
        case SQLITE_INTEGER:
            return Value(static_cast<std::int64_t>(column.getInt64()));
        case SQLITE_FLOAT:
            return Value(column.getDouble());
        case SQLITE_TEXT:
            return Value(column.getString());
        case SQLITE_BLOB: {
            // SQLite's pointer is good only until the statement moves on, so the bytes are copied.
            // A zero-length blob comes as a null pointer with size 0, which gives an empty Blob.
            auto* bytes = static_cast<const std::uint8_t*>(column.getBlob());
            return Value(Blob(bytes, bytes + column.getBytes()));
        }
        default:
            return Value();
        }
    }

    void bindTo(SQLite::Statement& statement, int index, const Value& value)
    {
        switch (value.type()) {
        case Value::Type::Null:
            statement.bind(index);
            break;
        case Value::Type::Integer:
            statement.bind(index, static_cast<std::int64_t>(*value.asInt64()));
            break;
        case Value::Type::Real:
            statement.bind(index, *value.asDouble());
            break;
        case Value::Type::Text:
            statement.bind(index, *value.asText());
            break;
        case Value::Type::Blob: {
            // A null pointer would bind NULL; an empty blob must stay a zero-length blob.
            static const std::uint8_t empty = 0;
            auto blob = *value.asBlob();
            statement.bind(index, blob.empty() ? &empty : blob.data(), static_cast<int>(blob.size()));
            break;
        }
        }
    }

} // namespace

Statement::Statement(base::PassKey<Database>, Database& database, std::unique_ptr<SQLite::Statement> statement)
    : m_database(&database)
    , m_statement(std::move(statement))
{
    // The names are read once here and shared by every row the statement makes, rather than copied
    // per row.
    auto names = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < m_statement->getColumnCount(); ++i)
        names->push_back(m_statement->getColumnName(i));
    m_columnNames = std::move(names);
}

// Defined here because the header only forward declares SQLite::Statement, and the unique_ptr
// needs the full type to destroy it.
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

const std::string& Statement::sql() const
{
    return m_statement->getQuery();
}

int Statement::parameterCount() const
{
    return m_statement->getBindParameterCount();
}

base::Error Statement::fail(const std::exception& exception) const
{
    // Recording the fault first lets the caller ask the database's lastFault() once the error
    // arrives.
    m_database->noteFailure(base::PassKey<Statement>(), exception);
    return databaseError(exception.what(), sql());
}

base::Expected<void> Statement::bind(int index, const Value& value)
{
    try {
        bindTo(*m_statement, index, value);
    } catch (const std::exception& exception) {
        return fail(exception);
    }
    return {};
}

base::Expected<void> Statement::bind(std::string_view name, const Value& value)
{
    int index = m_statement->getIndex(std::string(name).c_str());
    // SQLite numbers parameters from 1, so 0 means the name is unknown. No exception is involved,
    // so the database's recorded fault stays as it was.
    if (index == 0)
        return databaseError("no parameter named " + std::string(name), sql());
    return bind(index, value);
}

base::Expected<void> Statement::bindAll(const std::vector<Value>& values)
{
    // Checked before anything is bound, so a wrong count leaves earlier bindings untouched. The
    // count is the highest parameter number: a statement using only "?3" takes 3 values.
    if (static_cast<int>(values.size()) != parameterCount()) {
        return databaseError("the statement takes " + std::to_string(parameterCount()) + " values, "
                + std::to_string(values.size()) + " were given",
            sql());
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        RETURN_IF_ERROR(bind(static_cast<int>(i) + 1, values[i]));
    return {};
}

base::Expected<bool> Statement::step()
{
    try {
        return m_statement->executeStep();
    } catch (const std::exception& exception) {
        return fail(exception);
    }
}

Row Statement::row() const
{
    std::vector<Value> values;
    // Without a current row the result keeps its column names but has no values, so lookups
    // through value() read as NULL.
    if (m_statement->hasRow()) {
        values.reserve(m_columnNames->size());
        for (int i = 0; i < static_cast<int>(m_columnNames->size()); ++i)
            values.push_back(valueOf(m_statement->getColumn(i)));
    }
    return Row(m_columnNames, std::move(values));
}

base::Expected<int> Statement::execute()
{
    // The running total shows whether this statement wrote at all. If it stays at 10 the answer is
    // 0, even though changes() may still say 3 from an earlier write. The difference itself is not
    // returned, because the total also counts rows changed by triggers and changes() does not.
    int totalBefore = m_database->totalChanges();
    while (true) {
        ASSIGN_OR_RETURN(bool hasRow, step());
        if (!hasRow)
            break;
    }
    // changes() keeps the count of the previous write when this statement wrote nothing.
    return m_database->totalChanges() == totalBefore ? 0 : m_database->changes();
}

base::Expected<std::vector<Row>> Statement::fetchAll()
{
    std::vector<Row> rows;
    while (true) {
        // A failure partway returns the error alone; the rows gathered so far are dropped.
        ASSIGN_OR_RETURN(bool hasRow, step());
        if (!hasRow)
            break;
        rows.push_back(row());
    }
    return rows;
}

void Statement::reset()
{
    // The error of the last step was already reported; reset only repeats it.
    m_statement->tryReset();
}

} // namespace store
