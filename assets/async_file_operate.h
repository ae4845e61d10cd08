#pragma once

#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/engine/value.h"
#include "platform/system/delegate.h"

namespace quar {

struct AsyncFileOperate;

/// One entry of a zip pack, on its way to the main thread.
struct AsyncFileOperateCallback {
  Bytes bytes;
  std::string resName;  ///< The entry's full name.
  std::shared_ptr<AsyncFileOperate> target;
  int curNum = 0;  ///< From 1 in a whole-pack read; otherwise 0.
  int maxNum = 0;  ///< The pack's stored entry count in a whole-pack read; otherwise 0.
};

using OnAsyncFileRead = Delegate<void(AsyncFileOperateCallback& operate)>;

/// A request to the file thread: a plain read, a write, or with `zipName` the read of a zip pack. From the moment it
/// is queued until `finished` is true, the requester must leave it alone.
struct AsyncFileOperate {
  static constexpr std::uint8_t kTooShort = 2;     ///< A plain read found fewer than 8 bytes.
  static constexpr std::uint8_t kNoDirectory = 4;  ///< A write could not make its directory.

  bool IsRead = true;
  std::string zipName;       ///< Joined to `LoadPath` as a path.
  bool zipReadAll = false;   ///< Every file of the pack, and not just the first whose name ends with `resName`.
  OnAsyncFileRead progress;  ///< Runs for each entry of a pack.
  std::string LoadPath;
  std::string resName;       ///< Without `zipName`, appended to `LoadPath` as text.
  Bytes bytes;               ///< What a plain read found, or what to write.
  OnAsyncFileRead callback;  ///< Runs after `progress` for each entry whose number has reached the stored count.
  std::uint8_t errorcode = 0;

  // Free for the requester.
  int offset = 0;
  int count = 0;
  Args args;

  /// When set, the pack is the rest of this stream and no file is opened.
  std::shared_ptr<std::istream> stream;

  /// The worker is done with the request, whatever the outcome, and has posted all its results. Any thread may look.
  std::atomic<bool> finished = false;
};

}  // namespace quar
