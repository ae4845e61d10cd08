#pragma once

#include <deque>
#include <map>

#include "example/formats/release_writer.h"
#include "example/servers/site_server.h"
#include "platform/base/mutex.h"
#include "tests/support/support.h"

namespace quar::test {

using example::kConfigPath;
using example::kCustomInfoPath;
using example::PackedFile;

/// An installed package, and its update site on a real server.
class SiteTest : public EngineTest {
 protected:
  using Answer = std::function<void(httplib::Response&)>;

  SiteTest() { example::WritePackage(Path("package"), site.Url(), site.Url()); }

  void Publish(const std::vector<PackedFile>& files, bool openUpdate = true, int serverType = 0) const {
    example::WriteSite(Path("site"), {site.Url(), openUpdate, serverType}, files);
  }

  static std::string OnSite(const std::string& name) { return example::kDownloadFolder + name; }

  /// The next requests for `path` get these answers in place of the file.
  void AnswerNext(const std::string& path, std::deque<Answer> answers) EXCLUDES(m_lock) {
    const MutexLock lock(m_lock);
    m_answers[path] = std::move(answers);
  }
  static Answer Status(int status) {
    return [status](httplib::Response& response) { response.status = status; };
  }
  static Answer Body(const std::string& body) {
    return [body](httplib::Response& response) { response.body = body; };
  }

  /// The files other than the version list that were asked for since the last look.
  std::vector<std::string> Downloads() {
    std::vector<std::string> names;
    for (const std::string& path : site.TakeRequests()) {
      if (path.starts_with(OnSite("")) && path != OnSite("LibVersion.xml"))
        names.push_back(path.substr(OnSite("").size()));
    }
    return names;
  }

  /// Without the logs.
  std::vector<std::string> StoredFiles() const {
    auto names = FilesUnder(Path("storage"));
    std::erase_if(names, [](const std::string& name) { return name.starts_with("Logs/"); });
    return names;
  }

 private:
  /// The answer runs without the lock, since it may wait.
  bool Intercept(const std::string& path, httplib::Response& response) EXCLUDES(m_lock) {
    MutexLock lock(m_lock);
    auto& waiting = m_answers[path];
    if (waiting.empty()) return false;
    const Answer answer = std::move(waiting.front());
    waiting.pop_front();
    lock.Unlock();
    answer(response);
    return true;
  }

  Mutex m_lock;
  std::map<std::string, std::deque<Answer>> m_answers GUARDED_BY(m_lock);

 protected:
  example::SiteServer site{Path("site"), std::bind_front(&SiteTest::Intercept, this)};
};

}  // namespace quar::test
