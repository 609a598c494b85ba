#pragma once

// The name tables of enumerations declared in headers that do not include the script layer.
// Each belongs next to its enumeration; they live here until those headers take them.

#include "core/Game.h"
#include "core/Gamepad.h"
#include "core/Gesture.h"
#include "core/Keyboard.h"
#include "core/Logger.h"
#include "core/Mouse.h"
#include "core/Properties.h"
#include "core/Touch.h"
#include "math/Curve.h"
#include "script/EnumTable.h"

namespace tessera
{

template <>
const EnumTable& enumTable<Logger::Level>();

template <>
const EnumTable& enumTable<Keyboard::KeyEvent>();

template <>
const EnumTable& enumTable<Keyboard::Key>();

template <>
const EnumTable& enumTable<Mouse::MouseEvent>();

template <>
const EnumTable& enumTable<Touch::TouchEvent>();

template <>
const EnumTable& enumTable<Gesture::GestureEvent>();

template <>
const EnumTable& enumTable<Gamepad::GamepadEvent>();

template <>
const EnumTable& enumTable<Game::State>();

template <>
const EnumTable& enumTable<Game::ClearFlags>();

template <>
const EnumTable& enumTable<Properties::Type>();

template <>
const EnumTable& enumTable<Curve::InterpolationType>();

} // namespace tessera
