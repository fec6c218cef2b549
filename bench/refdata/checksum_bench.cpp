// Bytes per second of the CRC kernels (CRC-32/CKSUM of the checksum and the
// ZIP CRC of the DAT digests) over 4 MiB in memory (the hardware ones
// also over one 128 KiB read piece, the 512-bit one there also with its bytes
// exchanged), and of the ROM checksum over a 4 MiB image file that the page
// cache holds: layout 1 (read straight through; also with the DAT digests,
// the CRC-32 and then SHA-1 as well, taken in the same pass) beside layout 4 (every 16 KiB
// regrouped in memory), and layout 6 in each Nintendo 64 byte order
// (byte-swapped read as it lies, the other two exchanged by the kernel as it
// loads them). Compare the three orders in one run, interleaved:
//   --benchmark_filter=N64 --benchmark_repetitions=20
//   --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ident/genesis_rom.h"
#include "ident/nintendo64_rom.h"
#include "ident/snes_rom.h"
#include "platform/platform.h"
#include "refdata/crc32.h"
#include "refdata/crc32_zip.h"
#include "refdata/rom_digests.h"

namespace vorn {
namespace {

constexpr size_t kImageSize = 4 << 20;

const std::vector<unsigned char>& ImageBytes() {
  static const std::vector<unsigned char> bytes = [] {
    std::mt19937 random(42);
    std::vector<unsigned char> data(kImageSize);
    for (auto& byte : data) byte = static_cast<unsigned char>(random());
    return data;
  }();
  return bytes;
}

// The image as a file, written once and read once so the page cache holds it.
const std::string& ImagePath() {
  static const std::string path = [] {
    std::string name = DefaultTempDirectory() + "/vorn_refdata_bench_" +
                       std::to_string(std::random_device{}()) + ".bin";
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(ImageBytes().data()),
              static_cast<std::streamsize>(kImageSize));
    return name;
  }();
  return path;
}

constexpr const char* kNoClmul = "this processor has no carry-less multiplication";
constexpr const char* kNoClmul512 =
    "this processor has no carry-less multiplication on 512-bit vectors";

// `kernel(crc, data, length)` over the first `length` bytes of the image, or
// the benchmark skipped with `missing` when the processor lacks the kernel.
template <typename Kernel>
void BM_Kernel(benchmark::State& state, Kernel kernel, size_t length = kImageSize,
               bool available = true, const char* missing = nullptr) {
  if (!available) {
    state.SkipWithError(missing);
    return;
  }
  const unsigned char* data = ImageBytes().data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(kernel(0, data, length));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

void BM_Bytewise(benchmark::State& state) { BM_Kernel(state, Crc32Bytewise); }
void BM_Portable(benchmark::State& state) { BM_Kernel(state, Crc32Portable); }
void BM_Hardware(benchmark::State& state) {
  BM_Kernel(state, Crc32Hardware, kImageSize, HasHardwareCrc32(), kNoClmul);
}
void BM_Hardware512(benchmark::State& state) {
  BM_Kernel(state, Crc32Hardware512, kImageSize, HasHardware512Crc32(), kNoClmul512);
}

// The image's checksum by its family's reader: SNES LoROM (layout 1), Genesis
// BIN (layout 4) or Nintendo 64 (layout 6) in `order`.
uint32_t ImageChecksum(ChecksumLayout layout, Nintendo64ByteOrder order) {
  const RomFile file{nullptr, ImagePath()};
  switch (layout) {
    case ChecksumLayout::kSnesLoRom:
      return *SnesRomChecksum(file, SnesImage{kImageSize, 0, 0x7FC0, {}});
    case ChecksumLayout::kGenesisBin:
      return *GenesisRomChecksum(file, GenesisImage{GenesisLayout::kBin, kImageSize, 0, {}});
    default: return *Nintendo64RomChecksum(file, kImageSize, order);
  }
}

void BM_RomChecksum(benchmark::State& state, ChecksumLayout layout,
                    Nintendo64ByteOrder order = Nintendo64ByteOrder::kByteSwapped) {
  benchmark::DoNotOptimize(ImageChecksum(layout, order));  // warm
  for (auto _ : state) {
    benchmark::DoNotOptimize(ImageChecksum(layout, order));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kImageSize));
}

void BM_RomChecksumLayout1(benchmark::State& state) {
  BM_RomChecksum(state, ChecksumLayout::kSnesLoRom);
}
void BM_RomChecksumLayout4(benchmark::State& state) {
  BM_RomChecksum(state, ChecksumLayout::kGenesisBin);
}
void BM_RomChecksumN64ByteSwapped(benchmark::State& state) {
  BM_RomChecksum(state, ChecksumLayout::kNintendo64, Nintendo64ByteOrder::kByteSwapped);
}
void BM_RomChecksumN64BigEndian(benchmark::State& state) {
  BM_RomChecksum(state, ChecksumLayout::kNintendo64, Nintendo64ByteOrder::kBigEndian);
}
void BM_RomChecksumN64WordReversed(benchmark::State& state) {
  BM_RomChecksum(state, ChecksumLayout::kNintendo64, Nintendo64ByteOrder::kWordReversed);
}

// The hardware kernels over one piece of the size the ROM checksum reads at a
// time, which stays in the processor's cache: the kernels' own speed, without
// the memory's; the 512-bit one also with the bytes of every 16-bit word
// exchanged, as big-endian Nintendo 64 data is fed.
constexpr size_t kReadPiece = 128 * 1024;

void BM_HardwareReadPiece(benchmark::State& state) {
  BM_Kernel(state, Crc32Hardware, kReadPiece, HasHardwareCrc32(), kNoClmul);
}
void BM_Hardware512ReadPiece(benchmark::State& state) {
  BM_Kernel(state, Crc32Hardware512, kReadPiece, HasHardware512Crc32(), kNoClmul512);
}
void BM_Hardware512ExchangedReadPiece(benchmark::State& state) {
  BM_Kernel(
      state,
      [](uint32_t crc, const unsigned char* data, size_t length) {
        return Crc32Hardware512Exchanged(crc, data, length, ByteExchange::kSwapPairs);
      },
      kReadPiece, HasHardware512Crc32(), kNoClmul512);
}

// The ZIP CRC's kernels as the checksum's above.
uint32_t ZipPortable(uint32_t crc, const unsigned char* data, size_t length) {
  return Crc32ZipPortable(crc, data, length);
}
uint32_t ZipHardware(uint32_t crc, const unsigned char* data, size_t length) {
  return Crc32ZipHardware(crc, data, length);
}
uint32_t ZipHardware512(uint32_t crc, const unsigned char* data, size_t length) {
  return Crc32ZipHardware512(crc, data, length);
}
void BM_ZipPortable(benchmark::State& state) { BM_Kernel(state, ZipPortable); }
void BM_ZipHardware(benchmark::State& state) {
  BM_Kernel(state, ZipHardware, kImageSize, HasHardwareCrc32(), kNoClmul);
}
void BM_ZipHardware512(benchmark::State& state) {
  BM_Kernel(state, ZipHardware512, kImageSize, HasHardware512Crc32(), kNoClmul512);
}
void BM_ZipHardware512ReadPiece(benchmark::State& state) {
  BM_Kernel(state, ZipHardware512, kReadPiece, HasHardware512Crc32(), kNoClmul512);
}
void BM_ZipHardware512ExchangedReadPiece(benchmark::State& state) {
  BM_Kernel(
      state,
      [](uint32_t crc, const unsigned char* data, size_t length) {
        return Crc32ZipHardware512(crc, data, length, ByteExchange::kSwapPairs);
      },
      kReadPiece, HasHardware512Crc32(), kNoClmul512);
}

// The SNES LoROM image read once for its checksum and the DAT digests
// `wanted` (none: the checksum alone).
void BM_RomDigestsLayout1(benchmark::State& state, bool crc32, bool sha1) {
  DigestsWanted wanted;
  wanted.crc32 = crc32;
  wanted.sha1 = sha1;
  const SnesImage image{kImageSize, 0, 0x7FC0, {}};
  auto take = [&] {
    RomDigests digests;
    digests.checksum.emplace(ChecksumImage{ChecksumLayout::kSnesLoRom, kImageSize, 0, 0x7FC0});
    if (wanted.any()) digests.dump.emplace(wanted, std::vector<unsigned char>{}, 0);
    (void)ReadSnesRom(RomFile{nullptr, ImagePath()}, image, digests);
    benchmark::DoNotOptimize(digests.checksum->Finish());
    if (digests.dump) benchmark::DoNotOptimize(digests.dump->Finish());
  };
  take();  // warm
  for (auto _ : state) take();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kImageSize));
}
void BM_RomDigestsChecksumAlone(benchmark::State& state) {
  BM_RomDigestsLayout1(state, false, false);
}
void BM_RomDigestsWithCrc32(benchmark::State& state) { BM_RomDigestsLayout1(state, true, false); }
void BM_RomDigestsWithCrc32AndSha1(benchmark::State& state) {
  BM_RomDigestsLayout1(state, true, true);
}

BENCHMARK(BM_Bytewise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Portable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hardware)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hardware512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HardwareReadPiece)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hardware512ReadPiece)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hardware512ExchangedReadPiece)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RomChecksumLayout1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RomChecksumLayout4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RomChecksumN64ByteSwapped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RomChecksumN64BigEndian)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RomChecksumN64WordReversed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZipPortable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZipHardware)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZipHardware512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZipHardware512ReadPiece)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZipHardware512ExchangedReadPiece)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RomDigestsChecksumAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RomDigestsWithCrc32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RomDigestsWithCrc32AndSha1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(vorn::ImagePath().c_str());
  return 0;
}
