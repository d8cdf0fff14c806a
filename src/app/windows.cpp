#include "app/windows.h"

#include "costing/ui/fcalcmini.h"

void Register_Program_Windows()
{
    Register_fCalcMini();
}
