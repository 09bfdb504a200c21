/*
 * Owns one prepared SQLite statement at a time, hands it on by move and finalizes it on
 * destruction. Construction compiles the SQL and keeps the result code instead of throwing;
 * callers then bind values, step for rows, read columns and reset before reuse.
 */
#include "store/sqlite_db.h"

#include <utility>

namespace qm::sqlite {

Statement::Statement(sqlite3* db, std::string_view sql)
{
    prepareError_ = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                       SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), prepareError_(other.prepareError_)
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        prepareError_ = other.prepareError_;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bindText(int index, std::string_view text)
{
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the caller's text must stay
    // alive and unchanged until it is bound over or cleared, as reset() does.
    sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes)
{
    // A zero-length blob still has to be a blob, not NULL.
    sqlite3_bind_blob64(stmt_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
    return *this;
}

int Statement::step()
{
    // A failed prepare surfaces here with its own code, so callers may check step() alone.
    if (!stmt_) {
        return prepareError_ == SQLITE_OK ? SQLITE_MISUSE : prepareError_;
    }
    return sqlite3_step(stmt_);
}

void Statement::reset()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

std::int64_t Statement::columnInt(int index) const
{
    return sqlite3_column_int64(stmt_, index);
}

std::string_view Statement::columnBytes(int index) const
{
    // The blob is fetched before its size, the order SQLite asks for. NULL and zero-length values
    // both give an empty view; columnIsNull() tells them apart.
    const void* data = sqlite3_column_blob(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string_view();
}

bool Statement::columnIsNull(int index) const
{
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

std::string lastError(sqlite3* db)
{
    return db ? sqlite3_errmsg(db) : "out of memory";
}

} // namespace qm::sqlite
