// Reading stored results: the cursor, the typed reads and the in-order walk.
#include <malloc.h>

#include "core/number_text.h"
#include "core/text_encoding.h"
#include "db/connection_state.h"

namespace {

// The row a read looks at: the one under the cursor, or the last row once
// the cursor has passed it; nullopt-like -1 when there are no rows.
long current_row(const RecordSet* records) {
    if (records->row_count == 0) {
        return -1;
    }
    size_t row = records->cursor < records->row_count ? records->cursor : records->row_count - 1;
    return static_cast<long>(row);
}

void index_rows(const RecordSet* records) {
    if (records->indexed) {
        return;
    }
    records->indexed = true;
    const size_t columns = records->column_names.size();
    records->rows.reserve(records->row_count);
    records->lengths.reserve(records->row_count * columns);
    mysql_data_seek(records->result, 0);
    while (MYSQL_ROW row = mysql_fetch_row(records->result)) {
        unsigned long* lengths = mysql_fetch_lengths(records->result);
        records->rows.push_back(row);
        records->lengths.insert(records->lengths.end(), lengths, lengths + columns);
    }
}

int column_by_name(const RecordSet* records, std::string_view name) {
    for (size_t i = 0; i < records->column_names.size(); ++i) {
        if (records->column_names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Results of this many rows or more are given back to the system when freed.
constexpr size_t kLargeResultRows = 10000;

// The raw GBK bytes of a field of a row; false outside the result. A NULL
// value gives is_null true.
bool field_of_row(const RecordSet* records, size_t row, int column, std::string_view& bytes,
                  bool& is_null) {
    if (!records || column < 0 || static_cast<size_t>(column) >= records->column_names.size() ||
        row >= records->row_count) {
        return false;
    }
    index_rows(records);
    size_t columns = records->column_names.size();
    const char* data = records->rows[row][column];
    is_null = data == nullptr;
    bytes = is_null ? std::string_view()
                    : std::string_view(
                          data, records->lengths[row * columns + static_cast<size_t>(column)]);
    return true;
}

// The raw GBK bytes of a field under the cursor; false when the read must
// fail. A NULL value gives is_null true.
bool raw_field(const RecordSet* records, int column, std::string_view& bytes, bool& is_null) {
    if (!records) {
        return false;
    }
    long row = current_row(records);
    if (row < 0) {
        return false;
    }
    return field_of_row(records, static_cast<size_t>(row), column, bytes, is_null);
}

}  // namespace

namespace db_detail {

RecordSet* store_result(DbConnection& connection) {
    if (!connection.result_pending) {
        return nullptr;
    }
    connection.result_pending = false;
    MYSQL_RES* result = mysql_store_result(connection.mysql);
    if (!result) {
        return nullptr;
    }
    auto* records = new RecordSet;
    records->result = result;
    unsigned int columns = mysql_num_fields(result);
    MYSQL_FIELD* fields = mysql_fetch_fields(result);
    records->column_names.reserve(columns);
    for (unsigned int i = 0; i < columns; ++i) {
        records->column_names.push_back(
            from_gbk(std::string_view(fields[i].name, fields[i].name_length)));
    }
    records->row_count = static_cast<size_t>(mysql_num_rows(result));
    return records;
}

}  // namespace db_detail

RecordSet* db_store_result(DbConnection* connection) {
    if (!connection) {
        return nullptr;
    }
    std::lock_guard lock(connection->in_use);
    return db_detail::store_result(*connection);
}

void db_free_result(RecordSet* records) {
    if (!records) {
        return;
    }
    const bool large = records->row_count >= kLargeResultRows;
    mysql_free_result(records->result);
    delete records;
    if (large) {
        // The library holds a stored result in many small blocks among the
        // program's other allocations: freed, they would stay with the
        // process, and the next long listing would come on top of them.
        malloc_trim(0);
    }
}

int64_t db_row_count(const RecordSet* records) {
    return records ? static_cast<int64_t>(records->row_count) : 0;
}

bool db_next_row(RecordSet* records) {
    if (!records || records->cursor >= records->row_count) {
        return false;
    }
    ++records->cursor;
    return true;
}

bool db_first_row(RecordSet* records) {
    if (!records) {
        return false;
    }
    records->cursor = 0;
    return true;
}

bool db_read_field(const RecordSet* records, int column, std::string& value) {
    std::string_view bytes;
    bool is_null = false;
    if (!raw_field(records, column, bytes, is_null)) {
        return false;
    }
    value = from_gbk(bytes);
    return true;
}

bool db_read_field(const RecordSet* records, int column, int& value) {
    std::string_view bytes;
    bool is_null = false;
    if (!raw_field(records, column, bytes, is_null)) {
        return false;
    }
    value = text_to_int(bytes);
    return true;
}

bool db_read_field(const RecordSet* records, int column, float& value) {
    std::string_view bytes;
    bool is_null = false;
    if (!raw_field(records, column, bytes, is_null)) {
        return false;
    }
    value = static_cast<float>(text_to_number(bytes));
    return true;
}

bool db_read_field(const RecordSet* records, std::string_view column, std::string& value) {
    return records && db_read_field(records, column_by_name(records, column), value);
}

bool db_read_field(const RecordSet* records, std::string_view column, int& value) {
    return records && db_read_field(records, column_by_name(records, column), value);
}

bool db_read_field(const RecordSet* records, std::string_view column, float& value) {
    return records && db_read_field(records, column_by_name(records, column), value);
}

int db_column_index(const RecordSet* records, std::string_view column) {
    return records ? column_by_name(records, column) : -1;
}

bool db_field_bytes(const RecordSet* records, int64_t row, int column, std::string_view& gbk,
                    bool& is_null) {
    return row >= 0 && field_of_row(records, static_cast<size_t>(row), column, gbk, is_null);
}

bool DbRowFields::field(int column, std::string_view& gbk, bool& is_null) const {
    if (column < 0 || column >= columns_) {
        return false;
    }
    const char* data = row_[column];
    is_null = data == nullptr;
    gbk = is_null ? std::string_view() : std::string_view(data, lengths_[column]);
    return true;
}

bool db_for_each_row(RecordSet* records, const std::function<bool(const DbRowFields&)>& visit) {
    if (!records) {
        return false;
    }
    const int columns = static_cast<int>(records->column_names.size());
    mysql_data_seek(records->result, 0);
    while (MYSQL_ROW row = mysql_fetch_row(records->result)) {
        if (!visit(DbRowFields(row, mysql_fetch_lengths(records->result), columns))) {
            return false;
        }
    }
    return true;
}
