#include "files/temporaries.h"

#include <atomic>
#include <cstring>

#include "ports/process.h"

namespace c64 {

namespace {

constexpr size_t kTemporarySlots = 8;

// Each slot holds a name of its own, allocated before it is published and
// freed only after it was taken back, so that a signal handler reads either
// nothing or a whole name.
std::atomic<char*> gTemporaries[kTemporarySlots];
static_assert(std::atomic<char*>::is_always_lock_free);

}  // namespace

bool NoteTemporary(const std::string& name) {
  for (std::atomic<char*>& slot : gTemporaries) {
    if (slot.load() != nullptr) continue;
    char* copy = new char[name.size() + 1];
    std::memcpy(copy, name.c_str(), name.size() + 1);
    slot.store(copy);
    return true;
  }
  return false;
}

void ForgetTemporary(const std::string& name) {
  for (std::atomic<char*>& slot : gTemporaries) {
    char* noted = slot.load();
    if (noted == nullptr || name != noted) continue;
    slot.store(nullptr);
    delete[] noted;
  }
}

void RemoveTemporariesFromSignal(FileRemover removeFile) noexcept {
  for (std::atomic<char*>& slot : gTemporaries) {
    if (const char* noted = slot.load(); noted != nullptr) removeFile(noted);
  }
}

}  // namespace c64
