/*
 * Gives each Gesture::GestureEvent enumerator its script name, in a table that enumTable builds on
 * its first call and returns by reference.
 */
#include "core/Gesture.h"

namespace tessera
{

namespace
{

// GESTURE_ANY_SUPPORTED is listed too, so its value -1 gets a script name like the other
// enumerators.
const EnumName gestureEventNames[] = {
    {"GESTURE_TAP", Gesture::GESTURE_TAP},
    {"GESTURE_SWIPE", Gesture::GESTURE_SWIPE},
    {"GESTURE_PINCH", Gesture::GESTURE_PINCH},
    {"GESTURE_LONG_TAP", Gesture::GESTURE_LONG_TAP},
    {"GESTURE_DRAG", Gesture::GESTURE_DRAG},
    {"GESTURE_DROP", Gesture::GESTURE_DROP},
    {"GESTURE_ANY_SUPPORTED", Gesture::GESTURE_ANY_SUPPORTED},
};

} // namespace

template <>
const EnumTable& enumTable<Gesture::GestureEvent>()
{
    static const EnumTable table = makeEnumTable("Gesture::GestureEvent", gestureEventNames);
    return table;
}

} // namespace tessera
