// Triangulation of a stroke outline: stands in for the closed triangulation
// library the game was written against, under the names the game imports.
// Input: at most 64 points of a closed outline in order (the last point may
// repeat the first). Output: at most 64 triangles as index triples into the
// points passed, covering the outline's interior; no triangle at all when
// the outline crosses itself or has no area, so the caller falls back to
// line boxes. Ear clipping; duplicate and collinear points are skipped.
// Pure computation, safe on any thread.
#ifndef KEST_PLATFORM_TRIANGULATION_TRIANGULATION_H
#define KEST_PLATFORM_TRIANGULATION_TRIANGULATION_H

enum { HGRD_MaxPoints = 64, HGRD_MaxTriangles = 64 };

struct HGRD_VectorContainer
{
    HGRD_VectorContainer();

    float myPoints[HGRD_MaxPoints][2];   // x, y
    int myCount;
};

struct HGRD_TriangleHelper
{
    int& operator[](int k) { return myIndex[k < 0 ? 0 : (k > 2 ? 2 : k)]; }
    const int& operator[](int k) const { return myIndex[k < 0 ? 0 : (k > 2 ? 2 : k)]; }

    int myIndex[3];
};

struct HGRD_TriangleData
{
    HGRD_TriangleData();

    HGRD_TriangleHelper myTriangles[HGRD_MaxTriangles];
    int myCount;
};

// A count outside 0..64 is clamped; non-finite points give no triangles.
HGRD_TriangleData HGRD_Triangulate(const HGRD_VectorContainer& outline);

#endif
