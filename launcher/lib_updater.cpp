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

std::string VersionFolderUrl() { return RemoteConfig::GetABCdnPath() + "/" + CustomInfoConfig::mCurResVersion + "/"; }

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

bool OnLoadRemoteResVersion(const WebRequest& request, bool success) {
  if (success) {
    CustomInfoConfig::SetUpdateGuideInfo(request.Text());
  } else {
    GameLog::LogError("load remote CustomInfoConfig failed, url=" + request.Url() + ",error=" + request.ErrorText());
  }
  return success;
}

}  // namespace

void LibUpdater::StartUpdateLib(LibUpdateFinishCallBack callBack) {
  mLibUpdateFinishCallBack = std::move(callBack);
  MainCoroutine::Instance()->StartRoutine(Run(std::make_shared<LibUpdater>(*this)));
}

template <class Handler>
WebRequestDownLoadFile LibUpdater::Recording(Shared updater, Handler handle) {
  updater->mStepDone = false;
  return [updater = std::move(updater), handle = std::move(handle)](
             WebRequest& request, bool success, const std::string&) { updater->mStepDone = handle(request, success); };
}

// Each step is tried once, and then again every two seconds until it succeeds.
Routine LibUpdater::Run(Shared updater) {
  RemoveUnfinishedFiles(Engine::Settings().storagePath);
  if (!updater->mIsReload) {
    co_await LoadConfigFile(updater, true);
    while (!updater->mStepDone) co_await OnReTryLoadConfigFile(updater);
  }

  co_await LoadRemoteBackServerVersion(updater);
  while (!updater->mStepDone) co_await RetryLoadRemoteBackServerVersion(updater);

  if (RemoteConfig::IsOpenUpdate()) {
    co_await LoadLibVersion(updater);
    while (!updater->mStepDone) co_await RetryLoadRemoteVersion(updater);
  }
  if (const auto& wanted = updater->mDestVersions; wanted && wanted->Count() > 0) co_await UpdateCompare(updater);
  updater->CompleteLibUpdate();
}

Routine LibUpdater::LoadConfigFile(Shared updater, bool bDomainAddress) {
  const std::string url = LaunchInfo::GetPlatformConfig(bDomainAddress);
  GameLog::LogWarning("Remote load config file,path=" + url);
  const auto handle = bDomainAddress ? OnDomainConfigLoaded : OnIpConfigLoadLoaded;
  return WWWLoader::SendUrl(url, Recording(std::move(updater), handle), 0);
}

/// Once the domain address has failed, only the IP address is tried.
Routine LibUpdater::OnReTryLoadConfigFile(Shared updater) {
  co_await mReTryDeltaTime;
  co_await LoadConfigFile(updater, false);
}

Routine LibUpdater::LoadRemoteBackServerVersion(Shared updater) {
  const std::string url = RemoteConfig::GetBackServerAddress() + LaunchInfo::GetAppPackageName() + "_" +
                          LaunchInfo::mstrPackageVersion + ".txt?p=" + getHttpReqPlus();
  GameLog::LogWarning("[LibUpdater]download CustomInfoConfig url=" + url);
  return WWWLoader::SendServerUrl(url, Recording(std::move(updater), OnLoadRemoteResVersion));
}

Routine LibUpdater::RetryLoadRemoteBackServerVersion(Shared updater) {
  co_await mReTryDeltaTime;
  co_await LoadRemoteBackServerVersion(updater);
}

Routine LibUpdater::LoadLibVersion(Shared updater) {
  co_await WWWLoader::SendUrl(LaunchInfo::GetLoadPath(RVL),
                              std::bind_front(&LibUpdater::OnLoadLocalVerisonHandle, updater), 0);
  co_await LoadRemoteVersion(updater);
}

Routine LibUpdater::LoadRemoteVersion(Shared updater) {
  const std::string url = VersionFolderUrl() + RVL + "?p=" + getHttpReqPlus();
  GameLog::LogWarning("load remote LibVersion.xml file,url=" + url);
  const auto handle = std::bind_front(&LibUpdater::OnLoadRemoteVersion, updater);
  return WWWLoader::SendServerUrl(url, Recording(std::move(updater), handle));
}

/// The local list is read again too, since the remote one is compared with it.
Routine LibUpdater::RetryLoadRemoteVersion(Shared updater) {
  co_await mReTryDeltaTime;
  co_await LoadLibVersion(updater);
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

Routine LibUpdater::UpdateCompare(Shared updater) {
  const auto& destination = updater->mDestVersions;
  if (!destination) co_return;
  const VersionList& wanted = *destination;
  std::vector<LibVersionData> changed;
  for (const std::string& id : wanted.Keys()) {
    const LibVersionData& file = wanted[id];
    if (updater->IsUnchanged(file)) continue;
    changed.push_back(file);
    updater->mNeedRestart = updater->mNeedRestart || id != mAssetsLuaScriptsName;
  }

  bool forgotten = changed.empty();  // Once, before the first file is replaced.
  for (;;) {
    forgotten = forgotten || updater->ForgetChangedFiles(changed);
    updater->mIsDownloadSuc = forgotten;
    if (forgotten) {
      for (const LibVersionData& file : changed) co_await Download(updater, file);
    }
    co_await NextFrame();
    if (updater->mIsDownloadSuc) break;
    GameLog::LogError("[LibUpdater] download failed,serverContent=" + updater->mstrContent +
                      ",time=" + NumberText(static_cast<float>(Clock::RealTime())));
    co_await mReTryDeltaTime;
  }

  if (!changed.empty()) {
    GameLog::LogWarning("[LibUpdater] download success,serverContent=" + updater->mstrContent);
    updater->WriteLocalLibVersion();
  }
  GameLog::LogWarning("[LibUpdater] complete lib update.");
}

/// The list names only files under the storage (`ParserResVersionList`).
Routine LibUpdater::Download(Shared updater, LibVersionData file) {
  const std::string url = VersionFolderUrl() + file.idField;
  const auto onComplete = [updater, file](WebRequest& request, bool success) {
    return updater->OnDownLoadComplete(request, success, file);
  };
  co_await WWWLoader::SaveServerUrl(url, LaunchInfo::OutsideABPath(), file.idField, Recording(updater, onComplete));
  updater->mIsDownloadSuc = updater->mIsDownloadSuc && updater->mStepDone;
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
