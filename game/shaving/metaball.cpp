#include "game/shaving/metaball.h"

// Metaball carries no behaviour; this file keeps the one-component-per-file-pair layout.
