#include <filesystem>
#include <optional>
#include <random>

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "bench/benchmarks.h"
#include "bench/delay_relay.h"
#include "core/game_out_log_tool.h"
#include "example/formats/release_writer.h"
#include "example/servers/site_server.h"
#include "launcher/launch_info.h"
#include "launcher/lib_updater.h"
#include "platform/base/console.h"
#include "platform/engine/engine.h"
#include "platform/system/digest.h"
#include "platform/system/file_system.h"

namespace quar::bench {
namespace {

using namespace std::chrono_literals;

using example::PackedFile;

/// Download, digest, write, sync and rename, over one connection and into one buffer.
void BareLoop(const std::string& folderUrl, const std::vector<PackedFile>& files, const std::vector<Md5Digest>& digests,
              const std::string& storage) {
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  std::string body;
  curl_easy_setopt(curl.get(), CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(
      curl.get(), CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t, std::size_t size, void* to) {
        static_cast<std::string*>(to)->append(data, size);
        return size;
      });

  const std::string partial = storage + "/partial";
  for (std::size_t i = 0; i < files.size(); ++i) {
    body.clear();
    curl_easy_setopt(curl.get(), CURLOPT_URL, (folderUrl + files[i].name).c_str());
    Require(curl_easy_perform(curl.get()) == CURLE_OK, "the peer's download");

    Md5Digest digest{};
    EVP_Digest(body.data(), body.size(), digest.data(), nullptr, EVP_md5(), nullptr);
    const int file = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    Require(digest == digests[i] && write(file, body.data(), body.size()) == std::ssize(body) && fsync(file) == 0 &&
                close(file) == 0 && rename(partial.c_str(), (storage + "/" + files[i].name).c_str()) == 0,
            "the peer's write");
  }
}

/// An update of `count` random files of `size` bytes, timed against the bare loop that fetches the same files over the
/// same link: one that holds each direction for `delay`, or plain loopback when that is 0. Our side runs at
/// `framesPerSecond`, 0 for no cap.
struct UpdateRun {
  std::size_t count = 0;
  std::size_t size = 0;
  int framesPerSecond = 0;
  std::chrono::milliseconds delay{0};
  int rounds = 0;
};

double MeasureUpdate(const std::string& scratch, const UpdateRun& run) {
  std::mt19937 random(1);
  std::vector<PackedFile> files;
  std::vector<Md5Digest> digests;
  while (files.size() < run.count) {
    Bytes& data = files.emplace_back("files/" + std::to_string(files.size()), Bytes(run.size)).data;
    std::ranges::generate(data, [&] { return static_cast<std::uint8_t>(random()); });
    digests.push_back(Md5(data));
  }
  example::SiteServer site(scratch + "/site");
  std::optional<DelayRelay> link;
  if (run.delay.count() > 0) link.emplace(site.Port(), run.delay);
  const std::string url = link ? link->Url() : site.Url();
  example::WritePackage(scratch + "/package", url, url);
  example::WriteSite(scratch + "/site", {url}, files);

  // As the boot component would leave things, with the log file on and only the console silenced.
  const std::string storage = scratch + "/storage";
  Console::SetSink([](Console::Level, std::string_view) {});
  Engine::Start({scratch + "/package", storage});
  GameOutLogTool::Instance().Init();
  LaunchInfo::SetPackageVersion("1.0.5");
  LaunchInfo::SetUpdaterAddress(Engine::LoadTextResource("Local/Config/Login"));

  const auto ours = [&] {
    bool finished = false;
    LibUpdater(false).StartUpdateLib([&](bool) { finished = true; });
    Engine::Run(run.framesPerSecond, [&] { return finished; });
    Require(FileExists(storage + "/" + files.back().name), "the update");
  };
  const auto emptyStorage = [&] {
    std::filesystem::remove_all(storage + "/files");
    DeleteFile(storage + "/LibVersion.xml");
    CreateDirectories(storage + "/files");
    sync();
  };
  const double ratio =
      Ratio(run.rounds, ours, [&] { BareLoop(url + example::kDownloadFolder, files, digests, storage); }, emptyStorage);
  GameOutLogTool::Instance().OnDestroy();
  return ratio;
}

}  // namespace

// A player runs at 60 frames a second, and a short mobile round trip is about 40 ms.
double UpdateRatio(const std::string& scratch) {
  return MeasureUpdate(scratch, {.count = 100, .size = 64 << 10, .framesPerSecond = 60, .delay = 20ms, .rounds = 5});
}

double UpdateUncappedRatio(const std::string& scratch) {
  return MeasureUpdate(scratch, {.count = 500, .size = 256 << 10, .framesPerSecond = 0, .rounds = 7});
}

double DownloadAt30FpsRatio(const std::string& /*scratch*/) {
  constexpr std::size_t kSize = 200'000'000;
  const std::string chunk(1 << 20, 'x');
  const example::HttpServer server([&](httplib::Server& routes) {
    routes.Get("/large", [&](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(kSize, "application/octet-stream",
                                    [&](std::size_t, std::size_t left, httplib::DataSink& sink) {
                                      return sink.write(chunk.data(), std::min(left, chunk.size()));
                                    });
    });
  });
  // The bytes are kept as a game would keep them, and freed between runs. Freeing 200 MB takes about 30 ms, and it
  // falls on whichever thread lets go of the request last: at 30 frames a second the main thread, uncapped mostly the
  // transfer thread.
  std::optional<Bytes> body;
  const auto downloadingAt = [&](int framesPerSecond) {
    return [&, framesPerSecond] {
      const auto complete = [&](WebRequest& request, bool, const std::string&) { body = request.TakeBody(); };
      WWWLoader::Loader()->StartLoadByWebRequest(server.Url("/large"), complete);
      Engine::Run(framesPerSecond, [&] { return body.has_value(); });
      Require(body && body->size() == kSize, "the download");
    };
  };
  return Ratio(11, downloadingAt(30), downloadingAt(0), [&] { body.reset(); });
}

}  // namespace quar::bench
