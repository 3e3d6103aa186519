// The built-in tables and host-variable lists handed to the linker for the three programs of a
// game: init (programInit, record ruleInit), action (programAction, ruleAction) and computer play
// (programAI, ruleAI). A host variable's position is its word in the record.
#pragma once

struct BuiltinEntry;
struct HostVariable;

extern BuiltinEntry InitBuiltins[];
extern BuiltinEntry ActionBuiltins[];
extern BuiltinEntry AIBuiltins[];
extern HostVariable InitHostVariables[];
extern HostVariable ActionHostVariables[];
extern HostVariable AIHostVariables[];
