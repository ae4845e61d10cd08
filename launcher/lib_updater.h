#pragma once

#include <memory>
#include <set>

#include "launcher/version_list.h"
#include "launcher/www_loader.h"

namespace quar {

/// Brings the storage up to date: it fetches the remote configuration, the custom information and the version lists,
/// and then downloads, one at a time, every file whose digest has changed. A step that fails is tried again after two
/// seconds, for ever. Main thread only.
///
/// However the process ends, each file is whole, old or new, and the local list in storage names no digest that its
/// file lacks: before the first file is replaced, the list there loses every file that the update will replace, and
/// only at the end does it become the server's. So the next boot fetches every file that differs from the server's
/// list, also one whose release the server has withdrawn in favour of an older one. A file or folder in storage that
/// stands where the new list needs a folder or a file is removed as the new file takes its place. A remote list that
/// names one stored file twice, or a file where another needs a folder, is refused with an error and the update
/// ends without changing anything, since no update could follow it to the end.
class LibUpdater {
 public:
  /// The flag says whether any file other than the Lua scripts has changed.
  using LibUpdateFinishCallBack = Delegate<void(bool isNeedRestart)>;
  using LibVersionData = quar::LibVersionData;

  static constexpr const char* RVL = "LibVersion.xml";
  static constexpr const char* GCODE = "gcode.pak";
  static constexpr const char* mAssetsLuaScriptsName = "LuaScripts.bytes";

  /// With `isReload`, the remote configuration is not fetched again.
  explicit LibUpdater(bool isReload) : mIsReload(isReload) {}

  /// The update runs on a copy, across scene switches, so this object may go at once. Run one update at a time.
  void StartUpdateLib(LibUpdateFinishCallBack callBack);

 private:
  using Shared = std::shared_ptr<LibUpdater>;

  static constexpr WaitSeconds mReTryDeltaTime{2};

  // The routines share the copy that runs the update. A step is one try, which leaves in `mStepDone` whether it
  // succeeded; a retry waits first.
  static Routine Run(Shared updater);
  static Routine LoadConfigFile(Shared updater, bool bDomainAddress);
  static Routine OnReTryLoadConfigFile(Shared updater);
  static Routine LoadRemoteBackServerVersion(Shared updater);
  static Routine RetryLoadRemoteBackServerVersion(Shared updater);
  /// The local list, and then the remote one.
  static Routine LoadLibVersion(Shared updater);
  static Routine LoadRemoteVersion(Shared updater);
  static Routine RetryLoadRemoteVersion(Shared updater);
  static Routine UpdateCompare(Shared updater);
  static Routine Download(Shared updater, LibVersionData file);
  /// A completion that sets `mStepDone` to what `handle(request, success)` makes of the answer.
  template <class Handler>
  static WebRequestDownLoadFile Recording(Shared updater, Handler handle);

  void OnLoadLocalVerisonHandle(WebRequest& request, bool bSuccess, const std::string& strUrl);
  bool OnLoadRemoteVersion(const WebRequest& request, bool bSuccess);
  bool OnDownLoadComplete(WebRequest& request, bool bSuccess, const LibVersionData& file);
  bool IsUnchanged(const LibVersionData& file) const;
  void WriteLocalLibVersion() const;
  /// Saves the local list without the files that the update replaces, and without those that stand in their way (a
  /// file where a folder of theirs must be, or a folder where one of them goes), which go as they are put in place.
  /// False when it cannot, and then no file may be replaced.
  bool ForgetChangedFiles(const std::vector<LibVersionData>& changed) const;
  void CompleteLibUpdate() const;

  bool mIsReload;
  std::optional<VersionList> mSourceVersions;  ///< The local list.
  std::optional<VersionList> mDestVersions;    ///< The remote list.
  std::string mstrContent;                     ///< The remote list as it was downloaded.
  bool mIsDownloadSuc = true;
  bool mNeedRestart = false;
  bool mStepDone = false;
  std::set<std::string> m_changedDirectories;
  LibUpdateFinishCallBack mLibUpdateFinishCallBack;
};

}  // namespace quar
