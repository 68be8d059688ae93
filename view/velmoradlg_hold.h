// The step of the press-and-hold controller, shared by its handlers.
#pragma once

// The signed step of the most recent press on a button, -10 or +10; one value
// for every running timer, so the latest press decides the sign of them all.
// 0 until the first press, which always sets it before a timer starts.
extern float g_step;
