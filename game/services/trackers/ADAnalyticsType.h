#pragma once
// Kinds of advert the trackers count.
#include <cstdint>

namespace com::zorbel::vornaks {

/// An advert kind as the analytics events name it.
enum class ADAnalyticsType : int32_t { BANNER = 0, INST = 1, VIDEO = 2 };

}  // namespace com::zorbel::vornaks
