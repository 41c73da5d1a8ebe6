// Must compile: what every game file may include.
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
