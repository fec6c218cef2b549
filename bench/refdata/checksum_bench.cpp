// Bytes per second of the CRC kernels over 4 MiB in memory (the hardware ones
// also over one 128 KiB read piece, the 512-bit one there also with its bytes
// exchanged), and of the ROM checksum over a 4 MiB image file that the page
// cache holds: layout 1 (read straight through) beside layout 4 (every 16 KiB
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

#include "platform/platform.h"
#include "refdata/crc32.h"
#include "refdata/rom_checksum.h"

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

template <uint32_t (*kKernel)(uint32_t, const unsigned char*, size_t)>
void BM_Kernel(benchmark::State& state) {
  const std::vector<unsigned char>& data = ImageBytes();
  for (auto _ : state) {
    benchmark::DoNotOptimize(kKernel(0, data.data(), data.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}

void BM_Bytewise(benchmark::State& state) { BM_Kernel<&Crc32Bytewise>(state); }
void BM_Portable(benchmark::State& state) { BM_Kernel<&Crc32Portable>(state); }
void BM_Hardware(benchmark::State& state) {
  if (!HasHardwareCrc32()) {
    state.SkipWithError("this processor has no carry-less multiplication");
    return;
  }
  BM_Kernel<&Crc32Hardware>(state);
}

void BM_Hardware512(benchmark::State& state) {
  if (!HasHardware512Crc32()) {
    state.SkipWithError("this processor has no carry-less multiplication on 512-bit vectors");
    return;
  }
  BM_Kernel<&Crc32Hardware512>(state);
}

void BM_RomChecksum(benchmark::State& state, ChecksumLayout layout,
                    Nintendo64ByteOrder order = Nintendo64ByteOrder::kByteSwapped) {
  const std::string& path = ImagePath();
  DetectedFormat format;
  format.kind =
      layout == ChecksumLayout::kSnesLoRom ? DetectedKind::kSnes : DetectedKind::kGenesisPlain;
  format.snes_header_offset = 0x7FC0;
  if (layout == ChecksumLayout::kNintendo64) {
    format.kind = DetectedKind::kNintendo64;
    format.copier_header_size = 1536;
    format.nintendo64_order = order;
  }
  uint32_t last = 0xFFFFFFFF;
  benchmark::DoNotOptimize(RomChecksum(path, layout, kImageSize, format, last));  // warm
  for (auto _ : state) {
    last = 0xFFFFFFFF;
    benchmark::DoNotOptimize(RomChecksum(path, layout, kImageSize, format, last));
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

// The hardware kernel over one piece of the size the ROM checksum reads at a
// time, which stays in the processor's cache: the kernel's own speed, without
// the memory's.
void BM_HardwareReadPiece(benchmark::State& state) {
  if (!HasHardwareCrc32()) {
    state.SkipWithError("this processor has no carry-less multiplication");
    return;
  }
  constexpr size_t kPiece = 128 * 1024;
  const unsigned char* data = ImageBytes().data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Crc32Hardware(0, data, kPiece));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPiece));
}

// The 512-bit kernel over one read piece, as the hardware one above.
void BM_Hardware512ReadPiece(benchmark::State& state) {
  if (!HasHardware512Crc32()) {
    state.SkipWithError("this processor has no carry-less multiplication on 512-bit vectors");
    return;
  }
  constexpr size_t kPiece = 128 * 1024;
  const unsigned char* data = ImageBytes().data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Crc32Hardware512(0, data, kPiece));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPiece));
}

// The 512-bit kernel over one read piece with the bytes of every 16-bit word
// exchanged, as big-endian Nintendo 64 data is fed: beside the plain one above.
void BM_Hardware512ExchangedReadPiece(benchmark::State& state) {
  if (!HasHardware512Crc32()) {
    state.SkipWithError("this processor has no carry-less multiplication on 512-bit vectors");
    return;
  }
  constexpr size_t kPiece = 128 * 1024;
  const unsigned char* data = ImageBytes().data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Crc32Hardware512Exchanged(0, data, kPiece, ByteExchange::kSwapPairs));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPiece));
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
