#include "server/script/vectors.h"

#include <cmath>
#include <cstring>

#include "server/script/interpreter.h"
#include "server/script/program.h"
#include "server/script/trees.h"

namespace {
TaggedValue Scalar(float value) {
  TaggedValue result;
  result.scalar = value;
  return result;
}

TaggedValue Vector(double x, double y, double z) {
  TaggedValue result;
  result.kind = 0;
  result.vector[0] = static_cast<float>(x);
  result.vector[1] = static_cast<float>(y);
  result.vector[2] = static_cast<float>(z);
  return result;
}

const StructType* TypeOf(const ProgramInstance* run, const ValueCell* cell) {
  const Program& program = run->program();
  if (cell->structType < 0 || cell->structType >= program.structTypeCount) return nullptr;
  return &program.structTypes[cell->structType];
}
}  // namespace

void TaggedValue::SetMatrix(const float values[16]) {
  std::memcpy(matrix, values, sizeof matrix);
  kind = 1;
}

TaggedValue TaggedValue::Multiply(const TaggedValue& other) const {
  const float* a = matrix;
  const float* b = other.matrix;
  if (kind == 1 && other.kind == 1) {
    TaggedValue result;
    result.kind = 1;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        float sum = a[r * 4] * b[c];
        for (int k = 1; k < 4; ++k) sum = sum + a[r * 4 + k] * b[k * 4 + c];
        result.matrix[r * 4 + c] = sum;
      }
    return result;
  }
  if (kind == 0 && other.kind == 1) {
    const float* v = vector;
    double out[3];
    for (int c = 0; c < 3; ++c)
      out[c] = static_cast<double>(v[0]) * b[c] + static_cast<double>(v[1]) * b[4 + c] +
               static_cast<double>(v[2]) * b[8 + c] + b[12 + c];
    return Vector(out[0], out[1], out[2]);
  }
  if (kind == 1 && other.kind == 0) {
    const float* v = other.vector;
    double out[3];
    for (int r = 0; r < 3; ++r)
      out[r] = static_cast<double>(a[r * 4]) * v[0] + static_cast<double>(a[r * 4 + 1]) * v[1] +
               static_cast<double>(a[r * 4 + 2]) * v[2] + a[r * 4 + 3];
    return Vector(out[0], out[1], out[2]);
  }
  if (kind == 2 && other.kind == 0)
    return Vector(static_cast<double>(scalar) * other.vector[0],
                  static_cast<double>(scalar) * other.vector[1],
                  static_cast<double>(scalar) * other.vector[2]);
  if (kind == 0 && other.kind == 2)
    return Vector(static_cast<double>(vector[0]) * other.scalar,
                  static_cast<double>(vector[1]) * other.scalar,
                  static_cast<double>(vector[2]) * other.scalar);
  if (kind == 2 && other.kind == 2) return Scalar(scalar * other.scalar);
  return TaggedValue();
}

TaggedValue TaggedValue::Add(const TaggedValue& other) const {
  return Vector(static_cast<double>(vector[0]) + other.vector[0],
                static_cast<double>(vector[1]) + other.vector[1],
                static_cast<double>(vector[2]) + other.vector[2]);
}

TaggedValue TaggedValue::Subtract(const TaggedValue& other) const {
  return Vector(static_cast<double>(vector[0]) - other.vector[0],
                static_cast<double>(vector[1]) - other.vector[1],
                static_cast<double>(vector[2]) - other.vector[2]);
}

TaggedValue TaggedValue::Cross(const TaggedValue& other) const {
  const float* u = vector;
  const float* v = other.vector;
  return Vector(static_cast<double>(u[1]) * v[2] - static_cast<double>(u[2]) * v[1],
                static_cast<double>(u[2]) * v[0] - static_cast<double>(u[0]) * v[2],
                static_cast<double>(u[0]) * v[1] - static_cast<double>(u[1]) * v[0]);
}

TaggedValue TaggedValue::Dot(const TaggedValue& other) const {
  return Scalar(static_cast<float>(static_cast<double>(vector[0]) * other.vector[0] +
                                   static_cast<double>(vector[1]) * other.vector[1] +
                                   static_cast<double>(vector[2]) * other.vector[2]));
}

TaggedValue EvalVector(ProgramInstance* run, const ExprNode* node) {
  switch (node->kind) {
    case kNodeStruct: {
      int32_t words = 0;
      const int32_t* storage = StructInstance(run, node, &words);
      TaggedValue result;
      if (!storage) return result;
      if (CellOf(run, node)->structType == 0 && words >= 3) {
        result.kind = 0;
        std::memcpy(result.vector, storage, sizeof result.vector);
      } else if (CellOf(run, node)->structType == 1 && words >= 16) {
        float values[16];
        std::memcpy(values, storage, sizeof values);
        result.SetMatrix(values);
      }
      return result;
    }
    case kNodeAdd: {
      TaggedValue right = EvalVector(run, node->right);
      return EvalVector(run, node->left).Add(right);
    }
    case kNodeSub: {
      TaggedValue left = EvalVector(run, node->left);
      return left.Subtract(EvalVector(run, node->right));
    }
    case kNodeNeg:
      return TaggedValue().Subtract(EvalVector(run, node->left));
    case kNodeMul:
    case kNodeCross:
    case kNodeDot: {
      TaggedValue right = EvalVector(run, node->right);
      TaggedValue left = EvalVector(run, node->left);
      if (node->kind == kNodeMul) return left.Multiply(right);
      return node->kind == kNodeCross ? left.Cross(right) : left.Dot(right);
    }
    default:
      return Scalar(EvalFloat<kOperandMode>(run, node));
  }
}

void StoreTaggedValue(ProgramInstance* run, const ExprNode* target,
                      const TaggedValue& value) {
  if (target->kind != kNodeStruct) {
    if (value.kind == 2) StoreFloat(run, target, value.scalar);
    return;
  }
  int32_t words = 0;
  int32_t* storage = StructInstance(run, target, &words);
  if (!storage) return;
  if (value.kind == 0 && CellOf(run, target)->structType == 0 && words >= 3)
    std::memcpy(storage, value.vector, sizeof value.vector);
  else if (value.kind == 1 && CellOf(run, target)->structType == 1 && words >= 16)
    std::memcpy(storage, value.matrix, sizeof value.matrix);
}

int MatrixMethodNumber(const std::string& name) {
  static const char* const kNames[] = {"Id", "Rotation", "Translation", "Scaling"};
  for (int i = 0; i < 4; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

int VectorMethodNumber(const std::string& name) {
  static const char* const kNames[] = {"Zero", "Init"};
  for (int i = 0; i < 2; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

void RunMethod(ProgramInstance* run, bool matrixMethod, int method, const ExprNode* target,
               const ExprNode* arguments) {
  if (!target || target->kind != kNodeStruct) return;
  double a[3] = {0.0, 0.0, 0.0};
  int k = 0;
  for (const ExprNode* argument = arguments; argument && k < 3; argument = argument->next, ++k)
    a[k] = EvalFloat<kOperandMode>(run, argument->right);

  double members[16] = {};
  int written = 16;
  if (matrixMethod) {
    switch (method) {
      case 0:  // Id
      case 2:  // Translation
        members[0] = members[5] = members[10] = members[15] = 1.0;
        if (method == 2) members[12] = a[0], members[13] = a[1], members[14] = a[2];
        break;
      case 1: {  // Rotation
        double ca = std::cos(a[0]), sa = std::sin(a[0]);
        double cb = std::cos(a[1]), sb = std::sin(a[1]);
        double cc = std::cos(a[2]), sc = std::sin(a[2]);
        const double rows[16] = {cc * cb, -cb * sc, sb, 0,
                                 sc * ca + sb * sa * cc, cc * ca - sc * sb * sa, -sa * cb, 0,
                                 sc * sa - sb * ca * cc, cc * sa + sc * sb * ca, cb * ca, 0,
                                 0, 0, 0, 1};
        std::memcpy(members, rows, sizeof members);
        break;
      }
      case 3:  // Scaling
        members[0] = a[0], members[5] = a[1], members[10] = a[2], members[15] = 1.0;
        break;
      default:
        return;
    }
  } else {
    if (method != 0 && method != 1) return;
    written = 3;
    if (method == 1) members[0] = a[0], members[1] = a[1], members[2] = a[2];
  }

  int32_t words = 0;
  int32_t* storage = StructInstance(run, target, &words);
  const StructType* type = TypeOf(run, CellOf(run, target));
  if (!storage || !type) return;
  for (int i = 0; i < written && i < type->memberCount; ++i) {
    int32_t offset = type->memberOffsets[i];
    if (offset >= words) continue;
    float value = static_cast<float>(members[i]);
    int memberType = type->memberTypes[i];
    if (memberType == kCellInt || memberType == kCellIntArray) {
      int32_t asInt = FloatToInt(value);
      std::memcpy(storage + offset, &asInt, 4);
    } else {
      std::memcpy(storage + offset, &value, 4);
    }
  }
}
