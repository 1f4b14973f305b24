#include "tests/support/XServerTestSupport.h"
