// Must not compile: game code reaching into the engine past platform/.
#include "engine/content/ContentLibrary.h"
