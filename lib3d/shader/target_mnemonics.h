// How the statement and expression compilers spell their instructions for each text target.
#pragma once

enum MnemonicRow {
  MN_MUL, MN_DP3, MN_DP4, MN_RSQ, MN_RCP, MN_ADD, MN_SUB, MN_MAX, MN_MIN, MN_MOV, MN_SGE,
  MN_EXP, MN_LOG, MN_EXPP, MN_MAD, MN_SLT, MN_LIT
};

// The vs.1.1 mnemonic for the effect target (0), the ARB one for the ARB target (1).
const char* TargetMnemonic(MnemonicRow row, int target);
