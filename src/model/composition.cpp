/*
 * Holds the program's composition in a function-local static, built at the first call, so the
 * references bound below name an existing object.
 */
#include "model/composition.h"

Composition& Program_Composition()
{
    static Composition composition;
    return composition;
}

VbArray<colRation>& Menu_Rations = Program_Composition().Menu_Rations;
VbArray<colBludo>& Menu_Sostav = Program_Composition().Menu_Sostav;
TextTable& Menu_List = Program_Composition().Menu_List;

VbArray<colBludo> Bl_List;
VbArray<clsProds> HS_Summ;
