// SPDX-License-Identifier: MIT
#include "scene/shape.h"

// Holds the cube as plain global data and gives it its starting position. InitShape fills the
// records pair by pair through Set, so each two consecutive writes form one edge, and the index
// order must keep those pairs together.
CPoint3D g_shape[24];

void CPoint3D::Set(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
}

void InitShape() {
    // Front square (z = +100).
    g_shape[0].Set(100.0f, 100.0f, 100.0f);
    // This corner (100, -100, 100) ends edge 0 here, begins edge 1 at index 2 and edge 11 at index
    // 22. Changing it means changing all three records.
    g_shape[1].Set(100.0f, -100.0f, 100.0f);
    g_shape[2].Set(100.0f, -100.0f, 100.0f);
    g_shape[3].Set(-100.0f, -100.0f, 100.0f);
    g_shape[4].Set(-100.0f, -100.0f, 100.0f);
    g_shape[5].Set(-100.0f, 100.0f, 100.0f);
    g_shape[6].Set(-100.0f, 100.0f, 100.0f);
    g_shape[7].Set(100.0f, 100.0f, 100.0f);
    // Back square (z = -100).
    g_shape[8].Set(100.0f, 100.0f, -100.0f);
    g_shape[9].Set(100.0f, -100.0f, -100.0f);
    g_shape[10].Set(100.0f, -100.0f, -100.0f);
    g_shape[11].Set(-100.0f, -100.0f, -100.0f);
    g_shape[12].Set(-100.0f, -100.0f, -100.0f);
    g_shape[13].Set(-100.0f, 100.0f, -100.0f);
    g_shape[14].Set(-100.0f, 100.0f, -100.0f);
    g_shape[15].Set(100.0f, 100.0f, -100.0f);
    // The four edges from front to back.
    g_shape[16].Set(100.0f, 100.0f, 100.0f);
    g_shape[17].Set(100.0f, 100.0f, -100.0f);
    g_shape[18].Set(-100.0f, 100.0f, 100.0f);
    g_shape[19].Set(-100.0f, 100.0f, -100.0f);
    g_shape[20].Set(-100.0f, -100.0f, 100.0f);
    g_shape[21].Set(-100.0f, -100.0f, -100.0f);
    g_shape[22].Set(100.0f, -100.0f, 100.0f);
    g_shape[23].Set(100.0f, -100.0f, -100.0f);
}
