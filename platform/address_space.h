// Room in the process's address space held back: a range mapped without
// access and without memory behind it, so that nothing else is placed there,
// given back when its owner goes. Under a limit on the address space
// (RLIMIT_AS) it keeps room for what is allocated later.
#pragma once

#include <cstddef>
#include <utility>

namespace vorn {

class AddressSpaceReserve {
 public:
  AddressSpaceReserve() = default;
  AddressSpaceReserve(const AddressSpaceReserve&) = delete;
  AddressSpaceReserve& operator=(const AddressSpaceReserve&) = delete;
  AddressSpaceReserve(AddressSpaceReserve&& other) noexcept
      : start_(std::exchange(other.start_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  AddressSpaceReserve& operator=(AddressSpaceReserve&& other) noexcept {
    if (this != &other) {
      Reset();
      start_ = std::exchange(other.start_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~AddressSpaceReserve() { Reset(); }

  explicit operator bool() const { return start_ != nullptr; }
  void Reset();

 private:
  friend AddressSpaceReserve ReserveAddressSpace(size_t bytes);
  AddressSpaceReserve(void* start, size_t size) : start_(start), size_(size) {}

  void* start_ = nullptr;
  size_t size_ = 0;
};

// Holds back `bytes` of the address space; empty when there is no such room.
AddressSpaceReserve ReserveAddressSpace(size_t bytes);

}  // namespace vorn
