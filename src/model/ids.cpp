#include "model/ids.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace qm {

std::string newId(std::string_view prefix)
{
    // One generator per thread, its whole state seeded once from the system's entropy source.
    // Identifiers need uniqueness, not secrecy; the plain generator asks the kernel for entropy
    // on every call (about 2 us), which dominated building a trade with its rule checks.
    thread_local boost::uuids::random_generator_mt19937 generator;
    std::string id;
    id.reserve(prefix.size() + 37);
    id.append(prefix);
    id.push_back('_');
    id.append(boost::uuids::to_string(generator()));
    return id;
}

} // namespace qm
