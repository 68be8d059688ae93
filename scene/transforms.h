// SPDX-License-Identifier: MIT
// The six operations on the shape. Each changes all 24 records of g_shape in
// place, in index order. Arithmetic is single precision rounded after every
// operation; only the degree-to-radian conversion and the cosine and sine are
// taken in double precision and then rounded to single.
#pragma once

extern double g_pi;

// Translations by a whole number of scene units; the pivot moves along.
void MoveX(int step);
void MoveY(int step);
void MoveZ(int step);

// Rotations by whole degrees about each record's own pivot. RotateXY turns
// clockwise on screen for a positive argument; RotateXZ carries the near side
// to +x; RotateZY carries the near side to +y.
void RotateXY(int degrees);
void RotateXZ(int degrees);
void RotateZY(int degrees);
