/*
 * Looks up values in a copied result row by position or column name, and renders the row as text.
 * The names are shared between rows; the values belong to each row.
 */
#include "platform/store/Row.h"

namespace store {

namespace {

    const Value& nullValue()
    {
        // Lookups return references, so a miss needs a NULL value that outlives the call.
        static const Value null;
        return null;
    }

} // namespace

Row::Row(std::shared_ptr<const std::vector<std::string>> columnNames, std::vector<Value> values)
    : m_columnNames(std::move(columnNames))
    , m_values(std::move(values))
{
}

const Value& Row::value(std::size_t index) const
{
    return index < m_values.size() ? m_values[index] : nullValue();
}

const Value& Row::value(std::string_view columnName) const
{
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        // Names match exactly, case included; when two columns share a name, the first wins.
        if ((*m_columnNames)[i] == columnName)
            return m_values[i];
    }
    return nullValue();
}

std::string Row::toString() const
{
    std::string text = "{";
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (i)
            text += ", ";
        text += (*m_columnNames)[i] + ": " + m_values[i].toString();
    }
    return text + "}";
}

} // namespace store
