// The clrmamepro text DAT reader on arbitrary bytes; the input and the
// properties are those of dat_checks.h.
#include <cstdint>

#include "fuzz/dat_checks.h"
#include "fuzz/fuzz_support.h"
#include "refdata/dat_text_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::fuzz::EnterPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::CheckDatReader(&vorn::ReadTextDat, data, size);
  return 0;
}
