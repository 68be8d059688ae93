// SPDX-License-Identifier: MIT
// The shape: 24 points, taken in pairs as its 12 edges. Edge k joins
// g_shape[2k] and g_shape[2k+1]; a cube corner shared by three edges is stored
// in three records that are kept equal only by treating every record alike.
#pragma once

struct CPoint3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Centre of the rotations. Translations move it with the point, so all
    // records carry the same pivot: the sum of the translations so far.
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    float pivotZ = 0.0f;

    // Overwrites the position only; the pivot stays as it is.
    void Set(float px, float py, float pz);
};

// All zero until InitShape runs.
extern CPoint3D g_shape[24];

// Writes the starting cube (side 200, centred on the origin) into the
// positions of g_shape in index order. The pivots are not touched.
void InitShape();
