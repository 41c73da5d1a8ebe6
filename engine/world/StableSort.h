#pragma once
// A stable sort that allocates nothing, for the short lists sorted every frame (an
// animation's playing states, the events one update passed). std::stable_sort asks
// for a buffer on every call, even for two elements. Quadratic: keep it to short lists.
#include <iterator>
#include <utility>

namespace hw {

template <class It, class Less>
void StableSortInPlace(It first, It last, Less less) {
  for (It i = first; i != last; ++i) {
    auto value = std::move(*i);
    It j = i;
    for (; j != first && less(value, *std::prev(j)); --j) *j = std::move(*std::prev(j));
    *j = std::move(value);
  }
}

}  // namespace hw
