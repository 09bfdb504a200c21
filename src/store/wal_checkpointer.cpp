#include "store/wal_checkpointer.h"

#include <sqlite3.h>

namespace qm {

WalCheckpointer::WalCheckpointer(sqlite3* db, std::filesystem::path file, int afterFrames)
    : db_(db), file_(std::move(file)), afterFrames_(afterFrames)
{
    sqlite3_wal_hook(db_, &WalCheckpointer::onCommit, this);
}

WalCheckpointer::~WalCheckpointer()
{
    closing_ = true;
    worker_.call([this] {
        if (own_ != nullptr) {
            sqlite3_close_v2(own_);
            own_ = nullptr;
        }
    });
    sqlite3_wal_hook(db_, nullptr, nullptr);
}

void WalCheckpointer::post(std::function<bool(sqlite3*)> job)
{
    worker_.post([this, job = std::move(job)]() mutable {
        if (!closing_ && openOwn() && job(own_) && !closing_) {
            post(std::move(job));
        }
    });
}

void WalCheckpointer::drain()
{
    worker_.drain();
}

int WalCheckpointer::onCommit(void* self, sqlite3* db, const char* schema, int frames)
{
    auto* me = static_cast<WalCheckpointer*>(self);
    if (frames < me->afterFrames_) {
        return SQLITE_OK;
    }
    if (me->ownFailed_) {
        // Without a connection of our own the log would only grow.
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    if (!me->queued_.exchange(true)) {
        me->worker_.post([me] { me->checkpoint(); });
    }
    return SQLITE_OK;
}

bool WalCheckpointer::openOwn()
{
    if (own_ != nullptr) {
        return true;
    }
    if (ownFailed_) {
        return false;
    }
    // A new connection learns that the database keeps a log only once it has read it.
    if (sqlite3_open_v2(file_.c_str(), &own_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(own_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(own_);
        own_ = nullptr;
        ownFailed_ = true;
        return false;
    }
    sqlite3_extended_result_codes(own_, 1);
    // A job that writes waits for the application's commit rather than giving up at once.
    sqlite3_busy_timeout(own_, kBusyTimeoutMs);
    return true;
}

void WalCheckpointer::checkpoint()
{
    queued_ = false;
    if (!openOwn()) {
        return;
    }
    // Passive: copies what no reader still needs and waits for nobody. Busy or not, the log stays
    // valid, and the next commit past the line asks again.
    sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    ++runs_;
}

} // namespace qm
