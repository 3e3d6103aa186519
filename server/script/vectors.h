// Vector and matrix values of the rules language: the built-in structure types `vector`
// (x, y, z) and `matrix` (a11 … a44, row after row), their algebra and their methods.
#pragma once

#include <cstdint>
#include <string>

struct ExprNode;
class ProgramInstance;

struct TaggedValue {
  int32_t kind = 2;  // 0 vector, 1 matrix, 2 scalar
  float scalar = 0.0f;
  float vector[3] = {0.0f, 0.0f, 0.0f};
  float matrix[16] = {};

  void SetMatrix(const float values[16]);
  TaggedValue Multiply(const TaggedValue& other) const;
  TaggedValue Add(const TaggedValue& other) const;
  TaggedValue Subtract(const TaggedValue& other) const;
  TaggedValue Cross(const TaggedValue& other) const;
  TaggedValue Dot(const TaggedValue& other) const;
};

TaggedValue EvalVector(ProgramInstance* run, const ExprNode* node);
// Stores a value into a target tree: a vector or matrix only into a structure variable of
// its own type (the selected instance), a scalar only into a scalar target.
void StoreTaggedValue(ProgramInstance* run, const ExprNode* target,
                      const TaggedValue& value);

// Method numbers of a method call statement: matrix "Id", "Rotation", "Translation",
// "Scaling"; vector "Zero", "Init". -1 when the name is no method.
int MatrixMethodNumber(const std::string& name);
int VectorMethodNumber(const std::string& name);
// Runs a method on the structure target with up to three float arguments.
void RunMethod(ProgramInstance* run, bool matrixMethod, int method, const ExprNode* target,
               const ExprNode* arguments);
