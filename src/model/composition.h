#pragma once
// A composition: the menus of one date with their dish lines and the product lines of each
// dish line. A window may hold one of its own; the program's one is the menu window's.
#include "model/lists.h"

class Composition {
public:
    // Section i holds the dish lines of menu i.
    VbArray<colRation> Menu_Rations;
    // Element n holds the product lines of the dish line whose ID is n.
    VbArray<colBludo> Menu_Sostav;
    // Column i: row 1 the name of menu i, row 2 its index as text.
    TextTable Menu_List;
};

// The program's composition, which the names below refer to.
Composition& Program_Composition();
extern VbArray<colRation>& Menu_Rations;
extern VbArray<colBludo>& Menu_Sostav;
extern TextTable& Menu_List;

// Recipe lines of a reading (slot n), and the elements of a roll-up (1 = the dish).
extern VbArray<colBludo> Bl_List;
extern VbArray<clsProds> HS_Summ;
