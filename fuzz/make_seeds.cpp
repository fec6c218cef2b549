// fuzz_make_seeds DIR: writes seeds for fuzz_image into DIR, one per sample
// image and flag set, in the target's structured form: the header regions of
// each image (its start, the SMD block at 0x2000, the SNES header blocks with
// and without a copier header, and an MGD image's second half) as pieces of a
// zero-filled file of the image's size.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/sample_images.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMaxStructuredSize = 0x11000;

void AddPiece(std::string& seed, const std::string& image, uint32_t offset, uint32_t length) {
  while (length > 0 && offset < image.size()) {
    uint32_t n = std::min<uint32_t>({length, 255u, static_cast<uint32_t>(image.size() - offset)});
    seed.push_back(static_cast<char>(offset));
    seed.push_back(static_cast<char>(offset >> 8));
    seed.push_back(static_cast<char>(offset >> 16));
    seed.push_back(static_cast<char>(n));
    seed.append(image, offset, n);
    offset += n;
    length -= n;
  }
}

std::string StructuredSeed(uint8_t flags, const std::string& image) {
  uint32_t size = std::min<uint32_t>(static_cast<uint32_t>(image.size()), kMaxStructuredSize);
  std::string seed(1, static_cast<char>(flags | 0x80));
  seed.push_back(static_cast<char>(size));
  seed.push_back(static_cast<char>(size >> 8));
  seed.push_back(static_cast<char>(size >> 16));
  std::string cut = image.substr(0, size);
  for (uint32_t start : {0x0u, 0x200u, 0x2000u, 0x2200u, 0x7F00u, 0x8100u, 0xFF00u, 0x10100u}) {
    AddPiece(seed, cut, start, 0x100);
  }
  AddPiece(seed, cut, size / 2, 0x100);
  return seed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz_make_seeds DIR\n", stdout);
    return 1;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  const fs::path images = fs::temp_directory_path() / "vorn-seed-images";
  fs::remove_all(images);
  fs::create_directories(images);
  vorn::sample::WriteSnesSamples(images.string());
  vorn::sample::WriteGenesisSamples(images.string());
  vorn::sample::WriteGameBoySamples(images.string());
  vorn::sample::WriteNintendo64Samples(images.string());
  for (const auto& entry : fs::directory_iterator(images)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = entry.path().filename().string();
    // Two-line with checksum, comparison record and database; one-line plain.
    for (uint8_t flags : {0x0F, 0x00}) {
      std::ofstream seed(out / (name + (flags ? ".full" : ".plain")), std::ios::binary);
      std::string bytes = StructuredSeed(flags, image);
      seed.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  }
  fs::remove_all(images);
  return 0;
}
