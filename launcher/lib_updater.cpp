#include "launcher/lib_updater.h"

#include "core/game_log.h"
#include "launcher/custom_info_config.h"
#include "launcher/launch_info.h"
#include "launcher/main_coroutine.h"
#include "launcher/new_core_loader.h"
#include "launcher/remote_config.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/file_system.h"
#include "platform/number_text.h"

namespace quar {
namespace {

/// A GET without a time-out. `accepted` becomes what `handle(request, success)` makes of the answer.
Routine Get(std::string url, bool& accepted, auto handle) {
  const auto complete = [&accepted, handle](WebRequest& request, bool success, const std::string&) {
    accepted = handle(request, success);
  };
  return WWWLoader::SendUrl(std::move(url), complete, 0);
}

std::string VersionFolderUrl() { return RemoteConfig::GetABCdnPath() + "/" + CustomInfoConfig::mCurResVersion + "/"; }

/// Stores the remote configuration. A document that cannot be read is fetched again, like a failed request.
bool StoreConfig(const WebRequest& request) {
  try {
    RemoteConfig::SetUpdateGuideInfo(request.Text());
    return true;
  } catch (const Error&) {
    GameLog::LogError("load remote config failed, url=" + request.Url() + ",error=" + CurrentError().Text());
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
  MainCoroutine::Instance()->StartRoutine(Run(*this));
}

// Each step is tried once, and then again every two seconds until it succeeds.
Routine LibUpdater::Run(LibUpdater updater) {
  RemoveUnfinishedFiles(Engine::Settings().storagePath);
  if (!updater.mIsReload) {
    bool configured = false;
    co_await LoadConfigFile(true, configured);
    while (!configured) co_await OnReTryLoadConfigFile(configured);
  }

  bool informed = false;
  co_await LoadRemoteBackServerVersion(informed);
  while (!informed) co_await RetryLoadRemoteBackServerVersion(informed);

  if (RemoteConfig::IsOpenUpdate()) {
    bool listed = false;
    co_await updater.LoadLibVersion(listed);
    while (!listed) co_await updater.RetryLoadRemoteVersion(listed);
  }
  if (updater.mDestVersions && updater.mDestVersions->Count() > 0)
    co_await updater.UpdateCompare(*updater.mDestVersions);
  updater.CompleteLibUpdate();
}

Routine LibUpdater::LoadConfigFile(bool bDomainAddress, bool& loaded) {
  const std::string url = LaunchInfo::GetPlatformConfig(bDomainAddress);
  GameLog::LogWarning("Remote load config file,path=" + url);
  return Get(url, loaded, bDomainAddress ? OnDomainConfigLoaded : OnIpConfigLoadLoaded);
}

/// Once the domain address has failed, only the IP address is tried.
Routine LibUpdater::OnReTryLoadConfigFile(bool& loaded) {
  co_await mReTryDeltaTime;
  co_await LoadConfigFile(false, loaded);
}

Routine LibUpdater::LoadRemoteBackServerVersion(bool& loaded) {
  const std::string url = RemoteConfig::GetBackServerAddress() + LaunchInfo::GetAppPackageName() + "_" +
                          LaunchInfo::mstrPackageVersion + ".txt?p=" + getHttpReqPlus();
  GameLog::LogWarning("[LibUpdater]download CustomInfoConfig url=" + url);
  return Get(url, loaded, OnLoadRemoteResVersion);
}

Routine LibUpdater::RetryLoadRemoteBackServerVersion(bool& loaded) {
  co_await mReTryDeltaTime;
  co_await LoadRemoteBackServerVersion(loaded);
}

Routine LibUpdater::LoadLibVersion(bool& loaded) {
  co_await WWWLoader::SendUrl(LaunchInfo::GetLoadPath(RVL), {this, &LibUpdater::OnLoadLocalVerisonHandle}, 0);
  co_await LoadRemoteVersion(loaded);
}

Routine LibUpdater::LoadRemoteVersion(bool& loaded) {
  const std::string url = VersionFolderUrl() + RVL + "?p=" + getHttpReqPlus();
  GameLog::LogWarning("load remote LibVersion.xml file,url=" + url);
  return Get(url, loaded, std::bind_front(&LibUpdater::OnLoadRemoteVersion, this));
}

/// The local list is read again too, since the remote one is compared with it.
Routine LibUpdater::RetryLoadRemoteVersion(bool& loaded) {
  co_await mReTryDeltaTime;
  co_await LoadLibVersion(loaded);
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
  } catch (const Error&) {
    GameLog::LogError(failure + ",error=" + CurrentError().Text());
    return false;
  }
}

bool LibUpdater::IsUnchanged(const LibVersionData& file) const {
  LibVersionData local;
  return mSourceVersions && mSourceVersions->TryGetValue(file.idField, local) && local.md5Field == file.md5Field;
}

Routine LibUpdater::UpdateCompare(const VersionList& wanted) {
  std::vector<const LibVersionData*> changed;
  for (const std::string& id : wanted.Keys()) {
    if (IsUnchanged(wanted[id])) continue;
    changed.push_back(&wanted[id]);
    mNeedRestart = mNeedRestart || id != mAssetsLuaScriptsName;
  }

  for (;;) {
    mIsDownloadSuc = true;
    for (const LibVersionData* file : changed) co_await Download(*file);
    co_await NextFrame();
    if (mIsDownloadSuc) break;
    GameLog::LogError("[LibUpdater] download failed,serverContent=" + mstrContent +
                      ",time=" + NumberText(static_cast<float>(Clock::RealTime())));
    co_await mReTryDeltaTime;
  }

  if (!changed.empty()) {
    GameLog::LogWarning("[LibUpdater] download success,serverContent=" + mstrContent);
    WriteLocalLibVersion();
  }
  GameLog::LogWarning("[LibUpdater] complete lib update.");
}

Routine LibUpdater::Download(const LibVersionData& file) {
  const std::string url = VersionFolderUrl() + file.idField;
  bool written = false;
  if (const auto target = JoinUnderRoot(LaunchInfo::OutsideABPath(), file.idField)) {
    const auto onComplete = [&, &path = *target](const WebRequest& request, bool success) {
      return OnDownLoadComplete(request, success, file, path);
    };
    co_await Get(url, written, onComplete);
  } else {
    GameLog::LogError("[LibUpdater] download failed, filePath=" + url);
  }
  mIsDownloadSuc = mIsDownloadSuc && written;
}

bool LibUpdater::OnDownLoadComplete(const WebRequest& request, bool bSuccess, const LibVersionData& file,
                                    const std::string& target) {
  const std::string& url = request.Url();
  if (!bSuccess) {
    GameLog::LogError(LaunchInfo::GetUdpateLangage("CustomInfoError") + url);
    return false;
  }
  GameLog::LogError("OnDownLoadComplete bSuccess:" + url);  // As an error, so that `showLog` cannot hide it.

  if (const std::string md5 = NewCoreLoader::GetMd5(request.Body()); md5 != file.md5Field) {
    GameLog::LogError("[LibUpdater] download failed, md5 is not match, filePath=" + url + ",downMd5=" + md5 +
                      ",serverMd5=" + file.md5Field);
    return false;
  }
  try {
    CreateDirectories(DirectoryOf(target));
    ReplaceFile(target, request.Body());
  } catch (const IoError&) {
    GameLog::LogError("[LibUpdater] download failed, filePath=" + url + ",exception=" + CurrentError().Text());
    return false;
  }
  for (std::string folder = file.idField; !folder.empty();) m_changedDirectories.insert(folder = DirectoryOf(folder));
  return true;
}

void LibUpdater::CompleteLibUpdate() const { mLibUpdateFinishCallBack(mNeedRestart); }

void LibUpdater::WriteLocalLibVersion() const {
  const std::string& storage = LaunchInfo::OutsideABPath();
  try {
    // Or after a loss of power the new list could be there while the renames of its files are not.
    for (const std::string& folder : m_changedDirectories) SyncDirectory(JoinPath(storage, folder));
    ReplaceFile(JoinPath(storage, RVL), AsBytes(mstrContent));
    SyncDirectory(storage);
  } catch (const IoError&) {
    GameLog::LogError(LaunchInfo::GetUdpateLangage("LocalWriteError"));
  }
}

}  // namespace quar
