/*
 * Reserves address ranges with an inaccessible mmap and gives them back with munmap.
 */
#include <sys/mman.h>

#include "platform/address_space.h"

namespace vorn {

void AddressSpaceReserve::Reset() {
  if (start_ == nullptr) return;
  // Both fields are cleared, so a repeated Reset returns early.
  munmap(std::exchange(start_, nullptr), std::exchange(size_, 0));
}

AddressSpaceReserve ReserveAddressSpace(size_t bytes) {
  void* start = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (start == MAP_FAILED) return AddressSpaceReserve();
  return AddressSpaceReserve(start, bytes);
}

}  // namespace vorn
