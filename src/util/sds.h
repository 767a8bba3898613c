// The sds dynamic-string library, as Debian ships it inside hiredis.
#pragma once

extern "C" {
#include <hiredis/sds.h>
}
