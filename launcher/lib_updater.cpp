#include "launcher/lib_updater.h"

#include "core/game_log.h"
#include "launcher/custom_info_config.h"
#include "launcher/launch_info.h"
#include "launcher/main_coroutine.h"
#include "launcher/new_core_loader.h"
#include "launcher/remote_config.h"
#include "platform/engine/engine.h"
#include "platform/system/clock.h"
#include "platform/system/file_system.h"
#include "platform/text/number_text.h"

namespace quar {
namespace {

std::string VersionFolderUrl(const std::string& resVersion) {
  return RemoteConfig::GetABCdnPath() + "/" + resVersion + "/";
}

/// Stores the remote configuration. A document that cannot be read, or that is no configuration at all, is fetched
/// again like a failed request: a captive portal answers 200 with a page of its own.
bool StoreConfig(const WebRequest& request) {
  std::string error = "the document has no Resources element";
  try {
    if (RemoteConfig::SetUpdateGuideInfo(request.Text())) return true;
  } catch (const Error&) {
    error = CurrentError().Text();
  }
  GameLog::LogError("load remote config failed, url=" + request.Url() + ",error=" + error);
  return false;
}

/// Replaces the local list in storage once the renames in `folders` are safe, and makes that survive a loss of power
/// too: otherwise the new list could be there while the renames of its files are not. False, with an error logged,
/// when it cannot.
bool SaveLocalList(std::string_view content, const std::set<std::string>& folders) {
  const std::string& storage = LaunchInfo::OutsideABPath();
  try {
    for (const std::string& folder : folders) SyncDirectory(JoinPath(storage, folder));
    ReplaceFile(JoinPath(storage, LibUpdater::RVL), AsBytes(content));
    SyncDirectory(storage);
    return true;
  } catch (const IoError&) {
    GameLog::LogError(LaunchInfo::GetUdpateLangage("LocalWriteError"));
    return false;
  }
}

bool OnDomainConfigLoaded(const WebRequest& request, bool bSuccess) { return bSuccess && StoreConfig(request); }

/// Any answer without an error text will do here, which comes to the same as the success flag.
bool OnIpConfigLoadLoaded(const WebRequest& request, bool /*bSuccess*/) {
  return request.ErrorText().empty() && StoreConfig(request);
}

/// The resource version that the document decides, which game code reads as `CustomInfoConfig::mCurResVersion`.
std::optional<std::string> OnLoadRemoteResVersion(const WebRequest& request, bool success) {
  if (!success) {
    GameLog::LogError("load remote CustomInfoConfig failed, url=" + request.Url() + ",error=" + request.ErrorText());
    return std::nullopt;
  }
  CustomInfoConfig::SetUpdateGuideInfo(request.Text());
  return CustomInfoConfig::GetCurResVersion();
}

}  // namespace

void LibUpdater::StartUpdateLib(LibUpdateFinishCallBack callBack) {
  mLibUpdateFinishCallBack = std::move(callBack);
  MainCoroutine::Instance()->StartRoutine(Run(std::make_shared<LibUpdater>(*this)));
}

template <class Attempt>
auto LibUpdater::Retried(Attempt attempt) -> decltype(attempt(true)) {
  for (bool first = true;; first = false) {
    if (!first) co_await mReTryDeltaTime;
    if (auto result = co_await attempt(first)) co_return result;
  }
}

template <class Send, class Handler, class Result>
RoutineOf<Result> LibUpdater::Answer(Send send, Handler handle) {
  // Held by the completion too, which goes with the request's routine, after the locals here.
  const auto answer = std::make_shared<Result>();
  Routine sending = send(
      [answer, handle](WebRequest& request, bool success, const std::string&) { *answer = handle(request, success); });
  // Awaited as a local: g++ 12 destroys twice a temporary that an argument of the awaited call is made from, so a
  // completion built in the co_await expression would give up its share of `answer` twice.
  co_await std::move(sending);
  co_return std::move(*answer);
}

Routine LibUpdater::Run(Shared updater) {
  RemoveUnfinishedFiles(Engine::Settings().storagePath);
  // The first try goes to the domain address, and once that has failed every other goes to the IP address.
  if (!updater->mIsReload) co_await Retried(&LoadConfigFile);

  const auto fetchCustomInfo = [](bool) {
    return LoadRemoteBackServerVersion(RemoteConfig::GetBackServerAddress(), LaunchInfo::mstrPackageVersion);
  };
  // The retries end only with an answer.
  const std::string resVersion = (co_await Retried(fetchCustomInfo)).value_or("");

  if (RemoteConfig::IsOpenUpdate()) {
    const std::string versionFolder = VersionFolderUrl(resVersion);
    const auto loadLists = [updater, versionFolder](bool) { return LoadLibVersion(updater, versionFolder); };
    co_await Retried(loadLists);
    if (const auto& wanted = updater->mDestVersions; wanted && wanted->Count() > 0) {
      co_await UpdateCompare(updater, versionFolder);
    }
  }
  updater->CompleteLibUpdate();
}

RoutineOf<bool> LibUpdater::LoadConfigFile(bool bDomainAddress) {
  const std::string url = LaunchInfo::GetPlatformConfig(bDomainAddress);
  GameLog::LogWarning("Remote load config file,path=" + url);
  const auto send = [url](WebRequestDownLoadFile done) { return WWWLoader::SendUrl(url, std::move(done), 0); };
  return Answer(send, bDomainAddress ? OnDomainConfigLoaded : OnIpConfigLoadLoaded);
}

RoutineOf<std::optional<std::string>> LibUpdater::LoadRemoteBackServerVersion(const std::string& backServerAddress,
                                                                              const std::string& packageVersion) {
  const std::string url =
      backServerAddress + LaunchInfo::GetAppPackageName() + "_" + packageVersion + ".txt?p=" + getHttpReqPlus();
  GameLog::LogWarning("[LibUpdater]download CustomInfoConfig url=" + url);
  const auto send = [url](WebRequestDownLoadFile done) { return WWWLoader::SendServerUrl(url, std::move(done)); };
  return Answer(send, OnLoadRemoteResVersion);
}

/// A retry reads the local list again too, since the remote one is compared with it.
RoutineOf<bool> LibUpdater::LoadLibVersion(Shared updater, std::string versionFolder) {
  Routine readingLocal = WWWLoader::SendUrl(LaunchInfo::GetLoadPath(RVL),
                                            std::bind_front(&LibUpdater::OnLoadLocalVerisonHandle, updater), 0);
  co_await std::move(readingLocal);  // As a local, for the reason given at `Answer`.
  co_return co_await LoadRemoteVersion(updater, versionFolder);
}

RoutineOf<bool> LibUpdater::LoadRemoteVersion(Shared updater, const std::string& versionFolder) {
  const std::string url = versionFolder + RVL + "?p=" + getHttpReqPlus();
  GameLog::LogWarning("load remote LibVersion.xml file,url=" + url);
  const auto send = [url](WebRequestDownLoadFile done) { return WWWLoader::SendServerUrl(url, std::move(done)); };
  return Answer(send, std::bind_front(&LibUpdater::OnLoadRemoteVersion, std::move(updater)));
}

void LibUpdater::OnLoadLocalVerisonHandle(WebRequest& request, bool bSuccess, const std::string& strUrl) {
  if (!bSuccess) return GameLog::LogWarning("load local libVersion failed, path=" + strUrl);
  try {
    mSourceVersions.reset();
    mSourceVersions = ParserResVersionList(request.Text());
  } catch (const Error&) {
    GameLog::LogError("load local libVersion failed 2, path=" + strUrl + "." + CurrentError().Text());
  }
}

bool LibUpdater::OnLoadRemoteVersion(const WebRequest& request, bool bSuccess) {
  const std::string failure = "load remote LibVersion failed, url=" + request.Url();
  if (!bSuccess) {
    GameLog::LogError(failure);
    return false;
  }
  try {
    mstrContent = request.Text();
    mDestVersions = ParserResVersionList(mstrContent);
    return true;
  } catch (const ArgumentError&) {
    // A list that names its files so that no update could follow it to the end: fetching it again would loop.
    GameLog::LogError(failure + ",error=" + CurrentError().Text());
    mDestVersions.reset();
    return true;
  } catch (const Error&) {
    GameLog::LogError(failure + ",error=" + CurrentError().Text());
    return false;
  }
}

bool LibUpdater::IsUnchanged(const LibVersionData& file) const {
  LibVersionData local;
  return mSourceVersions && mSourceVersions->TryGetValue(file.idField, local) && local.md5Field == file.md5Field;
}

Routine LibUpdater::UpdateCompare(Shared updater, std::string versionFolder) {
  const VersionList& wanted = *updater->mDestVersions;  // NOLINT(bugprone-unchecked-optional-access)
  std::vector<LibVersionData> changed;
  for (const std::string& id : wanted.Keys()) {
    const LibVersionData& file = wanted[id];
    if (updater->IsUnchanged(file)) continue;
    changed.push_back(file);
    updater->mNeedRestart = updater->mNeedRestart || id != mAssetsLuaScriptsName;
  }

  // The local list forgets the changed files once, before the first of them is replaced.
  auto pass = [updater, versionFolder, changed, forgotten = changed.empty()](bool) mutable {
    forgotten = forgotten || updater->ForgetChangedFiles(changed);
    return DownloadChanged(updater, versionFolder, changed, forgotten);
  };
  co_await Retried(pass);

  if (!changed.empty()) {
    GameLog::LogWarning("[LibUpdater] download success,serverContent=" + updater->mstrContent);
    updater->WriteLocalLibVersion();
  }
  GameLog::LogWarning("[LibUpdater] complete lib update.");
}

RoutineOf<bool> LibUpdater::DownloadChanged(Shared updater, std::string versionFolder,
                                            std::vector<LibVersionData> changed, bool mayReplace) {
  bool isDownloadSuc = mayReplace;
  if (mayReplace) {
    // Every file is fetched, also after one has failed.
    for (const LibVersionData& file : changed) {
      isDownloadSuc = co_await Download(updater, versionFolder, file) && isDownloadSuc;
    }
  }
  co_await NextFrame();
  if (!isDownloadSuc) {
    GameLog::LogError("[LibUpdater] download failed,serverContent=" + updater->mstrContent +
                      ",time=" + NumberText(static_cast<float>(Clock::RealTime())));
  }
  co_return isDownloadSuc;
}

/// The list names only files under the storage (`ParserResVersionList`).
RoutineOf<bool> LibUpdater::Download(const Shared& updater, const std::string& versionFolder,
                                     const LibVersionData& file) {
  const auto send = [url = versionFolder + file.idField, name = file.idField](WebRequestDownLoadFile done) {
    return WWWLoader::SaveServerUrl(url, LaunchInfo::OutsideABPath(), name, std::move(done));
  };
  return Answer(send, [updater, file](WebRequest& request, bool success) {
    return updater->OnDownLoadComplete(request, success, file);
  });
}

/// The body is on disk beside its target already, so only the rename is left.
bool LibUpdater::OnDownLoadComplete(WebRequest& request, bool bSuccess, const LibVersionData& file) {
  const std::string& url = request.Url();
  if (!bSuccess) {
    GameLog::LogError(LaunchInfo::GetUdpateLangage("CustomInfoError") + url);
    return false;
  }
  GameLog::LogError("OnDownLoadComplete bSuccess:" + url);  // As an error, so that `showLog` cannot hide it.

  try {
    if (const std::string md5 = NewCoreLoader::GetMd5(request.SavedMd5()); md5 != file.md5Field) {
      GameLog::LogError("[LibUpdater] download failed, md5 is not match, filePath=" + url + ",downMd5=" + md5 +
                        ",serverMd5=" + file.md5Field);
      return false;
    }
    request.KeepFile();
  } catch (const IoError&) {
    GameLog::LogError("[LibUpdater] download failed, filePath=" + url + ",exception=" + CurrentError().Text());
    return false;
  }
  // The folders of the file, where its rename and whatever it moved aside took place.
  for (std::string folder = PlainRelativePath(file.idField).value_or(""); !folder.empty();) {
    m_changedDirectories.insert(folder = DirectoryOf(folder));
  }
  return true;
}

void LibUpdater::CompleteLibUpdate() const { mLibUpdateFinishCallBack(mNeedRestart); }

void LibUpdater::WriteLocalLibVersion() const { SaveLocalList(mstrContent, m_changedDirectories); }

bool LibUpdater::ForgetChangedFiles(const std::vector<LibVersionData>& changed) const {
  StoredPaths replaced;
  for (const LibVersionData& file : changed) replaced.Add(file.idField);
  std::vector<LibVersionData> kept;
  if (mSourceVersions) {
    for (const std::string& id : mSourceVersions->Keys()) {
      if (!replaced.Clash(id)) kept.push_back((*mSourceVersions)[id]);
    }
  }
  return SaveLocalList(VersionListText(kept), {});
}

}  // namespace quar
