/*
 * Prints the help, column explanation and version screens to standard output. Each page is a
 * constant array of text pieces, and ShowScreen picks the pages for a Screen value. Two-page
 * screens go through PrintTwoPages, which either shows the prompt and waits for a key or leaves
 * both out; all pages end in PrintPieces, which writes and flushes. The last piece of a first page
 * must be its prompt and nothing else, because it is dropped by position when there is no wait.
 */
#include "scan/screens.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/platform.h"
#include "refdata/version.h"

namespace vorn {
namespace {

// Page texts, one printed piece a line. The legends show the date column as
// MM-DD-YY, as users of the listing know them.

constexpr const char* kUsagePage1[] = {
    "\nVornScan by the vorn developers\n",
    "-------------------\n",
    "Usage:  vornscan [-l] [-zip] [-arj] [-lzh] [-lha] [-rar] [-allarc] [-h] [-?]\n",
    "                 [-i] [-temp=tempdir] [-out=output file] [-ns] [-x=pattern]\n",
    "                 [-r] [-f] [-snes] [-sega] [-gb] [-n64] [-dir=dir] [-db=dbname]\n",
    "                 [-compfile=comparison file] [pattern pattern...]\n\n",
    "       -i  :  Ignore (don't print) any unknown carts\n",
    "       -l  :  Display 2-line cart information\n",
    "     -zip  :  Search through ZIP files\n",
    "     -arj  :  Search through ARJ files\n",
    "     -lzh  :  Search through LZH files\n",
    "     -lha  :  Search through LHA files\n",
    "     -rar  :  Search through RAR files\n",
    "      -7z  :  Search through 7z files\n",
    "  -allarc  :  Same as \"-zip -arj -lzh -lha -rar -7z\"\n",
    "    -temp  :  Specify the temp dir to extract files from archives\n",
    "     -out  :  Specify the name of the output file\n",
    "    -snes  :  Show explanation of SNES cart information\n",
    "    -sega  :  Show explanation of SEGA cart information\n",
    "      -gb  :  Show explanation of Gameboy cart information\n",
    "     -n64  :  Show explanation of Nintendo 64 cart information\n",
    "\n\nPress any key for more information...",
};

// The two line ends at the start belong to the page break. After a prompt, the first ends the
// prompt's line and the second leaves one blank line; without the prompt, both show as blank
// lines. The synopsis is repeated, so this page can be read after the first has scrolled away.
constexpr const char* kUsagePage2[] = {
    "\n\nUsage:  vornscan [-l] [-zip] [-arj] [-lzh] [-lha] [-rar] [-allarc] [-h] [-?]\n",
    "                 [-i] [-temp=tempdir] [-out=output file] [-ns] [-x=pattern]\n",
    "                 [-r] [-f] [-snes] [-sega] [-gb] [-n64] [-dir=dir] [-db=dbname]\n",
    "                 [-compfile=comparison file] [pattern pattern...]\n\n",
    "       -r  :  Recursive directory search\n",
    "       -x  :  Specify a pattern to exclude (eg *.2, *.txt)\n",
    "      -ns  :  No summary statistics at the end\n",
    "       -f  :  Force generation of checksums\n",
    "       -h  :  Displays this help screen\n",
    "       -?  :  Displays this help screen\n",
    "     -dir  :  Specify the drive/directory to search.  (eg g:\\, e:\\snes, e:.)\n",
    "      -db  :  Specify the filename of the database file to use for lookups of\n",
    "              checksum values for unknown files\n",
    " -compfile :  Generate a comparison data file used for\n",
    "              comparing lists with VORNDIFF\n",
    "-fullnames :  Show whole file names with their path in the directory\n",
    " -threads  :  Number of threads examining files (default: processors, max 16)\n",
    "    -json  :  Write a JSON object per file to a file (-json=- : to the screen)\n",
    "   -quiet  :  No progress line on the terminal\n",
    "     -dat  :  Identify files by a DAT file (may be given several times)\n",
    "  -strict  :  Match DAT files by SHA-1 or MD5 as well as by CRC-32\n",
    " -missing  :  Write the names of the DAT games not found to a file\n",
    "  -fixdat  :  Write the DAT games not found as a DAT file (fixdat)\n",
    "  pattern  :  Filename pattern to match.  (eg *.gb, *.swc, sf*.078)\n",
};

// Fourteen pieces, of which the last is the prompt; without a wait, thirteen are printed. Text
// added to this page belongs above the prompt, or the prompt would be printed and the new text
// dropped.
constexpr const char* kNintendo64Page1[] = {
    "\nFormat explanation (Nintendo 64):\n\n",
    "FILENAME.EXT SIZE      MM-DD-YY  [N64 /Mb /LOC][Game Name  (offset 0x20)      ]\n",
    "[Manufacturer Name   ] [ROM/RAM/CON/RUM/IDENT] [                              ]\n\n",
    "   Mb  = Cartridge Size (Megabits)\n\n",
    "   LOC = Country\n",
    "         USA = USA\n",
    "         JAP = Japan\n",
    "         EUR = Europe (PAL)\n",
    "         GER = Germany/Deutchsland (PAL)\n\n",
    "   ROM = Game has ROM (Always)\n\n",
    "   RAM = Game has Save RAM\n\n",
    "   CON = Game uses Controller Pak\n\n",
    "   RUM = Game uses Rumble Pak\n",
    "\n\nPress any key for more information...",
};

// Repeats the two layout lines of the first page, so the place of IDENT in the listing is in view
// while its five characters are explained. They are read by position: an F in fifth place means
// ROM/RAM, whatever the other four are.
constexpr const char* kNintendo64Page2[] = {
    "\n\nFILENAME.EXT SIZE      MM-DD-YY  [N64 /Mb /LOC][Game Name  (offset 0x20)      ]\n",
    "[Manufacturer Name   ] [ROM/RAM/CON/RUM/IDENT] [                              ]\n\n",
    " IDENT = Five character unique cartridge identifier of format 12345\n",
    "         1   = \"N\" (Seemingly always; offset 0x3A)\n",
    "               Author's Note : Unlike the other N64 cart ident progs out there\n",
    "               I don't believe this is the company code because it appeared in\n",
    "               all the images I examined.  I haven't found where the company\n",
    "               code is yet, but I find it extremely unlikely that this is it.\n",
    "         2-3 = 2-char unique game identifier\n",
    "         4   = Location code (E,J,D,P)\n",
    "         5   = Game type (offset 0x0E)\n",
    "               D = ROM only (except for Super Mario 64)\n",
    "               F = ROM/RAM\n",
    "               G = Controller Pak\n",
    "               H = Rumble Pak w/ RAM\n",
};

// The only explanation held in a single page, so it has no prompt and must not be passed as a
// first page: its last line would be lost when there is no wait. The sizes follow from 16
// kilobytes a bank: 512 banks are 8192 kilobytes, which is 8 megabytes or 64 megabits. A new row
// should keep to that sum.
constexpr const char* kGameBoyPage[] = {
    "\nFormat explanation (Gameboy):\n\n",
    "FILENAME.EXT SIZE      MM-DD-YY  [GB  /BK/LOC] [Game Name                     ]\n",
    "[Manufacturer Name   ] [ROM/MB#/RAM/BAT/HDR]   [                              ]\n\n",
    "   BK  = Game size (# of banks)\n",
    "         2  Banks = 32  Kilobytes = 256 Kilobits\n",
    "         4  Banks = 64  Kilobytes = 512 Kilobits\n",
    "         8  Banks = 128 Kilobytes = 1   Megabit\n",
    "         16 Banks = 256 Kilobytes = 2   Megabits\n",
    "         32 Banks = 512 Kilobytes = 4   Megabits\n",
    "         64 Banks = 1   Megabyte  = 8   Megabits\n",
    "         128 Banks = 2   Megabytes = 16  Megabits\n",
    "         256 Banks = 4   Megabytes = 32  Megabits\n",
    "         512 Banks = 8   Megabytes = 64  Megabits\n\n",
    "   ROM = Game has ROM (always)\n\n",
    "   MB# = Memory Bank type\n",
    "         MB1 = Memory Bank type 1\n",
    "         MB2 = Memory Bank type 2\n",
    "         MB3 = Memory Bank type 3 (with clock when BAT)\n",
    "         MB5 = Memory Bank type 5\n",
    "         MB6 = Memory Bank type 6\n",
    "         MB7 = Memory Bank type 7 (motion sensor)\n",
    "         MM1 = Multi-game controller\n",
    "         CAM = Camera cartridge\n",
    "         TA5 = TAMA5 controller\n",
    "         HC1 = HuC-1 controller (infrared)\n",
    "         HC3 = HuC-3 controller (clock, infrared)\n",
    "   RAM = Indicates presence of RAM\n\n",
    "   BAT = Indicates presence of Battery\n\n",
    "   HDR = Indicates presence of trainer/intro/Super Smart Card header\n",
};

// LOC and CNT are built from single letters that can stand together, unlike the whole codes of the
// SNES page: a LOC of "JUE" reads as Japan, USA and Europe. The prompt follows the last row
// directly, without the blank lines that the other first pages put before it.
constexpr const char* kGenesisPage1[] = {
    "\nFormat explanation (Sega Genesis/Mega Drive):\n\n",
    "FILENAME.EXT SIZE      MM-DD-YY  [SGEN/Mb/LOC] [US Game Name                  ]\n",
    "[Manufacturer Name   ] [ROM/RAM/CNT/HDR/FMT]   [JAP Game Name                 ]\n\n",
    "   LOC = Country (up to 3 different chars)\n",
    "         J = Japan\n",
    "         U = USA\n",
    "         E = Europe\n",
    "         A = Asia\n",
    "         B = Brazil\n",
    "         F = France\n",
    "         X = Unknown/Invalid\n",
    "   Mb  = Game size (Megabits) \n\n",
    "   ROM = Game has ROM (always)\n",
    "   RAM = Indicates presence of Save RAM\n",
    "   CNT = Type of controller(s) supported\n",
    "         J = 3 Button Gamepad\n",
    "         4 = Team Player\n",
    "         6 = 6 Button Gamepad\n",
    "         L = Activator\n",
    "         M = Mega Mouse\n",
    "Press any key for more information...",
};

// Explains the two fields left over from the first page, HDR and FMT, under a repeated layout so
// that they can be found in the listing.
constexpr const char* kGenesisPage2[] = {
    "\n\nFILENAME.EXT SIZE      MM-DD-YY  [SGEN/Mb/LOC] [US Game Name                  ]\n",
    "[Manufacturer Name   ] [ROM/RAM/CNT/HDR/FMT]   [JAP Game Name                 ]\n\n",
    "   HDR = Indicates presence of header/trainer/intro\n",
    "   FMT = Game Format\n",
    "         SMD = Super Magic Drive\n",
    "         MGD = Multi Game Doctor II\n",
    "         BIN = Binary/Raw\n",
};

// Each LOC value here is one whole code, with XXX for a country that is not known. This page holds
// the only layout lines of the SNES screen; its second page goes straight on with the remaining
// fields.
constexpr const char* kSnesPage1[] = {
    "\nFormat explanation (Super Nintendo/Super Famicon):\n\n",
    "FILENAME.EXT SIZE      MM-DD-YY  [SNES/Mb/LOC] [Game Name                     ]\n",
    "[Manufacturer Name   ] [ROM/RAM/CHP/HDR/FMT]   [                              ]\n\n",
    "   LOC = Country \n",
    "         USA = USA\n",
    "         JAP = Japan\n",
    "         EUR = Europe, Asia, Australia\n",
    "         SWE = Sweden\n",
    "         SPA = Spain\n",
    "         GER = Germany, Switzerland, Austria\n",
    "         HOL = Holland\n",
    "         ITA = Italy\n",
    "         FIN = Finland\n",
    "         DEN = Denmark\n",
    "         FRA = France\n",
    "         HK  = Hong Kong, China\n",
    "         KOR = Korea\n",
    "         IND = Indonesia\n",
    "         XXX = Unknown/Invalid\n\n",
    "\n\nPress any key for more information...",
};

// The last piece has no line end: the screen ends on the format code.
constexpr const char* kSnesPage2[] = {
    "\n\n   Mb  = Game size (Megabits) \n\n",
    "   ROM = Game has ROM (always)\n\n",
    "   RAM = Indicates presence of RAM\n",
    "         RAM - Game has RAM\n",
    "         SRM - Game has Save RAM\n\n",
    "   CHP = Special Chip\n",
    "         SFX = Super FX\n",
    "         DS1 = DSP1\n",
    "         DS2 = DSP2\n",
    "         SGB = Super Game Boy\n\n",
    "   HDR = Indicates presence of header/trainer/intro\n\n",
    "   FMT = Game Format\n",
    "         SWC = Super Wild Card\n",
    "         FIG = Pro Fighter\n",
    "         SMC = Super Magicom\n",
    "         MGD = Multi Game Doctor II\n",
    "         GD3 = Game Doctor SF III\n",
    "         IC2 = Super Magicom IC2",
};

// Prints the first `count` pieces of `page`.
void PrintPieces(const char* const* page, size_t count) {
  // The bytes go out as they stand: a percent sign in a text would not be taken as a format, and
  // no line end is added, so each piece must bring its own. The length comes from strlen, so a
  // piece cannot contain a zero byte.
  for (size_t i = 0; i < count; ++i) std::fwrite(page[i], 1, std::strlen(page[i]), stdout);
  // A prompt has no line end, so a line-buffered terminal could hold it back while the program
  // already waits for the key. The flush puts it on the screen first.
  std::fflush(stdout);
}

// Takes the array by reference so that the compiler supplies the number of pieces. Adding or
// removing a line in a page needs no count to be changed, and a bare pointer, which has lost its
// length, does not compile.
template <size_t N>
void PrintPage(const char* const (&page)[N]) {
  PrintPieces(page, N);
}

// The first page ends with its prompt; the reader sees it before the wait.
// Without the wait there is no prompt: the second page follows at once.
template <size_t N, size_t M>
void PrintTwoPages(const char* const (&first)[N], const char* const (&second)[M],
                   bool wait_for_key) {
  // With a wait, the whole first page is printed, prompt included, and flushed before the key is
  // read. Reversing the two calls would stop the program with nothing on the screen to say why.
  if (wait_for_key) {
    PrintPage(first);
    WaitForKey();
  } else {
    // N - 1 leaves out the prompt. The first usage page has 22 pieces, so 21 are printed, ending
    // with the -n64 line.
    PrintPieces(first, N - 1);
  }
  // Printed the same way in both cases; only the prompt and the wait differ.
  PrintPage(second);
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumeration values can point
// here when a Screen is added. The end-to-end tests compare the help and explanation screens byte
// for byte with stored texts, so a change of wording here needs the same change there.
void ShowScreen(Screen screen, bool wait_for_key) {
  switch (screen) {
    // A normal value and not an error: a run that ends with a refusal carries it too, and then no
    // screen is printed.
    case Screen::kNone: break;
    case Screen::kUsage: PrintTwoPages(kUsagePage1, kUsagePage2, wait_for_key); break;
    case Screen::kSnes: PrintTwoPages(kSnesPage1, kSnesPage2, wait_for_key); break;
    case Screen::kGenesis: PrintTwoPages(kGenesisPage1, kGenesisPage2, wait_for_key); break;
    // wait_for_key has no effect here, since there is no second page to wait for.
    case Screen::kGameBoy: PrintPage(kGameBoyPage); break;
    case Screen::kNintendo64:
      PrintTwoPages(kNintendo64Page1, kNintendo64Page2, wait_for_key);
      break;
    // The braces keep `line` inside this case. Without them, a case label added below would jump
    // past its initialisation, which C++ does not allow.
    case Screen::kVersion: {
      // Built at run time, unlike the pages, because the text comes from VersionLine; the line end
      // is added here.
      const std::string line = VersionLine("vornscan") + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
      break;
    }
  }
}

}  // namespace vorn
