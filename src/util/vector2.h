// Vector2: a plain pair of coordinates (positions and sizes in screen pixels).
#pragma once

template <typename T>
struct Vector2 {
    T x;
    T y;
};
