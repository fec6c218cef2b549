// SHA-1 and MD5 through OpenSSL's libcrypto (its EVP interface), which uses
// the processor's SHA instructions where it has them.
#pragma once

#include <cstddef>
#include <memory>

#include "refdata/file_digests.h"

namespace vorn {

// A SHA-1 or MD5 being taken.
class StrongDigest {
 public:
  enum class Kind { kSha1, kMd5 };

  // Begins one; ok() is false when the library could not.
  explicit StrongDigest(Kind kind);
  StrongDigest(StrongDigest&&) noexcept;
  StrongDigest& operator=(StrongDigest&&) noexcept;
  ~StrongDigest();

  bool ok() const { return ok_; }
  void Update(const unsigned char* data, size_t length);
  // REQUIRES: the kind's digest. False when the library failed on the way.
  bool Finish(Sha1Digest& digest);
  bool Finish(Md5Digest& digest);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  bool ok_ = false;
};

}  // namespace vorn
