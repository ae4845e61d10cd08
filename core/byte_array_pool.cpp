/*
 * Recycles fixed buffers in queues keyed by the size of their storage, shared by all threads under
 * one lock. Taking a buffer sets its capacity to the requested length but leaves the storage at
 * the full class size, by which `PutPoolBytes` later finds the queue. Allocating and filling
 * happen outside the lock.
 */
#include <limits>
#include <map>

#include "core/byte_array.h"
#include "core/ring_queue.h"
#include "platform/base/errors.h"
#include "platform/base/mutex.h"
#include "platform/base/process_wide.h"

namespace quar {
namespace {

constexpr std::size_t kClassStep = std::size_t{512} << 10;
constexpr std::size_t kLargeClass = std::size_t{4} << 20;
constexpr std::size_t kLargeBuffersKept = 4;

struct BytesPool {
  Mutex lock;
  std::map<std::size_t, RingQueue<std::shared_ptr<ByteArray>>> classes GUARDED_BY(lock);
};

BytesPool& sBytesPool() { return ProcessWide<BytesPool>(); }

std::shared_ptr<ByteArray> TakeOldest(std::size_t sizeClass) {
  BytesPool& pool = sBytesPool();
  const MutexLock lock(pool.lock);
  // Indexing creates the queue on first use, and that is what lets `PutPoolBytes` accept buffers
  // of this class later.
  auto& queue = pool.classes[sizeClass];
  return queue.Empty() ? nullptr : queue.Pop();
}

/// The size of the storage of the buffers for `length`.
std::size_t ClassOf(std::uint32_t length) {
  // The class is always larger than the length: 0 gives 512 KiB, and exactly 512 KiB gives 1 MiB.
  const std::size_t sizeClass = (length / kClassStep + 1) * kClassStep;
  if (sizeClass > std::numeric_limits<int>::max()) throw OverflowError("the byte pool has no buffer that large");
  return sizeClass;
}

}  // namespace

std::shared_ptr<ByteArray> ByteArray::GetPoolBytes(std::uint32_t length) {
  const std::size_t sizeClass = ClassOf(length);
  auto buffer = TakeOldest(sizeClass);
  if (!buffer) buffer = std::make_shared<ByteArray>(static_cast<int>(sizeClass));
  buffer->ResetSize(static_cast<int>(length));
  return buffer;
}

std::shared_ptr<ByteArray> ByteArray::FillPoolBytes(std::uint32_t length, const std::function<void(Bytes&)>& fill) {
  const std::size_t sizeClass = ClassOf(length);
  auto buffer = TakeOldest(sizeClass);
  // A reused buffer shares this storage, so filling it fills the buffer, and its old allocation
  // serves again.
  const SharedBytes storage = buffer ? buffer->bytes() : std::make_shared<Bytes>();
  storage->clear();
  storage->reserve(sizeClass);
  fill(*storage);
  if (storage->size() > length) throw OverflowError("more bytes came than the pooled buffer was asked for");
  if (storage->size() < length) return nullptr;  // Zeroing the rest of the room would cost what a short fill saved.
  storage->resize(sizeClass);                    // Within the reserved room: only the tail beyond the data is zeroed.

  if (!buffer) {
    buffer = std::make_shared<ByteArray>(storage);
    buffer->SetLength(0);  // As a new buffer of `GetPoolBytes` comes.
  }
  buffer->ResetSize(static_cast<int>(length));
  return buffer;
}

void ByteArray::PutPoolBytes(std::shared_ptr<ByteArray> poolbytes) {
  if (!poolbytes || !poolbytes->bytes()) throw MissingArgumentError("poolbytes");

  BytesPool& pool = sBytesPool();
  const MutexLock lock(pool.lock);
  const auto found = pool.classes.find(poolbytes->bytes()->size());
  // Storage of a size that was never requested is dropped, as is a fifth waiting buffer in a class
  // of 4 MiB or more. Smaller classes have no limit.
  if (found == pool.classes.end() || (found->first >= kLargeClass && found->second.Size() >= kLargeBuffersKept)) {
    poolbytes->Clear();
  } else {
    found->second.Push(std::move(poolbytes));
  }
}

}  // namespace quar
