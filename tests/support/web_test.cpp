/*
 * Shapes how the test server answers, so that tests can stall, slow or split a body, and makes the
 * certificate for its HTTPS form. The three senders only install a content provider. The server
 * calls it later on its own thread, with the offset reached so far, and the offset tells each call
 * which part is due. Waiting there blocks that server thread until the future is ready.
 */
#include "tests/support/web_test.h"

#include <thread>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "platform/base/errors.h"

namespace quar::test {

// A promise can be set only once and throws the second time, yet the destructor opens the gate
// again after a test has done so.
void Gate::Open() {
  std::call_once(m_opened, [this] { m_opening.set_value(); });
}

void HalfThenSilence(httplib::Response& response, std::size_t size, std::shared_future<void> until) {
  response.set_content_provider(size, "application/octet-stream",
                                [size, until](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                  // With 10 bytes announced, the call at offset 0 sends 5 and the
                                  // next one, at offset 5, waits. Returning false then ends the
                                  // answer short of its announced length.
                                  if (offset > 0) {
                                    until.wait();
                                    return false;
                                  }
                                  const std::string half(size / 2, 'h');
                                  return sink.write(half.data(), half.size());
                                });
}

void Trickle(httplib::Response& response, std::size_t size, std::size_t piece, std::chrono::milliseconds pause) {
  response.set_content_provider(size, "application/octet-stream",
                                [piece, pause](std::size_t offset, std::size_t left, httplib::DataSink& sink) {
                                  // The first piece goes out at once. A size of 10 in pieces of 4
                                  // is sent as 4, 4 and 2, with two pauses.
                                  if (offset > 0) std::this_thread::sleep_for(pause);
                                  const std::string bytes(std::min(piece, left), 't');
                                  return sink.write(bytes.data(), bytes.size());
                                });
}

// The provider keeps a reference to `body`, so the caller must keep it alive until the answer has
// been sent.
void HalfThenWait(httplib::Response& response, const Bytes& body, std::shared_future<void> until) {
  response.set_content_provider(body.size(), "application/octet-stream",
                                [&body, until](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                  const std::size_t half = body.size() / 2;
                                  // A body of 5 bytes has a half of 2: offset 0 sends 2 bytes, and
                                  // offset 2 waits and then sends the other 3.
                                  if (offset >= half) until.wait();
                                  const ByteView part =
                                      offset < half ? ByteView(body).first(half) : ByteView(body).subspan(half);
                                  return sink.write(reinterpret_cast<const char*>(part.data()), part.size());
                                });
}

TestCertificate::TestCertificate()
    : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free), m_certificate(X509_new(), &X509_free) {
  X509* const certificate = m_certificate.get();
  X509_NAME* const name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // The issuer is the subject itself and the key below is its own, which makes the certificate
  // self-signed.
  X509_set_issuer_name(certificate, name);
  // Valid from an hour ago until an hour from now.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
  X509_set_pubkey(certificate, m_key.get());
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  // A client that connects to an IP address looks for it in the alternative names. CA:TRUE lets
  // the certificate stand as its own root in a client's list of authorities.
  for (const auto& [id, value] :
       {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "CA:TRUE"}}) {
    X509_EXTENSION* const extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    X509_add_ext(certificate, extension, -1);
    // `X509_add_ext` adds a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
  }
  // Signing comes last because the signature covers everything set above.
  if (X509_sign(certificate, m_key.get(), EVP_sha256()) == 0) throw InvalidOperationError("cannot sign a certificate");
}

std::unique_ptr<httplib::Server> TestCertificate::Server() const {
  return std::make_unique<httplib::SSLServer>(m_certificate.get(), m_key.get());
}

// Only the certificate is written, not the key, which is enough for a client that is to accept the
// server.
void TestCertificate::Write(const std::string& path) const {
  const std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(path.c_str(), "w"), &BIO_free);
  if (!file || PEM_write_bio_X509(file.get(), m_certificate.get()) == 0) throw IoError("cannot write " + path);
}

}  // namespace quar::test
