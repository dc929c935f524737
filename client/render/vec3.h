// Helpers over float 3-vectors (x, y, z) and triangles.
#pragma once

namespace Vec3 {
// v = v / length; returns the length. A zero vector (or one whose length is
// not a finite positive number) is left as it is and 0 is returned, so model
// data with degenerate geometry cannot fill a mesh with NaNs.
float Normalize(float v[3]);
float Length(const float v[3]);
float Distance(const float a[3], const float b[3]);
// 1 when any coordinate differs by more than tolerance, else 0.
int Differs(const float a[3], const float b[3], float tolerance);
}  // namespace Vec3

// The plane of a triangle: normal = normalised (p1 - p2) x (p0 - p1), each
// component cut to six decimal places; returns d = -(normal . p0). A
// degenerate triangle gives the zero normal and d = 0.
float PlaneFromTriangle(float normal[3], const float p0[3], const float p1[3], const float p2[3]);

// True when the triangle a, b, c is degenerate or its normal
// (c - b) x (b - a) points away from direction (dot product <= 0).
bool TriangleFacesAway(const float direction[3], const float a[3], const float b[3],
                       const float c[3]);
