#pragma once
// Rolls the recipe lines of Bl_List(slot) up into HS_Summ: element 1 the dish, then one element
// per semi-finished header. Missing parents are reported in the error box and the roll-up goes
// on; other failures pass to the caller.
#include <QtGlobal>

void Summ_Rec_New(qint32 slot);
