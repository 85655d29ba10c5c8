// The flip search written the plain way: flip the stream, read the packet from scratch, flip
// back. Slow, but obviously what the search means; the fast search must answer the same.
#pragma once

#include "po32/flip_repair.h"

namespace po32recovery {

voltane::po32::FlipSearchResult plain_flip_search(const voltane::po32::BitSource &source, std::size_t position,
                                                  uint16_t state);

} // namespace po32recovery
