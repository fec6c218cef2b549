#include "diff/command_line.h"

#include <cstdio>

#include "diff/compare_collections.h"
#include "diff/compare_database.h"
#include "diff/scratch_file.h"

namespace vorn {
namespace {

const char kHelpScreen[] =
    "\n"
    "VornDiff by the vorn developers\n"
    "-------------------\n\n"
    "Usage: vorndiff [-dbfile=filename] {compfile1} [compfile2] [difffile]\n\n"
    "     -dbfile : Compare a vornscan comparison file with a database file and\n"
    "               display the database records that you don't have\n"
    "   compfile1 : Name of the first data file to compare\n"
    "   compfile2 : Name of the second data file to compare\n"
    "    difffile : Name of the output file to which to write the differences\n\n"
    "Note : The VornScan text file and the associated VornScan comparison data\n"
    "       file must both be located in the current working directory.\n";

bool EqualsIgnoringCase(const std::string& text, size_t length, const char* option) {
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    char a = text[i], b = option[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

int ShowHelp() {
  std::fputs(kHelpScreen, stdout);
  return 1;
}

std::FILE* OpenInput(const std::string& name, const char* which) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) std::printf("Could not open %s (%s) for reading\n", name.c_str(), which);
  return file;
}

int RunDatabaseMode(const std::string& database_name, const std::string names[3]) {
  std::FILE* database = std::fopen(database_name.c_str(), "rb");
  if (database == nullptr) {
    std::printf("Could not open database file %s for reading\n", database_name.c_str());
    return 1;
  }
  std::FILE* output = nullptr;
  if (!names[1].empty()) {
    output = std::fopen(names[1].c_str(), "wb");
    if (output == nullptr) {
      std::printf("Could not open output file %s for writing\n", names[1].c_str());
      std::fclose(database);
      return 1;
    }
  }
  std::FILE* comparison = nullptr;
  if (names[0].empty()) {
    std::printf("You must specify an input file along with the database file\n");
  } else {
    comparison = OpenInput(names[0], "in1");
  }
  bool completed = false;
  if (comparison != nullptr) {
    completed = CompareWithDatabase(comparison, database, output);
    std::fclose(comparison);
  }
  // A report that did not reach its file whole must not pass for one.
  if (output != nullptr && !CloseWrittenFile(output) && completed) {
    std::printf("Could not write file %s\n", names[1].c_str());
  }
  std::fclose(database);
  return 1;
}

int RunTwoFileMode(const std::string names[3]) {
  if (names[0].empty() || names[1].empty() || names[2].empty()) {
    std::printf("You must specify the two input files and an output file\n");
    return 1;
  }
  std::FILE* first = OpenInput(names[0], "in1");
  if (first == nullptr) return 1;
  std::FILE* second = OpenInput(names[1], "in2");
  if (second == nullptr) {
    std::fclose(first);
    return 1;
  }
  std::FILE* difference = std::fopen(names[2].c_str(), "wb");
  if (difference == nullptr) {
    std::printf("Could not open %s (diff) for writing\n", names[2].c_str());
  } else {
    bool completed = CompareComparisonFiles(difference, first, second, names[0], names[1]);
    if (!CloseWrittenFile(difference) && completed) {
      std::printf("Could not write file %s\n", names[2].c_str());
    }
  }
  std::fclose(first);
  std::fclose(second);
  return 1;
}

}  // namespace

int RunVornDiff(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return ShowHelp();
  std::string database_name;
  bool database_mode = false;
  std::string names[3];
  for (const std::string& argument : arguments) {
    if (argument == "-?" || (argument.size() == 2 && EqualsIgnoringCase(argument, 2, "-h"))) {
      return ShowHelp();
    }
    if (EqualsIgnoringCase(argument, 8, "-dbfile=")) {
      database_name = argument.substr(8);
      database_mode = true;
      continue;
    }
    for (std::string& name : names) {
      if (name.empty()) {
        name = argument;
        break;
      }
    }
  }
  return database_mode ? RunDatabaseMode(database_name, names) : RunTwoFileMode(names);
}

}  // namespace vorn
