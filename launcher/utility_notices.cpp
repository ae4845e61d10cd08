/*
 * Downloads the notice document for this package and version and copies it into the static fields.
 * `GetNoticeData` empties the notices and starts the request, `OnLoadBackNoticCallBack` passes a
 * good answer to `BackNoticeValue`, and then the stored callback runs. There is one callback for
 * all downloads, so one should end before the next is started.
 */
#include "core/game_log.h"
#include "launcher/custom_info_config.h"
#include "launcher/launch_info.h"
#include "launcher/remote_config.h"
#include "launcher/utility.h"
#include "launcher/www_loader.h"

namespace quar {

std::string Utility::cloud, Utility::cloudicon, Utility::cloudnote, Utility::cloudlink;
std::string Utility::ruanzhu, Utility::pram1, Utility::pram2;
std::string Utility::isShowPrivacy = "0";
std::string Utility::noticeUrl = "http://127.0.0.1:8016/client_file/bnqe.com.nv_notice.txt";
int Utility::nNoticeNum = 0;
std::vector<NoticeInfo> Utility::noticeinfoList;
Action Utility::callback;

void Utility::GetNoticeData(Action _callback) {
  nNoticeNum = 0;
  noticeinfoList.clear();
  callback = std::move(_callback);

  const int serverType = CustomInfoConfig::mLocalServerType;
  // Package "app", version "1.2" and server type 3 ask for "app_1.2_3.txt"; a type of 0 or below
  // leaves out "_3". The parameter "p" changes every five minutes, and with it the URL.
  noticeUrl = RemoteConfig::GetBackServerAddress() + LaunchInfo::GetAppPackageName() + "_" +
              LaunchInfo::mstrPackageVersion + (serverType > 0 ? "_" + NumberText(serverType) : "") +
              ".txt?p=" + getHttpReqPlus();
  GameLog::LogWarning("[Login Process]download GetNoticeData url=" + noticeUrl);
  WWWLoader::Loader()->StartRoutine(WWWLoader::SendServerUrl(noticeUrl, &OnLoadBackNoticCallBack));
}

void Utility::OnLoadBackNoticCallBack(WebRequest& request, bool bSuccess, const std::string& strUrl) {
  if (bSuccess) {
    GameLog::LogWarning("[Login Process]download GetNoticeData success ");
    BackNoticeValue(request);
  } else {
    GameLog::LogError("[Login Process]download GetNoticeData url=" + strUrl + ",error=" + request.ErrorText());
  }
  // Also reached after an unreadable document, because `BackNoticeValue` catches the `Error`.
  callback();
}

void Utility::BackNoticeValue(const WebRequest& request) {
  try {
    const auto json = CustomJson::Parse(request.Text());
    if (!json) return;
    // A document without notices empties the list, whereas the optional texts below keep their
    // earlier values. The count is taken right after, as it has to match the list that
    // `GetNoticeContent` indexes.
    noticeinfoList = json->notices.value_or(std::vector<NoticeInfo>());
    nNoticeNum = static_cast<int>(noticeinfoList.size());
    isShowPrivacy = NumberText(json->privacy);
    cloud = json->cloud.value_or(cloud);
    cloudicon = json->cloud_icon.value_or(cloudicon);
    cloudnote = json->cloud_note.value_or(cloudnote);
    cloudlink = json->cloud_link.value_or(cloudlink);
    ruanzhu = json->ruanzhu.value_or(ruanzhu);
    pram1 = json->pram1.value_or(pram1);
    pram2 = json->pram2.value_or(pram2);
  } catch (const Error&) {
    GameLog::LogError("[Notice]BackNoticeValue error," + CurrentError().Text());
  }
}

}  // namespace quar
