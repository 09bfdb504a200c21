#pragma once
// Thin ownership wrappers over the SQLite C interface; statements are always prepared and take
// their values through bindings.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::sqlite {

class Statement
{
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    int prepareError() const { return prepareError_; }
    Statement& bind(int index, std::int64_t value);
    Statement& bindText(int index, std::string_view text);
    Statement& bindBlob(int index, std::string_view bytes);
    int step(); // SQLITE_ROW, SQLITE_DONE or an error code
    void reset();
    std::int64_t columnInt(int index) const;
    std::string_view columnBytes(int index) const; // valid until the next step or reset
    bool columnIsNull(int index) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareError_ = SQLITE_OK;
};

// The error text of the connection's last failure.
std::string lastError(sqlite3* db);

// True when the code (plain or extended) means the database reached its size limit or the disk
// is full.
inline bool isFull(int code)
{
    return (code & 0xff) == SQLITE_FULL;
}

} // namespace qm::sqlite
