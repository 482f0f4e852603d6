#pragma once
// The framework's maths helpers in one include.
#include "framework/core/math/Angles.h"
#include "framework/core/math/Geometry.h"
#include "framework/core/math/MathTypes.h"
#include "framework/core/math/Transforms.h"
#include "framework/core/math/Units.h"
