#pragma once
// Sets the process's TZ for the lifetime of a test and puts the previous value back.

#include "model/time.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace qm::test {

class ScopedTz
{
public:
    explicit ScopedTz(const char* zone)
    {
        if (const char* old = std::getenv("TZ"); old != nullptr) {
            previous_ = old;
        }
        if (zone != nullptr) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ~ScopedTz()
    {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    std::optional<std::string> previous_;
};

inline Instant at(std::string_view iso)
{
    return parseIso(iso).value();
}

} // namespace qm::test
