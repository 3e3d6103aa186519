#include "server/script/trees.h"

void FreeExprTree(ExprNode* node) {
  while (node) {
    FreeExprTree(node->left);
    FreeExprTree(node->right);
    FreeExprTree(node->index2);
    ExprNode* following = node->next;
    delete node;
    node = following;
  }
}

bool TreeIsVectorExpression(const ExprNode* node) {
  if (!node) return false;
  switch (node->kind) {
    case kNodeStruct:
      return true;
    case kNodeAdd:
    case kNodeSub:
    case kNodeMul:
    case kNodeDiv:
    case kNodeMod:
    case kNodeCross:
    case kNodeDot:
      return TreeIsVectorExpression(node->left) || TreeIsVectorExpression(node->right);
    case kNodeNeg:
      return TreeIsVectorExpression(node->left);
    default:
      return false;
  }
}

bool TreeIsTarget(const ExprNode* node) {
  switch (node ? node->kind : -1) {
    case kNodeIntCell:
    case kNodeFloatCell:
    case kNodeHostInt:
    case kNodeHostFloat:
    case kNodeHostCInt:
    case kNodeHostCFloat:
    case kNodeHostCIntElement:
    case kNodeHostCFloatElement:
    case kNodeIntElement:
    case kNodeFloatElement:
    case kNodeChar:
    case kNodeIntMember:
    case kNodeFloatMember:
      return true;
    default:
      return false;
  }
}
