// The engine's 2-, 3- and 4-component float vectors: plain values, laid out field by field.
#pragma once

struct CVector2 {
  float u, v;

  void Set(float u_, float v_) {
    u = u_;
    v = v_;
  }
};

struct CVector3 {
  float x, y, z;

  void Set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  float Length() const;
  // Divides by the length when it is greater than 0; a zero (or NaN) length changes nothing.
  void Normalize();
  // One axis of an orthonormal basis built from the normalised direction and the fixed
  // reference (0, -1, 0), or (0, 0, -1) when the direction lies within 0.999 of it:
  // which = 0 gives the axis towards the reference, any other value direction x that axis.
  void SetBasisAxis(CVector3 direction, int which);
};

// Also an RGBA colour (r, g, b, a) and a plane (a, b, c, d): a·x + b·y + c·z + d = 0.
struct CVector4 {
  float x, y, z, w;

  void Set(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }
  // a·x + b·y + c·z + d with this vector as the plane.
  float PlaneDistance(float px, float py, float pz) const { return x * px + y * py + z * pz + w; }
};

inline CVector3 operator*(float s, CVector3 v) { return CVector3{s * v.x, s * v.y, s * v.z}; }

inline float DotProduct(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline CVector3 CrossProduct(const CVector3& a, const CVector3& b) {
  return CVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
