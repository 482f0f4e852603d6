// The application object's lifecycle in the stand-in simulator with the stand-in engine.
#include "tests/plugin/core/QuorinAppFixture.h"
