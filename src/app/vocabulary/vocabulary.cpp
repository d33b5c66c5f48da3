#include "app/vocabulary/vocabulary.h"
