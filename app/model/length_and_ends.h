#pragma once

// A number made of a byte string's length and its first and last eight bytes (fewer for a short one): cheap to make,
// and different for nearly all keys and texts that differ. The reader's key buckets and the shared-text table both
// place by it; neither trusts it alone (a match is always compared byte for byte).

#include <cstdint>
#include <cstring>
#include <string_view>

namespace pos {

[[gnu::always_inline]] inline std::uint64_t lengthAndEnds(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (size >= 8) {
        std::memcpy(&head, at, 8);
        std::memcpy(&tail, at + size - 8, 8);
    } else if (size >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, at, 4);
        std::memcpy(&last, at + size - 4, 4);
        head = first;
        tail = last;
    } else if (size > 0) {
        head = std::uint64_t(at[0]) << 16 | std::uint64_t(at[size / 2]) << 8 | at[size - 1];
    }
    return (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^
           (std::uint64_t(size) * 0x165667B19E3779F9ull);
}

} // namespace pos
