// The one compiled copy of nanosvg's parser and rasterizer (headers from the
// asset cache, patched by scripts/fetch-assets).
#include <float.h>
#include <stdio.h>
#include <string.h>

#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"
