#pragma once
// The costing-card commands of the composed-menu tree: the cards of the selected dish or menu,
// and of every dish in separate workbooks, in one workbook per menu or saved into a folder.
#include "documents/docbase.h"

#include <QStringList>

// "&Excel" under "&Экспорт калькуляции": the card of the selected dish, or one card per dish of
// the selected menu, each in a workbook of its own, shown.
void Calc_Prev(const Menu_Doc_Context& ctx);

// What a run over all dishes made.
struct Card_Run {
    int dishes = 0;       // dish lines of the composition
    QStringList made;     // the dishes whose card was made, in order
    QStringList failed;   // and those whose card was not
    QStringList files;    // the files saved (folder mode)
};

// Every dish line's card in the order of the tree: each in its own workbook (shown at the end),
// with bInOneBook the cards of one menu as the sheets of one workbook, or with a folder each
// saved there. When a card fails, the run goes on with the next and says at its end which failed.
Card_Run Calc_Prev_All(const Menu_Doc_Context& ctx, bool bInOneBook, QString& sFlds);

// "&в папку": asks for the folder, checks that it can be written, saves every card there,
// reports what was saved and what was not, and opens the folder.
void CalcAllInFolder(const Menu_Doc_Context& ctx);
