#pragma once

#include "foundation/EnumTable.h"

namespace tessera
{

/** The gesture vocabulary. No gesture source exists on the desktop; scripts still name them. */
class Gesture
{
public:
    Gesture() = delete;

    enum GestureEvent
    {
        GESTURE_TAP = 0,
        GESTURE_SWIPE = 1,
        GESTURE_PINCH = 2,
        GESTURE_LONG_TAP = 3,
        GESTURE_DRAG = 4,
        GESTURE_DROP = 5,
        GESTURE_ANY_SUPPORTED = -1
    };

    static const int SWIPE_DIRECTION_UP = 1;
    static const int SWIPE_DIRECTION_DOWN = 2;
    static const int SWIPE_DIRECTION_LEFT = 4;
    static const int SWIPE_DIRECTION_RIGHT = 8;
};

/** Script names of the enumerators; the script binding of Gesture registers them. */
template <>
const EnumTable& enumTable<Gesture::GestureEvent>();

} // namespace tessera
