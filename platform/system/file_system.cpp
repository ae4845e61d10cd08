#include "platform/system/file_system.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <span>

#include <dirent.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/errors.h"
#include "platform/base/mutex.h"
#include "platform/base/process_wide.h"
#include "platform/system/worker.h"
#include "platform/text/string_tools.h"

namespace quar {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUnfinishedPrefix = ".quar-unfinished-";

/// Begins the names of this process's unfinished files. Process ids repeat from boot to boot, so it is random.
const std::string kOwnUnfinishedPrefix = fmt::format("{}{:08x}-", kUnfinishedPrefix, std::random_device()());
std::atomic<unsigned> s_replacements = 0;

void Check(const std::error_code& code, std::string_view action, const std::string& path) {
  if (code) throw IoError(fmt::format("cannot {} {}: {}", action, path, code.message()));
}

/// For a system call that returns 0 unless it failed.
void CheckCall(int result, std::string_view action, const std::string& path) {
  if (result != 0) Check(std::error_code(errno, std::generic_category()), action, path);
}

std::string UnfinishedName() { return kOwnUnfinishedPrefix + std::to_string(s_replacements++); }

/// A new file in `folder`, locked, and its name. Another process's clean-up may take the file between its making and
/// its locking; then it is made again under the next name.
std::unique_ptr<File> MakeUnfinished(const File& folder, std::string& name) {
  for (;;) {
    name = UnfinishedName();
    auto file = std::make_unique<File>(folder, name, JoinPath(folder.Path(), name), File::Mode::CreateNew);
    file->Lock();
    if (file->IsAt(folder, name)) return file;
  }
}

/// Removes `name` in `folder`, with everything in it when it is a folder, never following a link. It never fails.
void RemoveBeneath(const File& folder, const std::string& name) {
  struct stat status{};
  if (fstatat(folder.Descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    try {
      const File inner(folder, name, JoinPath(folder.Path(), name), File::Mode::Directory);
      std::vector<std::string> names;
      // The listing takes a descriptor of its own, which `closedir` closes.
      const int listed = dup(inner.Descriptor());
      DIR* const listing = listed >= 0 ? fdopendir(listed) : nullptr;
      if (listing != nullptr) {
        while (const dirent* entry = readdir(listing)) {
          const std::string_view step = entry->d_name;
          if (step != "." && step != "..") names.emplace_back(step);
        }
        closedir(listing);
      } else if (listed >= 0) {
        close(listed);
      }
      for (const std::string& step : names) RemoveBeneath(inner, step);
    } catch (const IoError&) {  // NOLINT(bugprone-empty-catch): what cannot be opened stays for a later clean-up.
    }
  }
  unlinkat(folder.Descriptor(), name.c_str(), S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0);
}

/// Takes removals off the threads that ask for them.
class Remover {
 public:
  void Add(std::shared_ptr<const File> folder, std::string name) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    m_asides.push_back({std::move(folder), std::move(name)});
    m_added.NotifyOne();
  }

  void Add(std::unique_ptr<FileReplacement> file) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    m_files.push_back(std::move(file));
    m_added.NotifyOne();
  }

 private:
  struct Aside {
    std::shared_ptr<const File> folder;
    std::string name;
  };

  std::chrono::milliseconds Turn(const std::stop_token& stop) EXCLUDES(m_lock) {
    const std::stop_callback waking(stop, [this] {
      const MutexLock lock(m_lock);
      m_added.NotifyAll();
    });
    MutexLock lock(m_lock);
    while (m_asides.empty() && m_files.empty() && !stop.stop_requested()) m_added.Wait(m_lock);
    const std::vector<Aside> asides = std::exchange(m_asides, {});
    std::vector<std::unique_ptr<FileReplacement>> files = std::exchange(m_files, {});
    lock.Unlock();

    files.clear();
    for (const Aside& aside : asides) RemoveBeneath(*aside.folder, aside.name);
    return std::chrono::milliseconds(0);
  }

  Mutex m_lock;
  CondVar m_added;
  std::vector<Aside> m_asides GUARDED_BY(m_lock);
  std::vector<std::unique_ptr<FileReplacement>> m_files GUARDED_BY(m_lock);
  Worker m_worker{std::bind_front(&Remover::Turn, this)};
};

/// Renames `name` in `folder` to a name that the clean-up knows, and leaves it to the remover.
void MoveAside(const std::shared_ptr<const File>& folder, const std::string& name) {
  const std::string aside = UnfinishedName();
  CheckCall(renameat(folder->Descriptor(), name.c_str(), folder->Descriptor(), aside.c_str()), "move aside",
            JoinPath(folder->Path(), name));
  ProcessWide<Remover>().Add(folder, aside);
}

/// How `OpenBeneath` treats a step that is missing or no folder.
enum class Walk {
  Existing,  ///< Stops before it.
  Make,      ///< Makes a missing one; a file or link there is an `IoError`.
  Clear,     ///< Moves a file or link aside, then makes the folder.
};

struct Reached {
  std::shared_ptr<const File> folder;
  std::size_t depth;  ///< The number of steps opened.
};

/// Opens the folder `steps` beneath the open `root`. Each step is opened in the one before it without following a
/// link, so a link planted anywhere under `root` cannot lead out of it.
Reached OpenBeneath(std::shared_ptr<const File> root, std::span<const std::string> steps, Walk walk) {
  Reached reached{std::move(root), 0};
  for (const std::string& step : steps) {
    const std::shared_ptr<const File>& folder = reached.folder;
    const std::string path = JoinPath(folder->Path(), step);
    struct stat status{};
    const bool stands = fstatat(folder->Descriptor(), step.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!stands || !S_ISDIR(status.st_mode)) {
      if (walk == Walk::Existing) break;
      if (stands && walk == Walk::Clear) MoveAside(folder, step);
      if (!stands || walk == Walk::Clear) {
        const int made = mkdirat(folder->Descriptor(), step.c_str(), 0777);
        CheckCall(made != 0 && errno == EEXIST ? 0 : made, "create", path);
      }
    }
    reached.folder = std::make_shared<const File>(*folder, step, path, File::Mode::Directory);
    ++reached.depth;
  }
  return reached;
}

/// Not a link to one.
bool IsFolderIn(const File& folder, const std::string& name) {
  struct stat status{};
  return fstatat(folder.Descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

Bytes ReadFile(const std::string& path) {
  File file(path, File::Mode::Read);
  Bytes bytes(static_cast<std::size_t>(file.Size()));
  file.Read(bytes);
  return bytes;
}

void DeleteFile(const std::string& path) {
  std::error_code code;
  if (FileExists(path)) fs::remove(path, code);
  Check(code, "delete", path);
}

void CreateDirectories(const std::string& path) {
  std::error_code code;
  if (!path.empty()) fs::create_directories(path, code);
  Check(code, "create", path);
}

std::string DirectoryOf(const std::string& path) { return fs::path(path).parent_path(); }

std::string JoinPath(std::string_view directory, std::string_view name) {
  return fmt::format("{}{}{}", directory, directory.empty() || directory.ends_with('/') ? "" : "/", name);
}

std::optional<std::string> PlainRelativePath(std::string_view name) {
  if (!JoinUnderRoot("", name)) return std::nullopt;
  const std::string slashed = ReplaceAll(name, "\\", "/");
  std::string plain;
  for (const std::string_view step : SplitAt(slashed, "/")) {
    if (!step.empty() && step != ".") plain = JoinPath(plain, step);
  }
  return plain;
}

std::optional<std::string> JoinUnderRoot(std::string_view root, std::string_view name) {
  const std::string path = ReplaceAll(name, "\\", "/");
  const auto steps = SplitAt(path, "/");
  const bool absolute = steps.front().empty() || (steps.front().size() == 2 && steps.front().ends_with(':'));
  const bool directory = steps.back().empty() || steps.back() == ".";
  if (absolute || directory || std::ranges::count(steps, "..") > 0 || std::ranges::count(name, '\0') > 0) return {};
  return JoinPath(root, name);
}

bool IsLeftoverName(std::string_view name) {
  const std::string slashed = ReplaceAll(name, "\\", "/");
  return std::ranges::any_of(SplitAt(slashed, "/"),
                             [](std::string_view step) { return step.starts_with(kUnfinishedPrefix); });
}

FileReplacement::FileReplacement(std::string path)
    : m_path(std::move(path)),
      m_directory(
          std::make_shared<const File>(DirectoryOf(m_path).empty() ? "." : DirectoryOf(m_path), File::Mode::Directory)),
      m_name(fs::path(m_path).filename()),
      m_file(MakeUnfinished(*m_directory, m_unfinished)) {}

FileReplacement::FileReplacement(const std::string& root, std::string_view name, InTheWay inTheWay) {
  const auto plain = PlainRelativePath(name);
  if (!plain) throw ArgumentError(fmt::format("the name {} does not stay under {}", name, root));
  m_path = JoinPath(root, *plain);
  const auto steps = SplitAt(*plain, "/");
  std::vector<std::string> folders(steps.begin(), steps.end());
  m_name = std::move(folders.back());
  folders.pop_back();
  CreateDirectories(root);
  auto opened = std::make_shared<const File>(root, File::Mode::Directory);
  if (inTheWay == InTheWay::Clear) {
    m_root = opened;
    m_folders = std::move(folders);
    m_directory = OpenBeneath(std::move(opened), m_folders, Walk::Existing).folder;
  } else {
    m_directory = OpenBeneath(std::move(opened), folders, Walk::Make).folder;
  }
  m_file = MakeUnfinished(*m_directory, m_unfinished);
}

FileReplacement::~FileReplacement() {
  if (!m_kept) unlinkat(m_directory->Descriptor(), m_unfinished.c_str(), 0);
}

void FileReplacement::Write(ByteView bytes) {
  m_synced = false;
  m_file->Write(bytes);
}

void FileReplacement::Sync() {
  m_file->Sync();
  m_synced = true;
}

void FileReplacement::Keep() {
  if (m_kept) throw InvalidOperationError("the file has been kept already");
  if (!m_synced) Sync();
  std::shared_ptr<const File> target = m_directory;
  if (m_root) {
    target = OpenBeneath(m_root, m_folders, Walk::Clear).folder;
    if (IsFolderIn(*target, m_name)) MoveAside(target, m_name);
  }
  CheckCall(renameat(m_directory->Descriptor(), m_unfinished.c_str(), target->Descriptor(), m_name.c_str()), "replace",
            m_path);
  m_kept = true;
}

void ReplaceFile(const std::string& path, ByteView bytes) {
  FileReplacement replacement(path);
  replacement.Write(bytes);
  replacement.Keep();
}

void SyncDirectory(const std::string& path) { File(path, File::Mode::Read).Sync(); }

void RemoveSoon(std::unique_ptr<FileReplacement> unkept) { ProcessWide<Remover>().Add(std::move(unkept)); }

void RemoveUnfinishedFiles(const std::string& root) {
  std::vector<std::string> leftovers;
  std::error_code code;
  for (fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied, code), end;
       !code && entry != end; entry.increment(code)) {
    if (!entry->path().filename().string().starts_with(kUnfinishedPrefix)) continue;
    leftovers.push_back(entry->path());
    entry.disable_recursion_pending();
  }
  for (const std::string& leftover : leftovers) {
    // The lock is held while the leftover goes, so that a process that has just made it sees that it is gone.
    try {
      std::optional<File> held;
      if (!fs::is_symlink(fs::symlink_status(leftover, code))) {
        held.emplace(leftover, File::Mode::Read);
        if (!held->TryLock()) continue;
      }
      fs::remove_all(leftover, code);
    } catch (const IoError&) {  // NOLINT(bugprone-empty-catch): what cannot be opened stays for a later clean-up.
    }
  }
}

}  // namespace quar
