/*
 * Runs the decoder that fits a detected format kind and returns true. Both Genesis kinds share one
 * decoder and differ in the layout passed; a kind without a case returns false undecoded.
 */
#include "ident/decoders.h"

namespace vorn {

bool DecodeDetected(FileExamination& context, uint64_t file_size, DetectedKind kind) {
  switch (kind) {
    case DetectedKind::kSnes: DecodeSnes(context, file_size); return true;
    case DetectedKind::kGenesisInterleaved:
      DecodeGenesis(context, file_size, GenesisLayout::kSmd);
      return true;
    case DetectedKind::kGenesisPlain:
      DecodeGenesis(context, file_size, GenesisLayout::kBin);
      return true;
    case DetectedKind::kGameBoy: DecodeGameBoy(context, file_size); return true;
    case DetectedKind::kNintendo64: DecodeNintendo64(context, file_size); return true;
    default: return false;
  }
}

}  // namespace vorn
