// Must not compile: game code using a library the engine wraps.
#include <SDL2/SDL.h>
