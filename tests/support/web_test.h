#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include <httplib.h>

#include "platform/base/bytes.h"
#include "platform/engine/scene_object.h"
#include "platform/system/web_request.h"
#include "tests/support/support.h"

namespace quar::test {

/// Runs requests on a component of its own.
struct WebTest : EngineTest {
  WebRequest Finish(WebRequest request) const {
    const auto routine = host->StartRoutine(request.Send());
    EXPECT_TRUE(RunUntil([&] { return routine->IsDone(); }));
    return request;
  }
  WebRequest Get(const std::string& url) const { return Finish(WebRequest(url)); }

  Handle<Script> host = SceneObject::Create("host")->AddComponent<Script>();
};

/// Holds the server threads that wait on it until it opens, at the latest when it is destroyed.
class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() { Open(); }

  void Open();
  /// Outlives the gate, so a server may hold it for longer.
  std::shared_future<void> Passage() const { return m_passage; }

 private:
  std::promise<void> m_opening;
  std::shared_future<void> m_passage = m_opening.get_future().share();
  std::once_flag m_opened;
};

/// Announces `size` bytes, sends half of them and then goes quiet until `until` is ready, as a link does that dies
/// without a reset.
void HalfThenSilence(httplib::Response& response, std::size_t size, std::shared_future<void> until);

/// Sends `size` bytes `piece` at a time, each piece `pause` after the one before.
void Trickle(httplib::Response& response, std::size_t size, std::size_t piece, std::chrono::milliseconds pause);

/// Announces `size` bytes, sends half of them, waits until `until` is ready and sends the rest.
void HalfThenWait(httplib::Response& response, const Bytes& body, std::shared_future<void> until);

/// A key and a self-signed certificate for 127.0.0.1, made afresh.
class TestCertificate {
 public:
  TestCertificate();

  /// An HTTPS server that presents the certificate.
  std::unique_ptr<httplib::Server> Server() const;
  /// Writes the certificate as PEM.
  void Write(const std::string& path) const;

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
  std::unique_ptr<X509, decltype(&X509_free)> m_certificate;
};

}  // namespace quar::test
