#pragma once
// Calls one entry of the service's table; an empty entry fails.

#include <cstdint>
#include <functional>
#include <utility>

namespace dj::audio::zkv {

constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

template <typename Signature, typename... Args>
std::uint32_t call(const std::function<Signature>& entry, Args&&... args)
{
    return entry ? entry(std::forward<Args>(args)...) : kNoEntry;
}

}  // namespace dj::audio::zkv
