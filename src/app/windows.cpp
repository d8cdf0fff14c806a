/*
 * Gathers the registration calls of the separate window libraries, so that main makes one call
 * before Main; a new library's windows need their own call added here.
 */
#include "app/windows.h"

#include "costing/ui/fcalcmini.h"
#include "documents/ui/fsvodmenu.h"
#include "menu/ui/fmenu.h"
#include "menu/ui/freal.h"
#include "menu/ui/frmmenu.h"
#include "menu/ui/frmrenamemenu.h"
#include "products/ui/fdopbases.h"
#include "products/ui/frmpostavshiki.h"
#include "products/ui/frmprodnew.h"

void Register_Program_Windows()
{
    Register_fCalcMini();
    Register_fReal();
    Register_fMenu();
    Register_frmRenameMenu();
    Register_frmProdNew();
    Register_frmPostavshiki();
    Register_frmMenu();
    Register_Bases_Commands();
    Register_fSvodMenu();
}
