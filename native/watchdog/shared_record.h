// Where the host writes what it holds and its watchdog reads it: a page
// both map. The host writes a whole record into the slot not in use and
// then makes it the one in use, so a host that dies mid-write leaves the
// last whole record to read; no call into the system on the way.
#ifndef KORVEL_WATCHDOG_SHARED_RECORD_H_
#define KORVEL_WATCHDOG_SHARED_RECORD_H_

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

namespace korvel_watchdog {

// Every key of the key table and every button, held at once, fit many
// times over.
constexpr uint32_t kRecordBytes = 8192;

struct SharedRecord {
  std::atomic<uint32_t> in_use;
  uint32_t length[2];
  char text[2][kRecordBytes];
};

// The watchdog's descriptor of the shared page.
constexpr int kSharedRecordDescriptor = 3;

// The host writes the record into the slot not in use, then makes it the
// one in use.
inline void Publish(SharedRecord& shared, const std::string& record) {
  if (record.size() > kRecordBytes) return;
  const uint32_t slot = 1 - (shared.in_use.load(std::memory_order_relaxed) & 1);
  std::memcpy(shared.text[slot], record.data(), record.size());
  shared.length[slot] = static_cast<uint32_t>(record.size());
  shared.in_use.store(slot, std::memory_order_release);
}

// The last whole record.
inline std::string Published(const SharedRecord& shared) {
  const uint32_t slot = shared.in_use.load(std::memory_order_acquire) & 1;
  const uint32_t length = shared.length[slot];
  return length <= kRecordBytes ? std::string(shared.text[slot], length) : std::string();
}

}  // namespace korvel_watchdog

#endif  // KORVEL_WATCHDOG_SHARED_RECORD_H_
