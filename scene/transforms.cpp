// SPDX-License-Identifier: MIT
#include "scene/transforms.h"

#include "scene/shape.h"

#include <cmath>
#include <cstdint>

double g_pi = 3.141592653589793;

namespace {

// Pointers to the coordinate and pivot fields an operation works on.
using Field = float CPoint3D::*;

void Move(Field coordinate, Field pivot, int step) {
    const float d = static_cast<float>(step);
    for (CPoint3D& p : g_shape) {
        p.*coordinate = d + p.*coordinate;
        p.*pivot = d + p.*pivot;
    }
}

// The angle arrives in 64 bits so that negating the most negative int is
// defined; every such value converts to double exactly.
void Rotate(Field a, Field pa, Field b, Field pb, std::int64_t degrees) {
    // The angle is rounded before the cosine is taken, so 90 degrees gives about -4.4e-8, not 0.
    const float phi = static_cast<float>((static_cast<double>(degrees) * g_pi) / 180.0);
    const float c = static_cast<float>(std::cos(static_cast<double>(phi)));
    const float s = static_cast<float>(std::sin(static_cast<double>(phi)));
    for (CPoint3D& p : g_shape) {
        const float u = p.*a - p.*pa;
        const float v = p.*b - p.*pb;
        const float uc = u * c;
        const float vs = v * s;
        const float us = u * s;
        const float vc = v * c;
        // Turns a towards b: at 90 degrees, offsets (100, 0) become about (0, 100). Both results
        // use the saved offsets u and v.
        const float newA = (uc - vs) + p.*pa;
        const float newB = (us + vc) + p.*pb;
        p.*a = newA;
        p.*b = newB;
    }
}

} // namespace

void MoveX(int step) {
    Move(&CPoint3D::x, &CPoint3D::pivotX, step);
}
void MoveY(int step) {
    Move(&CPoint3D::y, &CPoint3D::pivotY, step);
}
void MoveZ(int step) {
    Move(&CPoint3D::z, &CPoint3D::pivotZ, step);
}

// Negated because y points up: 90 takes (100, 0) to about (0, -100).
void RotateXY(int degrees) {
    Rotate(&CPoint3D::x, &CPoint3D::pivotX, &CPoint3D::y, &CPoint3D::pivotY,
           -static_cast<std::int64_t>(degrees));
}

void RotateXZ(int degrees) {
    Rotate(&CPoint3D::z, &CPoint3D::pivotZ, &CPoint3D::x, &CPoint3D::pivotX, degrees);
}

void RotateZY(int degrees) {
    Rotate(&CPoint3D::z, &CPoint3D::pivotZ, &CPoint3D::y, &CPoint3D::pivotY, degrees);
}
