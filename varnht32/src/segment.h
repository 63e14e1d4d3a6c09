#pragma once
// The named POSIX shared-memory segment that holds the library's one state for
// the machine's running programs: the module-level items, the block-start
// bitmap and the static heap. Every process that maps it holds a shared lock
// on it for as long as it does. A segment of another layout (an earlier or
// later build) that nobody holds is made anew; one that a running program
// holds is refused, with the programs to end named (OpenProblem).

#include <cstddef>
#include <cstdint>
#include <string>

#include "varnht32/src/heap.h"
#include "varnht32/src/shared_state.h"

namespace vnh {

constexpr std::uint32_t kHeapBytes = 10'000'000;
// Tests give every run a segment of its own through this variable.
constexpr const char* kSegmentEnvironment = "VARNHT32_SEGMENT";
constexpr const char* kDefaultSegmentName = "/Varnholtnet21";

class Segment {
 public:
  // The name from the environment, or the default; a leading '/' is added.
  static std::string ConfiguredName();
  static std::size_t TotalSize();
  static bool Remove(const std::string& name);

  bool Open(const std::string& name);
  void Close();
  // Why the last Open failed, in words for the engineer; "" when it did not.
  std::string OpenProblem() const { return problem_; }
  bool is_open() const { return base_ != nullptr; }

  std::uint8_t* base() const { return base_; }
  SharedState& state() const { return *reinterpret_cast<SharedState*>(base_); }
  Heap heap() const { return Heap(base_, &state().heap); }

 private:
  bool OpenOnce(const std::string& name, bool* again);
  void SetUp();

  std::uint8_t* base_ = nullptr;
  int fd_ = -1;
  // A plain array, so that a Segment is constant-initialised: the library's
  // own Segment lives in a constinit object read before dynamic initialisers.
  char problem_[512] = {};
  void SetProblem(const std::string& text);
};

}  // namespace vnh
