/*
 * Runs an OpenSSL digest from setup to final bytes. The constructor prepares the context, Update
 * feeds it and Finish writes the result. A failure in setup or feeding stays in `ok_` and makes
 * Finish return false.
 */
#include "refdata/strong_digest.h"

#include <openssl/evp.h>

namespace vorn {
namespace {

// The algorithms, fetched once from the default provider and shared by every
// thread (EVP_MD objects may be used by several at once).
const EVP_MD* Algorithm(StrongDigest::Kind kind) {
  // A failed fetch is not retried: the pointer stays null.
  static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return kind == StrongDigest::Kind::kSha1 ? sha1 : md5;
}

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

struct StrongDigest::Context {
  std::unique_ptr<EVP_MD_CTX, ContextFree> evp;
};

StrongDigest::StrongDigest(Kind kind) : context_(std::make_unique<Context>()) {
  const EVP_MD* algorithm = Algorithm(kind);
  context_->evp.reset(EVP_MD_CTX_new());
  ok_ = algorithm != nullptr && context_->evp &&
        EVP_DigestInit_ex(context_->evp.get(), algorithm, nullptr) == 1;
}

// Defaulted here because unique_ptr needs Context complete to delete it, and the header only
// declares it.
StrongDigest::StrongDigest(StrongDigest&&) noexcept = default;
StrongDigest& StrongDigest::operator=(StrongDigest&&) noexcept = default;
StrongDigest::~StrongDigest() = default;

void StrongDigest::Update(const unsigned char* data, size_t length) {
  if (ok_ && length > 0) ok_ = EVP_DigestUpdate(context_->evp.get(), data, length) == 1;
}

namespace {

template <size_t kSize>
bool FinishInto(bool ok, EVP_MD_CTX* context, std::array<unsigned char, kSize>& digest) {
  unsigned int length = 0;
  // Room for the largest digest, since the library writes before the length is compared: SHA-1's
  // 20 bytes asked for as a 16-byte MD5 fail and leave `digest` untouched.
  unsigned char out[EVP_MAX_MD_SIZE];
  if (!ok || EVP_DigestFinal_ex(context, out, &length) != 1 || length != kSize) return false;
  for (size_t i = 0; i < kSize; ++i) digest[i] = out[i];
  return true;
}

}  // namespace

bool StrongDigest::Finish(Sha1Digest& digest) {
  return FinishInto(ok_, context_->evp.get(), digest);
}

bool StrongDigest::Finish(Md5Digest& digest) {
  return FinishInto(ok_, context_->evp.get(), digest);
}

}  // namespace vorn
