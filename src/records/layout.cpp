#include "records/layout.h"
