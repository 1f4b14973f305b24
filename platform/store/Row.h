#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Value.h"

namespace store {

// One result row, copied out of the statement so it outlives the next step. Columns are found by index or
// by the name the query gave them; a missing column reads as NULL.
class Row {
public:
    Row(std::shared_ptr<const std::vector<std::string>> columnNames, std::vector<Value> values);

    std::size_t columnCount() const { return m_values.size(); }
    const std::string& columnName(std::size_t index) const { return (*m_columnNames)[index]; }
    const std::vector<Value>& values() const { return m_values; }

    const Value& value(std::size_t index) const;
    const Value& value(std::string_view columnName) const;

    std::string toString() const;

private:
    std::shared_ptr<const std::vector<std::string>> m_columnNames;
    std::vector<Value> m_values;
};

} // namespace store
