#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/quar_utility.h"
#include "launcher/custom_json.h"
#include "platform/system/delegate.h"

namespace quar {

class WebRequest;
enum class RunningPlatform;

/// Launch settings that the game fills and reads, the running platform, and the notices. Main thread only.
class Utility {
 public:
  /// At first the storage, with a "/" at the end.
  static std::string& CACHE_PATH();
  /// At first the package's asset directory, with a "/" at the end.
  static const std::string& ResInPath();
  static void SetResInPath(std::string path);

  // The platform as asset paths name it; none for one that has no assets. It is decided, also for the tests below, when
  // it is first read.
  static std::optional<std::string> GetPlatformName();
  /// "Android" in place of "android".
  static std::optional<std::string> GetTitlePlatformName();
  static std::string sFullPlatformName() { return GetPlatformName().value_or("") + "/"; }
  static std::string sSceneAssetPath() { return sFullPlatformName() + "ss/"; }

  static bool isIOS();
  static bool isAndroid();
  static bool isWindows();
  static bool isOSX();
  static bool IsMobileAndroid() { return isAndroid(); }
  static bool IsMobileIOS() { return isIOS(); }
  static bool IsMobile() { return IsMobileAndroid() || IsMobileIOS(); }
  static bool isEditor() { return false; }

  /// The preference "LocalResVersion", or "000".
  static std::string GetCurResVersion();

  /// On Android, adds the files of the package archive to `InstallFilesMap`, in lower case and without what leads up
  /// to "assets/". An unreadable archive is an `IoError`.
  static void CheckInstalledPathFiles();

  static void CreateNeedPathDir(const std::string& path) { QuarUtility::CreateNeedPathDir(path); }
  static std::string RemoveBomHead(std::string_view str) { return std::string(AsText(WithoutUtf8Bom(AsBytes(str)))); }
  static Bytes RemoveUTF8BOM(Bytes bytes) { return QuarUtility::RemoveUTF8Bom(std::move(bytes)); }

  /// Forgets the notices and downloads this package's notice document. `_callback` is called when that has ended, well
  /// or badly.
  static void GetNoticeData(Action _callback);
  static int GetNoticeNum() { return nNoticeNum; }
  // An index without a notice is an `OutOfRangeError`.
  static NoticeInfo GetNoticeContent(int index) { return Slice(noticeinfoList, index, 1).front(); }
  static std::string GetNoticeTitle(int index) { return GetNoticeContent(index).title; }
  static std::string GetNoticeContext(int index) { return GetNoticeContent(index).context; }

  static std::string sPrivacyUrl, sAgreementUrl, sDevOpsData, sAgeHintMsg;
  static std::string ServerChannelID, sLoginDomain, sChargeDomain, sServerLsitIp, sServerLsitPort, sCDNPath;
  static std::string sInternal;  ///< "1" makes the inspector available.
  static bool IsDirtyWord62;
  static bool IsIosAudit;
  static std::map<std::string, bool> InstallFilesMap;

  // From the last notice document that had them.
  static std::string cloud, cloudicon, cloudnote, cloudlink, ruanzhu, pram1, pram2, isShowPrivacy;
  static std::string noticeUrl;
  static int nNoticeNum;
  static std::vector<NoticeInfo> noticeinfoList;
  static Action callback;

 private:
  static std::optional<std::string> GetPlatformForAssetBundles(RunningPlatform platform);
  static void OnLoadBackNoticCallBack(WebRequest& request, bool bSuccess, const std::string& strUrl);
  static void BackNoticeValue(const WebRequest& request);
};

}  // namespace quar
