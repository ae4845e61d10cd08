#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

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

  // The routines share the copy that runs the update. A step is one try: it takes what earlier steps decided, and
  // gives what it decides itself, or only whether it succeeded. `Retried` runs it until it succeeds.
  static Routine Run(Shared updater);
  /// Runs `attempt(isFirstTry)` until it gives a result that tests true, and gives that result. Each try after the
  /// first waits `mReTryDeltaTime`.
  template <class Attempt>
  static auto Retried(Attempt attempt) -> decltype(attempt(true));
  /// Starts `send(completion)`, and gives what `handle(request, success)` makes of its answer: a default `Result`
  /// when there was none.
  template <class Send, class Handler, class Result = std::invoke_result_t<Handler&, WebRequest&, bool>>
  static RoutineOf<Result> Answer(Send send, Handler handle);

  static RoutineOf<bool> LoadConfigFile(bool bDomainAddress);
  /// Gives the resource version that the custom information decides, which names the folder of every later request.
  static RoutineOf<std::optional<std::string>> LoadRemoteBackServerVersion(const std::string& backServerAddress,
                                                                           const std::string& packageVersion);
  /// The local list, and then the remote one from the folder of the resource version.
  static RoutineOf<bool> LoadLibVersion(Shared updater, std::string versionFolder);
  static RoutineOf<bool> LoadRemoteVersion(Shared updater, const std::string& versionFolder);
  static Routine UpdateCompare(Shared updater, std::string versionFolder);
  /// One pass over `changed`, which gives whether all of them are in place. Without `mayReplace` it fails at once.
  static RoutineOf<bool> DownloadChanged(Shared updater, std::string versionFolder, std::vector<LibVersionData> changed,
                                         bool mayReplace);
  static RoutineOf<bool> Download(const Shared& updater, const std::string& versionFolder, const LibVersionData& file);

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
  bool mNeedRestart = false;
  std::set<std::string> m_changedDirectories;
  LibUpdateFinishCallBack mLibUpdateFinishCallBack;
};

}  // namespace quar
