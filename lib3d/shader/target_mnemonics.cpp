/*
 * Finds an instruction's spelling in a table whose rows must keep the order of MnemonicRow.
 */
#include "lib3d/shader/target_mnemonics.h"

namespace {
const char* const kMnemonics[][2] = {
    {"mul", "MUL"}, {"dp3", "DP3"}, {"dp4", "DP4"}, {"rsq", "RSQ"}, {"rcp", "RCP"}, {"add", "ADD"},
    {"sub", "SUB"}, {"max", "MAX"}, {"min", "MIN"}, {"mov", "MOV"}, {"sge", "SGE"}, {"exp", "EX2"},
    {"log", "LG2"}, {"expp", "EXP"}, {"mad", "MAD"}, {"slt", "SLT"}, {"lit", "LIT"},
};
}  // namespace

// A target other than 1 gets the first column.
const char* TargetMnemonic(MnemonicRow row, int target) { return kMnemonics[row][target == 1 ? 1 : 0]; }
