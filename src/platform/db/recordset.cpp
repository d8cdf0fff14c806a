#include "platform/db/recordset.h"
