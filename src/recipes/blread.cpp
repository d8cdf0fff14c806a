#include "recipes/blread.h"
