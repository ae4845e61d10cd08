#include "platform/system/file.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/errors.h"

namespace quar {
namespace {

int FlagsOf(File::Mode mode) {
  switch (mode) {
    case File::Mode::Read: return O_RDONLY | O_CLOEXEC;
    case File::Mode::Directory: return O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    case File::Mode::CreateNew: return O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    case File::Mode::Append: return O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
  }
  return O_RDONLY | O_CLOEXEC;
}

/// Repeats a system call that a signal interrupted, and throws when it fails.
auto Checked(const char* action, const std::string& path, auto call) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    const std::error_code code(errno, std::generic_category());
    if (code != std::errc::interrupted)
      throw IoError(std::string("cannot ") + action + " " + path + ": " + code.message());
  }
}

}  // namespace

File::File(std::string path, Mode mode)
    : m_path(std::move(path)),
      m_descriptor(Checked("open", m_path, [&] { return open(m_path.c_str(), FlagsOf(mode), 0666); })) {}

File::File(const File& directory, const std::string& name, std::string path, Mode mode)
    : m_path(std::move(path)), m_descriptor(Checked("open", m_path, [&] {
        return openat(directory.m_descriptor, name.c_str(), FlagsOf(mode) | O_NOFOLLOW, 0666);
      })) {}

File::~File() { close(m_descriptor); }

std::int64_t File::Size() const {
  struct stat status{};
  Checked("measure", m_path, [&] { return fstat(m_descriptor, &status); });
  return status.st_size;
}

void File::Read(MutableByteView into) {
  while (!into.empty()) {
    const auto count = Checked("read", m_path, [&] { return read(m_descriptor, into.data(), into.size()); });
    if (count == 0) throw IoError("cannot read " + m_path + ": it ends too early");
    into = into.subspan(static_cast<std::size_t>(count));
  }
}

void File::Write(ByteView bytes) {
  while (!bytes.empty()) {
    const auto count = Checked("write", m_path, [&] { return write(m_descriptor, bytes.data(), bytes.size()); });
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
}

void File::Sync() {
  Checked("sync", m_path, [&] { return fsync(m_descriptor); });
}

void File::Lock() {
  Checked("lock", m_path, [&] { return flock(m_descriptor, LOCK_EX); });
}

bool File::TryLock() {
  while (flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) throw IoError("cannot lock " + m_path + ": " + std::generic_category().message(errno));
  }
  return true;
}

bool File::IsAt(const File& directory, const std::string& name) const {
  struct stat own{};
  struct stat named{};
  Checked("measure", m_path, [&] { return fstat(m_descriptor, &own); });
  return fstatat(directory.m_descriptor, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         named.st_dev == own.st_dev && named.st_ino == own.st_ino;
}

}  // namespace quar
