// makesample [--] DIR: writes a small sample collection into DIR (made when
// missing): a few files that no decoder recognises, in a small tree with a
// subfolder, one of them an image of a family that only a database can name,
// and the images of every decoded family in a folder of its own. Every file
// gets the same fixed date, so that listings of the collection are the same
// on every machine.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sample_files.h"
#include "tools/sample_images.h"

namespace fs = std::filesystem;

namespace {

using vorn::sample::WriteSampleFile;

// Deterministic filler, so the checksums of the collection never change.
std::string PseudoRandomBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

// An NES image: the 16-byte file header ("NES", 0x1A, one 16 KiB program
// bank, one 8 KiB character bank), then the cartridge data.
std::string NesImage() {
  std::string header("NES\x1A\x01\x01", 6);
  header.resize(16, '\0');
  return header + PseudoRandomBytes(16384 + 8192, 6);
}

void WriteCollection(const fs::path& top) {
  fs::create_directories(top / "misc");
  WriteSampleFile(top / "README.TXT",
                  "A sample collection of cartridge images for trying vornscan:\n"
                  "  vornscan -l -f -r -dir=<this folder>\n");
  WriteSampleFile(top / "Tiny Quest (sample).nes", NesImage());
  // 32 KiB of data behind a 512-byte header, and a file of nothing.
  WriteSampleFile(top / "misc" / "DATA.BIN", PseudoRandomBytes(512 + 32768, 1));
  WriteSampleFile(top / "misc" / "EMPTY.DAT", "");
  WriteSampleFile(top / "misc" / "notes [draft].txt", "Lines of a note.\n");

  const struct {
    const char* folder;
    void (*write)(const std::string&);
  } families[] = {
      {"snes", vorn::sample::WriteSnesSamples},
      {"genesis", vorn::sample::WriteGenesisSamples},
      {"gameboy", vorn::sample::WriteGameBoySamples},
      {"n64", vorn::sample::WriteNintendo64Samples},
  };
  for (const auto& family : families) {
    fs::create_directories(top / family.folder);
    family.write((top / family.folder).string());
  }

  const fs::file_time_type date = vorn::sample::SampleDate();
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), date);
  }
}

constexpr const char kUsage[] =
    "Usage: makesample [--] DIR\n"
    "Writes a sample collection of cartridge images into DIR (made when missing).\n"
    "  -h, --help  show this text\n"
    "  --          ends the options: a DIR that begins with - follows it\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (options_ended || argument.empty() || argument[0] != '-') {
      names.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "-h" || argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::printf("makesample: unknown option %s\n%s", argument.c_str(), kUsage);
      return 1;
    }
  }
  if (names.size() != 1) {
    std::fputs(kUsage, stdout);
    return 1;
  }
  try {
    WriteCollection(names[0]);
  } catch (const std::exception& error) {
    std::printf("makesample: %s\n", error.what());
    return 1;
  }
  std::printf("Wrote the sample collection to %s\n", names[0].c_str());
  return 0;
}
