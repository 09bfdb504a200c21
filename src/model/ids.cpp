#include "model/ids.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace qm {

std::string newId(std::string_view prefix)
{
    // One generator per thread: seeded once from the system's entropy source.
    thread_local boost::uuids::random_generator generator;
    std::string id;
    id.reserve(prefix.size() + 37);
    id.append(prefix);
    id.push_back('_');
    id.append(boost::uuids::to_string(generator()));
    return id;
}

} // namespace qm
