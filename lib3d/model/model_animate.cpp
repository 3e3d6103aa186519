// The model's rest pose: node matrices from the two transforms, the parent hierarchy in up to
// 64 passes, then skinning of skinned meshes and the display matrices.
//
// Parents and bones are only looked up, never created: a node whose parent id names no node is
// a root, and a missing bone counts as the identity.
#include <initializer_list>

#include "lib3d/model/vyx3d.h"

namespace {

constexpr int kHierarchyPasses = 64;

CMatrix Identity() {
  CMatrix m;
  m.SetIdentity();
  return m;
}

CMatrix Rotation(const CQuaternion& q) {
  CMatrix m = Identity();
  m.RotateByQuaternion(q.w, q.x, q.y, q.z);
  return m;
}

CMatrix Translation(const CVector3& p) {
  CMatrix m = Identity();
  m.Translate(p.x, p.y, p.z);
  return m;
}

// a · b · c · ... in the order given.
CMatrix Product(std::initializer_list<const CMatrix*> factors) {
  CMatrix result = Identity(), next;
  for (const CMatrix* f : factors) {
    MatrixMultiply(&next, &result, f);
    result = next;
  }
  return result;
}

CMatrix Inverse(const CMatrix& m) {
  CMatrix out;
  out.Invert(m);
  return out;
}

CMatrix Flipped(const CMatrix& s) {
  CMatrix m;
  m.SetFlipped(s.m[0], s.m[1], s.m[2], s.m[3], s.m[4], s.m[5], s.m[6], s.m[7], s.m[8], s.m[9], s.m[10], s.m[11],
               s.m[12], s.m[13], s.m[14], s.m[15]);
  return m;
}

}  // namespace

void VYX3D::Animate(int32_t frame, float blend) {
  if (frame < 1) AnimateRestPose();
}

void VYX3D::AnimateRestPose() {
  for (const auto& n : nodes_) {
    CSceneNode& node = *n;
    node.level = 0;
    node.keyMatrix.SetIdentity();
    node.keyRotation.SetIdentity();
    node.localRotation = Rotation(node.first.rotation);
    const CMatrix translation = Translation(node.first.position);
    node.localMatrix = Product({&node.localRotation, &translation});
    node.pivotTranslation = Translation(node.second.position);
    node.pivotRotation = Rotation(node.second.rotation);
    node.worldMatrix.SetIdentity();
    node.accumulatedKeyRotation.SetIdentity();
  }

  for (int pass = 0; pass < kHierarchyPasses; ++pass) {
    for (const auto& n : nodes_) {
      CSceneNode& node = *n;
      if (node.level != 0) continue;
      const bool root = node.parentId == 0 || node.parentId == -1;
      CSceneNode* parent = root ? nullptr : FindNode(node.parentId);
      if (pass == 0) {
        if (parent) continue;
        node.inheritedKeyMatrix = node.keyMatrix;
        node.worldMatrix = node.keyMatrix;
        node.accumulatedLocal = node.localMatrix;
        node.accumulatedKeyRotation = node.keyRotation;
        node.level = 1;
        continue;
      }
      if (!parent || parent->level != pass) continue;
      node.inheritedKeyMatrix = parent->inheritedKeyMatrix;
      if (node.flags & 2) {
        const CMatrix pivot = Product({&node.pivotRotation, &node.pivotTranslation});
        const CMatrix pivotInverse = Inverse(pivot);
        node.worldMatrix = Product({&pivotInverse, &node.keyMatrix, &pivot, &parent->worldMatrix});
      } else {
        const CMatrix& pivot = node.pivotTranslation;
        const CMatrix pivotInverse = Inverse(pivot);
        node.accumulatedLocal = Product({&node.localMatrix, &parent->accumulatedLocal});
        node.worldMatrix =
            Product({&node.accumulatedLocal, &pivotInverse, &node.keyMatrix, &pivot, &parent->worldMatrix});
      }
      node.level = pass + 1;
    }
  }

  for (const auto& n : nodes_) {
    CSceneNode& node = *n;
    if (!node.mesh) continue;
    if (node.flags & 4) {
      SkinMesh(node);
      node.displayMatrix = Flipped(Identity());
      node.secondDisplayMatrix = node.displayMatrix;
    } else {
      node.displayMatrix = Flipped(node.accumulatedLocal);
    }
  }
}

// Each skinned vertex becomes the weighted mean of its bone-space offsets placed by the bones'
// world matrices. A vertex whose weights sum to 0 has no such mean and keeps its own position
// and normal.
void VYX3D::SkinMesh(CSceneNode& node) {
  CObject3D& mesh = *node.mesh;
  if (!mesh.skin) return;
  const CMatrix identity = Identity();
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    const SkinRecord& skin = mesh.skin[i];
    CVertex3D& vertex = mesh.vertices[i];
    CVector3 position{0, 0, 0}, normal{0, 0, 0};
    float total = 0;
    for (int k = 0; k < skin.influenceCount && k < kMaxInfluences; ++k) {
      const CSceneNode* bone = FindNode(skin.bones[k]);
      const CSceneNode* normalBone = FindNode(skin.normalBones[k]);
      CVector3 p, q;
      TransformPoint(&p, &skin.offsets[k], bone ? &bone->worldMatrix : &identity);
      TransformPoint(&q, &vertex.normal, normalBone ? &normalBone->accumulatedKeyRotation : &identity);
      const float w = skin.weights[k];
      position.Set(position.x + w * p.x, position.y + w * p.y, position.z + w * p.z);
      normal.Set(normal.x + w * q.x, normal.y + w * q.y, normal.z + w * q.z);
      total += w;
    }
    if (total == 0) {
      vertex.transformedPosition = vertex.position;
      vertex.transformedNormal = vertex.normal;
      continue;
    }
    vertex.transformedPosition.Set(position.x / total, position.y / total, position.z / total);
    vertex.transformedNormal.Set(normal.x / total, normal.y / total, normal.z / total);
  }
}
